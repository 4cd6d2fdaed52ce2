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
document.getElementById("restart").addEventListener("click", () => {
  start(currentTable);
  lineInput.focus();
});
document.getElementById("table-file").addEventListener("change", async (event) => {
  const file = event.target.files[0];
  if (file === undefined) return;
  currentTable = new Uint8Array(await file.arrayBuffer());
  start(currentTable);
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
window.molvaneStart = start;
if (!openSharedSession()) start(currentTable);
lineInput.focus();
