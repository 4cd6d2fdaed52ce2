// Browser tests of the page in a classroom: a session file's notes and pauses (shown, waited at,
// never typed, given back by Save session, carried by a share link), the page on a phone with
// touch, print and pictures, text size, shortcuts and taking back a restart.
//   node classroom_test.mjs --page P --native N --chromium C --examples DIR --shipped-table F
//                           --packages DIR --screenshots DIR [--only REGEX]
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

import { check, fail, finish, launch, mask, press, pressExample, readOptions, runNative,
         runNativeOn, scratch, sessionLines, waitFor } from "./harness.mjs";

const options = readOptions(["page", "native", "chromium", "examples", "shipped-table",
                             "packages", "screenshots"]);
const shippedTable = fs.readFileSync(options["shipped-table"]);
const pageUrl = pathToFileURL(options.page).href;
const lessonPath = path.join(options.examples, "lessons", "lesson1-bands.txt");
const lesson = fs.readFileSync(lessonPath, "latin1");

const desktop = { width: 1400, height: 900 };

const browser = await launch(options);
const downloads = fs.mkdtempSync(path.join(scratch, "downloads-"));
const cdp = await browser.target().createCDPSession();
await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });

// A page at its first prompt; any request other than the page itself is a failure.
async function openPage(viewport = desktop, url = pageUrl) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.on("pageerror", (error) => fail(`page error: ${error.message}`));
  page.on("request", (request) => {
    const url = request.url();
    if (!url.startsWith(pageUrl) && !url.startsWith("data:") && !url.startsWith("blob:")) {
      fail(`unexpected request: ${url}`);
    }
  });
  page.on("dialog", (dialog) => dialog.accept());
  await page.goto(url);
  await waitFor(page, () => window.molvane && window.molvane.waiting, "the first prompt");
  return page;
}

// Clicks the element and returns the file it saves, as latin1 text.
async function savedFile(page, click, name) {
  for (const file of fs.readdirSync(downloads)) fs.rmSync(path.join(downloads, file));
  await click();
  const saved = path.join(downloads, name);
  // Chromium writes a .crdownload file and renames it when it is complete.
  const done = () => fs.existsSync(saved) &&
    !fs.readdirSync(downloads).some((file) => file.endsWith(".crdownload"));
  await waitFor(page, () => true, "nothing");
  for (let i = 0; i < 200 && !done(); i++) await new Promise((r) => setTimeout(r, 50));
  assert.ok(done(), `${name} was not saved`);
  return fs.readFileSync(saved, "latin1");
}

// The page's stdout of the run, as latin1 text.
const pageStdout = (page) => page.evaluate(() =>
  window.molvane.stdout.map((chunk) => String.fromCharCode(...chunk)).join(""));
// The lines the program has read so far (echoed).
const echoed = (page) => page.evaluate(() =>
  window.molvane.events.filter((e) => e.kind === "echo").map((e) => e.text));
// What the console shows as notes and questions, in order.
const shownNotes = (page) => page.$$eval("#transcript .session-note, #transcript .question",
  (spans) => spans.map((span) => ({ question: span.classList.contains("question"),
                                    text: span.textContent.replace(/\n$/, "") })));
const atPause = (page) => waitFor(page, () => !document.getElementById("continue").hidden &&
                                    window.molvane.waiting, "a pause");

// Goes through a session at its pauses: at each, the program has read exactly the typed lines
// before it, the console shows the notes up to the question, and it waits until Continue.
async function throughPauses(page, fileLines) {
  const pauses = fileLines.map((line, i) => [line, i]).filter(([line]) => line.startsWith("#?"));
  for (const [question, at] of pauses) {
    await atPause(page);
    const before = fileLines.slice(0, at + 1);
    assert.deepEqual(await echoed(page), before.filter((line) => !line.startsWith("#")),
                     `typed before "${question}"`);
    const notes = await shownNotes(page);
    assert.deepEqual(notes.map((n) => n.text), before.filter((line) => line.startsWith("#")),
                     `notes before "${question}"`);
    assert.ok(notes[notes.length - 1].question, "the pause's note is a question");
    // Waiting longer reads nothing more.
    await new Promise((r) => setTimeout(r, 300));
    assert.equal((await echoed(page)).length, before.filter((l) => !l.startsWith("#")).length,
                 "nothing typed during the pause");
    await page.click("#continue");
  }
}

