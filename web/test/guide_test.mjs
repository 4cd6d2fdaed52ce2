// The guide in the page, in the installed Chromium: the hints the terminal gives on the shared
// guidance cases, the salt session told in the console and the panel, every example's reactions in
// the words of --explain, the prompts for the rest of a command, hints kept out of what the
// program wrote, and the learner's work kept (examples open at the prompt, a line after exit in a
// new session, Undo). Screenshots of the salt session at 1400×900 and 390×844, light and dark,
// are left in the folder given.
//   node guide_test.mjs --page P --native N --chromium C --examples DIR --shipped-table F
//                       --packages DIR --guidance-cases F --screenshots DIR [--only REGEX]
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { check, fail, finish, launch, mask, press, pressExample, readGuidanceCases, readOptions,
         runNative, scratch, screenshots, sessionLines, showView, typeLines,
         waitFor } from "./harness.mjs";

const options = readOptions(["page", "native", "chromium", "examples", "shipped-table",
                             "packages", "guidance-cases", "screenshots"]);
const shippedTable = fs.readFileSync(options["shipped-table"]);
const pageUrl = pathToFileURL(options.page).href;
const examples = Object.fromEntries(fs.readdirSync(options.examples)
  .filter((file) => file.endsWith(".txt")).sort()
  .map((file) => [path.basename(file, ".txt"),
                  sessionLines(fs.readFileSync(path.join(options.examples, file), "latin1"))]));
const salt = ["input Na 2", "input Cl 2", "react NaCl Na Cl end"];
const saltHints = [
  "hint: the list writes NaCl as ClNa (symbols in alphabetical order); type: react ClNa Na Cl end",
  "hint: ClNa was formed at formation 1: a target written ClNa is reached there",
];

const desktop = { width: 1400, height: 900 };
const phone = { width: 390, height: 844, hasTouch: true, isMobile: true };

const browser = await launch(options);
const downloads = fs.mkdtempSync(path.join(scratch, "downloads-"));
const cdp = await browser.target().createCDPSession();
await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });

// A page at its first prompt; any request other than the page itself is a failure.
async function openPage(viewport = desktop, scheme = "light") {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
  page.on("pageerror", (error) => fail(`page error: ${error.message}`));
  page.on("request", (request) => {
    if (!request.url().startsWith(pageUrl) && !request.url().startsWith("data:") &&
        !request.url().startsWith("blob:")) {
      fail(`unexpected request: ${request.url()}`);
    }
  });
  page.on("dialog", (dialog) => dialog.accept());
  await page.goto(pageUrl);
  await waitFor(page, () => window.molvane && window.molvane.waiting, "the first prompt");
  return page;
}

// Lets the page draw what it has: the panel every report it has had, the console its output.
async function drawn(page) {
  await waitFor(page, () => run.reportTimer === 0 && Object.keys(run.reports).length === 0,
                "the panel");
  await page.evaluate(() => new Promise((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(() => resolve()))));
}

// The hints the console shows, as lines; each must be drawn as a hint, apart from the output.
async function shownHints(page) {
  await drawn(page);
  const { lines, spans } = await page.evaluate(() => ({
    lines: consoleLines().filter((line) => line.startsWith("hint: ")),
    spans: Array.from(document.querySelectorAll("#transcript .hint"), (e) => e.textContent),
  }));
  assert.equal(spans.join(""), lines.map((line) => `${line}\n`).join(""), "hints drawn apart");
  return lines;
}

// The page's stdout and stderr bytes of the run, as latin1 text.
const pageStreams = (page) => page.evaluate(() => {
  const text = (chunks) => chunks.map((chunk) => String.fromCharCode(...chunk)).join("");
  return { stdout: text(window.molvane.stdout), stderr: text(window.molvane.stderr) };
});

// Waits until the page has typed a session again (after Undo) and the program waits.
const retyped = (page) => waitFor(page, () => window.molvane.waiting && run.feed === null,
                                  "the session typed again");

