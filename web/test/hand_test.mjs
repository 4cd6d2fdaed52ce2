// The page in every hand, in the installed Chromium: a phone with a touch screen (controls of
// 44 px, readable and tappable bands, the page at its top, the console following through a
// rotation), both colour schemes at AA contrast, the bands' fixed axis, sessions saved and opened
// as the native program reads them, share links that cannot be read or opened, and the page's
// Content-Security-Policy. Screenshots at 390×844 light and dark and 1400×900 dark are left in
// the folder given.
//   node hand_test.mjs --page P --native N --chromium C --examples DIR --shipped-table F
//                      --packages DIR --screenshots DIR [--only REGEX]
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import { createRequire } from "node:module";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { check, fail, finish, launch, mask, press, pressExample, readOptions, runNative, runNativeOn,
         scratch, screenshots, sessionLines, showView, typeLines, waitFor } from "./harness.mjs";

const options = readOptions(["page", "native", "chromium", "examples", "shipped-table",
                             "packages", "screenshots"]);
const shippedTable = fs.readFileSync(options["shipped-table"]);
const pageUrl = pathToFileURL(options.page).href;
const exampleLines = (name) =>
  sessionLines(fs.readFileSync(path.join(options.examples, `${name}.txt`), "latin1"));
const require = createRequire(path.resolve(options.packages, "package.json"));
const axeSource = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

const desktop = { width: 1400, height: 900 };
// A phone held upright and turned: touch screen, mobile layout.
const phone = { width: 390, height: 844, hasTouch: true, isMobile: true };
const phoneTurned = { ...phone, width: 844, height: 390 };

const browser = await launch(options);
const downloads = fs.mkdtempSync(path.join(scratch, "downloads-"));
const cdp = await browser.target().createCDPSession();
await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });

// A page at the given size and colour scheme. Every breach of the page's policy is recorded in
// window.violations before the page's own scripts run, and counted as a failure when the page
// closes unless the test expected it.
async function openPage(viewport, { url = pageUrl, scheme = "light", waitPrompt = true } = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
  page.on("pageerror", (error) => fail(`page error: ${error.message}`));
  page.on("error", (error) => fail(`page crashed: ${error.message}`));
  page.on("dialog", (dialog) => dialog.accept());
  await page.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener("securitypolicyviolation", (event) =>
      window.violations.push(`${event.violatedDirective} ${event.blockedURI}`));
  });
  await page.goto(url);
  if (waitPrompt) {
    await waitFor(page, () => window.molvane && (window.molvane.waiting ||
                                                 window.molvane.exited !== null), "the first prompt");
  }
  return page;
}
async function closePage(page, expectedViolations = 0) {
  const violations = await page.evaluate(() => window.violations);
  if (violations.length !== expectedViolations) {
    fail(`policy violations: ${JSON.stringify(violations)}`);
  }
  await page.close();
}

// Lets the page draw what it has (the console draws once per frame).
const drawn = (page) => page.evaluate(() => new Promise((resolve) =>
  requestAnimationFrame(() => requestAnimationFrame(() => resolve()))));

async function runExample(page, name) {
  await pressExample(page, name);
  await waitFor(page, () => document.querySelectorAll("#steps li.step").length ===
                  (window.molvane.panel.reaction ? window.molvane.panel.reaction.steps.length : 0),
                "the panel");
  await drawn(page);
}
// The page's stdout bytes as latin1 text, after closing its input.
async function pageStdout(page) {
  await press(page, "#close-input");
  await waitFor(page, () => window.molvane.exited !== null, "the end of the run");
  return page.evaluate(() => window.molvane.stdout.map((chunk) =>
    String.fromCharCode(...chunk)).join(""));
}
const noticeText = (page) => page.evaluate(() =>
  (document.getElementById("notice").hidden ? null : document.getElementById("notice-text").textContent));

