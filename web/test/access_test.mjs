// The page as everyone uses it, in the installed Chromium: axe finds nothing serious on a desktop
// or a phone, a keyboard alone reaches and works every control, nothing is cut off on a phone or
// at 200% zoom, and a session can be copied, downloaded and shared exactly as the program wrote it.
//   node access_test.mjs --page P --native N --chromium C --examples DIR --shipped-table F
//                        --packages DIR --screenshots DIR
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { check, fail, finish, launch, mask, readOptions, runNative, scratch, sessionLines,
         waitFor } from "./harness.mjs";

const options = readOptions(["page", "native", "chromium", "examples", "shipped-table", "packages",
                             "screenshots"]);
const axePath = path.join(options.packages, "node_modules", "axe-core", "axe.min.js");
const shippedTable = fs.readFileSync(options["shipped-table"]);
const examples = Object.fromEntries(fs.readdirSync(options.examples)
  .filter((file) => file.endsWith(".txt")).sort()
  .map((file) => [path.basename(file, ".txt"),
                  sessionLines(fs.readFileSync(path.join(options.examples, file), "latin1"))]));
const pageUrl = pathToFileURL(options.page).href;
// Sodium and chlorine almost alike: a table of the user's own that changes the salt reaction.
const ownTable = Buffer.from('"element_name","atomic_symbol","elneg"\n' +
                             '"Sodium","Na","3.10"\n"Chlorine","Cl","3.16"\n');
const ownTablePath = path.join(scratch, "own-elements.csv");
fs.writeFileSync(ownTablePath, ownTable);

const desktop = { width: 1400, height: 900 };
const phone = { width: 390, height: 844 };
// 200% zoom of the desktop window: half as many CSS pixels each way.
const zoomed = { width: 700, height: 450 };

const browser = await launch(options);
const downloads = fs.mkdtempSync(path.join(scratch, "downloads-"));
const cdp = await browser.target().createCDPSession();
await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });

// A page at the given size; dialogs get the answer in page.answer (counted in page.asked), and
// any request other than the page itself is a failure: nothing is sent anywhere.
async function openPage(viewport, url = pageUrl) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.on("pageerror", (error) => fail(`page error: ${error.message}`));
  page.on("request", (request) => {
    if (!request.url().startsWith(pageUrl) && !request.url().startsWith("data:") &&
        !request.url().startsWith("blob:")) {
      fail(`unexpected request: ${request.url()}`);
    }
  });
  page.answer = true;
  page.asked = [];
  page.on("dialog", async (dialog) => {
    page.asked.push(dialog.message());
    await (page.answer ? dialog.accept() : dialog.dismiss());
  });
  await page.goto(url);
  await waitFor(page, () => window.molvane && (window.molvane.waiting || window.molvane.exited !== null),
                "the first prompt");
  return page;
}

async function runExample(page, name) {
  await page.click(`button.example[data-name="${name}"]`);
  await waitFor(page, () => window.molvane.exited !== null, `the end of ${name}`);
  // Let the frame after the last output be drawn.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
}

async function seriousViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe === "object"))) {
    await page.addScriptTag({ path: axePath });
  }
  const results = await page.evaluate(() => window.axe.run(document, { resultTypes: ["violations"] }));
  return results.violations.filter((v) => v.impact === "serious" || v.impact === "critical")
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

for (const [size, viewport] of [["1400×900", desktop], ["390×844", phone]]) {
  await check(`axe at ${size}: fresh page and after each example`, async () => {
    const page = await openPage(viewport);
    assert.deepEqual(await seriousViolations(page), [], "fresh page");
    for (const name of Object.keys(examples)) {
      await runExample(page, name);
      assert.deepEqual(await seriousViolations(page), [], `after ${name}`);
    }
    await page.close();
  });
}

