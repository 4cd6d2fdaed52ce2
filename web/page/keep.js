// Keeping a session: Copy and Download of what the program wrote, a link that replays the typed
// lines (and a loaded table) from its fragment, the table in use named in the header, a question
// before a session with typed lines is thrown away, and each command's output announced at once.
const ANNOUNCED_BYTES = 2000;
const SHARE_PREFIX = "#session=";
const keepNote = document.getElementById("keep-note");
const announcer = document.getElementById("announce");

function mayDiscard() {
  return run === null || run.typed.length === 0 ||
         window.confirm("This throws away the lines you typed in this session. Go on?");
}

// ---- what the program wrote, as kept by the run
function keptParts(kept) {
  if (!kept.cut) return kept.chunks;
  const note = `\n[molvane page: the output was cut here, after its first ${KEPT_LIMIT >> 20} MB]\n`;
  return [...kept.chunks, encoder.encode(note)];
}
function keptText(kept) {
  const decoder = new TextDecoder();
  return keptParts(kept).map((part) => decoder.decode(part, { stream: true })).join("") +
         decoder.decode();
}

async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch (error) {
    // No clipboard access (an older browser, a page opened from disk): copy through a selection.
    const focused = document.activeElement;
    const area = document.createElement("textarea");
    area.value = text;
    document.body.appendChild(area);
    area.select();
    const copied = document.execCommand("copy");
    area.remove();
    if (focused) focused.focus();
    return copied;
  }
}

document.getElementById("copy").addEventListener("click", async () => {
  if (run === null) return;
  const copied = await copyText(keptText(run.kept));
  keepNote.textContent = copied ? "Output copied." : "Copying is not allowed here.";
});
document.getElementById("download").addEventListener("click", () => {
  if (run === null) return;
  const url = URL.createObjectURL(new Blob(keptParts(run.kept), { type: "text/plain" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = "molvane-session.txt";
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
  keepNote.textContent = run.kept.cut ? `Downloaded the first ${KEPT_LIMIT >> 20} MB.` : "Downloaded.";
});

// ---- the session in the page's address: the typed lines, whether input was closed, the table
function toBase64(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}
function fromBase64(text) {
  return Uint8Array.from(atob(text.replace(/-/g, "+").replace(/_/g, "/")), (c) => c.charCodeAt(0));
}

function sessionFragment() {
  if (run === null || (run.typed.length === 0 && !run.closed && run.tableName === null)) return "";
  const session = { lines: run.typed, closed: run.closed };
  if (run.tableName !== null) {
    session.name = run.tableName;
    session.table = toBase64(run.table);
  }
  return SHARE_PREFIX + toBase64(encoder.encode(JSON.stringify(session)));
}
// Kept in the address as it goes, so that a reload replays the session too.
function rememberSession() {
  window.history.replaceState(null, "", location.pathname + location.search + sessionFragment());
}

function readSharedSession() {
  if (!location.hash.startsWith(SHARE_PREFIX)) return null;
  try {
    const session = JSON.parse(new TextDecoder().decode(fromBase64(
      location.hash.slice(SHARE_PREFIX.length))));
    const valid = Array.isArray(session.lines) && session.lines.every((l) => typeof l === "string");
    return valid ? session : null;
  } catch (error) {
    return null;
  }
}
// Starts the session the address carries, if any; says whether it did.
function openSharedSession() {
  const session = readSharedSession();
  if (session === null) return false;
  if (typeof session.table === "string") {
    currentTable = fromBase64(session.table);
    loadedTableName = String(session.name);
  }
  start(currentTable);
  for (const line of session.lines) enter(line);
  if (session.closed === true) closeInput();
  return true;
}

document.getElementById("share").addEventListener("click", async () => {
  rememberSession();
  const copied = await copyText(location.href);
  keepNote.textContent = copied ? "Link copied: opening it replays this session, and nothing is " +
                                  "sent anywhere." : "Copy the link from the address bar.";
});

// ---- the element table in use
const tableName = document.getElementById("table-name");
const shippedTableButton = document.getElementById("shipped-table");
function sessionStarted(table) {
  run.table = table;
  run.tableName = loadedTableName;
  tableName.textContent = `Element table: ${tableInUse()}`;
  shippedTableButton.hidden = loadedTableName === null;
  keepNote.textContent = "";
  rememberSession();
}
shippedTableButton.addEventListener("click", () => {
  if (!mayDiscard()) return;
  loadedTableName = null;
  currentTable = encoder.encode(SHIPPED_TABLE);
  document.getElementById("table-file").value = "";
  start(currentTable);
  lineInput.focus();
});

// ---- a question before an example, Restart or Load throws typed lines away: asked before the
// controls' own handlers run, which it stops when the answer is no
document.addEventListener("click", (event) => {
  if (event.target.closest("#restart, button.example") !== null && !mayDiscard()) {
    event.stopPropagation();
    event.preventDefault();
  }
}, true);
document.addEventListener("change", (event) => {
  if (event.target.id === "table-file" && !mayDiscard()) {
    event.stopPropagation();
    event.target.value = "";
  }
}, true);

// ---- one command's output said at once when the program waits again, not line by line; a long
// output is said by its start and how many lines follow
function announceOutput(state) {
  const { chunks } = state.kept;
  const head = [];
  let headBytes = 0;
  let newlines = 0;
  for (let i = state.announced; i < chunks.length; i++) {
    const chunk = chunks[i];
    if (headBytes < ANNOUNCED_BYTES) {
      head.push(chunk.subarray(0, ANNOUNCED_BYTES - headBytes));
      headBytes += head[head.length - 1].length;
    }
    for (let at = chunk.indexOf(10); at !== -1; at = chunk.indexOf(10, at + 1)) newlines++;
  }
  state.announced = chunks.length;
  const decoder = new TextDecoder();
  let text = head.map((part) => decoder.decode(part, { stream: true })).join("") + decoder.decode();
  // The prompt ends the output without a line end; it is not news.
  const lastLineEnd = text.lastIndexOf("\n");
  if (headBytes < ANNOUNCED_BYTES) text = text.slice(0, lastLineEnd + 1);
  const saidLines = text.split("\n").length - 1;
  if (newlines > saidLines) text += `… and ${(newlines - saidLines).toLocaleString("en")} more lines`;
  if (text.trim() !== "") announcer.textContent = text;
}

// ---- the skip link moves focus without touching the address, which holds the session
document.querySelector("a.skip").addEventListener("click", (event) => {
  event.preventDefault();
  lineInput.focus();
});
