// The last reaction explained: each formation as a line with its numbers, the bands of d with a
// mark per formation, a step control that replays the reaction's list, and the outcome in words.
// Everything comes from the program's "reaction" report, its words included (each formation and
// the outcome as --explain writes them, every value as the guide writes it); no rule is worked
// out here.
// Uses run (program.js), lineInput (console_view.js), savePicture (picture.js) and showView
// (controls.js); panel.js calls explainReaction,
// clearReaction and valueText; program.js calls spokenAfterCommand.

// Entries of the reaction's list, from the front, that the report gives (as the program keeps).
const SHOWN_PLACES = 200;
// The bands as the passes test them, for the picture: every bound is strict, and the polar
// covalent pass runs first.
const BANDS = [
  { pass: "polar covalent", from: 0.5, to: 2.1, rule: "0.5 < d < 2.1" },
  { pass: "covalent", from: 0, to: 0.2, rule: "d < 0.2", closedFrom: true },
  { pass: "ionic", from: 2.0, to: Infinity, rule: "d > 2.0" },
];
// What the picture's notes lane says of the stretches no band or two bands hold.
const GAP_NOTE = "0.2–0.5: nothing forms in this model";
const OVERLAP_NOTE = "2.0–2.1: polar covalent is tried first";
// Formations a screen reader hears in words after a react before "and N more".
const SPOKEN_FORMATIONS = 10;
// The setting that reads out the program's whole output too, remembered.
const READ_TRACE_KEY = "molvane.readTrace";

