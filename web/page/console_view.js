// The console: the program's output, the echoed input and the guide's hints as coloured text, at
// most SCROLLBACK_LINES lines kept, in blocks of LINES_PER_BLOCK lines that the browser lays out
// only when they are in view; a divider between two sessions, the last one's output below it.
// Output is drawn at most once per frame, and only what the scrollback can show is ever built (or
// decoded): what would scroll out before being drawn is dropped and counted. Above it a
// notice (showNotice) says what the page could not do and offers what to do instead; below it the
// status and, while a session is being typed, its Stop button (replayControls).
// Uses: stopFeed (program.js), called by the Stop button. Everything else here stands alone.
const SCROLLBACK_LINES = 20000;
const LINES_PER_BLOCK = 100;
// A hidden tab gets no animation frames; it draws on this timer instead.
const HIDDEN_DRAW_MS = 1000;
const NEWLINE = 10;

const transcript = document.getElementById("transcript");
const consoleNote = document.getElementById("console-note");
const lineInput = document.getElementById("line");
const statusText = document.getElementById("status");
const announcer = document.getElementById("announcer");
const notice = document.getElementById("notice");
const stopButton = document.getElementById("stop-replay");

// Waiting to be drawn: {kind, text}, or the program's {kind, bytes, decoder}, decoded only once
// they are drawn (most of a long run's output scrolls out before that); each with .newlines.
let pendingSegments = [];
let pendingNewlines = 0;
let pendingSize = 0;  // characters and bytes
let replaceShown = false;  // the pending lines fill the scrollback: nothing shown stays
let hiddenLines = 0;  // lines dropped before being drawn or scrolled out of the scrollback
let lastBlock = null;  // the block the next output goes to; .newlines counts its line ends
let shownNewlines = 0;
let following = true;  // whether the console keeps the newest line in view
let sessionStart = null;  // the divider above the current session's output, null for none
let frameRequest = 0;
let drawTimer = 0;

function show(kind, text) {
  if (text.length > 0) addPending({ kind, text });
}
// The program's bytes, decoded by decoder (which carries a character cut between two blocks)
// when they are drawn. owned: the bytes are the caller's to give; otherwise only the lines the
// scrollback can still show are copied.
function showBytes(kind, bytes, decoder, owned) {
  if (bytes.length === 0) return;
  addPending({ kind, bytes, decoder });
  if (owned) return;
  if (pendingNewlines >= SCROLLBACK_LINES) keepLastLines(SCROLLBACK_LINES);
  const last = pendingSegments[pendingSegments.length - 1];
  last.bytes = last.bytes.slice();
}
function addPending(segment) {
  segment.newlines = countNewlines(segment);
  pendingSegments.push(segment);
  pendingNewlines += segment.newlines;
  pendingSize += contentOf(segment).length;
  // Whole segments before the scrollback's worth of lines go at once; draw cuts the rest.
  let gone = 0;
  while (pendingNewlines - pendingSegments[gone].newlines >= SCROLLBACK_LINES) {
    dropPendingSegment(pendingSegments[gone++]);
  }
  if (gone > 0) pendingSegments = pendingSegments.slice(gone);
  if (frameRequest === 0) frameRequest = requestAnimationFrame(draw);
  if (drawTimer === 0) drawTimer = setTimeout(draw, HIDDEN_DRAW_MS);
}

// Counts a pending segment's lines as hidden. A stream whose bytes are dropped starts its
// decoding afresh after them.
function dropPendingSegment(segment) {
  hiddenLines += segment.newlines;
  pendingNewlines -= segment.newlines;
  pendingSize -= contentOf(segment).length;
  if (segment.decoder !== undefined) segment.decoder.decode();
  replaceShown = true;
}

// Drops the pending output before its last n lines (through the nth newline from its end).
function keepLastLines(n) {
  let excess = pendingNewlines - n + 1;
  while (pendingSegments.length > 0 && pendingSegments[0].newlines < excess) {
    excess -= pendingSegments[0].newlines;
    dropPendingSegment(pendingSegments.shift());
  }
  if (excess <= 0) return;
  // The first segment loses its first excess lines.
  const first = pendingSegments[0];
  const content = contentOf(first);
  const newline = first.text !== undefined ? "\n" : NEWLINE;
  let end = -1;
  for (let i = 0; i < excess; i++) end = content.indexOf(newline, end + 1);
  dropPendingSegment(segmentPart(first, 0, end + 1, excess));
  pendingSegments[0] = segmentPart(first, end + 1, content.length, first.newlines - excess);
}
// The segment with only its content from from to to, which holds newlines lines.
function segmentPart(segment, from, to, newlines) {
  return segment.text !== undefined
    ? { ...segment, newlines, text: segment.text.slice(from, to) }
    : { ...segment, newlines, bytes: segment.bytes.subarray(from, to) };
}