// ---- a phone
// Every control (buttons, inputs, file choosers, the console, the model's summary, the steps and
// the marks' controls) that is smaller than 44 CSS px either way; one not drawn (in the view not
// shown, in a closed menu) is no target.
const smallControls = (page) => page.evaluate(() => {
  const small = [];
  const controls = document.querySelectorAll("button, input:not([type=file]), label.file, " +
    "a[href], [tabindex='0'], summary, ol.steps li.step, #bands .mark-button");
  for (const control of controls) {
    if (control.closest("[hidden]") !== null || getComputedStyle(control).display === "none") continue;
    const box = control.getBoundingClientRect();
    if (box.width === 0 && box.height === 0) continue;
    if (control.classList.contains("skip")) {
      // Off screen until focused: measured as it shows.
      if (box.height < 44 || box.width < 44) small.push(`skip ${box.width}x${box.height}`);
      continue;
    }
    if (box.width < 44 || box.height < 44) {
      const name = control.id || control.dataset.name || control.dataset.step ||
                   control.textContent.slice(0, 20);
      small.push(`${control.tagName.toLowerCase()} ${name}: ${box.width.toFixed(1)}x` +
                 `${box.height.toFixed(1)}`);
    }
  }
  return small;
});

await check("on a phone: controls of 44 px, bands readable and tappable, the page at its top",
            async () => {
  const page = await openPage(phone);
  assert.equal(await page.evaluate(() => matchMedia("(pointer: coarse)").matches), true,
               "touch emulation");
  assert.equal(await page.evaluate(() => window.scrollY), 0, "the page opened scrolled down");
  assert.ok(await page.evaluate(() => document.documentElement.scrollHeight <= innerHeight),
            "the page fits the screen: nothing to scroll");
  await runExample(page, "water");
  // Each view, and each menu open.
  for (const view of ["console", "panel"]) {
    await showView(page, view);
    assert.deepEqual(await smallControls(page), [], view);
  }
  for (const menu of ["examples", "session", "table"]) {
    await page.$eval(`#${menu}-menu`, (details) => { details.open = true; });
    assert.deepEqual(await smallControls(page), [], `${menu} menu`);
  }
  await page.$eval("#table-menu", (details) => { details.open = false; });
  // The bands' text as drawn on the screen, in CSS px.
  const sizes = await page.$$eval("#bands span, #bands div", (boxes) => boxes
    .filter((box) => [...box.childNodes].some((node) => node.nodeType === Node.TEXT_NODE))
    .map((box) => parseFloat(getComputedStyle(box).fontSize)));
  assert.ok(sizes.length >= 12 && Math.min(...sizes) >= 12, `band text of ${Math.min(...sizes)} px`);
  // With the first formation selected, a tap on the third's mark selects it.
  await page.click("#step-prev");
  await page.click("#step-prev");
  assert.equal(await page.$eval("#step-slider", (e) => e.value), "1");
  await page.$eval("#bands", (box) => box.scrollIntoView());
  const hit = await page.$eval('#bands .mark[data-steps="3"]', (circle) => {
    const box = circle.getBoundingClientRect();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  });
  await page.touchscreen.tap(hit.x, hit.y);
  assert.equal(await page.$eval("#step-slider", (e) => e.value), "3");
  assert.match(await page.$eval("#step-label", (e) => e.textContent), /^formation 3 of 3$/);
  await closePage(page);
});

await check("turned to 844×390 and back, the console keeps its newest line in view", async () => {
  const page = await openPage(phone);
  await runExample(page, "tour");
  const atBottom = () => page.$eval("#transcript", (e) =>
    e.scrollHeight > e.clientHeight && e.scrollTop + e.clientHeight >= e.scrollHeight - 2);
  assert.ok(await atBottom(), "not at the newest line after the example");
  for (const viewport of [phoneTurned, phone, phoneTurned]) {
    await page.setViewport(viewport);
    await drawn(page);
    assert.ok(await atBottom(), `not at the newest line at ${viewport.width}x${viewport.height}`);
  }
  // Scrolled up by the user, it stays where it was.
  await page.$eval("#transcript", (e) => { e.scrollTop = 0; });
  await drawn(page);
  await page.setViewport(phone);
  await drawn(page);
  assert.equal(await page.$eval("#transcript", (e) => e.scrollTop), 0);
  await closePage(page);
});

