// The panel: the chemical list as a table (with each entry's electronegativity) and bars, the
// element table in use, and the last reaction explained (explain.js); drawn from what the program
// reports (drawPanel) and emptied for a new run (clearPanel).
const SVG = "http://www.w3.org/2000/svg";
function svgElement(name, attributes, text) {
  const element = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  if (text !== undefined) element.textContent = text;
  return element;
}
const BARS_SHOWN = 40;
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
  table.innerHTML = '<thead><tr><th scope="col">name</th><th scope="col">count</th>' +
    '<th scope="col" title="electronegativity">x</th></tr></thead>';
  const body = document.createElement("tbody");
  for (const entry of data.entries) {
    const row = body.insertRow();
    row.insertCell().textContent = entry.name;
    const count = row.insertCell();
    count.className = "count";
    count.textContent = entry.count;
    const value = row.insertCell();
    value.className = "count";
    value.textContent = formatValue(entry.x);
  }
  table.appendChild(body);
  list.appendChild(table);
  if (data.named > data.entries.length) {
    const more = document.createElement("p");
    more.className = "empty";
    more.textContent = `and ${data.named - data.entries.length} more`;
    list.appendChild(more);
  }
  // The picture shows the first entries; the table above lists them all.
  const shown = data.entries.filter((entry) => entry.count >= 1).slice(0, BARS_SHOWN);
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

// Draws one report of the program: "list" after every command, "reaction" after each reaction.
function drawPanel(kind, data) {
  if (kind === "list") drawList(data);
  else explainReaction(data);
}

// Empties the panel for a new run.
function clearPanel() {
  drawList({ entries: [], named: 0 });
  clearReaction();
  document.getElementById("table-in-use").textContent = `element table: ${tableInUse()}`;
}
