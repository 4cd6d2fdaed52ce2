// The console: the program's output, the echoed input and the guide's hints as coloured text, at
// most SCROLLBACK_LINES lines kept, in blocks of LINES_PER_BLOCK lines that the browser lays out
// only when they are in view; a divider between two sessions, the last one's output below it. Output is drawn at most once per frame, and only what the scrollback can
// show is ever built: what would scroll out before being drawn is dropped and counted. Above it a
// notice (showNotice) says what the page could not do and offers what to do instead; below it the
// status and, while a session is being typed, its Stop button (replayControls).
// Uses: stopFeed (program.js), called by the Stop button. Everything else here stands alone.
const SCROLLBACK_LINES = 20000;
const LINES_PER_BLOCK = 100;
// A hidden tab gets no animation frames; it draws on this timer instead.
const HIDDEN_DRAW_MS = 1000;
// Output waiting to be drawn is cut back to the scrollback once it holds this many characters
// (and twice what the last cut kept), so that cutting stays cheap.
const PENDING_CUT_CHARS = 1 << 20;

const transcript = document.getElementById("transcript");
const consoleNote = document.getElementById("console-note");
const lineInput = document.getElementById("line");
const statusText = document.getElementById("status");
const announcer = document.getElementById("announcer");
const notice = document.getElementById("notice");
const stopButton = document.getElementById("stop-replay");

let pendingSegments = [];  // {kind, text} waiting to be drawn
let pendingChars = 0;
let cutAt = PENDING_CUT_CHARS;
let replaceShown = false;  // the pending lines fill the scrollback: nothing shown stays
let hiddenLines = 0;  // lines dropped before being drawn or scrolled out of the scrollback
let lastBlock = null;  // the block the next output goes to; .newlines counts its line ends
let shownNewlines = 0;
let following = true;  // whether the console keeps the newest line in view
let sessionStart = null;  // the divider above the current session's output, null for none
let frameRequest = 0;
let drawTimer = 0;

function show(kind, text) {
  if (text.length === 0) return;
  pendingSegments.push({ kind, text });
  pendingChars += text.length;
  if (pendingChars >= cutAt) {
    keepLastLines(SCROLLBACK_LINES);
    cutAt = Math.max(PENDING_CUT_CHARS, 2 * pendingChars);
  }
  if (frameRequest === 0) frameRequest = requestAnimationFrame(draw);
  if (drawTimer === 0) drawTimer = setTimeout(draw, HIDDEN_DRAW_MS);
}

// Drops the pending output before its last n lines, counting the lines dropped.
function keepLastLines(n) {
  let newlines = 0;
  for (let i = pendingSegments.length - 1; i >= 0; i--) {
    const text = pendingSegments[i].text;
    let at = text.length;
    while ((at = text.lastIndexOf("\n", at - 1)) !== -1) {
      if (++newlines === n) {
        hiddenLines += countNewlines(text.slice(0, at + 1));
        for (let j = 0; j < i; j++) hiddenLines += countNewlines(pendingSegments[j].text);
        pendingSegments = pendingSegments.slice(i);
        pendingSegments[0] = { kind: pendingSegments[0].kind, text: text.slice(at + 1) };
        pendingChars = pendingSegments.reduce((sum, segment) => sum + segment.text.length, 0);
        replaceShown = true;
        return;
      }
      if (at === 0) break;
    }
  }
}

function countNewlines(text) {
  let count = 0;
  for (let at = text.indexOf("\n"); at !== -1; at = text.indexOf("\n", at + 1)) count++;
  return count;
}

function draw() {
  cancelAnimationFrame(frameRequest);
  clearTimeout(drawTimer);
  frameRequest = 0;
  drawTimer = 0;
  keepLastLines(SCROLLBACK_LINES);
  if (replaceShown) {
    hiddenLines += shownNewlines;
    clearBlocks();
    replaceShown = false;
  }
  for (const { kind, text } of pendingSegments) addText(kind, text);
  pendingSegments = [];
  pendingChars = 0;
  cutAt = PENDING_CUT_CHARS;
  while (shownNewlines >= SCROLLBACK_LINES && transcript.firstElementChild !== lastBlock) {
    const first = transcript.firstElementChild;
    shownNewlines -= first.newlines;
    hiddenLines += first.newlines;
    keepNewest.unobserve(first);
    first.remove();
  }
  consoleNote.hidden = hiddenLines === 0;
  consoleNote.textContent = `${hiddenLines.toLocaleString("en")} earlier lines are no longer ` +
                            "shown; Copy and Download keep them.";
  if (following) transcript.scrollTop = transcript.scrollHeight;
}