const contentOf = (segment) => segment.text ?? segment.bytes;

function countNewlines(segment) {
  if (segment.bytes !== undefined) return countNewlineBytes(segment.bytes);
  let count = 0;
  for (let at = segment.text.indexOf("\n"); at !== -1; at = segment.text.indexOf("\n", at + 1)) {
    count++;
  }
  return count;
}
// The newlines among the bytes, four at a time: a long run's dropped output is counted, never
// drawn, and one search per line would cost more than the rest of its handling.
function countNewlineBytes(bytes) {
  let count = 0;
  const byteAt = (i) => (bytes[i] === NEWLINE ? 1 : 0);
  // The bytes before the first whole word, the words, and the bytes after them.
  const head = Math.min(bytes.length, (4 - bytes.byteOffset % 4) % 4);
  for (let at = 0; at < head; at++) count += byteAt(at);
  if (head === bytes.length) return count;
  const words = new Uint32Array(bytes.buffer, bytes.byteOffset + head, (bytes.length - head) >> 2);
  for (let i = 0; i < words.length; i++) {
    // The top bit of each byte of found is set where the word's byte is a newline.
    const t = words[i] ^ 0x0a0a0a0a;
    const found = ~(((t & 0x7f7f7f7f) + 0x7f7f7f7f) | t | 0x7f7f7f7f);
    count += Math.imul(found >>> 7, 0x01010101) >>> 24;
  }
  for (let at = head + words.length * 4; at < bytes.length; at++) count += byteAt(at);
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
  for (const segment of pendingSegments) {
    addText(segment.kind, segment.text ?? segment.decoder.decode(segment.bytes, { stream: true }),
            segment.command);
  }
  dropPending();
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
// command: for a hint, the command it proposes.
function addText(kind, text, command = "") {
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
    } else if (command) {
      lastBlock.appendChild(hintLine(piece, command));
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
  pendingNewlines = 0;
  pendingSize = 0;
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

// Shows a line that the program never wrote (a session file's note, or its question at a pause)
// above the prompt it last wrote, where a terminal shows a note before the prompt it holds back.
function showAbovePrompt(kind, text) {
  drawAll();
  let prompt = "";
  const last = lastBlock === null ? null : lastBlock.lastChild;
  if (last !== null && last.nodeType === Node.TEXT_NODE && !last.data.endsWith("\n")) {
    const cut = last.data.lastIndexOf("\n") + 1;
    prompt = last.data.slice(cut);
    if (cut === 0) last.remove();
    else last.data = last.data.slice(0, cut);
  }
  show(kind, text + "\n");
  show("out", prompt);
  drawAll();
}
// Draws everything waiting now.
function drawAll() {
  draw();
}

// Shows a hint of the guide's, dim; the command it proposes (a part of its text, "" for none) is
// a control that puts the command into the input line.
function showHint(text, command) {
  addPending({ kind: "hint", text: text + "\n", command });
}
// A hint's line as drawn: its text, the command it proposes in it a button.
function hintLine(text, command) {
  const span = document.createElement("span");
  span.className = "hint";
  const at = command === "" ? -1 : text.indexOf(command);
  if (at === -1) {
    span.textContent = text;
    return span;
  }
  const button = document.createElement("button");
  button.type = "button";
  button.className = "hint-command";
  button.title = "Put this command in the input line";
  button.textContent = command;
  span.append(text.slice(0, at), button, text.slice(at + command.length));
  return span;
}
transcript.addEventListener("click", (event) => {
  const button = event.target.closest(".hint-command");
  if (button === null) return;
  lineInput.value = button.textContent;
  lineInput.focus();
  lineInput.setSelectionRange(lineInput.value.length, lineInput.value.length);
});

// The console's lines as they are shown.
function consoleLines() {
  return transcript.textContent.split("\n");
}

// Reads one command's output out to a screen reader, all at once when the program waits again.
function announce(text) {
  announcer.textContent = text.trim();
}