await check("a lesson file opened: notes shown, each pause waits for Continue, the output is " +
            "--session's and the file's without notes; Save session and a share link give it back",
            async () => {
  const fileLines = sessionLines(lesson);
  const typed = fileLines.filter((line) => !line.startsWith("#"));
  assert.ok(fileLines.some((l) => l.startsWith("#?")) && typed.length > 0, "the lesson's lines");
  const page = await openPage();
  const chooser = await page.$("#session-file");
  await chooser.uploadFile(lessonPath);
  await throughPauses(page, fileLines);
  await waitFor(page, () => window.molvane.exited !== null, "the lesson's exit");
  const stdout = await pageStdout(page);
  const bySession = runNativeOn(options.native, "", shippedTable, ["--session", lessonPath]);
  const withoutNotes = runNative(options.native, typed, shippedTable);
  assert.equal(mask(bySession.stdout), mask(withoutNotes.stdout), "--session and no notes");
  assert.equal(mask(stdout), mask(withoutNotes.stdout), "the page's stdout");
  assert.deepEqual((await shownNotes(page)).map((n) => n.text),
                   fileLines.filter((line) => line.startsWith("#")), "every note shown");
  assert.ok(!(await page.evaluate(async () => new TextDecoder().decode(await outputWritten())))
    .includes("# Lesson 1"), "notes are no part of the program's output");
  const saved = await savedFile(page, () => press(page, "#save-session"), "molvane-session.txt");
  assert.equal(saved, lesson, "Save session gives the file back");

  const link = await page.evaluate(() => window.molvaneShareLink());
  const shared = await openPage(desktop, link);
  await throughPauses(shared, fileLines);
  await waitFor(shared, () => window.molvane.exited !== null, "the shared lesson's exit");
  assert.equal(mask(await pageStdout(shared)), mask(withoutNotes.stdout), "the link's stdout");
  await shared.close();
  await page.close();
});

await check("a note typed in the input line is shown and saved, never typed into the program",
            async () => {
  const page = await openPage();
  const lines = ["# Task 1: make salt", "input Na 2", "#? what will react do?", "input Cl 2",
                 "react ClNa Na Cl end"];
  for (const line of lines) {
    await page.type("#line", line);
    await page.keyboard.press("Enter");
  }
  await waitFor(page, () => window.molvane.waiting && run.queue.length === 0, "the lines");
  const typed = lines.filter((line) => !line.startsWith("#"));
  assert.deepEqual(await echoed(page), typed);
  const stdout = mask(await pageStdout(page));
  assert.ok(stdout.endsWith("molvane> ") &&
            mask(runNative(options.native, typed, shippedTable).stdout).startsWith(stdout),
            "the page's stdout is the native program's up to its prompt");
  assert.deepEqual((await shownNotes(page)).map((n) => n.text), [lines[0], lines[2]]);
  const saved = await savedFile(page, () => press(page, "#save-session"), "molvane-session.txt");
  assert.equal(saved, lines.map((line) => `${line}\n`).join(""));
  // Undo takes back the react; the notes before it stay, and no pause stops the replay.
  await page.click("#undo");
  await waitFor(page, () => window.molvane.waiting && run.feed === null &&
                  document.getElementById("continue").hidden, "the session typed again");
  assert.deepEqual(await echoed(page), typed.slice(0, -1));
  assert.deepEqual((await shownNotes(page)).map((n) => n.text), [lines[0], lines[2]]);
  await page.close();
});