// ---- both colour schemes
// axe-core's colour-contrast results: violations, and nodes it could not settle.
async function contrast(page) {
  await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const results = await axe.run({ runOnly: ["color-contrast"],
                                    resultTypes: ["violations", "incomplete"] });
    const nodes = (list) => list.flatMap((rule) => rule.nodes.map((node) =>
      `${node.target.join(" ")}: ${node.any.map((a) => a.message).join("; ")}`));
    return { violations: nodes(results.violations), undecided: nodes(results.incomplete) };
  });
}

for (const scheme of ["light", "dark"]) {
  await check(`${scheme} scheme: every text at AA contrast, none left undecided`, async () => {
    for (const viewport of [desktop, phone]) {
      const page = await openPage(viewport, { scheme });
      const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      const lightness = background.match(/\d+/g).slice(0, 3).reduce((a, b) => a + Number(b), 0);
      assert.equal(lightness > 384, scheme === "light", `${scheme} page on ${background}`);
      const states = [["fresh", async () => {}],
                      ["after water, first step selected", async () => {
                        await runExample(page, "water");
                        await showView(page, "panel");
                        await page.click("#step-prev");
                        await page.click("#step-prev");
                      }],
                      ["after unreachable, with a notice", async () => {
                        await runExample(page, "unreachable");
                        await press(page, "#share");
                        await waitFor(page, () => !document.getElementById("notice").hidden, "notice");
                      }],
                      ["a new session below a divider, its hints, the model open", async () => {
                        await page.type("#line", "exit");
                        await page.keyboard.press("Enter");
                        await waitFor(page, () => window.molvane.exited !== null, "the end");
                        await typeLines(page, ["input Na 2", "input Cl 2", "react NaCl Na Cl end"]);
                        await waitFor(page, () => document.querySelector("#stored-target") !== null &&
                                        document.querySelectorAll("#transcript .hint").length === 2,
                                      "the hints and the outcome");
                        await page.$eval("#model", (details) => { details.open = true; });
                      }]];
      // On a phone each state is seen in both views, the console's and the explanation's.
      for (const [state, reach] of states) {
        await reach();
        for (const view of viewport === phone ? ["panel", "console"] : ["both"]) {
          if (view !== "both") await showView(page, view);
          await drawn(page);
          const { violations, undecided } = await contrast(page);
          assert.deepEqual(violations, [], `${viewport.width}px, ${state}, ${view}: violations`);
          assert.deepEqual(undecided, [], `${viewport.width}px, ${state}, ${view}: undecided`);
        }
      }
      await closePage(page);
    }
  });
}

await check("screenshots at 390×844 light and dark and at 1400×900 dark", async () => {
  for (const [name, viewport, scheme] of [["phone-light", phone, "light"],
                                          ["phone-dark", phone, "dark"],
                                          ["desktop-dark", desktop, "dark"]]) {
    const page = await openPage(viewport, { scheme });
    const top = path.join(options.screenshots, `molvane-${name}-top.png`);
    await page.screenshot({ path: top });
    await runExample(page, "water");
    console.log(`  screenshot: ${top}`);
    await screenshots(page, path.join(options.screenshots, `molvane-${name}.png`), "#bands",
                      "bands");
    await closePage(page);
  }
});

// ---- the bands' axis
// A table whose two elements differ by 4.5: an ionic formation beyond the axis's end.
const farTable = Buffer.from('"element_name","atomic_symbol","elneg"\n' +
                             '"Low","Lo","0.50"\n"High","Hi","5.00"\n');
const farTablePath = path.join(scratch, "far.csv");
fs.writeFileSync(farTablePath, farTable);

