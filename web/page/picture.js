// Pictures and print: the band picture of the last reaction as a file of its own (Save picture:
// SVG, and PNG drawn from it), with a mark per formation and its legend, in the light theme's
// colours for a worksheet or a slide; and, for printing, the session's typed lines beside the
// explanation. Drawn from the reaction report the panel shows; nothing is worked out here.
// Uses: BANDS, AXIS_END, GAP_NOTE, OVERLAP_NOTE, plural, shownReaction (explain.js); run
// (program.js); sessionWithNotes (notes.js); saveFile (sessions.js); setStatus (console_view.js).

const PICTURE_WIDTH = 720;
// PNG pixels per SVG unit: a picture sharp on a slide.
const PNG_SCALE = 2;
const PICTURE_COLOURS = { ink: "#1d2330", muted: "#545d6e", polar: "#2b6cb0",
                          covalent: "#2f855a", ionic: "#b7791f", paper: "#ffffff" };
const PASS_COLOURS = { "polar covalent": PICTURE_COLOURS.polar,
                       covalent: PICTURE_COLOURS.covalent, ionic: PICTURE_COLOURS.ionic };

const xmlText = (text) => String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;")
  .replace(/>/g, "&gt;").replace(/"/g, "&quot;");
function svgTag(name, attributes, content = null) {
  const listed = Object.entries(attributes).map(([key, value]) => ` ${key}="${xmlText(value)}"`);
  return content === null ? `<${name}${listed.join("")}/>`
    : `<${name}${listed.join("")}>${content}</${name}>`;
}
const svgText = (x, y, text, attributes = {}) =>
  svgTag("text", { x, y, fill: PICTURE_COLOURS.ink, ...attributes }, xmlText(text));

// The band picture of a reaction report as an SVG document.
function bandPictureSvg(data) {
  const width = PICTURE_WIDTH;
  const left = 20;
  const right = 70;
  const beyond = width - right / 2;
  const at = (d) => (typeof d === "number" && d <= AXIS_END
    ? left + (d / AXIS_END) * (width - left - right) : beyond);
  const parts = [];
  parts.push(svgText(left, 24, data.told.outcome, { "font-weight": "bold" }));
  let y = 60;
  for (const band of BANDS) {
    const colour = PASS_COLOURS[band.pass];
    parts.push(svgText(left, y - 14, `${band.pass} in this model: ${band.rule}`));
    parts.push(svgTag("line", { x1: at(band.from), x2: at(Math.min(band.to, AXIS_END)), y1: y,
                                y2: y, stroke: colour, "stroke-width": 4 }));
    const bound = (x, filled) => svgTag("circle", { cx: x, cy: y, r: 5, stroke: colour,
                                                    "stroke-width": 2,
                                                    fill: filled ? colour : PICTURE_COLOURS.paper });
    parts.push(bound(at(band.from), band.closedFrom === true));
    if (isFinite(band.to)) parts.push(bound(at(band.to), false));
    else parts.push(svgTag("path", { d: `M${beyond + 12},${y} l-10,-6 v12 z`, fill: colour }));
    // Under the marks, the formations' numbers, those at one d together.
    const numbers = new Map();
    data.steps.forEach((step) => {
      if (step.pass !== band.pass) return;
      const x = at(step.d);
      numbers.set(x, [...(numbers.get(x) ?? []), step.n]);
      parts.push(svgTag("circle", { class: "mark", "data-formation": step.n, cx: at(step.d),
                                    cy: y, r: 7, fill: colour, stroke: PICTURE_COLOURS.paper,
                                    "stroke-width": 1.5 },
                        svgTag("title", {}, xmlText(`formation ${step.n}: d = ${step.dText}`))));
    });
    for (const [x, ns] of numbers) {
      parts.push(svgText(x, y + 22, ns.join(", "), { "text-anchor": "middle" }));
    }
    y += 58;
  }
  // The stretch no band holds and the one two bands share.
  parts.push(svgTag("line", { x1: at(0.2), x2: at(0.5), y1: y - 20, y2: y - 20, "stroke-width": 6,
                              stroke: PICTURE_COLOURS.muted, "stroke-dasharray": "3 3" }));
  parts.push(svgTag("line", { x1: at(2.0), x2: at(2.1), y1: y - 20, y2: y - 20, "stroke-width": 6,
                              stroke: PICTURE_COLOURS.ionic }));
  parts.push(svgTag("line", { x1: at(0), x2: beyond, y1: y, y2: y, stroke: PICTURE_COLOURS.ink }));
  for (const tick of [0, 0.2, 0.5, 1, 1.5, 2, 2.1, 2.5, 3, 3.5, 4]) {
    parts.push(svgTag("line", { x1: at(tick), x2: at(tick), y1: y, y2: y + 6,
                                stroke: PICTURE_COLOURS.ink }));
    if (tick !== 0.2 && tick !== 2.1) {
      parts.push(svgText(at(tick), y + 20, String(tick), { "text-anchor": "middle" }));
    }
  }
  parts.push(svgText(beyond, y + 20, `> ${AXIS_END}`, { "text-anchor": "middle" }));
  y += 44;
  parts.push(svgText(left, y, "d = difference of the two numbers"));
  const legend = [
    "a dot: a formation at its d, numbered as in the list of formations; one dot can stand for " +
      "several at the same d",
    "filled end: d there belongs to the band; open end: the band stops just short of it",
    `dashed: ${GAP_NOTE}`,
    `orange stretch: ${OVERLAP_NOTE}`,
  ];
  for (const line of legend) {
    y += 20;
    parts.push(svgText(left, y, line, { fill: PICTURE_COLOURS.muted }));
  }
  const height = y + 16;
  return svgTag("svg", { xmlns: "http://www.w3.org/2000/svg", width, height,
                         viewBox: `0 0 ${width} ${height}`, "font-family": "sans-serif",
                         "font-size": 13 },
                svgTag("rect", { width, height, fill: PICTURE_COLOURS.paper }) + parts.join(""));
}

// The SVG drawn at PNG_SCALE into a PNG.
async function pngOf(svg) {
  const url = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.naturalWidth * PNG_SCALE;
    canvas.height = image.naturalHeight * PNG_SCALE;
    canvas.getContext("2d").drawImage(image, 0, 0, canvas.width, canvas.height);
    return await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
  } finally {
    URL.revokeObjectURL(url);
  }
}

// Save picture: the last reaction's band picture, as SVG and PNG.
async function savePicture() {
  if (shownReaction === null) return;
  const svg = bandPictureSvg(shownReaction.data);
  saveFile(encoder.encode(svg), "molvane-bands.svg", "image/svg+xml");
  try {
    saveFile(await pngOf(svg), "molvane-bands.png", "image/png");
    setStatus("saved molvane-bands.svg and molvane-bands.png");
  } catch {
    setStatus("saved molvane-bands.svg; the browser could not draw the PNG");
  }
}

// ---- print: the lines typed, notes among them, above the explanation
const printedSession = document.getElementById("print-session");
function fillPrintedSession() {
  const lines = run === null ? [] : sessionWithNotes(run).map((line) => line.text);
  printedSession.querySelector("pre").textContent = lines.length === 0 ? "(nothing typed)"
    : lines.join("\n");
}
window.addEventListener("beforeprint", fillPrintedSession);
window.matchMedia("print").addEventListener("change", (event) => {
  if (event.matches) fillPrintedSession();
});