// ---- the page on a phone, with touch
const phone = { width: 390, height: 844, hasTouch: true, isMobile: true };
// Where an element is on the screen, or null when it is not shown.
const boxOf = (page, selector) => page.$eval(selector, (e) => {
  const r = e.getBoundingClientRect();
  return r.width === 0 && r.height === 0 ? null
    : { top: r.top, bottom: r.bottom, left: r.left, right: r.right };
});
// Where the console's last line of text is drawn.
const lastLineBox = (page) => page.evaluate(() => {
  const walker = document.createTreeWalker(transcript, NodeFilter.SHOW_TEXT);
  let last = null;
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
    if (node.data.trim() !== "") last = node;
  }
  const range = document.createRange();
  range.selectNodeContents(last);
  const rects = range.getClientRects();
  const r = rects[rects.length - 1];
  return { top: r.top, bottom: r.bottom, text: last.data.trim().split("\n").pop() };
});
const within = (box, height, what) =>
  assert.ok(box !== null && box.top >= 0 && box.bottom <= height,
            `${what} inside the first ${height} px: ${JSON.stringify(box)}`);

await check("on a phone: the first screen holds the title, the console's last line and the input " +
            "line; a hint's command and the command keys fill the input line; the explanation is " +
            "one tap away and the console one more; the input line stays above a keyboard", async () => {
  const page = await openPage(phone);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  within(await boxOf(page, "h1"), phone.height, "the title");
  within(await boxOf(page, ".tagline"), phone.height, "what the tool is");
  within(await boxOf(page, "#line"), phone.height, "the input line");
  const prompt = await lastLineBox(page);
  assert.equal(prompt.text, "molvane>");
  within(prompt, phone.height, "the console's last line");
  within(await boxOf(page, "#howto > summary"), phone.height, "the first task");
  assert.equal(await page.evaluate(() => document.documentElement.scrollHeight), phone.height,
               "nothing to scroll to");
  await page.screenshot({ path: path.join(options.screenshots, "molvane-phone-first.png") });

  // A hint's proposed command, tapped, goes into the input line.
  await page.tap("#line");
  await page.type("#line", "shwo");
  await page.keyboard.press("Enter");
  await waitFor(page, () => document.querySelector("#transcript .hint-command") !== null,
                "the hint's command");
  assert.equal(await page.$eval("#transcript .hint", (e) => e.textContent),
               "hint: did you mean show?\n");
  assert.equal(await page.$eval("#transcript .hint .hint-command", (e) => e.textContent), "show");
  await page.tap("#transcript .hint-command");
  assert.equal(await page.$eval("#line", (e) => e.value), "show");
  await page.$eval("#line", (e) => { e.value = ""; });

  // A command key puts its word in the input line, where the caret is.
  await page.tap("#line");
  const key = (word) => `#command-keys button[aria-label="Type ${word}"]`;
  await page.tap(key("react"));
  await page.type("#line", "H2O H O");
  await page.tap(key("end"));
  assert.equal(await page.$eval("#line", (e) => e.value), "react H2O H O end ");
  await page.$eval("#line", (e) => { e.value = ""; });
  for (const line of ["input H 4", "input O 2", "react H2O H O end"]) {
    await page.type("#line", line);
    await page.keyboard.press("Enter");
  }
  await waitFor(page, () => window.molvane.waiting && run.queue.length === 0 &&
                  document.querySelector("#outcome") !== null, "the reaction");
  await page.tap("#view-panel");
  within(await boxOf(page, "#outcome"), phone.height, "the explanation's outcome after one tap");
  assert.equal(await boxOf(page, "#transcript"), null, "the console is put away");
  await page.tap("#view-console");
  within(await lastLineBox(page), phone.height, "the console's last line after one more");
  within(await boxOf(page, "#line"), phone.height, "the input line");

  // An on-screen keyboard leaves the page the visual viewport's height, as Chromium on a phone
  // gives it (a page laid out again to fit); the input line stays inside it.
  const keyboardTop = 480;
  await page.setViewport({ ...phone, height: keyboardTop });
  await page.tap("#line");
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  within(await boxOf(page, "#line"), keyboardTop, "the input line above the keyboard");
  within(await lastLineBox(page), keyboardTop, "the console's last line above the keyboard");
  // A browser that lays nothing out again shrinks only the visual viewport: the page follows it.
  await page.setViewport(phone);
  await page.evaluate((height) => {
    Object.defineProperty(window.visualViewport, "height", { get: () => height });
    window.visualViewport.dispatchEvent(new Event("resize"));
    return new Promise((r) => requestAnimationFrame(() => r()));
  }, keyboardTop);
  within(await boxOf(page, "#line"), keyboardTop, "the input line above the visual viewport's end");
  await page.close();
});

