// The program: one run at a time, started afresh on a table (start), its input handed over a line
// per read (enter, closeInput, or typeLines for a whole session), its output, the guide's hints
// and the panel's reports passed on to the console and the panel. A line typed after the run
// ended starts a new one below a divider; undo runs the session again without its last command.
// Uses: show, showBytes, showHint, announce, setStatus, lineInput, replayControls, clearConsole,
// divideConsole, clearSession (console_view.js); spokenAfterCommand (explain.js); drawPanel,
// clearPanel, takeListChange (panel.js); replayWaiting, endReplay, sessionWithNotes, typeSession
// (notes.js); createMolvane and the program-wasm block (the page).
// What the tests read, in window.molvane: the bytes of each stream (while small), the console's
// events, the state.
const RECORD_LIMIT = 8 << 20;
// The most of a run's output kept for Copy and Download.
const KEPT_LIMIT = 64 << 20;
const PANEL_DRAW_MS = 250;
// The most of one command's output read out to a screen reader: its end.
const ANNOUNCED_CHARS = 2000;
// Lines handed over from a session being typed before the page gets a turn (draws, answers a
// click), and the longest it waits for one. The next turn's lines wait for the next frame, so
// that typing never outruns the drawing; a hidden tab, without frames, goes on after
// FEED_HIDDEN_MS.
const FEED_LINES_PER_TURN = 300;
const FEED_TURN_MS = 30;
const FEED_HIDDEN_MS = 100;
const encoder = new TextEncoder();
// What the input line says while the program waits for a command word.
const COMMAND_PLACEHOLDER = "type a command, Enter to send";
// The program's WebAssembly, decoded once for every run.
const programWasm = Uint8Array.from(atob(document.getElementById("program-wasm").textContent),
                                    (c) => c.charCodeAt(0));

let run = null;  // the running program's state; a restart replaces it
const shippedTable = encoder.encode(SHIPPED_TABLE);
let currentTable = shippedTable;

function newRecord() {
  return { stdout: [], stderr: [], recorded: 0, written: [], waiting: false, exited: null,
           panel: { list: null, reaction: null }, started: performance.now(), firstPrompt: null,
           get events() { return recordedEvents(this); } };
}

// content: a text, or the bytes of the program's output (a copy of its own).
function remember(record, kind, content) {
  if (record.recorded > RECORD_LIMIT) return;
  record.recorded += content.length;
  record.written.push({ kind, content });
}
// The events as {kind, text}, the program's bytes decoded only when they are read.
function recordedEvents(record) {
  const decoders = { out: new TextDecoder(), err: new TextDecoder() };
  const text = (kind, content) => (typeof content === "string" ? content
    : decoders[kind].decode(content, { stream: true }));
  return record.written.map(({ kind, content }) => ({ kind, text: text(kind, content) }));
}

// ---- the program's input: lines queue up and are handed over one per read
// awaited: what the rest of a command waits for, as the guide says it, or "" for a command word.
function nextLine(state, awaited) {
  state.awaited = awaited;
  return new Promise((resolve) => {
    state.waiter = resolve;
    deliver(state);
  });
}
function deliver(state) {
  if (state.waiter === null || state.feedTurn !== 0) return;
  if (state.queue.length === 0 && state.feed !== null && !feedLine(state)) return;
  let line;
  if (state.queue.length > 0) {
    line = state.queue.shift();
    // Shown where the program takes it, after its prompt, as a terminal shows it.
    show("echo", line + "\n");
    remember(state.record, "echo", line);
  } else if (state.closed) {
    line = null;
  } else {
    // A session with notes goes on, or stops at a pause.
    if (replayWaiting(state)) return;
    state.record.waiting = true;
    lineInput.placeholder = state.awaited || COMMAND_PLACEHOLDER;
    if (state.record.firstPrompt === null) state.record.firstPrompt = performance.now();
    announce(spokenAfterCommand(state.sinceRead));
    state.sinceRead = "";
    setStatus("waiting for input");
    return;
  }
  state.record.waiting = false;
  setStatus("running");
  const resolve = state.waiter;
  state.waiter = null;
  resolve(line);
}
function enter(line) {
  // Once the program has ended, a line starts it again and goes to the new run, the old run's
  // output kept above a divider.
  if (run !== null && run.record.exited !== null) startAgainBelow();
  if (run === null || run.closed) return;
  run.typed.push(line);
  run.queue.push(line);
  deliver(run);
}

