// The panel: the chemical list as a table and bars, and the last reaction's formations as a
// timeline, drawn from what the program reports (drawPanel) and emptied for a new run
// (clearPanel).
const SVG = "http://www.w3.org/2000/svg";
function svgElement(name, attributes, text) {
  const element = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  if (text !== undefined) element.textContent = text;
  return element;
}
function drawList(data) {
  const list = document.getElementById("list");
  const bars = document.getElementById("bars");
  list.replaceChildren();
  bars.replaceChildren();
  if (data.entries.length === 0) {
    list.innerHTML = '<p class="empty">empty</p>';
    bars.setAttribute("height", 0);
    return;
  }
  const table = document.createElement("table");
  table.id = "list-table";
  table.innerHTML = "<thead><tr><th>name</th><th>count</th></tr></thead>";
  const body = document.createElement("tbody");
  for (const entry of data.entries) {
    const row = body.insertRow();
    row.insertCell().textContent = entry.name;
    const count = row.insertCell();
    count.className = "count";
    count.textContent = entry.count;
  }
  table.appendChild(body);
  list.appendChild(table);
  if (data.named > data.entries.length) {
    const more = document.createElement("p");
    more.className = "empty";
    more.textContent = `and ${data.named - data.entries.length} more`;
    list.appendChild(more);
  }
  const shown = data.entries.filter((entry) => entry.count >= 1);
  const largest = Math.max(1, ...shown.map((entry) => entry.count));
  const rowHeight = 20;
  bars.setAttribute("height", shown.length * rowHeight);
  shown.forEach((entry, i) => {
    const y = i * rowHeight;
    bars.appendChild(svgElement("text", { x: 0, y: y + 14 }, entry.name.slice(0, 12)));
    const width = Math.max(2, Math.round((entry.count / largest) * 60));
    bars.appendChild(svgElement("rect", { class: "bar", x: "25%", y: y + 3, height: 14,
                                           width: `${width}%` }));
    bars.appendChild(svgElement("text", { x: `${27 + width}%`, y: y + 14 }, entry.count));
  });
}
function drawReaction(data) {
  const timeline = document.getElementById("timeline");
  timeline.replaceChildren();
  const rowHeight = 22;
  let y = 0;
  const row = (element) => {
    timeline.appendChild(element);
    y += rowHeight;
  };
  const title = svgElement("g", { class: "title" });
  title.appendChild(svgElement("text", { x: 0, y: 15 },
                               `target ${data.target}: ${data.total} formation${data.total === 1 ? "" : "s"}`));
  row(title);
  data.steps.forEach((step, i) => {
    if (i > 0 && step.n !== data.steps[i - 1].n + 1) {
      const gap = svgElement("g", { class: "gap", transform: `translate(0 ${y})` });
      gap.appendChild(svgElement("text", { x: 24, y: 15 },
                                 `… ${step.n - data.steps[i - 1].n - 1} more formations …`));
      row(gap);
    }
    const found = data.reached && step.n === data.total;
    const group = svgElement("g", {
      class: `step pass-${step.pass.replace(/ /g, "-")}${found ? " found" : ""}`,
      transform: `translate(0 ${y})`,
    });
    if (i > 0) group.appendChild(svgElement("line", { x1: 8, y1: -rowHeight + 16, x2: 8, y2: 4,
                                                      stroke: "#c5cbd6" }));
    group.appendChild(svgElement("circle", { cx: 8, cy: 10, r: 6 }));
    group.appendChild(svgElement("text", { x: 24, y: 15 },
                                 `${step.n}. ${step.first.name} + ${step.partner.name} → ${step.product.name}` +
                                 ` (${step.pass})${found ? "  ★ target" : ""}`));
    row(group);
  });
  if (!data.reached) {
    const unable = svgElement("g", { class: "unable", transform: `translate(0 ${y})` });
    unable.appendChild(svgElement("text", { x: 0, y: 15 },
                                  "unable to react: the chemicals are back as they were"));
    row(unable);
  } else if (data.total === 0) {
    const already = svgElement("g", { class: "step found", transform: `translate(0 ${y})` });
    already.appendChild(svgElement("text", { x: 0, y: 15 }, "target already present ★"));
    row(already);
  }
  timeline.setAttribute("height", y);
}


// Draws one report of the program: "list" after every command, "reaction" after each reaction.
function drawPanel(kind, data) {
  if (kind === "list") drawList(data);
  else drawReaction(data);
}

// Empties the panel for a new run.
function clearPanel() {
  drawList({ entries: [], named: 0 });
  document.getElementById("timeline").replaceChildren();
}