// Elements wider than the window or cut off, and scrolling of the page or the panel sideways.
async function overflows(page) {
  return page.evaluate(() => {
    const found = [];
    const name = (e) => e.id ? `#${e.id}` : `${e.tagName.toLowerCase()}.${e.className.baseVal ?? e.className}`;
    const root = document.documentElement;
    if (root.scrollWidth > root.clientWidth) found.push(`page scrolls sideways: ${root.scrollWidth}`);
    const panel = document.getElementById("panel");
    if (panel.scrollWidth > panel.clientWidth) found.push(`panel scrolls sideways: ${panel.scrollWidth}`);
    for (const e of document.querySelectorAll("body *")) {
      const box = e.getBoundingClientRect();
      if (box.width === 0 || e.closest(".visually-hidden, [hidden]") !== null) continue;
      if (box.right > window.innerWidth + 0.5 || box.left < -0.5) {
        if (!e.classList.contains("skip")) found.push(`${name(e)} spans ${box.left}..${box.right}`);
      }
      if (e.scrollWidth > e.clientWidth + 1 && e.clientWidth > 0 && e.tagName !== "svg") {
        found.push(`${name(e)} cut: ${e.scrollWidth} > ${e.clientWidth}`);
      }
    }
    return found;
  });
}

for (const [size, viewport] of [["390×844", phone], ["200% zoom", zoomed]]) {
  await check(`at ${size} one column, nothing wider than the window or cut off`, async () => {
    const page = await openPage(viewport);
    assert.deepEqual(await overflows(page), [], "fresh page");
    for (const name of ["water", "tour", "unreachable"]) {
      await runExample(page, name);
      assert.deepEqual(await overflows(page), [], `after ${name}`);
    }
    const [consoleBox, panelBox] = await page.$$eval("main > section", (sections) =>
      sections.map((s) => { const b = s.getBoundingClientRect(); return { top: b.top, bottom: b.bottom }; }));
    assert.ok(panelBox.top >= consoleBox.bottom, "the panel is not below the console");
    await page.close();
  });
}

await check("screenshots after the water example at 1400×900 and 390×844", async () => {
  for (const [viewport, file] of [[desktop, "molvane-water-1400.png"], [phone, "molvane-water-390.png"]]) {
    const page = await openPage(viewport);
    await runExample(page, "water");
    await page.screenshot({ path: path.join(options.screenshots, file), fullPage: viewport === phone });
    console.log(`  screenshot: ${path.join(options.screenshots, file)}`);
    await page.close();
  }
});

// What has focus, as a short name.
const focusName = (page) => page.evaluate(() => {
  const e = document.activeElement;
  if (e === null || e === document.body) return "body";
  return e.dataset.name || e.id || e.className;
});
async function tabTo(page, target, limit = 40) {
  for (let i = 0; i < limit; i++) {
    if ((await focusName(page)) === target) return;
    await page.keyboard.press("Tab");
  }
  throw new Error(`Tab never reached ${target}`);
}
const consoleText = (page) => page.$eval("#transcript", (e) => e.innerText);

