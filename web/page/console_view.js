// The console: the program's output, the echoed input and the guide's hints as coloured text, at
// most SCROLLBACK_LINES lines kept, in blocks of LINES_PER_BLOCK lines that the browser lays out
// only when they are in view; a divider between two sessions, the last one's output below it.
// Output is drawn at most once per frame, and only what the scrollback can show is ever built (or
// decoded): what would scroll out before being drawn is dropped and counted. While the program
// runs on (a long reaction, a session being typed), a frame with much to draw shows only the last
// lines, as a preview; the scrollback is built once the program waits or ends. Above it a notice
// (showNotice) says what the page could not do and offers what to do instead; below it the status
// and, while a session is being typed, its Stop button (replayControls).
// Uses: stopFeed (program.js), called by the Stop button. Everything else here stands alone;
// program.js reads SCROLLBACK_LINES, which the program is told.
const SCROLLBACK_LINES = 20000;
const LINES_PER_BLOCK = 100;
// While the program runs, a frame with more than this many lines waiting draws only this many,
// and at most every PREVIEW_MS: faster, the lines pass too quickly to be read.
const PREVIEW_LINES = 100;
const PREVIEW_MS = 100;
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

// Waiting to be drawn: {kind, text}, or the program's {kind, bytes, decoder, echoes}, decoded only
// once they are drawn (most of a long run's output scrolls out before that); each with .newlines.
// echoes: where the lines the program read and echoed lie among the bytes (begin and end, in
// pairs, ascending), shown as typed lines.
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
let running = false;  // the program runs on: frames may draw a preview
let preview = null;  // the preview's element, below the blocks, or null
let previewDrawn = -Infinity;  // when the last preview was drawn
const NO_ECHOES = new Uint32Array(0);

