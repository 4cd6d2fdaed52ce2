// A session's notes and pauses: a session file read by the program's own reader (the
// WebAssembly's molvane_read_session, the rules every front end shares, never read again here), its
// notes shown in the console where they stand, its pauses waited at with Continue, and the notes
// (a file's, or a line beginning # that the learner types) kept with the lines typed, for Save
// session, share links and Undo.
// Uses: run, typeLines, deliver, remember, encoder, createProgram (program.js); showAbovePrompt,
// setStatus, announce, lineInput (console_view.js). program.js calls replayWaiting and endReplay;
// sessions.js and main.js call the rest.

// A line's kind as the reader numbers them.
const LINE_KINDS = ["typed", "note", "pause"];

// An instance of the program that never runs its main, kept to read session files.
let reader = null;
const readerReady = createProgram({ noInitialRun: true, printErr: () => {} })
  .then((module) => { reader = module; });

// A session file's bytes as the reader sees them: { nonText (the first byte that is not text, or
// -1), description, lines: [{ kind, text, words }] }. Only once readerReady has settled.
function readSession(bytes) {
  const at = reader._malloc(Math.max(1, bytes.length));
  reader.HEAPU8.set(bytes, at);
  let index = reader._molvane_read_session(at, bytes.length) >> 2;
  // Read after the call: memory that grew gives new views.
  const numbers = reader.HEAP32;
  const decoder = new TextDecoder();
  const text = (from, size) => decoder.decode(bytes.subarray(from, from + size));
  const nonText = numbers[index++];
  const description = text(numbers[index], numbers[index + 1]);
  index += 2;
  const count = numbers[index++];
  const lines = [];
  for (let i = 0; i < count; i++, index += 5) {
    lines.push({ kind: LINE_KINDS[numbers[index]], text: text(numbers[index + 1], numbers[index + 2]),
                 words: text(numbers[index + 3], numbers[index + 4]) });
  }
  reader._free(at);
  return { nonText, description, lines };
}
// The lines of a session given as texts (a share link's), as the reader sees them.
const readLines = (texts) => readSession(encoder.encode(texts.map((t) => t + "\n").join(""))).lines;

// ---- notes kept with a run: each { at: the number of lines typed before it, line }
function notesOf(state) {
  if (state.notes === undefined) state.notes = [];
  return state.notes;
}
// Shows a note (or a pause's question) above the prompt and keeps it with the run.
function addNote(state, line) {
  notesOf(state).push({ at: state.typed.length, line });
  remember(state.record, "note", line.text);
  showAbovePrompt(line.kind === "pause" ? "question" : "session-note", line.text);
}
// The session's lines up to its first upTo typed ones, notes where they stand: what Save session
// writes, a share link carries and Undo types again.
function sessionWithNotes(state, upTo = state.typed.length) {
  const lines = [];
  const notes = notesOf(state);
  let n = 0;
  for (let i = 0; i <= upTo; i++) {
    while (n < notes.length && notes[n].at === i) lines.push(notes[n++].line);
    if (i < upTo) lines.push({ kind: "typed", text: state.typed[i], words: "" });
  }
  return lines;
}

// A line the learner entered: a note is kept and shown, never typed; true if it was one.
function enteredNote(text) {
  if (reader === null || run === null || run.record.exited !== null) return false;
  const [line] = readLines([text]);
  if (line === undefined || line.kind === "typed") return false;
  addNote(run, line);
  return true;
}

// ---- replaying a session with notes: each stretch of typed lines through typeLines, the notes
// after it shown once the program has read it all and waits; a pause waits for Continue, unless
// pauses is false (Undo's replay, which has been seen already).
const continueButton = document.getElementById("continue");
function typeSession(lines, what, { pauses = true } = {}) {
  const state = run;
  if (state === null || state.closed) return;
  state.replay = { lines, next: 0, what, pauses, paused: false };
  state.onWaiting = () => replayStep(state);
  if (state.record.waiting) deliver(state);
}
// What the program's wait for a line does while a session replays: false when it waits for the
// person (the session ended, or a pause).
function replayWaiting(state) {
  if (state.onWaiting === undefined || state.onWaiting === null) return false;
  const step = state.onWaiting;
  state.onWaiting = null;
  return step();
}
function replayStep(state) {
  const replay = state.replay;
  if (replay === undefined || replay === null || state !== run) return false;
  const { lines } = replay;
  while (replay.next < lines.length && lines[replay.next].kind !== "typed") {
    const line = lines[replay.next++];
    addNote(state, line);
    if (line.kind === "pause" && replay.pauses) {
      pauseAt(state, line);
      return false;
    }
  }
  const typed = [];
  while (replay.next < lines.length && lines[replay.next].kind === "typed") {
    typed.push(lines[replay.next++].text);
  }
  if (typed.length === 0) {
    endReplay(state);
    return false;
  }
  state.onWaiting = () => replayStep(state);
  typeLines(typed, replay.what);
  return true;
}
function pauseAt(state, line) {
  state.replay.paused = true;
  continueButton.hidden = false;
  // After the program's output is read out, the question.
  setTimeout(() => announce(`Pause: ${line.words}`), 0);
  if (document.activeElement === lineInput || document.activeElement === document.body) {
    continueButton.focus();
  }
}
// Goes on after a pause.
function continueReplay() {
  const state = run;
  if (state === null || state.replay === null || state.replay === undefined || !state.replay.paused) {
    return false;
  }
  state.replay.paused = false;
  continueButton.hidden = true;
  state.onWaiting = () => replayStep(state);
  if (state.record.waiting) deliver(state);
  return true;
}
// Stops replaying: the session ended, was stopped or restarted.
function endReplay(state) {
  state.replay = null;
  state.onWaiting = null;
  if (state === run) continueButton.hidden = true;
}
const pausedNow = () => run !== null && run.replay !== null && run.replay !== undefined &&
  run.replay.paused;
continueButton.addEventListener("click", () => {
  continueReplay();
  lineInput.focus();
});