await check("a keyboard alone loads a table, runs an example, works each control, types a session",
            async () => {
  const page = await openPage(desktop);
  await tabTo(page, "skip");
  const order = ["skip"];
  for (let i = 1; i < 14; i++) {
    await page.keyboard.press("Tab");
    order.push(await focusName(page));
  }
  assert.deepEqual(order, ["skip", ...Object.keys(examples), "table-file", "restart", "close-input",
                           "copy", "download", "share", "howto-close", "transcript", "line"]
    .slice(0, 14));
  const ringed = await page.evaluate(() => {
    const style = getComputedStyle(document.activeElement);
    return style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2;
  });
  assert.ok(ringed, "no focus ring on the input line");

  // The skip link leads to the input line.
  await tabTo(page, "skip");
  await page.keyboard.press("Enter");
  assert.equal(await focusName(page), "line");

  // Load elements.csv with Space, through the file chooser.
  await tabTo(page, "table-file");
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.keyboard.press("Space")]);
  await chooser.accept([ownTablePath]);
  await waitFor(page, () => document.getElementById("table-name").textContent.includes("own-elements.csv") &&
                  window.molvane.waiting, "the loaded table");
  assert.equal(await page.$eval("#table-name", (e) => e.textContent),
               "Element table: loaded own-elements.csv");

  // An example with Space: the run is the native one on the loaded table.
  await page.evaluate(() => document.activeElement.blur());
  await tabTo(page, "salt");
  await page.keyboard.press("Space");
  await waitFor(page, () => window.molvane.exited !== null, "the end of salt");
  const native = runNative(options.native, examples.salt, ownTable);
  assert.equal(await page.evaluate(() => new TextDecoder("latin1").decode(
    new Uint8Array(window.molvane.stdout.flatMap((c) => Array.from(c))))).then(mask),
               mask(native.stdout), "salt on the loaded table");
  assert.equal(await focusName(page), "line");
  assert.deepEqual(page.asked, [], "asked with nothing typed");

  // The console takes focus and scrolls from the keyboard.
  await tabTo(page, "transcript");
  // Keyboard scrolling may be animated: wait for where it ends.
  await page.keyboard.press("End");
  await waitFor(page, () => { const e = document.getElementById("transcript");
    return e.scrollTop > 0 && e.scrollTop + e.clientHeight >= e.scrollHeight - 1; }, "End to scroll");
  await page.keyboard.press("Home");
  await waitFor(page, () => document.getElementById("transcript").scrollTop === 0, "Home to scroll");

  // Restart with Enter: asked first, since lines were typed; no keeps the session.
  page.answer = false;
  await tabTo(page, "restart");
  await page.keyboard.press("Enter");
  assert.equal(page.asked.length, 1, "Restart did not ask");
  assert.notEqual(await page.evaluate(() => window.molvane.exited), null, "a no restarted it");
  page.answer = true;
  await page.keyboard.press("Enter");
  await waitFor(page, () => window.molvane.waiting && window.molvane.exited === null, "the restart");

  // Typing where no control has focus goes to the input line; Space on a button presses it.
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.type("input Na 2");
  await page.keyboard.press("Enter");
  await waitFor(page, () => window.molvane.events.some((e) => e.kind === "echo"), "the typed line");
  await tabTo(page, "close-input");
  await page.keyboard.press("Space");
  await waitFor(page, () => window.molvane.exited !== null, "the end after Close input");
  assert.equal(await page.$eval("#line", (e) => e.value), "", "Space typed into the input line");

  // Back to the shipped table.
  await page.evaluate(() => document.activeElement.blur());
  await tabTo(page, "shipped-table");
  await page.keyboard.press("Enter");
  await waitFor(page, () => window.molvane.waiting, "the restart on the shipped table");
  assert.equal(await page.$eval("#table-name", (e) => e.textContent),
               "Element table: shipped elements.csv");
  assert.equal(await page.$eval("#shipped-table", (e) => e.hidden), true);

  // The how-to goes away with its button and stays away.
  await tabTo(page, "howto-close");
  await page.keyboard.press("Enter");
  assert.equal(await page.$eval("#howto", (e) => e.hidden), true);
  assert.equal(await focusName(page), "line");
  await page.reload();
  await waitFor(page, () => window.molvane && window.molvane.waiting, "the reloaded page");
  assert.equal(await page.$eval("#howto", (e) => e.hidden), true, "the how-to came back");
  await page.close();
});

// Clicks Download and returns the bytes of the file it saves.
async function download(page) {
  for (const file of fs.readdirSync(downloads)) fs.rmSync(path.join(downloads, file));
  await page.click("#download");
  const saved = path.join(downloads, "molvane-session.txt");
  for (let i = 0; i < 600 && !fs.existsSync(saved); i++) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.ok(fs.existsSync(saved), "nothing was downloaded");
  return fs.readFileSync(saved, "latin1");
}
// Clicks a button that copies and returns what it copied.
async function copied(page, button) {
  await page.evaluate(() => {
    window.copiedText = null;
    navigator.clipboard.writeText = async (text) => { window.copiedText = text; };
  });
  await page.click(button);
  await waitFor(page, () => window.copiedText !== null, "the copy");
  return page.evaluate(() => window.copiedText);
}