await check("the guidance cases give the terminal's hints, and no others", async () => {
  const page = await openPage();
  const cases = readGuidanceCases(options["guidance-cases"]);
  assert.ok(cases.length >= 10 && cases.some((c) => c.hints.length === 0) &&
            cases.some((c) => c.table !== null), "the cases");
  for (const guidance of cases) {
    await page.evaluate((table) => {
      if (table === null) useTable(shippedTable, "the shipped table");
      else useTable(new TextEncoder().encode(table), "case.csv");
    }, guidance.table);
    await waitFor(page, () => window.molvane.waiting, `the fresh session of ${guidance.name}`);
    await typeLines(page, guidance.typed);
    assert.deepEqual(await shownHints(page), guidance.hints, guidance.name);
  }
  await page.close();
});

await check("the salt session: the stored-form hint in the console, formation 1 in the outcome",
            async () => {
  for (const [name, viewport, scheme] of [["desktop", desktop, "light"],
                                          ["phone", phone, "light"], ["phone-dark", phone, "dark"],
                                          ["desktop-dark", desktop, "dark"]]) {
    const page = await openPage(viewport, scheme);
    await typeLines(page, salt);
    assert.deepEqual(await shownHints(page), saltHints);
    assert.equal(await page.$eval("#outcome", (e) => e.textContent),
                 "unable to react: the list is back to the chemicals named (3 formations did not " +
                 "form NaCl).");
    // The fix in plain words, and the command to type, which a control puts in the input line.
    assert.equal(await page.$eval("#stored-target", (e) => e.textContent),
                 "The list writes a formula with its symbols in alphabetical order: NaCl is kept " +
                 "as ClNa, and ClNa was formed at formation 1. To reach it, type: react ClNa Na " +
                 "Cl end");
    assert.equal(await page.$eval("#fix code", (e) => e.textContent), "react ClNa Na Cl end");
    assert.equal(await page.$eval("#back", (e) => e.textContent), "Back in the list: Na 2, Cl 2.");
    await screenshots(page, path.join(options.screenshots, `molvane-salt-${name}.png`), "#reaction",
                      "outcome");
    await page.click("#fix-use");
    assert.equal(await page.$eval("#line", (e) => e.value), "react ClNa Na Cl end");
    assert.equal(await page.evaluate(() => document.activeElement.id), "line");
    await page.close();
  }
});

// The explanation the panel shows of its last reaction, line by line as --explain writes it.
const explainedInPanel = (page) => page.evaluate(() =>
  [...Array.from(document.querySelectorAll("#steps li.step"), (li) => {
    // Without its link to how the model works.
    const item = li.cloneNode(true);
    item.querySelector(".model-link").remove();
    return item.textContent;
  }),
   ...Array.from(document.querySelectorAll("#outcome, #stored-target, #back, #dropped"),
                 (p) => p.textContent)]);

await check("every example's reactions are explained in the page as --explain writes them",
            async () => {
  const page = await openPage();
  // The examples and the salt session written otherwise, whose target is not as stored.
  for (const [name, typed] of [...Object.entries(examples), ["salt as NaCl", [...salt, "exit"]]]) {
    await page.evaluate(() => molvaneStart(currentTable));
    await waitFor(page, () => window.molvane.waiting, "the fresh session");
    // Typed a line at a time, the panel read after each reaction.
    const shown = [];
    for (const line of typed.filter((l) => l !== "exit" && l !== "quit")) {
      await page.evaluate(() => { window.seenReaction = window.molvane.panel.reaction; });
      await typeLines(page, [line]);
      await drawn(page);
      if (await page.evaluate(() => window.molvane.panel.reaction !== window.seenReaction)) {
        shown.push(...await explainedInPanel(page));
      }
    }
    const explained = runNative(options.native, typed, shippedTable, ["--explain"]).stderr;
    const native = Buffer.from(explained, "latin1").toString("utf8").split("\n").slice(0, -1);
    assert.ok(native.some((line) => /^1\. /.test(line)), `${name}: no formation explained`);
    assert.deepEqual(shown, native, name);
  }
  await page.close();
});

