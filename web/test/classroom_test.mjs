// Browser tests of the page in a classroom: a session file's notes and pauses (shown, waited at,
// never typed, given back by Save session, carried by a share link), the page on a phone with
// touch, print and pictures, text size, shortcuts and taking back a restart.
//   node classroom_test.mjs --page P --native N --chromium C --examples DIR --shipped-table F
//                           --packages DIR --screenshots DIR [--only REGEX]
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

import { check, fail, finish, launch, mask, readOptions, runNative, runNativeOn, scratch,
         sessionLines, waitFor } from "./harness.mjs";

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
  assert.ok(!(await page.evaluate(() => new TextDecoder().decode(transcriptBytes())))
    .includes("# Lesson 1"), "notes are no part of the program's output");
  const saved = await savedFile(page, () => page.click("#save-session"), "molvane-session.txt");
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
  const saved = await savedFile(page, () => page.click("#save-session"), "molvane-session.txt");
  assert.equal(saved, lines.map((line) => `${line}\n`).join(""));
  // Undo takes back the react; the notes before it stay, and no pause stops the replay.
  await page.click("#undo");
  await waitFor(page, () => window.molvane.waiting && run.feed === null &&
                  document.getElementById("continue").hidden, "the session typed again");
  assert.deepEqual(await echoed(page), typed.slice(0, -1));
  assert.deepEqual((await shownNotes(page)).map((n) => n.text), [lines[0], lines[2]]);
  await page.close();
});

await finish(browser);