await check("on a phone, a lesson stops at its first question with Continue in view", async () => {
  const page = await openPage(phone);
  await pressExample(page, "lesson1-bands");
  await atPause(page);
  within(await boxOf(page, "#continue"), phone.height, "Continue");
  within(await boxOf(page, "#transcript .question"), phone.height, "the question");
  await page.screenshot({ path: path.join(options.screenshots, "molvane-phone-pause.png") });
  await page.close();
});

// ---- text size, Restart and Undo, the shortcuts list, the projector
const fontSizes = (page) => page.evaluate(() => {
  const size = (selector) => parseFloat(getComputedStyle(document.querySelector(selector)).fontSize);
  return { console: size("#transcript"), list: size("#list-table td"), panel: size("#panel"),
           formation: size("#steps li") };
});

await check("each text-size step grows the console's and the panel's text together; the size " +
            "is kept for the next visit", async () => {
  const page = await openPage(desktop);
  await pressExample(page, "water");
  await waitFor(page, () => document.querySelector("#steps li") !== null, "the explanation");
  while (!(await page.$eval("#text-smaller", (e) => e.disabled))) await page.click("#text-smaller");
  let before = await fontSizes(page);
  let steps = 0;
  while (!(await page.$eval("#text-larger", (e) => e.disabled))) {
    await page.click("#text-larger");
    const after = await fontSizes(page);
    for (const part of Object.keys(after)) {
      assert.ok(after[part] > before[part], `${part} grows: ${before[part]} to ${after[part]}`);
    }
    before = after;
    steps++;
  }
  assert.ok(steps >= 3, `at least 4 sizes (${steps + 1})`);
  await page.reload();
  await waitFor(page, () => window.molvane && window.molvane.waiting, "the page again");
  await pressExample(page, "water");
  await waitFor(page, () => document.querySelector("#steps li") !== null, "the explanation");
  assert.deepEqual(await fontSizes(page), before, "the largest size kept");
  // Back to the usual size for the checks after this one.
  await page.evaluate(() => localStorage.clear());
  await page.close();
});

// The console's text and the list's rows, once the page has drawn every report and line it has.
const consoleAndList = async (page) => {
  await waitFor(page, () => run.reportTimer === 0 && Object.keys(run.reports).length === 0,
                "the panel");
  await page.evaluate(() => new Promise((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(() => resolve()))));
  return listedNow(page);
};
const listedNow = (page) => page.evaluate(() => ({
  console: transcript.textContent,
  list: Array.from(document.querySelectorAll("#list-table tbody tr"), (row) => row.textContent),
}));

await check("Restart says Undo brings the session back, and Undo does: its console and its list",
            async () => {
  const page = await openPage(desktop);
  for (const line of ["# my salt", "input Na 2", "input Cl 2", "react ClNa Na Cl end", "show"]) {
    await page.type("#line", line);
    await page.keyboard.press("Enter");
  }
  await waitFor(page, () => window.molvane.waiting && run.queue.length === 0, "the session");
  const before = await consoleAndList(page);
  await press(page, "#restart");
  await waitFor(page, () => window.molvane.waiting, "the fresh session");
  assert.match(await page.$eval("#notice-text", (e) => e.textContent), /Undo brings/);
  assert.ok(!(await consoleAndList(page)).console.includes("ClNa"), "a fresh console");
  await page.click("#undo");
  await waitFor(page, () => window.molvane.waiting && run.feed === null && run.typed.length === 4,
                "the session back");
  assert.deepEqual(await consoleAndList(page), before);
  await page.close();
});

await check("? outside the input line lists every key the page answers; in it, ? is typed",
            async () => {
  const page = await openPage(desktop);
  await page.focus("#transcript");
  await page.keyboard.type("?");
  await waitFor(page, () => document.getElementById("shortcuts").open, "the list");
  const listed = await page.$eval("#shortcuts", (e) => e.textContent);
  for (const key of ["Enter", "Up", "Down", "Ctrl", "Alt", "Backspace", "?", "Esc", "Tab", "Home"]) {
    assert.ok(listed.includes(key), `${key} listed`);
  }
  await page.keyboard.press("Escape");
  await waitFor(page, () => !document.getElementById("shortcuts").open, "the list closed");
  await page.focus("#line");
  await page.keyboard.type("?");
  assert.equal(await page.$eval("#line", (e) => e.value), "?");
  assert.equal(await page.$eval("#shortcuts", (e) => e.open), false);
  await page.click("#shortcuts-open");
  assert.equal(await page.$eval("#shortcuts", (e) => e.open), true);
  await page.close();
});

