// What the page's browser tests share: options, Chromium started as the browser test starts it,
// the native program run on the same lines, waiting, and named checks that count failures.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";

// Checks run only if their name matches --only, when it is given.
let only = null;

// --name value pairs; the named ones are required, and all but chromium are paths.
export function readOptions(required) {
  const options = {};
  for (let i = 2; i < process.argv.length; i += 2) {
    options[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
  }
  for (const name of required) {
    assert.ok(options[name], `--${name} is required`);
    if (name !== "chromium") options[name] = path.resolve(options[name]);
  }
  if (options.only) only = new RegExp(options.only);
  return options;
}

export const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "molvane-web-"));

export async function launch(options) {
  const require = createRequire(path.resolve(options.packages, "package.json"));
  const puppeteer = require("puppeteer-core");
  return puppeteer.launch({
    executablePath: options.chromium,
    headless: true,
    // A long reaction keeps one evaluation waiting for minutes.
    protocolTimeout: 900000,
    userDataDir: fs.mkdtempSync(path.join(scratch, "profile-")),
    args: ["--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--disable-quic"],
  });
}

// The lines of a session file, without the empty line after its last line end.
export const sessionLines = (text) =>
  text.split("\n").filter((line, i, all) => i < all.length - 1 || line !== "");

// The native program on the same input, in a folder of its own, its streams as latin1 text.
export function runNative(native, lines, table, args = []) {
  return runNativeOn(native, lines.map((line) => line + "\n").join(""), table, args);
}
// The same on the bytes of a session file.
export function runNativeOn(native, input, table, args = []) {
  const dir = fs.mkdtempSync(path.join(scratch, "native-"));
  fs.writeFileSync(path.join(dir, "elements.csv"), table);
  const result = spawnSync(native, args, { cwd: dir, input, maxBuffer: 1 << 30 });
  if (result.error) throw result.error;
  return { stdout: result.stdout.toString("latin1"), stderr: result.stderr.toString("latin1"),
           status: result.status };
}

// Wall seconds of the native program on the lines, its stdout to /dev/null: a pipe read by node
// would cost more than the program's own work.
export function nativeSeconds(native, lines, table) {
  const dir = fs.mkdtempSync(path.join(scratch, "native-"));
  fs.writeFileSync(path.join(dir, "elements.csv"), table);
  const input = lines.map((line) => line + "\n").join("");
  const started = performance.now();
  const result = spawnSync(native, [], { cwd: dir, input, stdio: ["pipe", "ignore", "pipe"] });
  const seconds = (performance.now() - started) / 1000;
  if (result.error) throw result.error;
  fs.rmSync(dir, { recursive: true, force: true });
  return seconds;
}

// Seconds from Enter after a reaction's last word to its summary drawn in the console, taken in
// the page: a MutationObserver looks at the console's last blocks as they change, never at all of
// its text. again: the page has reacted before, so the list is cleared first.
export async function reactionSeconds(page, count, { again = false } = {}) {
  const lines = [`input H ${count}`, `input Cl ${count}`];
  for (const line of again ? ["clear", ...lines] : lines) {
    await page.type("#line", line);
    await page.keyboard.press("Enter");
  }
  await waitFor(page, () => window.molvane.waiting, "the prompt before react");
  await page.type("#line", "react NeverFormed H Cl end");
  await page.evaluate(() => {
    const console = document.getElementById("transcript");
    const line = document.getElementById("line");
    window.reactionTimes = {};
    line.addEventListener("keydown", () => { window.reactionTimes.entered = performance.now(); },
                          { capture: true, once: true });
    const observer = new MutationObserver(() => {
      const last = console.lastElementChild;
      const shown = (last?.previousElementSibling?.textContent ?? "") + (last?.textContent ?? "");
      if (!shown.includes("\n2 chemical reactions.\n")) return;
      window.reactionTimes.drawn = performance.now();
      observer.disconnect();
    });
    observer.observe(console, { childList: true, subtree: true, characterData: true });
  });
  await page.keyboard.press("Enter");
  await waitFor(page, () => window.reactionTimes.drawn !== undefined, "the reaction's summary",
                600000);
  return page.evaluate(() => (window.reactionTimes.drawn - window.reactionTimes.entered) / 1000);
}

// Seconds from choosing a session file to the program waiting after its last line (Open session).
export async function openSessionSeconds(page, file) {
  await page.evaluate(() => {
    window.openedAt = null;
    window.before = window.molvane;
  });
  const chooser = await page.$("#session-file");
  await page.evaluate(() => {
    document.getElementById("session-file").addEventListener("change", () => {
      window.openedAt = performance.now();
    }, { capture: true, once: true });
  });
  await chooser.uploadFile(file);
  await waitFor(page, () => window.openedAt !== null && window.molvane !== window.before &&
                  window.molvane.waiting && run.feed === null, "the opened session", 600000);
  return page.evaluate(() => (performance.now() - window.openedAt) / 1000);
}

// Seconds from Undo to the program waiting after the session typed again without its last
// command; the lines are typed first, all but the last as a session, the last by hand.
export async function undoSeconds(page, typed) {
  await page.evaluate((typed) => typeLines(typed.slice(0, -1), "the lines"), typed);
  await waitFor(page, () => window.molvane.waiting && run.feed === null, "the lines", 600000);
  await page.evaluate((line) => enter(line), typed[typed.length - 1]);
  await waitFor(page, () => window.molvane.waiting && run.queue.length === 0, "the last line");
  const started = await page.evaluate(() => {
    const now = performance.now();
    undo();
    return now;
  });
  await waitFor(page, () => window.molvane.waiting && run.feed === null, "the undone session",
                600000);
  return page.evaluate((started) => (performance.now() - started) / 1000, started);
}

