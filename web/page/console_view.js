// The console: the program's output and the echoed input as lines of coloured segments, at most
// SCROLLBACK_LINES kept and drawn once per frame; the input line and the status beside it.
const SCROLLBACK_LINES = 20000;

const transcript = document.getElementById("transcript");
const lineInput = document.getElementById("line");
const statusText = document.getElementById("status");

let pendingSegments = [];
let drawScheduled = false;
let openLine = null;
function show(kind, text) {
  pendingSegments.push({ kind, text });
  if (!drawScheduled) {
    drawScheduled = true;
    requestAnimationFrame(draw);
  }
}
function draw() {
  drawScheduled = false;
  const atBottom = transcript.scrollTop + transcript.clientHeight >= transcript.scrollHeight - 4;
  const fragment = document.createDocumentFragment();
  let appendTo = openLine;
  for (const { kind, text } of pendingSegments) {
    const parts = text.split("\n");
    parts.forEach((part, i) => {
      if (i > 0) appendTo = null;
      if (appendTo === null) {
        appendTo = document.createElement("div");
        fragment.appendChild(appendTo);
      }
      if (part.length > 0) {
        const span = document.createElement("span");
        span.className = kind;
        span.textContent = part;
        appendTo.appendChild(span);
      }
    });
  }
  pendingSegments = [];
  transcript.appendChild(fragment);
  openLine = transcript.lastElementChild;
  let excess = transcript.childElementCount - SCROLLBACK_LINES;
  while (excess-- > 0) transcript.removeChild(transcript.firstElementChild);
  if (atBottom) transcript.scrollTop = transcript.scrollHeight;
}


// Empties the console for a new run.
function clearConsole() {
  pendingSegments = [];
  transcript.replaceChildren();
  openLine = null;
}

function setStatus(text) {
  statusText.textContent = text;
}