await check("on a projector (683x512) at the largest text the console and the explanation are " +
            "one tap apart, each in view with its text grown", async () => {
  const projector = { width: 683, height: 512 };
  const page = await openPage(projector);
  assert.ok((await boxOf(page, "#console-pane")).right <= (await boxOf(page, "#panel-pane")).left,
            "side by side at the usual size");
  while (!(await page.$eval("#text-larger", (e) => e.disabled))) await page.click("#text-larger");
  await pressExample(page, "water");
  await waitFor(page, () => document.querySelector("#outcome") !== null, "the explanation");
  within(await boxOf(page, "#line"), projector.height, "the input line");
  within(await lastLineBox(page), projector.height, "the console's last line");
  assert.equal(await boxOf(page, "#panel-pane"), null, "the explanation a tap away");
  await page.screenshot({ path: path.join(options.screenshots, "molvane-projector.png") });
  await page.click("#view-panel");
  within(await boxOf(page, "#outcome"), projector.height, "the outcome after one tap");
  assert.equal(await boxOf(page, "#console-pane"), null, "the console a tap away");
  await page.screenshot({ path: path.join(options.screenshots,
                                          "molvane-projector-explanation.png") });
  await page.evaluate(() => localStorage.clear());
  await page.close();
});

// ---- print and pictures
// A4's width in CSS pixels (210 mm at 96 per inch), less Chromium's default margins of 1 cm each.
const A4_WIDTH = Math.floor((210 - 20) / 25.4 * 96);

await check("printed, the water example gives its outcome, band picture, every formation, the " +
            "list and the lines typed, within A4's width, without controls or input line",
            async () => {
  const page = await openPage(desktop);
  await pressExample(page, "water");
  await waitFor(page, () => document.querySelector("#steps li") !== null, "the explanation");
  const formations = await page.$$eval("#steps li.step", (items) => items.length);
  assert.equal(await boxOf(page, "#print-session"), null, "the lines typed only in print");
  await page.setViewport({ width: A4_WIDTH, height: 1100 });
  await page.emulateMediaType("print");
  await waitFor(page, () => document.querySelector("#print-session pre").textContent !== "",
                "the lines typed, filled in for print", 5000);
  const printed = await page.evaluate(() => {
    const shown = (selector) => Array.from(document.querySelectorAll(selector))
      .filter((e) => e.getBoundingClientRect().width > 0);
    const widest = Math.max(...Array.from(document.querySelectorAll("body *"),
                                          (e) => e.getBoundingClientRect().right));
    return { outcome: shown("#outcome").length, bands: shown("#bands .marks .lane svg").length,
             formations: shown("#steps li.step").length, list: shown("table.replay").length,
             typed: document.querySelector("#print-session pre").textContent,
             line: shown("#line").length, header: shown("header").length,
             console: shown("#transcript").length, widest,
             scrollWidth: document.documentElement.scrollWidth,
             background: getComputedStyle(document.body).backgroundColor };
  });
  assert.ok(formations >= 3, "the water example's formations");
  assert.deepEqual({ ...printed, typed: undefined, widest: undefined, scrollWidth: undefined },
                   { outcome: 1, bands: 3, formations, list: 1, line: 0, header: 0, console: 0,
                     background: "rgb(255, 255, 255)", typed: undefined, widest: undefined,
                     scrollWidth: undefined });
  assert.equal(printed.typed, sessionLines(fs.readFileSync(path.join(options.examples,
                                                                     "water.txt"), "latin1"))
    .slice(0, -1).join("\n"), "the lines typed");
  assert.ok(printed.widest <= A4_WIDTH && printed.scrollWidth <= A4_WIDTH,
            `within A4's width: ${printed.widest}, ${printed.scrollWidth} <= ${A4_WIDTH}`);
  await page.screenshot({ path: path.join(options.screenshots, "molvane-print.png"),
                          fullPage: true });
  await page.close();
});