await check("the bands' axis is 0 to 4 for every reaction, larger d at its arrow", async () => {
  const page = await openPage(desktop);
  const axis = () => page.$eval("#bands", (box) => ({
    ticks: Array.from(box.querySelectorAll(".tick"))
      .filter((t) => /^[0-9.]+$/.test(t.textContent))
      .map((t) => [t.textContent, Number(t.dataset.x)]),
    beyond: Number(box.querySelector(".tick.beyond").dataset.x),
    marks: Array.from(box.querySelectorAll("circle.mark"), (c) => Number(c.getAttribute("cx"))),
  }));
  await runExample(page, "water");
  const water = await axis();
  await runExample(page, "salt");
  const salt = await axis();
  assert.deepEqual(water.ticks.map(([label]) => label),
                   ["0", "0.5", "1", "1.5", "2", "2.5", "3", "3.5", "4"]);
  assert.deepEqual(salt.ticks, water.ticks, "the axis moved between two reactions");
  await (await page.$("#table-file")).uploadFile(farTablePath);
  await waitFor(page, () => window.molvane.waiting &&
                  document.getElementById("table-name").textContent.includes("far.csv"), "the table");
  await typeLines(page, ["input Lo 1", "input Hi 1", "react HiLo Lo Hi end"]);
  await waitFor(page, () => document.querySelectorAll("#bands circle.mark").length === 1, "the mark");
  const far = await axis();
  assert.deepEqual(far.ticks, water.ticks);
  const four = far.ticks.find(([label]) => label === "4")[1];
  assert.ok(far.marks[0] > four, `the mark of d = 4.5 at ${far.marks[0]}, not beyond 4 at ${four}`);
  assert.equal(far.marks[0], far.beyond, "the mark is not at the arrow");
  await closePage(page);
});

// ---- sessions as files
// Clicks the element and returns the files it saves, by name.
async function savedFiles(page, selector, count) {
  for (const file of fs.readdirSync(downloads)) fs.rmSync(path.join(downloads, file));
  await press(page, selector);
  const done = () => fs.readdirSync(downloads).filter((file) => !file.endsWith(".crdownload"));
  for (let i = 0; i < 200 && done().length < count; i++) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  await new Promise((resolve) => setTimeout(resolve, 200));
  return Object.fromEntries(done().map((file) => [file, fs.readFileSync(path.join(downloads, file))]));
}

await check("a saved session, fed to the native program, gives the page's stdout", async () => {
  for (const [what, table, tablePath] of [["the shipped table", shippedTable, null],
                                          ["a loaded table", farTable, farTablePath]]) {
    const page = await openPage(desktop);
    if (tablePath !== null) {
      await (await page.$("#table-file")).uploadFile(tablePath);
      await waitFor(page, () => window.molvane.waiting &&
                      !document.getElementById("shipped-table").hidden, "the table");
    }
    await typeLines(page, ["input H 2", "input Lo 1", "input Hi 1", "react HiLo Lo Hi end",
                           "help react", "", "react H2O Xe H end", "show"]);
    const saved = await savedFiles(page, "#save-session", tablePath === null ? 1 : 2);
    assert.deepEqual(Object.keys(saved).sort(), tablePath === null ? ["molvane-session.txt"]
      : ["elements.csv", "molvane-session.txt"], `${what}: files saved`);
    if (tablePath !== null) assert.deepEqual(saved["elements.csv"], table);
    const stdout = await pageStdout(page);
    const native = runNativeOn(options.native, saved["molvane-session.txt"],
                               saved["elements.csv"] ?? shippedTable);
    assert.equal(mask(native.stdout), mask(stdout), `${what}: stdout`);
    await closePage(page);
  }
});

await check("an opened session gives the same console as typing it; an example file too",
            async () => {
  const consoleOf = async (page) => {
    await waitFor(page, () => window.molvane.exited !== null, "the end of the run");
    await drawn(page);
    return mask(await page.evaluate(() => consoleLines().join("\n")));
  };
  const typed = await openPage(desktop);
  await typeLines(typed, exampleLines("tour").slice(0, -1));
  await typed.type("#line", "quit");
  await typed.keyboard.press("Enter");
  const byHand = await consoleOf(typed);
  await closePage(typed);
  const opened = await openPage(desktop);
  await (await opened.$("#session-file")).uploadFile(path.join(options.examples, "tour.txt"));
  assert.equal(await consoleOf(opened), byHand);
  // A file that is not UTF-8 text is refused, and the session stays.
  const latin1 = path.join(scratch, "latin1.txt");
  fs.writeFileSync(latin1, Buffer.from("input Na\xe9Cl 1\n", "latin1"));
  await (await opened.$("#session-file")).uploadFile(latin1);
  await waitFor(opened, () => !document.getElementById("notice").hidden, "the notice");
  assert.equal(await noticeText(opened), "latin1.txt could not be opened: it is not UTF-8 text.");
  assert.equal(await consoleOf(opened), byHand);
  await closePage(opened);
});