await check("Download and Copy give the native program's bytes, both streams as shown", async () => {
  const page = await openPage(desktop);
  await runExample(page, "water");
  const native = runNative(options.native, examples.water, shippedTable);
  assert.equal(native.stderr, "");
  assert.equal(mask(await download(page)), mask(native.stdout), "download of water");
  assert.equal(mask(await copied(page, "#copy")), mask(native.stdout), "copy of water");
  // A session that writes to both streams: the kept text is what the console shows, without the
  // echo of the typed lines.
  const typed = ["input H 2", "react H2O Xe H end", "", "show"];
  for (const line of typed) {
    await page.type("#line", line);
    await page.keyboard.press("Enter");
  }
  await page.click("#close-input");
  await waitFor(page, () => window.molvane.exited !== null, "the end of the run");
  const shown = await page.evaluate(() => window.molvane.events.filter((e) => e.kind !== "echo")
    .map((e) => e.text).join(""));
  assert.match(shown, /\n\n/, "no blank line kept");
  assert.equal(await download(page), shown, "download with stderr");
  assert.equal(await copied(page, "#copy"), shown, "copy with stderr");
  await page.close();
});

await check("a share link replays the session, loaded table included, to the same bytes", async () => {
  const page = await openPage(desktop);
  await (await page.$("#table-file")).uploadFile(ownTablePath);
  await waitFor(page, () => window.molvane.waiting && document.getElementById("table-name")
    .textContent.includes("own-elements.csv"), "the loaded table");
  const typed = ["input Na 1", "input Cl 1", "react ClNa Na Cl end", "react Xe Na end", "show"];
  for (const line of typed) {
    await page.type("#line", line);
    await page.keyboard.press("Enter");
  }
  await page.click("#close-input");
  await waitFor(page, () => window.molvane.exited !== null, "the end of the run");
  const link = await copied(page, "#share");
  assert.match(link, /#session=[A-Za-z0-9_-]+$/);
  const streams = () => page.evaluate(() => ["stdout", "stderr"].map((name) =>
    new TextDecoder("latin1").decode(new Uint8Array(window.molvane[name].flatMap((c) => Array.from(c))))));
  const before = await streams();
  const native = runNative(options.native, typed, ownTable);
  assert.deepEqual(before.map(mask), [mask(native.stdout), native.stderr]);
  await page.close();

  const opened = await openPage(desktop, link);
  await waitFor(opened, () => window.molvane.exited !== null, "the end of the replay");
  const after = await opened.evaluate(() => ["stdout", "stderr"].map((name) =>
    new TextDecoder("latin1").decode(new Uint8Array(window.molvane[name].flatMap((c) => Array.from(c))))));
  assert.deepEqual(after.map(mask), before.map(mask));
  assert.equal(await opened.$eval("#table-name", (e) => e.textContent),
               "Element table: loaded own-elements.csv");
  await opened.close();
});

await check("each command's output is announced once, a long reaction's in short", async () => {
  const page = await openPage(desktop);
  assert.equal(await page.$eval("#transcript", (e) => e.getAttribute("aria-live")), null);
  await page.evaluate(() => {
    window.announced = [];
    new MutationObserver(() => window.announced.push(document.getElementById("announce").textContent))
      .observe(document.getElementById("announce"), { childList: true, characterData: true, subtree: true });
  });
  const typed = ["input H 20000", "input Cl 20000", "react NeverFormed H Cl end", "show"];
  for (const [i, line] of typed.entries()) {
    await page.type("#line", line);
    await page.keyboard.press("Enter");
    await waitFor(page, (n) => window.molvane.waiting && window.announced.length >= n,
                  `the announcement after ${line}`, 120000, i + 1);
  }
  const announced = await page.evaluate(() => window.announced);
  const native = runNative(options.native, typed, shippedTable).stdout.split("molvane> ");
  assert.equal(announced.length, typed.length, "one announcement per command");
  assert.equal(announced[0], native[1]);
  // The reaction's output is said by its start and how many lines follow.
  assert.ok(announced[2].length < 2100, `${announced[2].length} characters announced`);
  const [start, rest] = announced[2].split("… and ");
  assert.ok(native[3].startsWith(start.slice(0, start.lastIndexOf("\n") + 1)), "start of the reaction");
  assert.equal(Number(rest.match(/^([\d,]+) more lines$/)[1].replace(/,/g, "")),
               native[3].split("\n").length - 1 - (start.split("\n").length - 1));
  assert.equal(announced[3], native[4]);
  await page.close();
});

await finish(browser);