await check("where a command waits for more, the input line says what for; Tab moves focus",
            async () => {
  const page = await openPage();
  const placeholder = () => page.$eval("#line", (e) => e.placeholder);
  for (const [line, awaited] of [["react NaCl", "react: more names, or end"],
                                 ["Na Cl", "react: more names, or end"],
                                 ["end", "type a command, Enter to send"],
                                 ["remove", "remove: name"], ["H", "type a command, Enter to send"],
                                 ["help ", "help: topic"], ["show", "type a command, Enter to send"],
                                 ["input", "input: formula"]]) {
    await typeLines(page, [line]);
    assert.equal(await placeholder(), awaited, `after ${JSON.stringify(line)}`);
  }
  // No completion: Tab leaves the typed word as it is and moves on.
  await page.type("#line", "Na");
  await page.keyboard.press("Tab");
  assert.equal(await page.$eval("#line", (e) => e.value), "Na");
  assert.notEqual(await page.evaluate(() => document.activeElement.id), "line");
  await page.close();
});

// Clicks the element and returns the file it saves.
async function savedFile(page, selector, name) {
  for (const file of fs.readdirSync(downloads)) fs.rmSync(path.join(downloads, file));
  await press(page, selector);
  const saved = path.join(downloads, name);
  // Chromium writes a .crdownload file and renames it when it is complete.
  const done = () => fs.existsSync(saved) &&
    !fs.readdirSync(downloads).some((file) => file.endsWith(".crdownload"));
  for (let i = 0; i < 200 && !done(); i++) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.ok(fs.existsSync(saved), `${name} was not saved`);
  return fs.readFileSync(saved, "latin1");
}

await check("hints are never part of Copy, Download, Save session or the program's streams",
            async () => {
  const typed = [...salt, "shwo", "input water 2", "react H2O Na Cl end"];
  const page = await openPage();
  await typeLines(page, typed);
  assert.equal((await shownHints(page)).length, 6);
  const native = runNative(options.native, typed, shippedTable);
  assert.equal(native.stderr, "");
  const streams = await pageStreams(page);
  assert.equal(mask(streams.stdout), mask(native.stdout));
  assert.equal(streams.stderr, native.stderr);
  await page.evaluate(() => {
    window.copiedText = null;
    navigator.clipboard.writeText = async (text) => { window.copiedText = text; };
  });
  await press(page, "#copy");
  await waitFor(page, () => window.copiedText !== null, "the copy");
  const copied = await page.evaluate(() => window.copiedText);
  assert.equal(mask(copied), mask(Buffer.from(native.stdout, "latin1").toString("utf8")));
  assert.equal(mask(await savedFile(page, "#download", "molvane-output.txt")),
               mask(native.stdout));
  assert.equal(await savedFile(page, "#save-session", "molvane-session.txt"),
               typed.map((line) => `${line}\n`).join(""));
  await page.close();
});

await check("an example leaves its session open at the prompt, to go on from", async () => {
  const page = await openPage();
  for (const [name, lines] of Object.entries(examples)) {
    assert.match(lines[lines.length - 1], /^(exit|quit)$/, `${name} ends with exit`);
    await pressExample(page, name);
    const state = await page.evaluate(() => ({
      exited: window.molvane.exited,
      echoed: window.molvane.events.filter((e) => e.kind === "echo").map((e) => e.text),
      placeholder: document.getElementById("line").placeholder,
    }));
    assert.equal(state.exited, null, `${name} ended`);
    assert.deepEqual(state.echoed, lines.slice(0, -1), name);
    assert.equal(state.placeholder, "type a command, Enter to send");
    await typeLines(page, ["show"]);
    const native = runNative(options.native, [...lines.slice(0, -1), "show"], shippedTable);
    assert.equal(mask((await pageStreams(page)).stdout), mask(native.stdout), name);
  }
  await page.close();
});

