// The program: one run at a time, started afresh on a table (start), its input handed over as the
// lines typed (enter, closeInput, or typeLines for a whole session, typed at the program's pace),
// its output, the guide's hints and the panel's reports passed on to the console and the panel. A
// line typed after the run ended starts a new one below a divider; undo runs the session again
// without its last command; outputWritten runs it again to give what the program wrote. If memory
// runs out, the program ends as it does natively; if it stops otherwise, the page says so.
// Uses: show, showBytes, showHint, dropLines, echoesWithin, setRunning, announce, setStatus,
// showNotice, lineInput, replayControls, clearConsole, divideConsole, clearSession,
// SCROLLBACK_LINES, NEWLINE, NO_ECHOES (console_view.js); spokenAfterCommand (explain.js);
// drawPanel, clearPanel, takeListChange (panel.js); replayWaiting, endReplay, sessionWithNotes,
// typeSession (notes.js); createMolvane and the program-wasm block (the page).
// What the tests read, in window.molvane: the bytes of each stream (the first RECORD_LIMIT of
// them), the console's events, the state.
const RECORD_LIMIT = 1 << 20;
// The most of a run's output that Copy and Download give.
const KEPT_LIMIT = 64 << 20;
// The most memory the program may have (the link's -sMAXIMUM_MEMORY), as the page states it.
const MEMORY_LIMIT_TEXT = "1 GiB";
// The longest line the page hands the program, typed or from a session, and the largest element
// table it loads: beyond them the tab would stop answering (a line is shown as typed, a table's
// symbols are looked up through a tree of their bytes). The terminal program takes both.
const LINE_LIMIT = 1 << 20;
const TABLE_LIMIT = 8 << 20;
const PANEL_DRAW_MS = 250;
// The most of one command's output read out to a screen reader: its end.
const ANNOUNCED_CHARS = 2000;
// A session being typed takes at most this long of each frame; the rest is the page's (drawing,
// answering a click). A hidden tab, without frames, goes on after FEED_HIDDEN_MS. Lines go over
// FEED_CHUNK_LINES at a time, the clock read between two chunks.
const FEED_BUDGET_MS = 10;
const FEED_HIDDEN_MS = 100;
const FEED_CHUNK_LINES = 256;
const encoder = new TextEncoder();
// What the input line says while the program waits for a command word.
const COMMAND_PLACEHOLDER = "type a command, Enter to send";
// The program's WebAssembly, compiled once for every run: a run after the first starts at once,
// on code the browser has already made fast.
const programWasm = Uint8Array.from(atob(document.getElementById("program-wasm").textContent),
                                    (c) => c.charCodeAt(0));
const programModule = WebAssembly.compile(programWasm);

let run = null;  // the running program's state; a restart replaces it
const shippedTable = encoder.encode(SHIPPED_TABLE);
let currentTable = shippedTable;

function newRecord() {
  return { stdout: [], stderr: [], recorded: 0, written: [], waiting: false, exited: null,
           panel: { list: null, reaction: null }, started: performance.now(), firstPrompt: null,
           get events() { return recordedEvents(this); } };
}

