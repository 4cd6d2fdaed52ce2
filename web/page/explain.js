// The last reaction explained: each formation as a line with its numbers, the bands of d with a
// mark per formation, a step control that replays the reaction's list, and the outcome in words.
// Everything comes from the program's "reaction" report, its words included (each formation and
// the outcome as --explain writes them, every value as the guide writes it); no rule is worked
// out here.
// Uses nothing from the other scripts; panel.js calls explainReaction and clearReaction.

// Entries of the reaction's list, from the front, that the report gives (as the program keeps).
const SHOWN_PLACES = 200;
// The bands as the passes test them, for the picture: every bound is strict, and the polar
// covalent pass runs first.
const BANDS = [
  { pass: "polar covalent", from: 0.5, to: 2.1, rule: "0.5 < d < 2.1" },
  { pass: "covalent", from: 0, to: 0.2, rule: "d < 0.2", closedFrom: true },
  { pass: "ionic", from: 2.0, to: Infinity, rule: "d > 2.0" },
];
const passClass = (pass) => `pass-${pass.replace(/ /g, "-")}`;
const plural = (n, one, many) => `${n.toLocaleString("en")} ${n === 1 ? one : many}`;

// The element table of the run: the shipped one (null), or the name of the one in use (useTable).
let loadedTableName = null;
function tableInUse() {
  return loadedTableName === null ? "shipped elements.csv" : `loaded ${loadedTableName}`;
}

// ---- replaying the list: the entries after each kept step, forward from the list as built
// while the steps follow each other, then backward from the list as the search left it.
function copyEntries(entries) {
  return entries.map((e) => ({ name: e.name, xText: e.xText, count: e.count }));
}
function applyStep(list, step) {
  const next = list.slice();
  for (const side of [step.first, step.partner]) {
    if (side.place >= next.length) continue;
    next[side.place] = side.emptied ? { name: "", xText: "", count: side.after }
      : { ...next[side.place], count: side.after };
  }
  const product = step.product;
  if (product.place < SHOWN_PLACES && product.place <= next.length) {
    next[product.place] = product.new
      ? { name: product.name, xText: product.xText, count: product.after }
      : { ...next[product.place], count: product.after };
  }
  return next;
}
function undoStep(list, step) {
  const before = list.slice();
  const product = step.product;
  if (product.place < before.length) {
    if (product.new) before.length = product.place;
    else before[product.place] = { ...before[product.place], count: product.before };
  }
  for (const side of [step.partner, step.first]) {
    if (side.place >= before.length) continue;
    before[side.place] = { name: side.name, xText: side.xText, count: side.before };
  }
  return before;
}
// states[0] is the list as built; states[i] the list right after kept step i - 1.
function replay(data) {
  const steps = data.steps;
  const states = [copyEntries(data.start.entries)];
  let i = 0;
  for (; i < steps.length && (i === 0 || steps[i].n === steps[i - 1].n + 1); i++) {
    states.push(applyStep(states[i], steps[i]));
  }
  let list = copyEntries(data.end.entries);
  for (let j = steps.length - 1; j >= i; j--) {
    states[j + 1] = list;
    list = undoStep(list, steps[j]);
  }
  return states;
}

// ---- drawing
function element(name, attributes = {}, text) {
  const e = document.createElement(name);
  for (const [key, value] of Object.entries(attributes)) e.setAttribute(key, value);
  if (text !== undefined) e.textContent = text;
  return e;
}

const SVG = "http://www.w3.org/2000/svg";
function svgElement(name, attributes, text) {
  const e = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) e.setAttribute(key, value);
  if (text !== undefined) e.textContent = text;
  return e;
}