await check("a line typed after the program ended starts a new session below the old output",
            async () => {
  const page = await openPage();
  await typeLines(page, ["input H 2"]);
  await page.type("#line", "exit");
  await page.keyboard.press("Enter");
  await waitFor(page, () => window.molvane.exited !== null, "the end");
  await typeLines(page, ["show"]);
  assert.equal(mask((await pageStreams(page)).stdout),
               mask(runNative(options.native, ["show"], shippedTable).stdout));
  await drawn(page);
  const lines = await page.evaluate(() => consoleLines());
  const divider = lines.indexOf("── a new session ──");
  assert.ok(divider > 0, "no divider");
  assert.ok(lines.slice(0, divider).includes("intpu> add_chem(H)"), "the old output is gone");
  assert.ok(lines.slice(0, divider).includes("[molvane ended with status 0]"));
  assert.equal(lines[divider + 1], ">>>Molvane");
  assert.deepEqual(lines.slice(-4), ["molvane> show", "chemical list:", "name\tcount", "molvane> "]);
  // Lines entered right after the exit, before the program ended, go to a new session too.
  await page.evaluate(() => {
    enter("exit");
    enter("input O 1");
    enter("show");
  });
  await waitFor(page, () => window.molvane.waiting &&
                  window.molvane.events.filter((e) => e.kind === "echo").length === 2,
                "the lines in the new session");
  assert.equal(mask((await pageStreams(page)).stdout),
               mask(runNative(options.native, ["input O 1", "show"], shippedTable).stdout));
  await page.close();
});

// The rows of the page's last show, as "name count".
async function lastShow(page) {
  const stdout = (await pageStreams(page)).stdout;
  return stdout.split("name\tcount\n").pop().split("\n").filter((line) => line.includes("\t"));
}

await check("Undo takes back a react that dropped chemicals, and a command over several lines",
            async () => {
  const page = await openPage();
  const before = ["input H 2", "input O 1", "input Na 1", "input Cl 1", "show"];
  await typeLines(page, [...before, "react H2O H O end"]);
  assert.deepEqual((await shownHints(page)).slice(-1),
                   ["hint: react dropped what was not named among the chemicals to react: Na, Cl"]);
  const listed = await lastShow(page);
  assert.deepEqual(listed, ["H\t2", "O\t1", "Na\t1", "Cl\t1"]);
  await page.click("#undo");
  await retyped(page);
  await typeLines(page, ["show"]);
  assert.deepEqual(await lastShow(page), listed, "the list show had before the react");
  assert.deepEqual(await page.evaluate(() => run.typed), [...before, "show"]);
  // A react whose names go on over later lines, taken back whole with Alt-Backspace.
  await typeLines(page, ["react H2O H", "O", "end"]);
  await page.focus("#line");
  await page.keyboard.down("Alt");
  await page.keyboard.press("Backspace");
  await page.keyboard.up("Alt");
  await retyped(page);
  assert.deepEqual(await page.evaluate(() => run.typed), [...before, "show"]);
  assert.equal(mask((await pageStreams(page)).stdout),
               mask(runNative(options.native, [...before, "show"], shippedTable).stdout));
  // Alt-Backspace in a line being typed edits it and takes nothing back.
  await page.type("#line", "shw");
  await page.keyboard.down("Alt");
  await page.keyboard.press("Backspace");
  await page.keyboard.up("Alt");
  assert.deepEqual(await page.evaluate(() => run.typed), [...before, "show"]);
  await page.close();
});

await check("Undo after exit takes the exit back; earlier sessions stay above the divider",
            async () => {
  const page = await openPage();
  await page.click("#undo");
  assert.equal(await page.$eval("#status", (e) => e.textContent), "nothing to undo");
  await typeLines(page, ["input H 2"]);
  await page.type("#line", "exit");
  await page.keyboard.press("Enter");
  await waitFor(page, () => window.molvane.exited !== null, "the end");
  await page.click("#undo");
  await retyped(page);
  assert.equal(await page.evaluate(() => window.molvane.exited), null);
  await page.type("#line", "exit");
  await page.keyboard.press("Enter");
  await waitFor(page, () => window.molvane.exited !== null, "the end");
  await typeLines(page, ["input C 1", "input O 1"]);
  await page.click("#undo");
  await retyped(page);
  await drawn(page);
  const lines = await page.evaluate(() => consoleLines());
  const divider = lines.indexOf("── a new session ──");
  assert.ok(lines.slice(0, divider).includes("intpu> add_chem(H)"), "the earlier session is gone");
  assert.ok(lines.slice(divider).includes("intpu> add_chem(C)"));
  assert.ok(!lines.slice(divider).includes("intpu> add_chem(O)"), "input O 1 was not taken back");
  assert.deepEqual(await page.evaluate(() => run.typed), ["input C 1"]);
  await page.close();
});