function show(kind, text) {
  if (text.length > 0) addPending({ kind, text });
}
// The program's bytes, decoded by decoder (which carries a character cut between two blocks)
// when they are drawn, the echoed lines among them by echoDecoder: views of the program's memory,
// of which only the lines the scrollback can still show are copied.
function showBytes(kind, bytes, decoder, echoes = NO_ECHOES, echoDecoder = null) {
  if (bytes.length === 0) return;
  addPending({ kind, bytes, decoder, echoes, echoDecoder });
  if (pendingNewlines >= SCROLLBACK_LINES) keepLastLines(SCROLLBACK_LINES);
  const last = pendingSegments[pendingSegments.length - 1];
  last.bytes = last.bytes.slice();
  last.echoes = last.echoes.slice();
}
// The program let n lines go unseen after everything shown or waiting: none of that can be in
// the scrollback any more.
function dropLines(n) {
  for (const segment of pendingSegments) dropPendingSegment(segment);
  pendingSegments = [];
  hiddenLines += n;
  replaceShown = true;
  requestDraw();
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
  requestDraw();
}
function requestDraw() {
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
  if (segment.text !== undefined) return { ...segment, newlines, text: segment.text.slice(from, to) };
  return { ...segment, newlines, bytes: segment.bytes.subarray(from, to),
           echoes: echoesWithin(segment.echoes, from, to) };
}
// The echoes that lie (even in part) between from and to, counted from from.
function echoesWithin(echoes, from, to) {
  const kept = [];
  for (let i = 0; i < echoes.length; i += 2) {
    if (echoes[i + 1] <= from || echoes[i] >= to) continue;
    kept.push(Math.max(echoes[i], from) - from, Math.min(echoes[i + 1], to) - from);
  }
  return Uint32Array.from(kept);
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

// A segment's text from the byte (or character) at from, as [kind, text] pieces: the program's
// bytes decoded by the segment's decoders (or, for a preview, which must not disturb them, by the
// decoder fresh), the echoed lines apart.
function segmentPieces(segment, from = 0, fresh = null) {
  if (segment.text !== undefined) {
    return [[segment.kind, segment.text.slice(from), segment.command ?? ""]];
  }
  const pieces = [];
  const decode = (decoder, bytes) => (fresh !== null ? fresh.decode(bytes)
    : decoder.decode(bytes, { stream: true }));
  const { bytes, echoes } = segment;
  let at = from;
  for (let i = 0; i <= echoes.length; i += 2) {
    const echoFrom = i < echoes.length ? Math.max(echoes[i], from) : bytes.length;
    const echoTo = i < echoes.length ? echoes[i + 1] : bytes.length;
    if (echoTo <= from) continue;
    if (echoFrom > at) pieces.push([segment.kind, decode(segment.decoder, bytes.subarray(at, echoFrom))]);
    if (echoTo > echoFrom) pieces.push(["echo", decode(segment.echoDecoder, bytes.subarray(echoFrom, echoTo))]);
    at = echoTo;
  }
  return pieces;
}

function draw() {
  cancelAnimationFrame(frameRequest);
  clearTimeout(drawTimer);
  frameRequest = 0;
  drawTimer = 0;
  if (running && pendingNewlines > PREVIEW_LINES) {
    const now = performance.now();
    if (now - previewDrawn >= PREVIEW_MS) {
      previewDrawn = now;
      drawPreview();
    } else {
      // Too soon for another preview: the lines that came stay due, should none come after them.
      drawTimer = setTimeout(draw, previewDrawn + PREVIEW_MS - now);
    }
    return;
  }
  removePreview();
  keepLastLines(SCROLLBACK_LINES);
  if (replaceShown) {
    hiddenLines += shownNewlines;
    clearBlocks();
    replaceShown = false;
  }
  for (const segment of pendingSegments) {
    for (const [kind, text, command] of segmentPieces(segment)) addText(kind, text, command);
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

// Shows the last PREVIEW_LINES lines waiting below what is drawn (in place of it, if they are to
// replace it), decoded afresh: the lines stay waiting, to be built into blocks later.
function drawPreview() {
  if (replaceShown) {
    hiddenLines += shownNewlines;
    clearBlocks();
    replaceShown = false;
  }
  const pieces = [];
  const fresh = new TextDecoder();
  let newlines = 0;
  for (let i = pendingSegments.length - 1; i >= 0 && newlines <= PREVIEW_LINES; i--) {
    const segment = pendingSegments[i];
    const content = contentOf(segment);
    const newline = segment.text !== undefined ? "\n" : NEWLINE;
    let from = content.length;
    while (newlines <= PREVIEW_LINES && from > 0) {
      const at = content.lastIndexOf(newline, from - 1);
      if (at === -1) {
        from = 0;
        break;
      }
      newlines++;
      from = newlines > PREVIEW_LINES ? at + 1 : at;
    }
    pieces.unshift(...segmentPieces(segment, from, fresh));
  }
  const element = document.createElement("div");
  element.className = "preview";
  for (const [kind, text, command] of pieces) appendPiece(element, kind, text, command);
  if (preview === null) {
    transcript.appendChild(element);
  } else {
    preview.replaceWith(element);
  }
  preview = element;
  if (following) transcript.scrollTop = transcript.scrollHeight;
}
function removePreview() {
  if (preview === null) return;
  preview.remove();
  preview = null;
}
// Tells the console whether the program runs on (frames may show a preview) or waits or has
// ended (what waits is drawn whole).
function setRunning(now) {
  if (running === now) return;
  running = now;
  if (!running && pendingSegments.length > 0) requestDraw();
}

// Adds text of a kind to an element: program output as text, the rest in a span of its kind (a
// hint's with the command it proposes, if any, as a control).
function appendPiece(element, kind, text, command = "") {
  if (kind === "out") {
    element.appendChild(document.createTextNode(text));
  } else if (command) {
    element.appendChild(hintLine(text, command));
  } else {
    const span = document.createElement("span");
    span.className = kind;
    span.textContent = text;
    element.appendChild(span);
  }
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
    appendPiece(lastBlock, kind, piece, command);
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
  preview = null;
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
  removePreview();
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
// Draws everything waiting now, whole, even while the program runs on.
function drawAll() {
  const wasRunning = running;
  running = false;
  draw();
  running = wasRunning;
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
