// Wiring: the input line (Enter, history, Ctrl-D, Alt-Backspace), the buttons, the examples and
// the first run.
// Uses: run, start, enter, closeInput, undo, typeLines, outputWritten, tableTooLarge, currentTable,
// shippedTable (program.js); transcript, lineInput, setStatus (console_view.js); loadedTableName
// (explain.js); replayShared, shareLink, share, saveSession, openSession, saveFile, sessionLines
// (sessions.js).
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
  } else if (event.key === "Backspace" && event.altKey && lineInput.value === "") {
    // Alt-Backspace on an empty line takes back the last command: with nothing to delete there,
    // it takes no key from the line's own editing (Ctrl-Z stays its undo).
    event.preventDefault();
    undo();
  }
});
document.getElementById("undo").addEventListener("click", () => {
  undo();
  lineInput.focus();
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
  if (!tableTooLarge(table, file.name) && mayDiscard()) useTable(table, file.name);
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
// The examples end with exit or quit; that last line is left untyped, so that the session stays
// open at the prompt for the learner to go on from.
function withoutClosingExit(lines) {
  const last = lines[lines.length - 1];
  return last === "exit" || last === "quit" ? lines.slice(0, -1) : lines;
}
const exampleButtons = document.getElementById("examples");
for (const [name, text] of Object.entries(EXAMPLES)) {
  const button = document.createElement("button");
  button.type = "button";
  button.className = "example";
  button.dataset.name = name;
  button.textContent = name;
  button.title = `Restart and type the session ${name}.txt, all but its exit`;
  button.addEventListener("click", () => {
    if (!mayDiscard()) return;
    start(currentTable);
    typeLines(withoutClosingExit(sessionLines(text)), `${name}.txt`);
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
  const text = new TextDecoder().decode(await outputWritten());
  try {
    await navigator.clipboard.writeText(text);
    setStatus("copied");
  } catch {
    setStatus("the browser refused to copy");
  }
});
document.getElementById("download").addEventListener("click", async () => {
  saveFile(await outputWritten(), "molvane-transcript.txt");
});
document.getElementById("share").addEventListener("click", share);
document.getElementById("save-session").addEventListener("click", saveSession);
document.getElementById("session-file").addEventListener("change", async (event) => {
  const file = event.target.files[0];
  if (file === undefined) return;
  event.target.value = "";
  await openSession(file);
  lineInput.focus();
});

window.molvaneStart = start;
window.molvaneShareLink = shareLink;
if (!replayShared()) start(currentTable);
// The page opens at its top; on a touch screen the input line waits for a tap, so that no
// keyboard covers the page before it is read.
if (!window.matchMedia("(pointer: coarse)").matches) lineInput.focus({ preventScroll: true });