// Adds text to the blocks of lines, starting a new block after every LINES_PER_BLOCK lines.
function addText(kind, text) {
  while (text.length > 0) {
    if (lastBlock === null || lastBlock.newlines === LINES_PER_BLOCK) {
      lastBlock = document.createElement("div");
      lastBlock.className = "block";
      lastBlock.newlines = 0;
      transcript.appendChild(lastBlock);
      keepNewest.observe(lastBlock);
    }
    let end = -1;
    let newlines = 0;
    while (lastBlock.newlines + newlines < LINES_PER_BLOCK) {
      const at = text.indexOf("\n", end + 1);
      if (at === -1) break;
      end = at;
      newlines++;
    }
    const piece = lastBlock.newlines + newlines < LINES_PER_BLOCK ? text : text.slice(0, end + 1);
    if (kind === "out") {
      lastBlock.appendChild(document.createTextNode(piece));
    } else {
      const span = document.createElement("span");
      span.className = kind;
      span.textContent = piece;
      lastBlock.appendChild(span);
    }
    lastBlock.newlines += newlines;
    shownNewlines += newlines;
    text = text.slice(piece.length);
  }
}

function clearBlocks() {
  for (const block of transcript.children) keepNewest.unobserve(block);
  transcript.replaceChildren();
  lastBlock = null;
  shownNewlines = 0;
}

// The console follows new output while the user keeps it scrolled to the bottom. A change of its
// size (a resize, a phone turned), or of its blocks' (laid out again at the new width, or only
// once in view), scrolls it too, so that is no sign of the user's wish; the console keeps
// following, and goes back to its newest line, whatever the change did.
let consoleSize = "";
const sizeOf = (box) => `${box.clientWidth}x${box.clientHeight}`;
transcript.addEventListener("scroll", () => {
  if (sizeOf(transcript) !== consoleSize) return;
  following = transcript.scrollTop + transcript.clientHeight >= transcript.scrollHeight - 4;
});
const keepNewest = new ResizeObserver(() => {
  consoleSize = sizeOf(transcript);
  if (following) transcript.scrollTop = transcript.scrollHeight;
});
keepNewest.observe(transcript);

// Empties the console for a new run.
function clearConsole() {
  dropPending();
  hiddenLines = 0;
  clearBlocks();
  sessionStart = null;
  consoleNote.hidden = true;
  following = true;
}
function dropPending() {
  pendingSegments = [];
  pendingChars = 0;
  cutAt = PENDING_CUT_CHARS;
  replaceShown = false;
}

// Keeps what the console shows and draws a divider (a line of text) under it; the next run's
// output goes below.
function divideConsole(text) {
  draw();
  const divider = document.createElement("div");
  divider.className = "divider";
  divider.textContent = text + "\n";
  divider.newlines = 1;
  shownNewlines += 1;
  transcript.appendChild(divider);
  lastBlock = null;
  sessionStart = divider;
  following = true;
  transcript.scrollTop = transcript.scrollHeight;
}

// Empties the console below the current session's divider, or all of it when there is none (or
// it has scrolled out of the scrollback).
function clearSession() {
  if (sessionStart === null || !sessionStart.isConnected) {
    clearConsole();
    return;
  }
  dropPending();
  while (sessionStart.nextElementSibling !== null) {
    const block = sessionStart.nextElementSibling;
    shownNewlines -= block.newlines;
    keepNewest.unobserve(block);
    block.remove();
  }
  lastBlock = null;
  following = true;
}

function setStatus(text) {
  statusText.textContent = text;
}

// Says something in the notice above the console, with buttons ([label, action] pairs) for what
// to do about it; a button's action also closes the notice.
function showNotice(text, actions = []) {
  document.getElementById("notice-text").textContent = text;
  const buttons = actions.map(([label, action]) => {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = label;
    button.addEventListener("click", () => {
      hideNotice();
      action();
    });
    return button;
  });
  const close = document.createElement("button");
  close.type = "button";
  close.textContent = "Close";
  close.addEventListener("click", () => {
    hideNotice();
    lineInput.focus();
  });
  document.getElementById("notice-actions").replaceChildren(...buttons, close);
  notice.hidden = false;
}
function hideNotice() {
  notice.hidden = true;
}

// Shows the Stop button while a session is being typed.
function replayControls(typing) {
  stopButton.hidden = !typing;
}
stopButton.addEventListener("click", () => {
  stopFeed();
  lineInput.focus();
});

// The console's lines as they are shown.
function consoleLines() {
  return transcript.textContent.split("\n");
}

// Reads one command's output out to a screen reader, all at once when the program waits again.
function announce(text) {
  announcer.textContent = text.trim();
}