// The salt session as the learner first types it (its target written NaCl), and the examples.
const pictured = { salt: salt, water: examples.water.slice(0, -1),
                   unreachable: examples.unreachable.slice(0, -1) };

// Types a session into a fresh page and waits until the panel shows its reaction.
async function panelAfter(page, lines) {
  await typeLines(page, lines);
  await drawn(page);
  await waitFor(page, () => document.querySelector("#steps li.step") !== null, "the formations");
  // On a phone the explanation is a view of its own.
  await showView(page, "panel");
}

// The replayed list after each kept formation, as the learner reads its rows.
const replayRows = (page) => page.$$eval("#step-detail table.replay tbody tr", (rows) =>
  rows.map((tr) => Array.from(tr.cells, (cell) => cell.textContent)));

await check("the salt and unreachable sessions name every emptied chemical and its count",
            async () => {
  for (const name of ["salt", "unreachable"]) {
    const page = await openPage();
    await panelAfter(page, pictured[name]);
    const steps = await page.evaluate(() => window.molvane.panel.reaction.steps);
    const emptied = [];
    for (const [i, step] of steps.entries()) {
      await page.evaluate((n) => {
        const slider = document.getElementById("step-slider");
        slider.value = n;
        slider.dispatchEvent(new Event("input"));
      }, i + 1);
      for (const side of [step.first, step.partner].filter((e) => e.emptied)) {
        emptied.push({ ...side, at: i + 1 });
      }
      const rows = await replayRows(page);
      // Every emptied row says what it held; the ones this formation emptied, from what count.
      for (const [rowName] of rows) assert.notEqual(rowName, "(emptied)", `${name} ${i + 1}`);
      for (const side of emptied) {
        assert.equal(rows[side.place][0], `${side.name} (emptied)`, `${name} ${i + 1}`);
        if (side.at === i + 1) {
          assert.equal(rows[side.place][3], `${side.name}: ${side.before} → ${side.after}, emptied`);
        }
      }
    }
    assert.ok(emptied.length >= 2, `${name}: ${emptied.length} emptied`);
    // The formations that take a chemical at 0, or leave one below 0, say so.
    const items = await page.$$eval("#steps li.step", (lis) => lis.map((li) => li.textContent));
    for (const [i, step] of steps.entries()) {
      for (const side of [step.first, step.partner]) {
        if (side.before <= 0) assert.match(items[i], new RegExp(`${side.name} was at ${side.before} and reacted`));
        if (side.after < 0) assert.match(items[i], new RegExp(`${side.name} fell to ${side.after}`));
      }
    }
    await page.close();
  }
});

await check("the water example's formation lines and marks say the bands are this model's",
            async () => {
  const page = await openPage();
  await panelAfter(page, pictured.water);
  const texts = await page.evaluate(() => ({
    items: Array.from(document.querySelectorAll("#steps li.step"), (li) => li.textContent),
    detail: document.querySelector("#step-detail .formation").textContent,
    marks: Array.from(document.querySelectorAll("#bands .mark-button"),
                      (b) => b.getAttribute("aria-label")),
    lanes: Array.from(document.querySelectorAll("#bands .lane-label"), (l) => l.textContent),
    notes: Array.from(document.querySelectorAll("#bands .note"), (l) => l.textContent),
    legend: document.querySelector("#bands .bands-legend").textContent,
    links: document.querySelectorAll("#steps li.step a.model-link").length,
  }));
  for (const text of [...texts.items, texts.detail, ...texts.marks, ...texts.lanes]) {
    assert.match(text, / in this model/, text);
  }
  assert.equal(texts.marks.length, 2, "formations 1 and 2 share d = 1.24");
  assert.match(texts.marks[0], /^formations 1 and 2: d = 1\.24, polar covalent in this model/);
  assert.deepEqual(texts.notes, ["0.2–0.5: nothing forms in this model",
                                 "2.0–2.1: polar covalent is tried first"]);
  assert.match(texts.legend, /filled end.*open end.*dot/);
  // A compound's number is a sum, never its electronegativity; two elements meet the rule of thumb.
  assert.match(texts.items[2], /HO \(sum 5\.64 = H 2\.20 \+ O 3\.44\)/);
  assert.match(texts.items[2], /Chemistry gives a compound no electronegativity/);
  assert.match(texts.items[0], /textbook rule of thumb for two elements agrees: polar covalent/);
  // Each formation is one tap away from how the model works.
  assert.equal(texts.links, 3);
  await page.click("#steps li.step a.model-link");
  assert.equal(await page.$eval("#model", (e) => e.open), true);
  await page.close();
});