// The bands of d on a fixed axis from 0 to AXIS_END, the same for every reaction, with an arrow
// past it where larger differences (and inf or nan) are marked; a mark per kept formation in its
// pass's lane, the selected one ringed. Drawn in CSS pixels at the picture's own width, so that
// its text and marks keep their size on a phone; each mark has a tap target of MARK_HIT radius.
// Each lane is a strip of SVG under an HTML label, and the axis's numbers are HTML too: no text
// lies on a picture, so its contrast can be checked like the rest of the page's.
const AXIS_END = 4;
const MARK_HIT = 22;
function drawBands(data, box) {
  const width = Math.round(box.getBoundingClientRect().width) || 600;
  const left = 14;
  const right = 60;
  const beyond = width - right / 2;
  const at = (d) => (typeof d === "number" && d <= AXIS_END
    ? left + (d / AXIS_END) * (width - left - right) : beyond);
  const strip = (height) => svgElement("svg", { class: "strip", width, height,
                                                viewBox: `0 0 ${width} ${height}` });
  const label = (className, x, text) => {
    const span = element("span", { class: className, "data-x": x }, text);
    span.style.left = `${x}px`;
    return span;
  };
  const y = MARK_HIT;
  box.replaceChildren();
  BANDS.forEach((band, i) => {
    const lane = element("div", { class: `lane ${passClass(band.pass)}` });
    const labelX = band.pass === "covalent" ? at(band.to) + 10 : at(band.from) + 10;
    lane.appendChild(element("div", { class: "lane-label" }))
      .appendChild(label("label", labelX, `${band.pass}: ${band.rule}`));
    const svg = lane.appendChild(strip(2 * MARK_HIT));
    svg.appendChild(svgElement("line", { class: `band ${passClass(band.pass)}`, x1: at(band.from),
                                         x2: at(Math.min(band.to, AXIS_END)), y1: y, y2: y }));
    svg.appendChild(svgElement("circle", { class: `bound ${band.closedFrom ? "closed" : "open"} ` +
                                           passClass(band.pass), cx: at(band.from), cy: y, r: 5 }));
    if (isFinite(band.to)) {
      svg.appendChild(svgElement("circle", { class: `bound open ${passClass(band.pass)}`,
                                             cx: at(band.to), cy: y, r: 5 }));
    } else {
      svg.appendChild(svgElement("path", { class: `arrow ${passClass(band.pass)}`,
                                           d: `M${beyond + 12},${y} l-10,-6 v12 z` }));
    }
    data.steps.forEach((step, s) => {
      if (step.pass !== band.pass) return;
      const cx = at(step.d);
      svg.appendChild(svgElement("circle", { class: "hit", "data-step": s + 1, cx, cy: y,
                                             r: MARK_HIT }));
      svg.appendChild(svgElement("circle", { class: `mark ${passClass(step.pass)}`,
                                             "data-step": s + 1, cx, cy: y, r: 7 }));
    });
    box.appendChild(lane);
  });
  const axis = box.appendChild(strip(8));
  axis.appendChild(svgElement("line", { class: "axis", x1: at(0), x2: beyond, y1: 1, y2: 1 }));
  axis.appendChild(svgElement("path", { class: "axis-arrow", d: `M${beyond + 8},1 l-8,-5 v10 z` }));
  const numbers = box.appendChild(element("div", { class: "numbers" }));
  // The bands' inner bounds are ticked but not numbered: the lanes say them.
  for (const tick of [0, 0.2, 0.5, 1, 1.5, 2, 2.1, 2.5, 3, 3.5, 4]) {
    axis.appendChild(svgElement("line", { class: "axis", x1: at(tick), x2: at(tick), y1: 1, y2: 7 }));
    if (tick !== 0.2 && tick !== 2.1) numbers.appendChild(label("tick", at(tick), String(tick)));
  }
  numbers.appendChild(label("tick beyond", beyond, `> ${AXIS_END}`));
  box.appendChild(element("div", { class: "axis-name" }, "d = difference of electronegativities"));
}

function describeBands(data, selected) {
  const ds = [...new Set(data.steps.map((s) => `${s.dText} (${s.pass})`))];
  const shown = ds.slice(0, 12).join(", ") + (ds.length > 12 ? ", …" : "");
  const step = selected > 0 ? data.steps[selected - 1] : null;
  return "Bands of d: polar covalent 0.5 < d < 2.1, covalent d < 0.2, ionic d > 2.0. " +
    `${plural(data.steps.length, "formation", "formations")} marked at d = ${shown || "none"}.` +
    (step ? ` Selected: formation ${step.n} at d = ${step.dText}.` : "");
}