// Enters the lines one at a time, each when the program waits for it, the page getting its turn
// in between as it does for a person typing; returns the seconds taken.
export function enterOneByOne(page, typed) {
  return page.evaluate(async (typed) => {
    const channel = new MessageChannel();
    const turn = () => new Promise((resolve) => {
      channel.port1.onmessage = resolve;
      channel.port2.postMessage(0);
    });
    const started = performance.now();
    for (const line of typed) {
      enter(line);
      do await turn(); while (!window.molvane.waiting);
    }
    return (performance.now() - started) / 1000;
  }, typed);
}

// The guidance cases the terminal's tests type too (tests/guidance_cases.txt, which says how it is
// written): [{ name, table, typed, hints }], table the case's own elements.csv or null.
export function readGuidanceCases(file) {
  const cases = [];
  for (const line of fs.readFileSync(file, "utf8").split("\n")) {
    const row = line.match(/^table (\S+) (\S+) (\S+)$/);
    if (line.startsWith("case ")) {
      cases.push({ name: line.slice("case ".length), table: null, typed: [], hints: [] });
    } else if (row) {
      const last = cases[cases.length - 1];
      last.table = (last.table ?? '"element_name","atomic_symbol","elneg"\n') +
        `"${row[1]}","${row[2]}","${row[3]}"\n`;
    } else if (line.startsWith("> ")) {
      cases[cases.length - 1].typed.push(line.slice(2));
    } else if (line.startsWith("hint: ")) {
      cases[cases.length - 1].hints.push(line);
    }
  }
  return cases;
}

// The banner's build-date line is the one line that may differ between two builds.
export function mask(text) {
  return text.replace(/^Build Date: .*$/m, "Build Date: *");
}

export async function waitFor(page, predicate, what, timeout = 120000, ...args) {
  try {
    await page.waitForFunction(predicate, { timeout, polling: 20 }, ...args);
  } catch (error) {
    throw new Error(`timed out waiting for ${what}`);
  }
}

// Types the lines into the input line and waits until the program has read them all and waits
// for more (Enter hands a line over at once, or queues it while the program runs).
export async function typeLines(page, typed) {
  for (const line of typed) {
    await page.type("#line", line);
    await page.keyboard.press("Enter");
  }
  await waitFor(page, () => window.molvane.waiting && run.queue.length === 0, "the typed lines");
}

// Shows the console's view or the explanation's (on a narrow screen; elsewhere both stay in
// view), once the page has laid it out and drawn it.
export async function showView(page, view) {
  await page.$eval(`#view-${view}`, (button) => button.click());
  await page.evaluate(() => new Promise((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(() => resolve()))));
}

// Opens the menu (Examples, Session, Table) that a control sits in, if any, so that it shows.
export async function reveal(page, selector) {
  await page.$eval(selector, (control) => {
    const menu = control.closest("details.menu");
    if (menu !== null) menu.open = true;
  });
}
// Clicks a control, in its menu if it sits in one.
export async function press(page, selector) {
  await reveal(page, selector);
  await page.click(selector);
}

// Presses an example's button and waits until the page has typed its lines and the program waits
// at the prompt: an example's closing exit is left untyped, so its session stays open.
export async function pressExample(page, name) {
  await waitFor(page, (name) => document.querySelector(`button.example[data-name="${name}"]`),
                `the button of ${name}`, 120000, name);
  await press(page, `button.example[data-name="${name}"]`);
  await waitFor(page, () => window.molvane.waiting && run.feed === null, `the example ${name}`);
}

// Screenshots of a page as a person sees it: the window, or on a phone (a window narrower than
// 683 px, where the console and the explanation are views of their own) the console's view and
// then the explanation's, scrolled to the element given, the second named with the suffix. Says
// the files written.
export async function screenshots(page, file, element, suffix) {
  const files = [file];
  if (page.viewport().width >= 683) {
    await page.screenshot({ path: file });
  } else {
    await showView(page, "console");
    await page.screenshot({ path: file });
    files.push(file.replace(/\.png$/, `-${suffix}.png`));
    await showView(page, "panel");
    await page.$eval(element, (e) => e.scrollIntoView());
    await page.screenshot({ path: files[1] });
  }
  console.log(`  screenshots: ${files.join(", ")}`);
}

let failures = 0;
export async function check(what, body) {
  if (only !== null && !only.test(what)) return;
  const started = performance.now();
  try {
    await body();
    console.log(`ok: ${what} (${((performance.now() - started) / 1000).toFixed(2)} s)`);
  } catch (error) {
    failures++;
    console.log(`FAIL: ${what}: ${error.stack}`);
  }
}
export function fail(message) {
  failures++;
  console.log(`FAIL: ${message}`);
}

// Closes the browser before removing the scratch folder that holds its profile.
export async function finish(browser) {
  await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
  console.log(failures === 0 ? "all tests passed" : `${failures} test(s) failed`);
  process.exit(failures === 0 ? 0 : 1);
}
