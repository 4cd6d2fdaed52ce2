// Wiring: the input line (Enter, history, Ctrl-D, Alt-Backspace), the buttons, the examples and
// the first run.
// Uses: run, start, enter, closeInput, undo, outputWritten, tableTooLarge, currentTable,
// shippedTable, encoder (program.js); transcript, consoleNote, lineInput, setStatus, showNotice,
// hideNotice (console_view.js); loadedTableName (explain.js); replayShared, shareLink, share,
// saveSession, openSession, saveFile (sessions.js); readerReady, readSession, typeSession,
// sessionWithNotes, enteredNote, continueReplay (notes.js); buildCommandKeys (controls.js).
const history = [];
let historyIndex = 0;

lineInput.addEventListener("keydown", (event) => {
  if (event.key === "Enter") {
    event.preventDefault();
    const line = lineInput.value;
    // At a pause, Enter in the empty input line goes on.
    if (line === "" && continueReplay()) return;
    if (line !== "" && history[history.length - 1] !== line) history.push(line);
    historyIndex = history.length;
    lineInput.value = "";
    if (run !== null) run.typedByHand = true;
    if (!enteredNote(line)) enter(line);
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
    undoOrRestore();
  }
});
const tableName = document.getElementById("table-name");
const shippedButton = document.getElementById("shipped-table");
// What Restart discarded, for Undo to bring back while nothing has been typed since.
let discarded = null;
// Undo: the last command, or, in a session restarted with nothing typed yet, the restart.
function undoOrRestore() {
  if (discarded !== null && run !== null && discarded.after === run && run.typed.length === 0) {
    // A restart keeps the table; a table chosen since makes a new run, which nothing discarded.
    const { lines } = discarded;
    discarded = null;
    hideNotice();
    start(currentTable);
    run.typedByHand = true;
    typeSession(lines, "the session before Restart", { pauses: false });
    return;
  }
  undo();
}
document.getElementById("undo").addEventListener("click", () => {
  undoOrRestore();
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
// Restart asks nothing: Undo brings the session back.
document.getElementById("restart").addEventListener("click", () => {
  const lines = run === null ? [] : sessionWithNotes(run);
  start(currentTable);
  if (lines.length > 0) {
    discarded = { lines, after: run };
    showNotice("A fresh session has started. Undo brings back the one before.",
               [["Undo", undoOrRestore]]);
  }
  lineInput.focus();
});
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
// The examples end with exit or quit; that last line is left untyped, so that the session stays
// open at the prompt for the learner to go on from.
function withoutClosingExit(lines) {
  const last = lines[lines.length - 1];
  const closing = last !== undefined && last.kind === "typed" &&
    (last.text === "exit" || last.text === "quit");
  return closing ? lines.slice(0, -1) : lines;
}
// What each example shows, for those whose file does not begin with a note saying it.
const EXAMPLE_DESCRIPTIONS = {
  salt: "Sodium and chlorine make salt, stored as ClNa",
  tour: "Every command once: input, show, remove, react, help",
  unreachable: "A target the passes cannot reach: the list goes back",
  water: "Hydrogen and oxygen react, step by step, towards water",
};
const exampleButtons = document.getElementById("examples");
// The buttons, once the reader has read each file: its lines and its description.
readerReady.then(() => {
  for (const [name, text] of Object.entries(EXAMPLES)) {
    const session = readSession(encoder.encode(text));
    const button = document.createElement("button");
    button.type = "button";
    button.className = "example";
    button.dataset.name = name;
    const description = session.description || EXAMPLE_DESCRIPTIONS[name] || "";
    const label = document.createElement("span");
    label.className = "name";
    label.textContent = name;
    const what = document.createElement("span");
    what.className = "what";
    what.textContent = description;
    button.append(label, what);
    button.title = `Restarts and types ${name}.txt, all but its exit`;
    button.addEventListener("click", () => {
      if (!mayDiscard()) return;
      start(currentTable);
      typeSession(withoutClosingExit(session.lines), `${name}.txt`);
      lineInput.focus();
    });
    exampleButtons.appendChild(button);
  }
});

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
  saveFile(await outputWritten(), "molvane-output.txt");
});
// The console as it stands: prompts and typed lines with the output, hints and notes as shown.
document.getElementById("download-shown").addEventListener("click", () => {
  const dropped = consoleNote.hidden ? "" : `[${consoleNote.textContent}]\n`;
  saveFile(encoder.encode(dropped + transcript.textContent), "molvane-session-as-shown.txt");
});
document.getElementById("print").addEventListener("click", () => window.print());
document.getElementById("share").addEventListener("click", share);
document.getElementById("save-session").addEventListener("click", saveSession);
document.getElementById("session-file").addEventListener("change", async (event) => {
  const file = event.target.files[0];
  if (file === undefined) return;
  event.target.value = "";
  await openSession(file);
  lineInput.focus();
});

buildCommandKeys([["Undo", "Undo the last command", undoOrRestore]]);

window.molvaneStart = start;
window.molvaneShareLink = shareLink;
if (!replayShared()) start(currentTable);
// The page opens at its top; on a touch screen the input line waits for a tap, so that no
// keyboard covers the page before it is read.
if (!window.matchMedia("(pointer: coarse)").matches) lineInput.focus({ preventScroll: true });
