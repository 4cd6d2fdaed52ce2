// Sessions that travel: a session file (the lines typed, one per line, as the terminal program
// reads them: molvane --session session.txt, with its notes and pauses) saved and opened, and a
// share link that carries the lines, notes included, and a loaded table in its fragment. A link or
// a file that cannot be used says why and what to do.
// Uses: run, start, tooLongLines, megabytes, currentTable, shippedTable, encoder (program.js);
// showNotice, setStatus, lineInput (console_view.js); readerReady, readSession, readLines,
// sessionWithNotes, typeSession (notes.js); useTable, mayDiscard (main.js, called on a click).

// Chromium opens no link longer than this (2 MiB); others allow less.
const LINK_LIMIT = 2 * 1024 * 1024;
// The largest session file the page opens: about a million lines, typed in some seconds.
const SESSION_FILE_LIMIT = 16 << 20;
const SESSION_FILE = "molvane-session.txt";

// ---- session files
function sessionText(lines) {
  return lines.map((line) => line + "\n").join("");
}

// Saves bytes (or a Blob) as a file in the browser's downloads.
function saveFile(bytes, name, type = "text/plain") {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// The lines typed so far with the notes among them, and a loaded table beside them as
// elements.csv.
function saveSession() {
  saveFile(encoder.encode(sessionText(sessionWithNotes(run).map((line) => line.text))),
           SESSION_FILE);
  if (currentTable !== shippedTable) {
    saveFile(currentTable, "elements.csv");
    setStatus(`saved ${SESSION_FILE} and elements.csv: keep them together`);
  } else {
    setStatus(`saved ${SESSION_FILE}`);
  }
}

// Restarts on the table in use and types the session file's lines, its notes shown and its pauses
// waited at, once the session typed by hand may be discarded. A file or a line too large for the
// page is refused before anything is asked, and the session goes on.
async function openSession(file) {
  if (file.size > SESSION_FILE_LIMIT) {
    showNotice(`${file.name} is ${megabytes(file.size)}, more than this page opens ` +
               `(${SESSION_FILE_LIMIT >> 20} MiB). The terminal program reads it: ` +
               `molvane < ${file.name}`);
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  await readerReady;
  const session = readSession(bytes);
  if (session.nonText !== -1) {
    showNotice(`${file.name} could not be opened: it is not UTF-8 text.`);
    return;
  }
  const lines = session.lines.map((line) => line.text);
  const long = tooLongLines(lines, (i) => `Line ${(i + 1).toLocaleString("en")} of ${file.name}`);
  if (long !== null) {
    showNotice(`${long} The terminal program reads it: molvane < ${file.name}`);
    return;
  }
  if (!mayDiscard()) return;
  start(currentTable);
  typeSession(session.lines, file.name);
}

// ---- share links
function base64(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}
// Bytes from base64url text; throws on anything else.
function unbase64(text) {
  if (typeof text !== "string" || !/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) {
    throw new Error("not base64url text");
  }
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

// A share link carries the lines entered and, unless it is the shipped one, the element table,
// in the URL's fragment, which never leaves the browser.
function shareLink() {
  const session = { lines: sessionWithNotes(run).map((line) => line.text) };
  if (currentTable !== shippedTable) session.table = base64(currentTable);
  const url = new URL(window.location.href);
  url.hash = "session=" + base64(encoder.encode(JSON.stringify(session)));
  return url.href;
}

// The session in a link's fragment, { lines, table }; throws an error saying what is wrong.
function readSharedSession(fragment) {
  const encoded = fragment.slice("#session=".length);
  let json;
  try {
    json = new TextDecoder("utf-8", { fatal: true }).decode(unbase64(encoded));
  } catch {
    throw new Error("its session is not base64url-encoded UTF-8 text");
  }
  let session;
  try {
    session = JSON.parse(json);
  } catch {
    throw new Error("its session is not JSON");
  }
  if (session === null || typeof session !== "object" || Array.isArray(session)) {
    throw new Error("its session is not an object with lines");
  }
  const { lines, table } = session;
  if (!Array.isArray(lines) || !lines.every((line) => typeof line === "string")) {
    throw new Error("its lines are not a list of texts");
  }
  if (table === undefined) return { lines, table: null };
  try {
    return { lines, table: unbase64(table) };
  } catch {
    throw new Error("its element table is not base64url-encoded");
  }
}

// Replays the session a share link carries; false if the page was opened without one. A link
// that cannot be read is said so, over a fresh session.
function replayShared() {
  const fragment = window.location.hash;
  if (!fragment.startsWith("#session=")) return false;
  let session;
  try {
    session = readSharedSession(fragment);
  } catch (error) {
    start(currentTable);
    showNotice(`This link could not be read: ${error.message}. A fresh session has started.`);
    return true;
  }
  if (session.table !== null) useTable(session.table, "from the link");
  else start(currentTable);
  const state = run;
  readerReady.then(() => {
    if (run === state) typeSession(readLines(session.lines), "the shared session");
  });
  return true;
}

// What Share link does: a page opened from a file makes links that open only on this computer,
// and a link over LINK_LIMIT opens nowhere; both say so and offer Save session instead.
async function share() {
  const link = shareLink();
  const saveInstead = ["Save session", saveSession];
  if (link.length > LINK_LIMIT) {
    const mib = (link.length / (1024 * 1024)).toFixed(1);
    const large = currentTable !== shippedTable ? " and the table loaded" : "";
    showNotice(`This session${large} makes a link of ${mib} MiB, longer than a browser opens ` +
               "(2 MiB). Save session instead: it saves the lines typed" +
               (large ? ", and the table beside them as elements.csv, to hand on together." :
                 ", to open in this page (Open session) or the terminal program."),
               [saveInstead]);
    return;
  }
  if (window.location.protocol === "file:") {
    showNotice("This page was opened from a file, so a link to it opens only on this computer. " +
               "To hand the session on, save it: the file opens in this page (Open session) " +
               "and in the terminal program (molvane --session molvane-session.txt).",
               [saveInstead, ["Copy the link anyway", () => copyLink(link)]]);
    return;
  }
  await copyLink(link);
}
async function copyLink(link) {
  window.history.replaceState(null, "", link);
  try {
    await navigator.clipboard.writeText(link);
    setStatus("link copied");
  } catch {
    setStatus("link in the address bar");
  }
}