// ---- share links
const linkTo = (session, base = pageUrl) =>
  `${base}#session=${Buffer.from(typeof session === "string" ? session : JSON.stringify(session))
    .toString("base64url")}`;

// Opens the link and types show into the fresh session it must give.
async function answersShow(page) {
  await waitFor(page, () => window.molvane.waiting, "a working session");
  await typeLines(page, ["show"]);
  assert.equal(mask(await pageStdout(page)), mask(runNative(options.native, ["show"], shippedTable).stdout));
}

const malformedLinks = [
  ["JSON null", "#session=bnVsbA", "its session is not an object with lines"],
  ["a table that is not base64", linkTo({ lines: ["show"], table: "not base64!" }),
   "its element table is not base64url-encoded"],
  ["a table that is a number", linkTo({ lines: [], table: 7 }),
   "its element table is not base64url-encoded"],
  ["lines that are a text", linkTo({ lines: "show" }), "its lines are not a list of texts"],
  ["lines that hold a number", linkTo({ lines: ["show", 1] }), "its lines are not a list of texts"],
  ["no lines", linkTo({}), "its lines are not a list of texts"],
  ["a list", linkTo([]), "its session is not an object with lines"],
  ["a number", linkTo("42"), "its session is not an object with lines"],
  ["text that is not JSON", linkTo("{lines"), "its session is not JSON"],
  ["an empty session", "#session=", "its session is not JSON"],
  ["bytes that are not UTF-8", `#session=${Buffer.from([0xff, 0xfe]).toString("base64url")}`,
   "its session is not base64url-encoded UTF-8 text"],
  ["characters outside base64", "#session=%%%", "its session is not base64url-encoded UTF-8 text"],
];
await check("a link that cannot be read says why and gives a working fresh session", async () => {
  for (const [what, link, reason] of malformedLinks) {
    const url = link.startsWith("#") ? pageUrl + link : link;
    const page = await openPage(desktop, { url, waitPrompt: false });
    await waitFor(page, () => !document.getElementById("notice").hidden, `the notice for ${what}`);
    assert.equal(await noticeText(page),
                 `This link could not be read: ${reason}. A fresh session has started.`, what);
    await answersShow(page);
    await closePage(page);
  }
});

await check("a NUL in a shared line reaches the program as natively", async () => {
  const lines = ["input H\u0000O 2", "input C\u0000 1", "show"];
  const page = await openPage(desktop, { url: linkTo({ lines }) });
  await waitFor(page, (n) => window.molvane.waiting &&
                  window.molvane.events.filter((e) => e.kind === "echo").length === n,
                "the replay", undefined, lines.length);
  const native = runNative(options.native, lines, shippedTable);
  assert.equal(mask(await pageStdout(page)), mask(native.stdout));
  await closePage(page);
});

