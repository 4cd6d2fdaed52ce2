// Wiring: the input line (Enter, history, Ctrl-D), the buttons, the examples and the first run.
const history = [];
let historyIndex = 0;

lineInput.addEventListener("keydown", (event) => {
  if (event.key === "Enter") {
    event.preventDefault();
    const line = lineInput.value;
    if (line !== "" && history[history.length - 1] !== line) history.push(line);
    historyIndex = history.length;
    lineInput.value = "";
    if (run !== null) run.typedByHand = true;
    enter(line);
  } else if (event.key === "ArrowUp") {
    event.preventDefault();
    if (historyIndex > 0) lineInput.value = history[--historyIndex];
  } else if (event.key === "ArrowDown") {
    event.preventDefault();
    historyIndex = Math.min(history.length, historyIndex + 1);
    lineInput.value = historyIndex < history.length ? history[historyIndex] : "";
  } else if (event.key === "d" && event.ctrlKey && lineInput.value === "") {
    // Ctrl-D on an empty line ends the input, as at a terminal.
    event.preventDefault();
    closeInput();
  }
});
document.getElementById("close-input").addEventListener("click", () => {
  closeInput();
  lineInput.focus();
});
// Whether the session typed by hand may be discarded: asked before anything replaces it.
function mayDiscard() {
  return run === null || !run.typedByHand || run.record.exited !== null ||
    window.confirm("Discard the session you typed?");
}
document.getElementById("restart").addEventListener("click", () => {
  if (mayDiscard()) start(currentTable);
  lineInput.focus();
});
const tableName = document.getElementById("table-name");
const shippedButton = document.getElementById("shipped-table");
// Restarts on another element table and names it in the header.
function useTable(table, name) {
  currentTable = table;
  loadedTableName = table === shippedTable ? null : name;
  tableName.textContent = `elements: ${name}`;
  shippedButton.hidden = table === shippedTable;
  start(currentTable);
}
document.getElementById("table-file").addEventListener("change", async (event) => {
  const file = event.target.files[0];
  if (file === undefined) return;
  const table = new Uint8Array(await file.arrayBuffer());
  event.target.value = "";
  if (mayDiscard()) useTable(table, file.name);
  lineInput.focus();
});
shippedButton.addEventListener("click", () => {
  if (mayDiscard()) useTable(shippedTable, "the shipped table");
  lineInput.focus();
});
document.querySelector(".skip").addEventListener("click", (event) => {
  event.preventDefault();
  lineInput.focus();
});
document.getElementById("howto-close").addEventListener("click", () => {
  document.getElementById("howto").hidden = true;
  lineInput.focus();
});
const exampleButtons = document.getElementById("examples");
for (const [name, text] of Object.entries(EXAMPLES)) {
  const button = document.createElement("button");
  button.type = "button";
  button.className = "example";
  button.dataset.name = name;
  button.textContent = name;
  button.title = `Restart and type the session ${name}.txt`;
  button.addEventListener("click", () => {
    if (!mayDiscard()) return;
    start(currentTable);
    for (const line of text.split("\n").filter((l, i, all) => i < all.length - 1 || l !== "")) {
      enter(line);
    }
    lineInput.focus();
  });
  exampleButtons.appendChild(button);
}
// Typing where no control has focus goes to the input line; a focused control keeps its keys
// (Space presses a button, scrolls the console).
document.addEventListener("keydown", (event) => {
  const focused = document.activeElement;
  const free = focused === null || focused === document.body ||
               (focused === transcript && event.key !== " ");
  if (free && event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) {
    lineInput.focus();
  }
});
document.getElementById("copy").addEventListener("click", async () => {
  const text = new TextDecoder().decode(transcriptBytes());
  try {
    await navigator.clipboard.writeText(text);
    setStatus("copied");
  } catch {
    setStatus("the browser refused to copy");
  }
});
document.getElementById("download").addEventListener("click", () => {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([transcriptBytes()], { type: "text/plain" }));
  link.download = "molvane-transcript.txt";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
});
// A share link carries the lines entered and, unless it is the shipped one, the element table,
// in the URL's fragment, which never leaves the browser.
function shareLink() {
  const session = { lines: run.typed };
  if (currentTable !== shippedTable) session.table = base64(currentTable);
  const url = new URL(window.location.href);
  url.hash = "session=" + base64(encoder.encode(JSON.stringify(session)));
  return url.href;
}
function base64(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}
function unbase64(text) {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}
document.getElementById("share").addEventListener("click", async () => {
  const link = shareLink();
  window.history.replaceState(null, "", link);
  try {
    await navigator.clipboard.writeText(link);
    setStatus("link copied");
  } catch {
    setStatus("link in the address bar");
  }
});
// Replays the session a share link carries; false if the page was opened without one.
function replayShared() {
  const match = /^#session=([A-Za-z0-9_-]+)$/.exec(window.location.hash);
  if (match === null) return false;
  let session;
  try {
    session = JSON.parse(new TextDecoder().decode(unbase64(match[1])));
  } catch {
    return false;
  }
  if (typeof session.table === "string") useTable(unbase64(session.table), "from the link");
  else start(currentTable);
  for (const line of Array.isArray(session.lines) ? session.lines : []) enter(String(line));
  return true;
}

window.molvaneStart = start;
window.molvaneShareLink = shareLink;
if (!replayShared()) start(currentTable);
lineInput.focus();
