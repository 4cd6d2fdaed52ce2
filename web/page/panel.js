// The panel: the chemical list as a table (with each entry's number as the guide writes it: an
// element's electronegativity, a compound's sum) and bars, the element table in use, and the last
// reaction explained (explain.js); drawn from what the program reports (drawPanel) and emptied for
// a new run (clearPanel).
// Uses: explainReaction, clearReaction, tableInUse, valueText (explain.js).
const BARS_SHOWN = 40;

// The list as the program last reported it (its first rows and how many show would list), and
// what of it the panel has yet to draw: a report names only the rows that changed, so a command
// costs the panel only those rows.
const list = { entries: [], named: 0 };
const rowsToDraw = new Set();
let barsToDraw = false;

// Takes in a list report; returns the list as it now is.
function takeListChange(change) {
  const barsBefore = Math.min(list.entries.length, BARS_SHOWN);
  list.entries.length = change.size;
  for (const { at, name, count, x, xText, element } of change.rows) {
    list.entries[at] = { name, count, x, xText, element };
    rowsToDraw.add(at);
    if (at < BARS_SHOWN) barsToDraw = true;
  }
  if (Math.min(change.size, BARS_SHOWN) !== barsBefore) barsToDraw = true;
  list.named = change.named;
  return list;
}

// Draws the rows that changed since the last drawing, the count of those not listed and, if one
// of its rows changed, the bar picture.
function drawList() {
  const holder = document.getElementById("list");
  let body = document.querySelector("#list-table tbody");
  if (list.entries.length === 0) {
    holder.innerHTML = '<p class="empty">empty</p>';
  } else {
    if (body === null) {
      holder.innerHTML = '<table id="list-table"><thead><tr><th scope="col">name</th>' +
        '<th scope="col">count</th><th scope="col">electro&shy;negativity or sum</th></tr></thead>' +
        '<tbody></tbody></table><p class="empty" id="list-more" hidden></p>';
      body = holder.querySelector("tbody");
    }
    while (body.rows.length > list.entries.length) body.lastElementChild.remove();
    while (body.rows.length < list.entries.length) {
      const row = body.insertRow();
      row.insertCell();
      row.insertCell().className = "count";
      row.insertCell().className = "count";
    }
    for (const at of rowsToDraw) {
      if (at >= list.entries.length) continue;
      const entry = list.entries[at];
      const cells = body.rows[at].cells;
      cells[0].textContent = entry.name;
      cells[1].textContent = entry.count;
      cells[2].textContent = valueText(entry);
    }
    const more = document.getElementById("list-more");
    more.hidden = list.named <= list.entries.length;
    more.textContent = `and ${list.named - list.entries.length} more`;
  }
  rowsToDraw.clear();
  if (barsToDraw) drawBars();
  barsToDraw = false;
}

// The picture shows the first entries; the table lists them all. Its text is HTML, so that its
// contrast can be checked like the rest of the page's.
function drawBars() {
  const bars = document.getElementById("bars");
  const shown = list.entries.slice(0, BARS_SHOWN);
  const largest = Math.max(1, ...shown.map((entry) => entry.count));
  bars.replaceChildren(...shown.map((entry) => {
    const row = document.createElement("div");
    row.className = "row";
    const name = document.createElement("span");
    name.className = "name";
    name.textContent = entry.name.slice(0, 12);
    const bar = document.createElement("span");
    bar.className = "bar";
    bar.style.width = `${Math.max(2, Math.round((entry.count / largest) * 80))}%`;
    const count = document.createElement("span");
    count.append(bar, String(entry.count));
    row.append(name, count);
    return row;
  }));
}

// Draws one report of the program: "list" when rows of the list changed, "reaction" after each
// reaction.
function drawPanel(kind, data) {
  if (kind === "list") drawList();
  else explainReaction(data);
}

// Empties the panel for a new run.
function clearPanel() {
  list.entries = [];
  list.named = 0;
  rowsToDraw.clear();
  barsToDraw = true;
  drawList();
  clearReaction();
  document.getElementById("table-in-use").textContent = `element table: ${tableInUse()}`;
}