// ---- a whole session typed: lines handed over one per read as typing does, the page getting a
// turn every FEED_LINES_PER_TURN lines or FEED_TURN_MS, its progress shown; stopFeed ends it
// where it is. what: the session's name, as the status says it.
function typeLines(lines, what) {
  if (run === null || run.closed || lines.length === 0) return;
  run.feed = { lines, next: 0, what, turnLines: 0, turnStarted: performance.now() };
  replayControls(true);
  showFeedProgress(run);
  deliver(run);
}
// Queues the session's next line, or gives the page its turn first (then false).
function feedLine(state) {
  const feed = state.feed;
  if (feed.turnLines >= FEED_LINES_PER_TURN || performance.now() - feed.turnStarted >= FEED_TURN_MS) {
    showFeedProgress(state);
    const next = () => {
      cancelAnimationFrame(state.feedFrame);
      clearTimeout(state.feedTurn);
      state.feedTurn = 0;
      feed.turnLines = 0;
      feed.turnStarted = performance.now();
      if (!state.stale) deliver(state);
    };
    state.feedFrame = requestAnimationFrame(next);
    state.feedTurn = setTimeout(next, FEED_HIDDEN_MS);
    return false;
  }
  feed.turnLines++;
  state.typed.push(feed.lines[feed.next]);
  state.queue.push(feed.lines[feed.next++]);
  if (feed.next === feed.lines.length) endFeed(state);
  return true;
}
function showFeedProgress(state) {
  const { next, lines, what } = state.feed;
  setStatus(`typing ${what}: line ${next.toLocaleString("en")} of ` +
            `${lines.length.toLocaleString("en")}`);
}
function endFeed(state) {
  state.feed = null;
  if (state === run) replayControls(false);
}
// Stops typing a session; the lines typed so far stay, and the input line is free again.
function stopFeed() {
  if (run === null || run.feed === null) return;
  const { next, lines } = run.feed;
  endReplay(run);
  cancelAnimationFrame(run.feedFrame);
  clearTimeout(run.feedTurn);
  run.feedTurn = 0;
  endFeed(run);
  showNotice(`Stopped typing after ${next.toLocaleString("en")} of ` +
             `${lines.length.toLocaleString("en")} lines.`);
  deliver(run);
}

function closeInput() {
  if (run === null || run.closed) return;
  run.closed = true;
  lineInput.placeholder = "input closed";
  deliver(run);
}

// A new run on the table in use, below a divider; the session counts as typed by hand.
function startAgainBelow() {
  start(currentTable, { keep: "above" });
  run.typedByHand = true;
}

// Takes back the last command: restarts on the table in use and types again every line before
// the one that held the last command word the program read, so a command whose names went on
// over later lines goes with them (and a line of several commands goes whole). The program is
// deterministic, so the session comes back as it was before that command. Earlier sessions above
// a divider stay.
function undo() {
  if (run === null) return;
  if (run.lastCommandLine === 0) {
    setStatus("nothing to undo");
    return;
  }
  const lines = sessionWithNotes(run, run.lastCommandLine - 1);
  const byHand = run.typedByHand;
  start(currentTable, { keep: "earlier" });
  run.typedByHand = byHand;
  typeSession(lines, "the session without its last command", { pauses: false });
}

// ---- the program's output
// bytes: a view of the program's memory, valid only during the call; what is kept is copied.
function write(state, stream, bytes) {
  const name = stream === 2 ? "stderr" : "stdout";
  const kind = stream === 2 ? "err" : "out";
  const kept = keep(state.kept, bytes);
  const whole = kept.length === bytes.length ? kept : null;
  const record = state.record;
  if (record.recorded <= RECORD_LIMIT) {
    const copy = whole ?? bytes.slice();
    record[name].push(copy);
    remember(record, kind, copy);
  }
  showBytes(kind, whole ?? bytes, state.decoders[name], whole !== null);
  state.sinceRead = (state.sinceRead + lastCharacters(bytes)).slice(-ANNOUNCED_CHARS);
}

// The text at the end of the bytes, at least its last ANNOUNCED_CHARS characters: only that much
// is decoded, from the first character that starts in it.
function lastCharacters(bytes) {
  let from = Math.max(0, bytes.length - 4 * ANNOUNCED_CHARS);
  while (from > 0 && (bytes[from] & 0xc0) === 0x80) from++;
  return new TextDecoder().decode(bytes.subarray(from));
}

// A hint of the guide's after a command: shown under its output and read out with it, but no part
// of what the program wrote (the record's streams, Copy and Download leave it out). command: the
// command the guide proposes in it, or "", which the console makes a control.
function hint(state, text, command) {
  showHint(text, command);
  remember(state.record, "hint", text);
  state.sinceRead = (state.sinceRead + text + "\n").slice(-ANNOUNCED_CHARS);
}

// What the program wrote, both streams in the order written, up to KEPT_LIMIT bytes: the
// transcript that Copy and Download give. Returns the copy kept of the bytes (empty once full).
function keep(kept, bytes) {
  const room = Math.max(0, KEPT_LIMIT - kept.size);
  if (bytes.length > room) kept.cut = true;
  const taken = bytes.slice(0, room);
  if (taken.length > 0) kept.chunks.push(taken);
  kept.size += taken.length;
  return taken;
}