// An entry's number as the panel shows it: an element's electronegativity, a compound's sum.
function valueText(entry) {
  if (entry.xText === "" || entry.xText === undefined) return "";
  return entry.element ? entry.xText : `sum ${entry.xText}`;
}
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
  return entries.map((e) => ({ name: e.name, xText: e.xText, element: e.element, count: e.count }));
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
      ? { name: product.name, xText: product.xText, element: product.element, count: product.after }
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
    before[side.place] = { name: side.name, xText: side.xText, element: side.element,
                           count: side.before };
  }
  return before;
}
// The name each emptied place had, from the kept steps that emptied it (a place is emptied once).
function emptiedNames(data) {
  const names = new Map();
  for (const step of data.steps) {
    for (const side of [step.first, step.partner]) {
      if (side.emptied) names.set(side.place, side.name);
    }
  }
  return names;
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
// past it where larger differences (and inf or nan) are marked; a notes lane names the stretch
// where nothing forms and the one two bands share. Formations with the same d in the same pass
// share one mark, which names them all; a mark stands for its formations to pointer, touch and
// keyboard alike (one tab stop, arrow keys between marks), and where it stands for several it
// offers them to choose from. Drawn in CSS pixels at the picture's own width, so that its text
// and marks keep their size on a phone; each mark has a tap target of MARK_HIT radius, and a tap
// goes to the nearest mark. Each lane is a strip of SVG under an HTML label, and the axis's
// numbers are HTML too: no text lies on a picture, so its contrast can be checked like the rest
// of the page's.
const AXIS_END = 4;
const MARK_HIT = 22;

// The marks: the formations of each pass grouped by d as the guide writes it, in step order.
function markGroups(data) {
  const groups = [];
  const byKey = new Map();
  data.steps.forEach((step, s) => {
    const key = `${step.pass} ${step.dText}`;
    let group = byKey.get(key);
    if (group === undefined) {
      group = { pass: step.pass, d: step.d, dText: step.dText, steps: [] };
      byKey.set(key, group);
      groups.push(group);
    }
    group.steps.push(s + 1);
  });
  return groups;
}

function groupLabel(data, group) {
  const ns = group.steps.map((s) => data.steps[s - 1].n);
  const which = ns.length === 1 ? `formation ${ns[0]}`
    : `formations ${ns.slice(0, -1).join(", ")} and ${ns[ns.length - 1]}`;
  return `${which}: d = ${group.dText}, ${group.pass} in this model` +
    (ns.length > 1 ? "; choose one" : "");
}

function drawBands(data, box) {
  const width = Math.round(box.getBoundingClientRect().width) || 600;
  const left = 14;
  const right = 60;
  const beyond = width - right / 2;
  const at = (d) => (typeof d === "number" && d <= AXIS_END
    ? left + (d / AXIS_END) * (width - left - right) : beyond);
  const strip = (height) => svgElement("svg", { class: "strip", width, height,
                                                viewBox: `0 0 ${width} ${height}`,
                                                "aria-hidden": "true" });
  const label = (className, x, text) => {
    const span = element("span", { class: className, "data-x": x }, text);
    span.style.left = `${x}px`;
    return span;
  };
  const y = MARK_HIT;
  const groups = markGroups(data);
  box.replaceChildren();
  const marks = element("div", { class: "marks", role: "group", "aria-label": "Formations by d" });
  BANDS.forEach((band) => {
    const lane = element("div", { class: `lane ${passClass(band.pass)}` });
    const text = `${band.pass} in this model: ${band.rule}`;
    // Kept inside the picture: a label too long for its place moves left (13px monospace).
    const labelX = Math.max(0, Math.min(band.pass === "covalent" ? at(band.to) + 10
      : at(band.from) + 10, width - text.length * 8));
    lane.appendChild(element("div", { class: "lane-label" }))
      .appendChild(label("label", labelX, text));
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
    for (const group of groups) {
      if (group.pass !== band.pass) continue;
      const cx = at(group.d);
      group.x = cx;
      svg.appendChild(svgElement("circle", { class: `mark ${passClass(group.pass)}`,
                                             "data-steps": group.steps.join(" "), cx, cy: y,
                                             r: 7 }));
      if (group.steps.length > 1) {
        svg.appendChild(svgElement("circle", { class: "many", cx, cy: y, r: 11 }));
      }
      // The mark's control: an HTML button over the mark, so that it is focusable and named.
      const button = element("button", { type: "button", class: "mark-button", tabindex: "-1",
                                         "data-steps": group.steps.join(" "),
                                         "aria-label": groupLabel(data, group) });
      button.style.left = `${cx - MARK_HIT}px`;
      group.button = button;
      lane.appendChild(button);
    }
    marks.appendChild(lane);
  });
  box.appendChild(marks);
  // Notes: the stretch no band holds and the stretch two bands share.
  const notes = box.appendChild(element("div", { class: "lane notes" }));
  const noteStrip = notes.appendChild(strip(10));
  noteStrip.appendChild(svgElement("line", { class: "gap", x1: at(0.2), x2: at(0.5), y1: 5, y2: 5 }));
  noteStrip.appendChild(svgElement("line", { class: "overlap", x1: at(2.0), x2: at(2.1), y1: 5,
                                             y2: 5 }));
  const noteLabels = notes.appendChild(element("ul", { class: "note-labels" }));
  noteLabels.append(element("li", { class: "note gap-note" }, GAP_NOTE),
                    element("li", { class: "note overlap-note" }, OVERLAP_NOTE));
  const axis = box.appendChild(strip(8));
  axis.appendChild(svgElement("line", { class: "axis", x1: at(0), x2: beyond, y1: 1, y2: 1 }));
  axis.appendChild(svgElement("path", { class: "axis-arrow", d: `M${beyond + 8},1 l-8,-5 v10 z` }));
  const numbers = box.appendChild(element("div", { class: "numbers", "aria-hidden": "true" }));
  // The bands' inner bounds are ticked but not numbered: the lanes say them.
  for (const tick of [0, 0.2, 0.5, 1, 1.5, 2, 2.1, 2.5, 3, 3.5, 4]) {
    axis.appendChild(svgElement("line", { class: "axis", x1: at(tick), x2: at(tick), y1: 1, y2: 7 }));
    if (tick !== 0.2 && tick !== 2.1) numbers.appendChild(label("tick", at(tick), String(tick)));
  }
  numbers.appendChild(label("tick beyond", beyond, `> ${AXIS_END}`));
  box.appendChild(element("div", { class: "axis-name" }, "d = difference of the two numbers"));
  const legend = box.appendChild(element("ul", { class: "bands-legend" }));
  legend.append(
    element("li", { class: "filled" }, "filled end: d there belongs to the band"),
    element("li", { class: "open" }, "open end: the band stops just short of it"),
    element("li", { class: "dot" }, "dot: a formation at its d, to select; a ringed dot: " +
            "several at the same d, to choose from"));
  box.appendChild(element("div", { id: "mark-choice", class: "mark-choice", hidden: "" }));
  return groups;
}

function describeBands(data, selected) {
  const step = selected > 0 ? data.steps[selected - 1] : null;
  return "Bands of d in this model: polar covalent 0.5 < d < 2.1, tried first; covalent d < 0.2; " +
    `ionic d > 2.0; nothing forms from 0.2 to 0.5. ${plural(data.steps.length, "formation",
                                                               "formations")} marked.` +
    (step ? ` Selected: formation ${step.n} at d = ${step.dText}.` : "");
}

// The list right after the selected step, as a table with bars; the entries it changed marked,
// an emptied entry named with what it held.
function listTable(list, step, emptied) {
  const changes = new Map();
  if (step) {
    for (const [side, changed] of [[step.first, "emptied"], [step.partner, "emptied"],
                                   [step.product, "new"]]) {
      let text = `${side.before} → ${side.after}`;
      if (side[changed]) text = changed === "new" ? "new" : `${side.name}: ${text}, emptied`;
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
  for (const title of ["name", "count", "electro\u00adnegativity or sum", "change"]) {
    head.appendChild(element("th", { scope: "col" }, title));
  }
  const body = table.createTBody();
  list.forEach((e, place) => {
    const row = body.insertRow();
    if (changes.has(place)) row.className = "changed";
    if (e.name === "") row.classList.add("emptied");
    const was = emptied.get(place);
    row.insertCell().textContent = e.name !== "" ? e.name
      : was !== undefined ? `${was} (emptied)` : "(emptied)";
    const count = row.insertCell();
    count.className = "count";
    const bar = element("span", { class: "bar", "aria-hidden": "true" });
    bar.style.width = `${Math.max(0, (e.count / largest) * 5)}em`;
    count.append(bar, String(e.count));
    const value = row.insertCell();
    value.className = "count";
    value.textContent = e.name === "" ? "" : valueText(e);
    row.insertCell().textContent = changes.get(place) || "";
  });
  return table;
}

let shownReaction = null;

// A link to "How this model works", which it opens.
function modelLink() {
  // Named by hidden text rather than a label, so that its name holds what it shows.
  const link = element("a", { href: "#model", class: "model-link" });
  link.append(element("span", { "aria-hidden": "true" }, "?"),
              element("span", { class: "visually-hidden" }, "How this model works"));
  link.addEventListener("click", (event) => {
    event.preventDefault();
    event.stopPropagation();
    const model = document.getElementById("model");
    model.open = true;
    model.scrollIntoView({ block: "start" });
    model.querySelector("summary").focus();
  });
  return link;
}

function ringMark(index) {
  const { view } = shownReaction;
  for (const mark of view.bands.querySelectorAll(".mark")) {
    mark.classList.toggle("selected", mark.dataset.steps.split(" ").map(Number).includes(index));
  }
  // The selected formation's mark is the picture's tab stop; the first one before any.
  const groups = shownReaction.groups;
  const current = groups.find((g) => g.steps.includes(index)) || groups[0];
  for (const group of groups) group.button.tabIndex = group === current ? 0 : -1;
}

// A mark pressed: its formation selected, or where it stands for several, a choice among them.
function pressMark(group) {
  const choice = shownReaction.view.bands.querySelector("#mark-choice");
  if (group.steps.length === 1) {
    choice.hidden = true;
    selectStep(group.steps[0]);
    return;
  }
  const { data } = shownReaction;
  choice.replaceChildren(element("span", {}, `Same d = ${group.dText}, ${group.pass}:`));
  for (const s of group.steps) {
    const button = element("button", { type: "button", "data-step": s },
                           `formation ${data.steps[s - 1].n}`);
    button.addEventListener("click", () => {
      selectStep(s);
      group.button.focus();
    });
    choice.appendChild(button);
  }
  choice.hidden = false;
  // The choice comes below the picture: all of it in view, a tap away.
  choice.scrollIntoView({ block: "nearest" });
  choice.querySelector("button").focus({ preventScroll: true });
}

function bandsInput(bands) {
  // A click or tap goes to the nearest mark in its lane, within reach of a finger; a key press
  // on a focused mark (a click of detail 0) to that mark.
  bands.addEventListener("click", (event) => {
    const { groups } = shownReaction;
    const button = event.target.closest(".mark-button");
    if (button === null) return;
    const lane = button.closest(".lane");
    const x = event.clientX - lane.getBoundingClientRect().left;
    const inLane = groups.filter((g) => g.button.closest(".lane") === lane);
    const nearest = event.detail === 0 ? groups.find((g) => g.button === button)
      : inLane.reduce((best, g) => (Math.abs(g.x - x) < Math.abs(best.x - x) ? g : best));
    pressMark(nearest);
  });
  // Arrow keys move between the marks, in the order of their first formations.
  bands.addEventListener("keydown", (event) => {
    const { groups } = shownReaction;
    const at = groups.findIndex((g) => g.button === document.activeElement);
    if (at < 0) return;
    const moves = { ArrowLeft: -1, ArrowUp: -1, ArrowRight: 1, ArrowDown: 1 };
    if (!(event.key in moves) && event.key !== "Home" && event.key !== "End") return;
    event.preventDefault();
    const order = groups.slice().sort((a, b) => a.steps[0] - b.steps[0]);
    const i = order.indexOf(groups[at]);
    const next = event.key === "Home" ? 0 : event.key === "End" ? order.length - 1
      : Math.max(0, Math.min(order.length - 1, i + moves[event.key]));
    for (const group of groups) group.button.tabIndex = -1;
    order[next].button.tabIndex = 0;
    order[next].button.focus();
  });
}

// The picture follows its width (a resize, a phone turned).
let bandsWidth = 0;
const bandsResized = new ResizeObserver(([entry]) => {
  const width = Math.round(entry.contentRect.width);
  if (shownReaction === null || width === bandsWidth || width === 0) return;
  bandsWidth = width;
  shownReaction.groups = drawBands(shownReaction.data, shownReaction.view.bands);
  ringMark(shownReaction.selected);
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
    const line = element("p", { class: `formation ${passClass(step.pass)}` }, step.line);
    line.appendChild(modelLink());
    view.detail.appendChild(line);
    if (step.notes) view.detail.appendChild(element("p", { class: "notes" }, step.notes));
    if (step.passed) view.detail.appendChild(element("p", { class: "passed-over" }, step.passed));
  }
  view.detail.appendChild(listTable(states[index], step, shownReaction.emptied));
  ringMark(index);
  view.bands.setAttribute("aria-label", describeBands(data, index));
  for (const item of view.steps.querySelectorAll("li.step")) {
    if (Number(item.dataset.step) === index) item.setAttribute("aria-current", "step");
    else item.removeAttribute("aria-current");
  }
}

function stepControl(count) {
  const group = element("div", { class: "stepper", role: "group",
                                 "aria-label": "Replay the reaction step by step" });
  // The arrows are named by hidden text, so that each name holds what the button shows.
  const named = (id, arrow, name) => {
    const button = element("button", { type: "button", id });
    button.append(element("span", { "aria-hidden": "true" }, arrow),
                  element("span", { class: "visually-hidden" }, name));
    return button;
  };
  const prev = named("step-prev", "◀", "Previous formation");
  const slider = element("input", { type: "range", id: "step-slider", min: 0, max: count,
                                    step: 1, "aria-label": "Formation shown" });
  const next = named("step-next", "▶", "Next formation");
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
    // The item as --explain writes it, the pairs passed over at its end set apart, then a link
    // to how the model works.
    const passedAt = step.passed ? step.item.lastIndexOf(step.passed) : step.item.length;
    item.append(step.item.slice(0, passedAt));
    if (step.passed) item.appendChild(element("span", { class: "passed-over" }, step.passed));
    item.appendChild(modelLink());
    item.addEventListener("click", () => selectStep(i + 1));
    list.appendChild(item);
  });
  return list;
}

// The command that reaches a target the list writes otherwise, with a control that puts it in
// the input line.
function fixControl(command) {
  const row = element("p", { id: "fix" });
  row.append("Type: ", element("code", {}, command), " ");
  const put = element("button", { type: "button", id: "fix-use" }, "Put in the input line");
  put.addEventListener("click", () => {
    lineInput.value = command;
    // On a narrow screen the input line is in the console's view.
    showView("console");
    lineInput.focus();
  });
  row.appendChild(put);
  return row;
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
    if (told.fix) box.appendChild(fixControl(told.fix));
  }
  if (told.back) box.appendChild(element("p", { id: "back" }, told.back));
  box.appendChild(element("p", { id: "dropped" }, told.dropped));
  box.appendChild(element("p", { id: "records-note", class: "legend" },
                          `The console's “${records} chemical reactions.” counts the records in ` +
                          "the list, emptied ones included; it is not the number of formations."));
  if (data.steps.length === 0) return;
  const bands = element("div", { id: "bands", role: "group" });
  box.appendChild(bands);
  const groups = drawBands(data, bands);
  bandsWidth = Math.round(bands.getBoundingClientRect().width);
  bandsResized.disconnect();
  bandsResized.observe(bands);
  const control = stepControl(data.steps.length);
  box.appendChild(control.group);
  const save = element("button", { type: "button", id: "save-picture",
                                   title: "Save this picture with its legend as SVG and PNG files" },
                       "Save picture");
  save.addEventListener("click", savePicture);
  box.appendChild(save);
  const detail = element("div", { id: "step-detail" });
  box.appendChild(detail);
  box.appendChild(element("h3", {}, "Formations"));
  const steps = stepsList(data);
  box.appendChild(steps);
  shownReaction = { data, groups, states: replay(data), emptied: emptiedNames(data), selected: 0,
                    view: { ...control, detail, bands, steps } };
  bandsInput(bands);
  selectStep(data.steps.length);
}