// The list right after the selected step, as a table with bars; the entries it changed marked.
function listTable(list, step) {
  const changes = new Map();
  if (step) {
    for (const [side, changed] of [[step.first, "emptied"], [step.partner, "emptied"],
                                   [step.product, "new"]]) {
      let text = `${side.before} → ${side.after}`;
      if (side[changed]) text = changed === "new" ? "new" : `${text}, emptied`;
      changes.set(side.place, text);
    }
  }
  const largest = Math.max(1, ...list.map((e) => e.count));
  const table = element("table", { class: "replay" });
  const part = list.length >= SHOWN_PLACES ? ` (its first ${SHOWN_PLACES} records)` : "";
  table.appendChild(element("caption", {}, (step ? `The list right after formation ${step.n}`
    : "The list as the chemicals named were copied") + part));
  const head = table.createTHead().insertRow();
  // The long word may break at its soft hyphen where the panel is narrow (a phone).
  for (const title of ["name", "count", "electro\u00adnegativity", "change"]) {
    head.appendChild(element("th", { scope: "col" }, title));
  }
  const body = table.createTBody();
  list.forEach((e, place) => {
    const row = body.insertRow();
    if (changes.has(place)) row.className = "changed";
    if (e.name === "") row.classList.add("emptied");
    row.insertCell().textContent = e.name === "" ? "(emptied)" : e.name;
    const count = row.insertCell();
    count.className = "count";
    const bar = element("span", { class: "bar", "aria-hidden": "true" });
    bar.style.width = `${Math.max(0, (e.count / largest) * 5)}em`;
    count.append(bar, String(e.count));
    const value = row.insertCell();
    value.className = "count";
    value.textContent = e.name === "" ? "" : e.xText;
    row.insertCell().textContent = changes.get(place) || "";
  });
  return table;
}

let shownReaction = null;

function ringMark(svg, index) {
  for (const mark of svg.querySelectorAll(".mark")) {
    mark.classList.toggle("selected", Number(mark.dataset.step) === index);
  }
}
// The picture follows its width (a resize, a phone turned); a tap on a mark selects its formation.
let bandsWidth = 0;
const bandsResized = new ResizeObserver(([entry]) => {
  const width = Math.round(entry.contentRect.width);
  if (shownReaction === null || width === bandsWidth || width === 0) return;
  bandsWidth = width;
  drawBands(shownReaction.data, shownReaction.view.bands);
  ringMark(shownReaction.view.bands, shownReaction.selected);
});

function selectStep(index) {
  const { data, states, view } = shownReaction;
  index = Math.max(0, Math.min(data.steps.length, index));
  shownReaction.selected = index;
  const step = index > 0 ? data.steps[index - 1] : null;
  view.slider.value = index;
  const label = step ? `formation ${step.n} of ${data.total.toLocaleString("en")}`
    : "before the first formation";
  view.slider.setAttribute("aria-valuetext", label);
  view.label.textContent = label;
  view.prev.disabled = index === 0;
  view.next.disabled = index === data.steps.length;
  view.detail.replaceChildren();
  if (step) {
    view.detail.appendChild(element("p", { class: `formation ${passClass(step.pass)}` },
                                    step.line));
    if (step.passed) view.detail.appendChild(element("p", { class: "passed-over" }, step.passed));
  }
  view.detail.appendChild(listTable(states[index], step));
  ringMark(view.bands, index);
  view.bands.setAttribute("aria-label", describeBands(data, index));
  for (const item of view.steps.querySelectorAll("li.step")) {
    if (Number(item.dataset.step) === index) item.setAttribute("aria-current", "step");
    else item.removeAttribute("aria-current");
  }
}

