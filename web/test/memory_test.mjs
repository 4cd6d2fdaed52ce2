// What the page cannot hold, in the installed Chromium: an element table, a session file or a
// line too large is refused with a notice, at once, and the session goes on; memory running out
// in a command ends the run as natively ("molvane: out of memory", status 1, the lines so far
// kept) and offers Undo and Restart; memory running out while the table loads leaves the session
// running without it, as the native program's guard does. The program's memory is made to run
// out early by refusing it more than it starts with (its heap starts at 64 MiB), as the page's
// cap of 1 GiB would late.
//   node memory_test.mjs --page P --native N --chromium C --shipped-table F --packages DIR
//                        [--only REGEX]
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

import { check, fail, finish, launch, mask, readOptions, runNative, scratch, typeLines,
         waitFor } from "./harness.mjs";

const options = readOptions(["page", "native", "chromium", "shipped-table", "packages"]);
const shippedTable = fs.readFileSync(options["shipped-table"]);
const browser = await launch(options);

async function openPage() {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 900 });
  page.on("pageerror", (error) => fail(`page error: ${error.message}`));
  page.on("error", (error) => fail(`page crashed: ${error.message}`));
  // Confirmations are accepted, and counted.
  page.dialogs = 0;
  page.on("dialog", (dialog) => {
    page.dialogs++;
    dialog.accept();
  });
  await page.goto(pathToFileURL(options.page).href);
  await waitFor(page, () => window.molvane && window.molvane.waiting, "the first prompt");
  return page;
}

const noticeShown = (page, timeout) => waitFor(
  page, () => !document.getElementById("notice").hidden, "the notice", timeout);
const noticeText = (page) => page.$eval("#notice-text", (e) => e.textContent);
const noticeButtons = (page) => page.$$eval("#notice-actions button", (buttons) =>
  buttons.map((b) => b.textContent));
const stdoutOf = (page) => page.evaluate(() => window.molvane.stdout
  .map((chunk) => new TextDecoder().decode(chunk)).join(""));

// The session goes on: show answers as natively, after what was typed before.
async function answersShow(page, typedBefore) {
  await typeLines(page, ["show"]);
  assert.equal(mask(await stdoutOf(page)),
               mask(runNative(options.native, [...typedBefore, "show"], shippedTable).stdout));
}

// A file in the scratch folder: a head, then count bytes of one letter, then a tail.
function bigFile(name, head, count, tail) {
  const file = path.join(scratch, name);
  const fd = fs.openSync(file, "w");
  fs.writeSync(fd, head);
  const block = Buffer.alloc(1 << 20, "H");
  for (let left = count; left > 0; left -= block.length) {
    fs.writeSync(fd, block, 0, Math.min(left, block.length));
  }
  fs.writeSync(fd, tail);
  fs.closeSync(fd);
  return file;
}

const header = '"element_name","atomic_symbol","elneg"\n"Hydrogen","H","2.20"\n"Big","';
const refusals = [
  ["an element table of 80 MB (a symbol of 80 MB in its second row)", "#table-file",
   () => bigFile("elements.csv", header, 80e6, '","1.0"\n"Oxygen","O","3.44"\n'),
   /^elements\.csv is 80\.0 MB, more than this page loads as an element table \(8 MiB\)\./],
  ["a session file of one line of 20 MB", "#session-file",
   () => bigFile("long.txt", "input ", 20e6, " 1\n"),
   /^long\.txt is 20\.0 MB, more than this page opens \(16 MiB\)\. The terminal program reads it: molvane < long\.txt$/],
  ["a session file with a line of 2 MB", "#session-file",
   () => bigFile("line.txt", "input H 1\ninput ", 2e6, " 1\nshow\n"),
   /^Line 2 of line\.txt is 2\.0 MB long, more than the page types in one line \(1 MiB\)\. The terminal program reads it: molvane < line\.txt$/],
];
for (const [what, chooser, makeFile, said] of refusals) {
  await check(`${what} is refused with a notice within 10 s; the session goes on`, async () => {
    const file = makeFile();
    const page = await openPage();
    const typed = ["input H 2"];
    await typeLines(page, typed);
    const chosen = performance.now();
    await (await page.$(chooser)).uploadFile(file);
    await noticeShown(page, 10000);
    console.log(`  notice after ${((performance.now() - chosen) / 1000).toFixed(2)} s`);
    assert.match(await noticeText(page), said);
    assert.equal(page.dialogs, 0, "asked to discard the session for a file refused");
    await answersShow(page, typed);
    fs.rmSync(file);
    await page.close();
  });
}

await check("a typed line of 2 MB is refused with a notice; the session goes on", async () => {
  const page = await openPage();
  await page.evaluate(() => enter(`input ${"H".repeat(2e6)} 1`));
  await noticeShown(page, 10000);
  assert.equal(await noticeText(page),
               "This line is 2.0 MB long, more than the page types in one line (1 MiB).");
  await answersShow(page, []);
  await page.close();
});

// From now on the program's memory cannot grow: what a run starts with is all it gets.
const refuseGrowth = (page) => page.evaluate(() => {
  window.grown = WebAssembly.Memory.prototype.grow;
  WebAssembly.Memory.prototype.grow = () => {
    throw new RangeError("no more memory for the test");
  };
});
const allowGrowth = (page) => page.evaluate(() => {
  WebAssembly.Memory.prototype.grow = window.grown;
});

await check("memory running out in a reaction ends the run as natively; Undo takes it back",
            async () => {
  const page = await openPage();
  const before = ["input H 1", "input O 2000000000"];
  await typeLines(page, before);
  await refuseGrowth(page);
  await page.evaluate(() => enter("react X H O end"));
  await waitFor(page, () => window.molvane.exited !== null, "the end of the run", 120000);
  assert.equal(await page.evaluate(() => window.molvane.exited), 1);
  // The lines written before it are kept, whole, the last a formation's, then the native end.
  await noticeShown(page);
  const shown = await page.evaluate(() => consoleLines().slice(-5));
  assert.match(shown[0], /^(add_chem\(HO\d+\)|num_reactions=\d+|test for .* bonding\.\.\.)$/);
  assert.deepEqual(shown.slice(1), ["molvane: out of memory", "", "[molvane ended with status 1]",
                                    ""]);
  assert.match(await noticeText(page), /^The program ran out of memory \(this page gives it at most 1 GiB\)\./);
  assert.deepEqual(await noticeButtons(page), ["Undo", "Restart", "Close"]);
  await allowGrowth(page);
  await page.click("#notice-actions button");
  await waitFor(page, () => window.molvane.waiting && run.feed === null, "the session undone");
  await answersShow(page, before);
  await page.close();
});

await check("memory running out while the table loads leaves the session running without it",
            async () => {
  const page = await openPage();
  // Its symbols need more than the 64 MiB the program starts with.
  const table = bigFile("symbols.csv", header, 7e6, '","1.0"\n');
  await refuseGrowth(page);
  await (await page.$("#table-file")).uploadFile(table);
  await waitFor(page, () => document.getElementById("table-name").textContent.includes(
    "symbols.csv") && window.molvane.waiting, "the session on the table", 60000);
  const stderr = await page.evaluate(() => window.molvane.stderr
    .map((chunk) => new TextDecoder().decode(chunk)).join(""));
  assert.match(stderr, /^molvane: warning: cannot read elements\.csv: .*; every electronegativity is 0\n$/);
  await allowGrowth(page);
  await typeLines(page, ["input H 2", "show"]);
  assert.match(await stdoutOf(page), /\nH\t2\n/);
  fs.rmSync(table);
  await page.close();
});

await finish(browser);