// The run's transcript as the program wrote it, ending with a note if it was cut.
function transcriptBytes() {
  const kept = run.kept;
  const note = kept.cut ? encoder.encode(`\n[cut here: only the first ${KEPT_LIMIT >> 20} MiB ` +
                                         "of the output are kept]\n") : new Uint8Array();
  const bytes = new Uint8Array(kept.size + note.length);
  let at = 0;
  for (const chunk of kept.chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  bytes.set(note, at);
  return bytes;
}

// The panel's reports, drawn at most once per frame and once per PANEL_DRAW_MS: the list's
// changes gathered, a reaction's explanation (rebuilt whole) only the latest.
function report(state, kind, data) {
  if (kind === "list") data = takeListChange(data);
  state.record.panel[kind] = data;
  state.reports[kind] = data;
  if (state.reportTimer !== 0) return;
  const wait = Math.max(0, state.reportsDrawn + PANEL_DRAW_MS - performance.now());
  state.reportTimer = setTimeout(() => {
    state.reportFrame = requestAnimationFrame(() => drawReports(state));
  }, wait);
}
function drawReports(state) {
  cancelAnimationFrame(state.reportFrame);
  clearTimeout(state.reportTimer);
  state.reportFrame = 0;
  state.reportTimer = 0;
  state.reportsDrawn = performance.now();
  if (state.stale) return;
  for (const [kind, data] of Object.entries(state.reports)) drawPanel(kind, data);
  state.reports = {};
}

// ---- one run of the program; a restart starts a new one with a fresh console
// panel: whether the program reports to the panel (the timings compare the page without it).
// keep: what the console keeps: "nothing", the output so far "above" a divider, or the "earlier"
// sessions above the last divider (this one's output goes).
function start(table, { panel = true, keep = "nothing" } = {}) {
  if (run !== null) {
    endReplay(run);
    run.stale = true;
    cancelAnimationFrame(run.feedFrame);
    clearTimeout(run.feedTurn);
    if (run.waiter !== null) run.waiter(null);
  }
  replayControls(false);
  const state = {
    queue: [], waiter: null, closed: false, stale: false, record: newRecord(),
    decoders: { stdout: new TextDecoder(), stderr: new TextDecoder() },
    kept: { chunks: [], size: 0, cut: false },
    typed: [], typedByHand: false, sinceRead: "", feed: null, feedTurn: 0, feedFrame: 0,
    reports: {}, reportFrame: 0, reportTimer: 0, reportsDrawn: -Infinity, awaited: "",
    lastCommandLine: 0,
  };
  run = state;
  window.molvane = state.record;
  if (keep === "above") divideConsole("── a new session ──");
  else if (keep === "earlier") clearSession();
  else clearConsole();
  clearPanel();
  lineInput.placeholder = COMMAND_PLACEHOLDER;
  setStatus("starting");
  createMolvane({
    arguments: [],
    wasmBinary: programWasm,
    preRun: [(module) => module.FS.writeFile("/elements.csv", table)],
    print: () => {},
    printErr: () => {},
    molvaneNextLine: (awaited) => (state.stale ? new Promise(() => {}) : nextLine(state, awaited)),
    molvaneHint: (text, command) => { if (!state.stale) hint(state, text, command); },
    molvaneCommandLine: (line) => { state.lastCommandLine = line; },
    molvaneWrite: (stream, bytes) => { if (!state.stale) write(state, stream, bytes); },
    molvanePanel: (kind, data) => { if (!state.stale) report(state, kind, data); },
    molvaneAbandoned: () => state.stale,
    molvaneFollow: panel,
    onExit: (status) => {
      state.record.exited = status;
      state.record.waiting = false;
      if (state.stale) return;
      drawReports(state);
      show("note", `\n[molvane ended with status ${status}]\n`);
      setStatus(`ended (status ${status})`);
      lineInput.placeholder = "ended: type to start a new session";
      // A session file's lines after the end are not typed, as the terminal program reads none;
      // lines typed by hand after the command that ended the run go to a new one.
      if (state.feed !== null) endFeed(state);
      endReplay(state);
      const unread = state.queue.splice(0);
      if (unread.length > 0) {
        startAgainBelow();
        for (const line of unread) enter(line);
      }
    },
  });
}

// The runtime ends a run by throwing its exit status; that is no error of the page.
const isExit = (reason) => reason && reason.name === "ExitStatus";
window.addEventListener("error", (event) => { if (isExit(event.error)) event.preventDefault(); });
window.addEventListener("unhandledrejection", (event) => {
  if (isExit(event.reason)) event.preventDefault();
});