function clearReaction() {
  shownReaction = null;
  bandsResized.disconnect();
  document.getElementById("reaction").replaceChildren(element("p", { class: "empty" },
                                                              "none yet"));
}

// ---- what a screen reader hears after a command: a react's outcome and formations in words (as
// --explain writes them) with the hints, rather than its trace; the program's whole output too
// where the setting asks for it.
let spokenReaction = null;
function readsTrace() {
  try {
    return localStorage.getItem(READ_TRACE_KEY) === "yes";
  } catch {
    return false;
  }
}
function spokenAfterCommand(sinceRead) {
  const reaction = run === null ? null : run.record.panel.reaction;
  if (reaction === null || reaction === undefined || reaction === spokenReaction) return sinceRead;
  spokenReaction = reaction;
  const { told } = reaction;
  const items = reaction.steps.slice(0, SPOKEN_FORMATIONS).map((step) => step.item);
  if (reaction.total > items.length) {
    items.push(`and ${(reaction.total - items.length).toLocaleString("en")} more formations.`);
  }
  const hints = sinceRead.split("\n").filter((line) => line.startsWith("hint: "));
  const words = [told.outcome, ...items, told.storedTarget, told.back, told.dropped, ...hints]
    .filter((line) => line).join("\n");
  return readsTrace() ? `${sinceRead.trim()}\n${words}` : words;
}
function readTraceSetting() {
  const box = document.getElementById("read-trace");
  box.checked = readsTrace();
  box.addEventListener("change", () => {
    try {
      localStorage.setItem(READ_TRACE_KEY, box.checked ? "yes" : "no");
    } catch {
      // Not remembered where storage is refused; it holds for this page.
    }
  });
}
readTraceSetting();