await check("a link of 300,000 lines is typed in turns, shows its progress and stops", async () => {
  const total = 300000;
  const url = linkTo({ lines: Array(total).fill("x") });
  const page = await browser.newPage();
  await page.setViewport(desktop);
  // Turns the page gets while the session is typed, the longest time between two (printed),
  // the progress said, and how long a click waited for its handler.
  await page.evaluateOnNewDocument(() => {
    window.turns = { count: 0, longest: 0, last: performance.now() };
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      const now = performance.now();
      window.turns.count++;
      window.turns.longest = Math.max(window.turns.longest, now - window.turns.last);
      window.turns.last = now;
      setTimeout(() => channel.port2.postMessage(0), 5);
    };
    channel.port2.postMessage(0);
    window.progress = new Set();
    document.addEventListener("DOMContentLoaded", () => {
      const status = document.getElementById("status");
      new MutationObserver(() => {
        // Turns are counted once the program runs and the first lines are typed.
        const typing = / line [1-9][\d,]* of /.test(status.textContent);
        if (typing && !window.typing) window.turns = { count: 0, longest: 0, last: performance.now() };
        window.typing = window.typing || typing;
        window.progress.add(status.textContent);
      }).observe(status, { childList: true, characterData: true, subtree: true });
    });
    document.addEventListener("click", (event) => {
      window.clickWaited = performance.now() - event.timeStamp;
    }, true);
  });
  await page.goto(url);
  await waitFor(page, () => /^typing the shared session: line [1-9][\d,]* of 300,000$/
    .test(document.getElementById("status").textContent), "the progress");
  await waitFor(page, () => window.turns.count >= 20, "twenty turns", 120000);
  await page.click("#stop-replay");
  await waitFor(page, () => !document.getElementById("notice").hidden, "the stop");
  const notice = await noticeText(page);
  const stoppedAt = Number(notice.match(/^Stopped typing after ([\d,]+) of 300,000 lines\.$/)[1]
    .replace(/,/g, ""));
  assert.ok(stoppedAt > 0 && stoppedAt < total, `stopped after ${stoppedAt} lines`);
  const { turns, progress, clickWaited } = await page.evaluate(() => ({
    turns: window.turns, progress: [...window.progress], clickWaited: window.clickWaited }));
  const said = progress.filter((text) => text.startsWith("typing the shared session"));
  assert.ok(said.length >= 2, `progress said ${said.length} times`);
  assert.equal(await page.$eval("#stop-replay", (e) => e.hidden), true);
  console.log(`  ${stoppedAt} lines typed in ${turns.count} turns of the page, the longest ` +
              `${turns.longest.toFixed(0)} ms apart; the Stop click waited ` +
              `${clickWaited.toFixed(0)} ms for its handler`);
  // The session goes on from where it stopped.
  await waitFor(page, () => window.molvane.waiting, "the prompt");
  for (const line of ["input H 1", "show"]) {
    await page.type("#line", line);
    await page.keyboard.press("Enter");
  }
  await waitFor(page, () => consoleLines().slice(-4).join("|") ===
                  "chemical list:|name\tcount|H\t1|molvane> ", "the answer to show");
  await page.close();
});