await check("Save picture gives an SVG with a mark per formation and a PNG at least 600 px wide",
            async () => {
  const page = await openPage(desktop);
  await pressExample(page, "water");
  await waitFor(page, () => document.querySelector("#save-picture") !== null, "the picture");
  const formations = await page.$$eval("#steps li.step", (items) => items.length);
  for (const file of fs.readdirSync(downloads)) fs.rmSync(path.join(downloads, file));
  await page.click("#save-picture");
  const png = path.join(downloads, "molvane-bands.png");
  const svg = path.join(downloads, "molvane-bands.svg");
  const done = () => fs.existsSync(png) && fs.existsSync(svg) &&
    !fs.readdirSync(downloads).some((file) => file.endsWith(".crdownload"));
  for (let i = 0; i < 200 && !done(); i++) await new Promise((r) => setTimeout(r, 50));
  assert.ok(done(), "both files saved");
  const parsed = await page.evaluate((text) => {
    const doc = new DOMParser().parseFromString(text, "image/svg+xml");
    return { error: doc.querySelector("parsererror") !== null,
             root: doc.documentElement.nodeName,
             marks: Array.from(doc.querySelectorAll("circle.mark"),
                               (mark) => Number(mark.getAttribute("data-formation"))),
             legend: doc.documentElement.textContent };
  }, fs.readFileSync(svg, "utf8"));
  assert.equal(parsed.error, false, "the SVG parses");
  assert.equal(parsed.root, "svg");
  assert.deepEqual(parsed.marks.sort((a, b) => a - b),
                   Array.from({ length: formations }, (_, i) => i + 1), "a mark per formation");
  assert.match(parsed.legend, /polar covalent in this model: 0\.5 < d < 2\.1/);
  assert.match(parsed.legend, /nothing forms in this model/);
  const header = fs.readFileSync(png);
  assert.equal(header.subarray(1, 4).toString("latin1"), "PNG");
  const pngWidth = header.readUInt32BE(16);
  assert.ok(pngWidth >= 600, `PNG width ${pngWidth}`);
  fs.copyFileSync(png, path.join(options.screenshots, "molvane-bands.png"));
  await page.close();
});

await check("Save as shown gives the prompts, the typed lines, the output, the hints and notes; " +
            "Save output the program's output alone", async () => {
  const page = await openPage(desktop);
  const typed = ["# salt", "input Na 2", "input Cl 2", "react NaCl Na Cl end"];
  for (const line of typed) {
    await page.type("#line", line);
    await page.keyboard.press("Enter");
  }
  await waitFor(page, () => window.molvane.waiting && run.queue.length === 0, "the lines");
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  const shown = await savedFile(page, () => press(page, "#download-shown"),
                                "molvane-session-as-shown.txt");
  const output = await savedFile(page, () => press(page, "#download"), "molvane-output.txt");
  const native = runNative(options.native, typed.slice(1), shippedTable).stdout;
  assert.ok(mask(native).startsWith(mask(output)), "Save output: the program's output");
  assert.match(shown, /# salt\nmolvane> input Na 2\n/, "the note above the prompt and typed line");
  assert.match(shown, /molvane> react NaCl Na Cl end\n/);
  assert.match(shown, /\nhint: the list writes NaCl as ClNa/, "a hint, marked");
  assert.ok(!output.includes("hint:") && !output.includes("# salt"));
  await page.close();
});

await check("the how-to links to the teachers' guide where the web zip and an install put it",
            async () => {
  const page = await openPage(desktop);
  const [beside, installed] = await page.$$eval("#teaching a", (links) =>
    links.map((link) => link.getAttribute("href")));
  assert.ok(fs.existsSync(path.join(path.dirname(options.page), beside)), "beside the page");
  assert.equal(path.posix.resolve("/usr/share/molvane", installed),
               "/usr/share/doc/molvane/teaching.md", "from the installed page");
  await page.close();
});

await finish(browser);