// content: a text, or the bytes of the program's output (a copy of its own). Hints are few and
// short: all of them are kept.
function remember(record, kind, content) {
  if (record.recorded >= RECORD_LIMIT && kind !== "hint") return;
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

// Starts an instance of the program with module as its module object, given what every run
// shares.
function createProgram(module) {
  const shared = {
    arguments: [],
    instantiateWasm: (imports, receive) => {
      programModule.then((compiled) => WebAssembly.instantiate(compiled, imports))
        .then((instance) => receive(instance));
      return {};
    },
    print: () => {},
    molvaneScrollbackLines: SCROLLBACK_LINES,
  };
  for (const [name, value] of Object.entries(shared)) {
    if (!(name in module)) module[name] = value;
  }
  return createMolvane(module);
}

// Lines as the program takes them: UTF-8, each ended by a newline; null stays null.
function linesBlock(lines) {
  return lines === null ? null : encoder.encode(lines.map((line) => line + "\n").join(""));
}

// ---- the program's input: lines typed by hand queue up and go over at the program's next read;
// a session being typed goes over a chunk at a time, as long as this frame's budget lasts.
// What is ready now, or null: the program then waits (nextLines).
function readyLines(state) {
  let lines = null;
  let byHand = true;
  if (state.queue.length > 0) {
    lines = state.queue.splice(0);
  } else if (state.feed !== null && performance.now() - state.feed.turnStarted < FEED_BUDGET_MS) {
    lines = feedChunk(state);
    byHand = false;
  }
  if (lines === null) return null;
  handOver(state, lines, byHand);
  return lines;
}
// The lines the program waits for: a session's next chunk once the page has had its turn, the
// next line typed, or null when the input is closed.
// awaited: what the rest of a command waits for, as the guide says it, or "" for a command word.
function nextLines(state, awaited) {
  state.awaited = awaited;
  return new Promise((resolve) => {
    state.waiter = resolve;
    deliver(state);
  });
}
// Hands what is queued to a waiting program, or says the program waits for the user.
function deliver(state) {
  if (state.waiter === null || state.feedTurn !== 0) return;
  let lines;
  if (state.queue.length > 0 || state.feed !== null) {
    lines = readyLines(state);
    if (lines === null) {
      feedTurn(state);
      return;
    }
  } else if (state.closed) {
    lines = null;
  } else {
    // A session with notes goes on, or stops at a pause.
    if (replayWaiting(state)) return;
    state.record.waiting = true;
    lineInput.placeholder = state.awaited || COMMAND_PLACEHOLDER;
    if (state.record.firstPrompt === null) state.record.firstPrompt = performance.now();
    announce(spokenAfterCommand(state.sinceRead));
    state.sinceRead = "";
    setStatus("waiting for input");
    state.status = "waiting";
    setRunning(false);
    return;
  }
  state.record.waiting = false;
  const resolve = state.waiter;
  state.waiter = null;
  lastResumed = state;
  resolve(linesBlock(lines));
}
// Lines go to the program: they count as read once it has taken them (linesReadAt).
function handOver(state, lines, byHand) {
  state.block = { lines, byHand, from: state.handed };
  state.handed += lines.length;
  setRunning(true);
  // A session being typed shows its progress instead.
  if (state.feed !== null || state.status === "running") return;
  setStatus("running");
  state.status = "running";
}
// A count the program keeps where the page can read it: the lines it has read ("linesReadAt"), or
// the line that held its last command word ("commandLineAt"); 0 before it says where.
function programCount(state, where) {
  return state[where] === 0 ? 0 : state.module.HEAP32[state[where] >> 2];
}
// Says why lines cannot be typed, if one is longer than LINE_LIMIT bytes (in UTF-8): what the
// notice says, given what the lines are ("This line", "Line 3 of session.txt"); else null.
function tooLongLines(lines, what) {
  for (let i = 0; i < lines.length; i++) {
    if (lines[i].length <= LINE_LIMIT / 3) continue;
    const bytes = encoder.encode(lines[i]).length;
    if (bytes <= LINE_LIMIT) continue;
    return `${what(i)} is ${megabytes(bytes)} long, more than the page types in one line ` +
           `(${LINE_LIMIT >> 20} MiB).`;
  }
  return null;
}
const megabytes = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;
// Says so, if an element table is larger than the page loads; true then.
function tableTooLarge(table, name) {
  if (table.length <= TABLE_LIMIT) return false;
  showNotice(`${name} is ${megabytes(table.length)}, more than this page loads as an element ` +
             `table (${TABLE_LIMIT >> 20} MiB). The terminal program reads it: put it beside ` +
             "the program as elements.csv.");
  return true;
}
function enter(line) {
  const long = tooLongLines([line], () => "This line");
  if (long !== null) {
    showNotice(long);
    return;
  }
  // Once the program has ended, a line starts it again and goes to the new run, the old run's
  // output kept above a divider.
  if (run !== null && run.record.exited !== null) startAgainBelow();
  if (run === null || run.closed) return;
  run.typed.push(line);
  run.queue.push(line);
  deliver(run);
}

// ---- a whole session typed: its lines go over as the program reads them, FEED_BUDGET_MS of each
// frame, its progress shown; stopFeed ends it where it is. what: the session's name, as the status
// says it.
function typeLines(lines, what) {
  if (run === null || run.closed || lines.length === 0) return;
  run.feed = { lines, next: 0, what, turnStarted: performance.now() };
  replayControls(true);
  showFeedProgress(run);
  deliver(run);
}
// The session's next lines, typed.
function feedChunk(state) {
  const feed = state.feed;
  const lines = feed.lines.slice(feed.next, feed.next + FEED_CHUNK_LINES);
  feed.next += lines.length;
  for (const line of lines) state.typed.push(line);
  if (feed.next === feed.lines.length) endFeed(state);
  return lines;
}
// Gives the page its turn (a frame, or FEED_HIDDEN_MS in a hidden tab), then the program the
// session's next lines.
function feedTurn(state) {
  if (state.feedTurn !== 0) return;
  showFeedProgress(state);
  state.status = "typing";
  const next = () => {
    cancelAnimationFrame(state.feedFrame);
    clearTimeout(state.feedTurn);
    state.feedTurn = 0;
    if (state.feed !== null) state.feed.turnStarted = performance.now();
    if (!state.stale) deliver(state);
  };
  state.feedFrame = requestAnimationFrame(next);
  state.feedTurn = setTimeout(next, FEED_HIDDEN_MS);
}
function showFeedProgress(state) {
  if (state.feed === null) return;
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
  endFeed(run);
  showNotice(`Stopped typing after ${next.toLocaleString("en")} of ` +
             `${lines.length.toLocaleString("en")} lines.`);
  if (run.feedTurn !== 0) {
    cancelAnimationFrame(run.feedFrame);
    clearTimeout(run.feedTurn);
    run.feedTurn = 0;
    deliver(run);
  }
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
  const commandLine = programCount(run, "commandLineAt");
  if (commandLine === 0) {
    setStatus("nothing to undo");
    return;
  }
  const lines = sessionWithNotes(run, commandLine - 1);
  const byHand = run.typedByHand;
  start(currentTable, { keep: "earlier" });
  run.typedByHand = byHand;
  typeSession(lines, "the session without its last command", { pauses: false });
}

// ---- the program's output
// bytes: a view of the program's memory, valid only during the call, holding the echoed lines at
// the places echoes gives (begin and end, in pairs); the console shows them from shownFrom, and
// unshown lines before that (some let go by the program already) it never shows. Returns whether
// the page wants every byte (it records them) or only what its console shows.
function write(state, stream, bytes, shownFrom, echoes, unshown) {
  const kind = stream === 2 ? "err" : "out";
  const record = state.record;
  const room = RECORD_LIMIT - record.recorded;
  if (room > 0) {
    const taken = Math.min(room, bytes.length);
    recordPieces(record, stream, bytes.subarray(0, taken), echoesWithin(echoes, 0, taken));
  }
  if (unshown > 0) dropLines(unshown);
  showBytes(kind, bytes.subarray(shownFrom), state.decoders[kind],
            echoesWithin(echoes, shownFrom, bytes.length), state.decoders.echo);
  const afterEcho = echoes.length > 0 ? echoes[echoes.length - 1] : 0;
  const said = lastCharacters(bytes.subarray(afterEcho));
  state.sinceRead = ((echoes.length > 0 ? "" : state.sinceRead) + said).slice(-ANNOUNCED_CHARS);
  return record.recorded < RECORD_LIMIT;
}
// The tests' record of the bytes written and the lines echoed, as events in order.
function recordPieces(record, stream, bytes, echoes) {
  const name = stream === 2 ? "stderr" : "stdout";
  const kind = stream === 2 ? "err" : "out";
  let from = 0;
  const part = (to, echoed) => {
    if (to <= from) return;
    const piece = bytes.subarray(from, to);
    if (echoed) {
      const line = piece[piece.length - 1] === NEWLINE ? piece.subarray(0, -1) : piece;
      remember(record, "echo", new TextDecoder().decode(line));
    } else {
      const copy = piece.slice();
      record[name].push(copy);
      remember(record, kind, copy);
    }
    from = to;
  };
  for (let i = 0; i < echoes.length; i += 2) {
    part(echoes[i], false);
    part(echoes[i + 1], true);
  }
  part(bytes.length, false);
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

// What the program wrote in this run, both streams in the order written, up to KEPT_LIMIT bytes:
// the transcript that Copy and Download give, ending with a note if it was cut. The program is
// deterministic, so it is run again on the same table and lines, out of sight, to the point where
// it waits for more (or ends); nothing of it is kept while the session goes on.
function outputWritten() {
  const state = run;
  const chunks = [];
  let size = 0;
  let cut = false;
  return new Promise((resolve) => {
    const done = () => {
      const note = cut ? encoder.encode(`\n[cut here: only the first ${KEPT_LIMIT >> 20} MiB ` +
                                        "of the output are kept]\n") : new Uint8Array();
      const bytes = new Uint8Array(size + note.length);
      let at = 0;
      for (const chunk of chunks) {
        bytes.set(chunk, at);
        at += chunk.length;
      }
      bytes.set(note, at);
      resolve(bytes);
    };
    const keep = (bytes) => {
      const room = KEPT_LIMIT - size;
      if (bytes.length > room) cut = true;
      const taken = bytes.slice(0, Math.max(0, room));
      if (taken.length > 0) chunks.push(taken);
      size += taken.length;
    };
    let given = false;
    let finished = false;
    createProgram({
      preRun: [(module) => module.FS.writeFile("/elements.csv", state.table)],
      printErr: (text) => { if (!finished) keep(encoder.encode(text + "\n")); },
      molvaneReadyLines: () => {
        if (given) return null;
        given = true;
        return linesBlock(state.typed);
      },
      molvaneNextLines: () => {
        if (state.closed) return Promise.resolve(null);
        finished = true;
        done();
        return new Promise(() => {});
      },
      molvaneCountsAt: () => {},
      molvaneHint: () => {},
      molvaneWrite: (stream, bytes, shownFrom, echoes) => {
        let from = 0;
        for (let i = 0; i < echoes.length; i += 2) {
          keep(bytes.subarray(from, echoes[i]));
          from = echoes[i + 1];
        }
        keep(bytes.subarray(from));
        return true;
      },
      molvanePanel: () => {},
      molvaneAbandoned: () => cut,
      molvaneFollow: false,
      onExit: () => {
        if (finished) return;
        finished = true;
        done();
      },
      // Stopped as the session did (memory ran out): what it wrote so far.
      quit: (status, toThrow) => {
        if (toThrow && toThrow.name === "ExitStatus") throw toThrow;
        if (!finished) done();
        finished = true;
      },
    });
  });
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

// ---- the end of a run
// status: the exit status, or "stopped" (failed); note: what the console says of the end.
function ended(state, status, note = `molvane ended with status ${status}`) {
  state.record.exited = status;
  state.record.waiting = false;
  if (state.stale) return;
  drawReports(state);
  setRunning(false);
  show("note", `\n[${note}]\n`);
  setStatus(status === "stopped" ? "stopped" : `ended (status ${status})`);
  lineInput.placeholder = "ended: type to start a new session";
  if (state.failure !== null) {
    showNotice(state.failure, [["Undo", undo], ["Restart", () => start(currentTable)]]);
  }
  // A session file's lines after the end are not typed, as the terminal program reads none;
  // lines typed by hand after the command that ended the run go to a new one.
  if (state.feed !== null) endFeed(state);
  endReplay(state);
  const read = state.linesReadAt === 0 ? state.handed : programCount(state, "linesReadAt");
  const block = state.block;
  const unread = [...(block !== null && block.byHand ? block.lines.slice(read - block.from) : []),
                  ...state.queue.splice(0)];
  if (unread.length > 0) {
    startAgainBelow();
    for (const line of unread) enter(line);
  }
}

// The program could not go on. A C++ exception that nothing caught is memory running out (the
// core throws nothing else that reaches this far): the program is asked to end as it does
// natively, its finished lines handed on. Anything else (a trap, an abort) stops it where it is.
function failed(state, reason) {
  if (state === null || state.stale || state.record.exited !== null) return;
  if (typeof reason === "number" && !state.endingOutOfMemory) {
    state.endingOutOfMemory = true;
    state.failure = "The program ran out of memory (this page gives it at most " +
                    `${MEMORY_LIMIT_TEXT}). Undo takes back the last command; Restart starts ` +
                    "afresh.";
    try {
      state.module._page_out_of_memory();
      return;
    } catch (error) {
      if (error && error.name === "ExitStatus") return;
    }
  }
  const what = reason && reason.message ? reason.message : String(reason);
  state.failure = state.failure ?? `The program stopped (${what}). Undo takes back the last ` +
    "command; Restart starts afresh.";
  ended(state, "stopped", `molvane stopped: ${what}`);
}
// The run whose program was last resumed: an error out of a resumed program is its.
let lastResumed = null;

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
  }
  replayControls(false);
  const state = {
    table, queue: [], waiter: null, closed: false, stale: false, record: newRecord(),
    decoders: { out: new TextDecoder(), err: new TextDecoder(), echo: new TextDecoder() },
    typed: [], typedByHand: false, sinceRead: "", feed: null, feedTurn: 0, feedFrame: 0,
    reports: {}, reportFrame: 0, reportTimer: 0, reportsDrawn: -Infinity, awaited: "",
    handed: 0, block: null, linesReadAt: 0, commandLineAt: 0, status: "", module: null,
    failure: null, endingOutOfMemory: false,
  };
  run = state;
  window.molvane = state.record;
  setRunning(true);
  if (keep === "above") divideConsole("── a new session ──");
  else if (keep === "earlier") clearSession();
  else clearConsole();
  clearPanel();
  lineInput.placeholder = COMMAND_PLACEHOLDER;
  setStatus("starting");
  state.module = {
    preRun: [(module) => module.FS.writeFile("/elements.csv", table)],
    // What the program writes to stderr itself as it dies ("molvane: out of memory").
    printErr: (text) => {
      if (!state.stale && state.failure === null || state.endingOutOfMemory) {
        const bytes = encoder.encode(text + "\n");
        write(state, 2, bytes, 0, NO_ECHOES, 0);
      }
    },
    molvaneReadyLines: () => (state.stale ? null : linesBlock(readyLines(state))),
    molvaneNextLines: (awaited) => (state.stale ? new Promise(() => {}) : nextLines(state, awaited)),
    molvaneCountsAt: (linesRead, commandLine) => {
      state.linesReadAt = linesRead;
      state.commandLineAt = commandLine;
    },
    molvaneHint: (text, command) => { if (!state.stale) hint(state, text, command); },
    molvaneWrite: (stream, bytes, shownFrom, echoes, unshown) =>
      state.stale || write(state, stream, bytes, shownFrom, echoes, unshown),
    molvanePanel: (kind, data) => { if (!state.stale) report(state, kind, data); },
    molvaneAbandoned: () => state.stale,
    molvaneFollow: panel,
    onAbort: (what) => failed(state, new Error(what)),
    // An error that ends main or a turn: an exit goes on as the runtime meant it.
    quit: (status, toThrow) => {
      if (toThrow && toThrow.name === "ExitStatus") throw toThrow;
      failed(state, toThrow);
    },
    onExit: (status) => ended(state, status),
  };
  lastResumed = state;
  createProgram(state.module);
}

// The runtime ends a run by throwing its exit status; that is no error of the page. An error out
// of a program resumed after a wait for a line reaches the page here.
const isExit = (reason) => reason && reason.name === "ExitStatus";
const isProgramError = (reason) => typeof reason === "number" ||
  reason instanceof WebAssembly.RuntimeError;
// What the page does with an error that reached it: true if it was the program's.
function programEnded(reason) {
  if (isExit(reason)) return true;
  if (!isProgramError(reason)) return false;
  failed(lastResumed, reason);
  return true;
}
window.addEventListener("error", (event) => {
  if (programEnded(event.error)) event.preventDefault();
});
window.addEventListener("unhandledrejection", (event) => {
  if (programEnded(event.reason)) event.preventDefault();
});