// A page served from a web server of the test's own, on the loopback address.
async function servePage() {
  const server = http.createServer((request, response) => {
    response.writeHead(200, { "content-type": "text/html" });
    response.end(fs.readFileSync(options.page));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, url: `http://127.0.0.1:${server.address().port}/molvane.html` };
}
async function clickShare(page) {
  await page.evaluate(() => {
    window.copiedText = null;
    navigator.clipboard.writeText = async (text) => { window.copiedText = text; };
  });
  await press(page, "#share");
}

await check("Share link: copied from a server, said to stay on this computer from a file",
            async () => {
  const typed = ["input H 2", "show"];
  const { server, url } = await servePage();
  try {
    const served = await openPage(desktop, { url });
    await typeLines(served, typed);
    await clickShare(served);
    await waitFor(served, () => window.copiedText !== null, "the copy");
    const link = await served.evaluate(() => window.copiedText);
    assert.ok(link.startsWith(`${url}#session=`), link);
    assert.equal(await served.$eval("#status", (e) => e.textContent), "link copied");
    const stdout = await pageStdout(served);
    // The link opened afresh replays the session.
    await served.goto("about:blank");
    await served.goto(link);
    await waitFor(served, () => window.molvane && window.molvane.waiting &&
                    window.molvane.events.filter((e) => e.kind === "echo").length === 2, "the replay");
    assert.equal(mask(await pageStdout(served)), mask(stdout));
    await closePage(served);
  } finally {
    server.close();
  }
  const local = await openPage(desktop);
  await typeLines(local, typed);
  await clickShare(local);
  await waitFor(local, () => !document.getElementById("notice").hidden, "the notice");
  assert.match(await noticeText(local), /^This page was opened from a file, so a link to it opens only on this computer\./);
  assert.equal(await local.evaluate(() => window.copiedText), null, "copied all the same");
  const saved = await savedFiles(local, "#notice-actions button:first-child", 1);
  assert.equal(saved["molvane-session.txt"].toString(), "input H 2\nshow\n");
  await closePage(local);
});

await check("a link longer than a browser opens is not copied; Save session is offered", async () => {
  const { server, url } = await servePage();
  try {
    const page = await openPage(desktop, { url });
    // A table of 1.7 MB: its link is over 2 MiB.
    const rows = Array.from({ length: 40000 }, (_, i) => `"Element ${i}","E${i}x","1.00"\n`);
    const bigTable = path.join(scratch, "big.csv");
    fs.writeFileSync(bigTable, '"element_name","atomic_symbol","elneg"\n' + rows.join(""));
    await (await page.$("#table-file")).uploadFile(bigTable);
    await waitFor(page, () => window.molvane.waiting &&
                    !document.getElementById("shipped-table").hidden, "the table");
    await clickShare(page);
    await waitFor(page, () => !document.getElementById("notice").hidden, "the notice");
    assert.match(await noticeText(page), /^This session and the table loaded makes a link of 2\.\d MiB, longer than a browser opens \(2 MiB\)\. Save session instead/);
    assert.equal(await page.evaluate(() => window.copiedText), null, "the link was copied");
    assert.notEqual(await page.$eval("#status", (e) => e.textContent), "link copied");
    assert.deepEqual(await page.$$eval("#notice-actions button", (buttons) =>
      buttons.map((b) => b.textContent)), ["Save session", "Close"]);
    await closePage(page);
  } finally {
    server.close();
  }
});

// ---- the policy
await check("the page's policy: its own script and style only, no network, no injected script",
            async () => {
  const page = await openPage(desktop);
  const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
  const directives = Object.fromEntries(policy.split(/;\s*/).map((d) => {
    const [name, ...values] = d.split(/\s+/);
    return [name, values];
  }));
  assert.deepEqual(directives["default-src"], ["'none'"]);
  assert.deepEqual(directives["connect-src"], ["'none'"]);
  assert.ok(directives["script-src"].includes("'wasm-unsafe-eval'"));
  for (const name of ["script-src", "style-src"]) {
    const others = directives[name].filter((v) => !/^'sha256-[A-Za-z0-9+/]+=*'$/.test(v) &&
                                                  v !== "'wasm-unsafe-eval'");
    assert.deepEqual(others, [], `${name} allows more than hashes`);
  }
  // Script in a table's file name, its rows and typed lines is shown as text and never runs.
  const hostile = path.join(scratch, '<img src=x onerror="window.pwned=1">.csv');
  fs.writeFileSync(hostile, '"element_name","atomic_symbol","elneg"\n' +
                   '"<script>window.pwned=2</script>","<img src=x onerror=window.pwned=3>","2.00"\n');
  await (await page.$("#table-file")).uploadFile(hostile);
  await waitFor(page, () => window.molvane.waiting &&
                  !document.getElementById("shipped-table").hidden, "the table");
  const lines = ["input <img/src=x/onerror=window.pwned=4> 2", "<script>window.pwned=5</script>",
                 "show"];
  await typeLines(page, lines);
  const link = await page.evaluate(() => molvaneShareLink());
  await drawn(page);
  assert.match(await page.$eval("#table-name", (e) => e.textContent), /<img src=x onerror=/);
  assert.match(await page.$eval("#transcript", (e) => e.textContent),
               /<img\/src=x\/onerror=window\.pwned=4>/);
  assert.equal(await page.$$eval("header img, main img", (found) => found.length), 0);
  const replay = await openPage(desktop, { url: link });
  await waitFor(replay, (n) => window.molvane.waiting &&
                  window.molvane.events.filter((e) => e.kind === "echo").length === n,
                "the replay", undefined, lines.length);
  await drawn(replay);
  for (const opened of [page, replay]) {
    assert.equal(await opened.evaluate(() => window.pwned), undefined, "an injected script ran");
  }
  await closePage(replay);
  // A script added to the page is refused by the policy, and reported.
  await page.evaluate(() => {
    const script = document.createElement("script");
    script.textContent = "window.pwned = 6";
    document.body.append(script);
  });
  await waitFor(page, () => window.violations.length === 1, "the violation report");
  assert.equal(await page.evaluate(() => window.pwned), undefined, "the added script ran");
  assert.match(await page.evaluate(() => window.violations[0]), /^script-src-elem inline/);
  await closePage(page, 1);
});

await finish(browser);
