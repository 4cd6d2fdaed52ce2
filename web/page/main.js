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
// Typing where no control has focus goes to the input line; Space on a button presses it.
document.addEventListener("keydown", (event) => {
  const focused = document.activeElement;
  const noControl = focused === null || focused === document.body || focused === transcript;
  if (noControl && event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) {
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
window.molvaneStart = start;
start(currentTable);
lineInput.focus();