// Selects formation s from the picture: by pointer or touch at its mark, or by keyboard from the
// picture's tab stop; where the mark stands for several, from the choice it offers.
async function selectFromPicture(page, s, how) {
  const at = await page.evaluate((step) => {
    const circle = Array.from(document.querySelectorAll("#bands circle.mark"))
      .find((c) => c.dataset.steps.split(" ").includes(String(step)));
    const box = circle.getBoundingClientRect();
    circle.scrollIntoView({ block: "center" });
    const seen = circle.getBoundingClientRect();
    return { x: seen.x + seen.width / 2, y: seen.y + seen.height / 2, width: box.width,
             steps: circle.dataset.steps.split(" ").map(Number) };
  }, s);
  if (how === "keyboard") {
    await page.focus("#bands .mark-button[tabindex='0']");
    await page.keyboard.press("Home");
    const order = await page.$$eval("#bands .mark-button", (buttons) => buttons
      .map((b) => b.dataset.steps.split(" ").map(Number)).sort((a, b) => a[0] - b[0]));
    const k = order.findIndex((steps) => steps.includes(s));
    for (let i = 0; i < k; i++) await page.keyboard.press("ArrowRight");
    await page.keyboard.press("Enter");
    if (at.steps.length > 1) {
      for (let i = 0; i < at.steps.indexOf(s); i++) await page.keyboard.press("Tab");
      await page.keyboard.press("Enter");
    }
  } else {
    if (how === "tap") await page.touchscreen.tap(at.x, at.y);
    else await page.mouse.click(at.x, at.y);
    if (at.steps.length > 1) {
      const choice = await page.$(`#mark-choice button[data-step="${s}"]`);
      const box = await choice.boundingBox();
      if (how === "tap") await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      else await choice.click();
    }
  }
  return page.$eval("#step-slider", (e) => Number(e.value));
}

await check("every formation of the water and salt sessions is selectable from the picture by " +
            "click, tap and keyboard", async () => {
  for (const [viewport, how] of [[desktop, "click"], [phone, "tap"], [desktop, "keyboard"]]) {
    for (const name of ["water", "salt"]) {
      const page = await openPage(viewport);
      await panelAfter(page, pictured[name]);
      const count = await page.evaluate(() => window.molvane.panel.reaction.steps.length);
      assert.equal(count, 3, name);
      // From the last to the first, so that each is a change of the selection.
      for (let s = count; s >= 1; s--) {
        // Away first, so that nothing stays selected by chance.
        await page.evaluate((n) => {
          const slider = document.getElementById("step-slider");
          slider.value = n;
          slider.dispatchEvent(new Event("input"));
        }, s === 1 ? 2 : 0);
        assert.equal(await selectFromPicture(page, s, how), s, `${name}: formation ${s} by ${how}`);
      }
      await page.close();
    }
  }
});

await check("screenshots: the salt session at formation 2, the water and unreachable examples",
            async () => {
  for (const [view, viewport, scheme] of [["desktop-light", desktop, "light"],
                                          ["phone-dark", phone, "dark"]]) {
    for (const name of ["salt", "water", "unreachable"]) {
      const page = await openPage(viewport, scheme);
      await panelAfter(page, pictured[name]);
      if (name === "salt") await selectFromPicture(page, 2, viewport === phone ? "tap" : "click");
      await page.$eval("#bands", (e) => e.scrollIntoView());
      const file = path.join(options.screenshots, `molvane-explained-${name}-${view}.png`);
      await page.screenshot({ path: file });
      await page.$eval("#step-detail", (e) => e.scrollIntoView());
      await page.screenshot({ path: file.replace(/\.png$/, "-formation.png") });
      console.log(`  screenshots: ${file}, ${file.replace(/\.png$/, "-formation.png")}`);
      await page.close();
    }
  }
});

await finish(browser);