function stepControl(count) {
  const group = element("div", { class: "stepper", role: "group",
                                 "aria-label": "Replay the reaction step by step" });
  const prev = element("button", { type: "button", id: "step-prev",
                                   "aria-label": "Previous formation" }, "◀");
  const slider = element("input", { type: "range", id: "step-slider", min: 0, max: count,
                                    step: 1, "aria-label": "Formation shown" });
  const next = element("button", { type: "button", id: "step-next",
                                    "aria-label": "Next formation" }, "▶");
  // Said when it changes, so a step taken with the buttons is heard too.
  const label = element("span", { id: "step-label", "aria-live": "polite" });
  group.append(prev, slider, next, label);
  prev.addEventListener("click", () => selectStep(shownReaction.selected - 1));
  next.addEventListener("click", () => selectStep(shownReaction.selected + 1));
  slider.addEventListener("input", () => selectStep(Number(slider.value)));
  // The slider takes arrow keys by itself; the buttons take them too.
  group.addEventListener("keydown", (event) => {
    if (event.target === slider) return;
    const moves = { ArrowLeft: -1, ArrowDown: -1, ArrowRight: 1, ArrowUp: 1 };
    if (!(event.key in moves)) return;
    event.preventDefault();
    selectStep(shownReaction.selected + moves[event.key]);
  });
  return { group, prev, slider, next, label };
}

function stepsList(data) {
  const list = element("ol", { id: "steps", class: "steps" });
  data.steps.forEach((step, i) => {
    if (i > 0 && step.n !== data.steps[i - 1].n + 1) {
      list.appendChild(element("li", { class: "gap" }, `… formations ${data.steps[i - 1].n + 1}` +
                               ` to ${step.n - 1} not kept …`));
    }
    const item = element("li", { class: `step ${passClass(step.pass)}${step.target ? " found" : ""}`,
                                 value: step.n, "data-step": i + 1 });
    // The item as --explain writes it, the pairs passed over at its end set apart.
    const passedAt = step.passed ? step.item.lastIndexOf(step.passed) : step.item.length;
    item.append(step.item.slice(0, passedAt));
    if (step.passed) item.appendChild(element("span", { class: "passed-over" }, step.passed));
    item.addEventListener("click", () => selectStep(i + 1));
    list.appendChild(item);
  });
  return list;
}

// Shows a "reaction" report.
function explainReaction(data) {
  const box = document.getElementById("reaction");
  box.replaceChildren();
  const { told } = data;
  const records = data.reached ? data.end.size : data.start.size;
  box.appendChild(element("p", { id: "outcome", class: data.reached ? "reached" : "unable" },
                          told.outcome));
  if (told.storedTarget) {
    box.appendChild(element("p", { id: "stored-target" }, told.storedTarget));
  }
  if (told.back) box.appendChild(element("p", { id: "back" }, told.back));
  box.appendChild(element("p", { id: "dropped" }, told.dropped));
  box.appendChild(element("p", { id: "records-note", class: "legend" },
                          `The console's “${records} chemical reactions.” counts the records in ` +
                          "the list, emptied ones included; it is not the number of formations."));
  if (data.steps.length === 0) return;
  const bands = element("div", { id: "bands", role: "img" });
  box.appendChild(bands);
  drawBands(data, bands);
  bandsWidth = Math.round(bands.getBoundingClientRect().width);
  bandsResized.disconnect();
  bandsResized.observe(bands);
  bands.addEventListener("click", (event) => {
    const mark = event.target.closest("[data-step]");
    if (mark !== null) selectStep(Number(mark.dataset.step));
  });
  const control = stepControl(data.steps.length);
  box.appendChild(control.group);
  const detail = element("div", { id: "step-detail" });
  box.appendChild(detail);
  box.appendChild(element("h3", {}, "Formations"));
  const steps = stepsList(data);
  box.appendChild(steps);
  shownReaction = { data, states: replay(data), selected: 0,
                    view: { ...control, detail, bands, steps } };
  selectStep(data.steps.length);
}

function clearReaction() {
  shownReaction = null;
  bandsResized.disconnect();
  document.getElementById("reaction").replaceChildren(element("p", { class: "empty" },
                                                              "none yet"));
}
