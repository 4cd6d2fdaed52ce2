// Browser tests of molvane.html, opened from disk in the installed Chromium: every example and a
// few edge sessions typed into the page must give the native program's stdout and stderr bytes,
// the console must echo each line where the program read it, and the panel must show what the
// program reports. Times are printed, never asserted.
//   node browser_test.mjs --page P --native N --chromium C --examples DIR --shipped-table F
//                         --packages DIR --screenshot PNG [--only REGEX]
import assert from "node:assert/strict";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { pathToFileURL } from "node:url";

import { check, enterOneByOne, fail, finish, launch, mask, nativeSeconds, press, pressExample,
         reactionSeconds, readOptions, runNative as runNativeIn, scratch, sessionLines as lines,
         reveal, typeLines, waitFor } from "./harness.mjs";

const options = readOptions(["page", "native", "chromium", "examples", "shipped-table",
                             "packages", "screenshot"]);
const shippedTable = fs.readFileSync(options["shipped-table"]);

// The native program on the same input, with prompts as in the page, in a folder of its own.
const runNative = (lines, table = shippedTable) => runNativeIn(options.native, lines, table);

// Types the lines into the input line, one Enter each; then, unless the session quits by itself,
// closes the input.
async function typeSession(page, lines, { close = true } = {}) {
  await waitFor(page, () => window.molvane && window.molvane.waiting, "the first prompt");
  for (const line of lines) {
    await page.type("#line", line);
    await page.keyboard.press("Enter");
  }
  if (close) await press(page, "#close-input");
  await waitFor(page, () => window.molvane.exited !== null, "the end of the run");
}

// What the page recorded: the bytes of each stream (as latin1 text), its events and the lines of
// the visible console.
async function recorded(page) {
  // The console is drawn once per frame: let the frame after the last output pass first.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
  return page.evaluate(() => {
    const bytes = (chunks) => {
      let text = "";
      for (const chunk of chunks) {
        for (let i = 0; i < chunk.length; i += 8192) {
          text += String.fromCharCode.apply(null, chunk.subarray(i, i + 8192));
        }
      }
      return text;
    };
    return {
      stdout: bytes(window.molvane.stdout),
      stderr: bytes(window.molvane.stderr),
      events: window.molvane.events,
      exited: window.molvane.exited,
      console: consoleLines(),
      focused: document.activeElement && document.activeElement.id,
      panel: window.molvane.panel,
    };
  });
}

// The page's streams equal the native program's, and its console shows the output with every
// entered line echoed right after the prompt the program wrote before reading it, and the hints.
function expectLikeNative(what, page, native, typed) {
  assert.equal(mask(page.stdout), mask(native.stdout), `${what}: stdout differs`);
  assert.equal(page.stderr, native.stderr, `${what}: stderr differs`);
  assert.equal(page.exited, native.status, `${what}: exit status differs`);
  const echoes = page.events.filter((event) => event.kind === "echo").map((event) => event.text);
  assert.deepEqual(echoes, typed.slice(0, echoes.length), `${what}: echoed lines`);
  page.events.forEach((event, i) => {
    if (event.kind !== "echo" || i === 0) return;
    const before = page.events.slice(0, i).filter((e) => e.kind === "out").pop();
    assert.match(before ? before.text : "", /(molvane|input|intpu)> $/,
                 `${what}: line ${event.text} not echoed at a prompt`);
  });
  // Echoed lines and the guide's hints are shown as lines of their own.
  const shown = page.events.map((event) => (event.kind === "echo" || event.kind === "hint"
    ? event.text + "\n" : event.text)).join("") + `\n[molvane ended with status ${page.exited}]\n`;
  assert.deepEqual(page.console, shown.split("\n"), `${what}: visible console`);
}

const browser = await launch(options);
const pageUrl = pathToFileURL(path.resolve(options.page)).href;

async function freshPage() {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 900 });
  // An error is a failure: among them "unreachable", the program stopped by a wait (a line read,
  // a turn given in a long reaction) through a function Asyncify was not told of.
  page.on("pageerror", (error) => fail(`page error: ${error.message}`));
  // The page must need nothing but itself: any request other than the file is a failure.
  page.on("request", (request) => {
    if (request.url().split("#")[0] !== pageUrl && !request.url().startsWith("data:")) {
      fail(`unexpected request: ${request.url()}`);
    }
  });
  // Confirmations are accepted, and counted.
  page.dialogs = 0;
  page.on("dialog", (dialog) => {
    page.dialogs++;
    dialog.accept();
  });
  const opened = performance.now();
  await page.goto(pageUrl);
  await waitFor(page, () => window.molvane && window.molvane.waiting, "the first prompt");
  const toPrompt = await page.evaluate(() => window.molvane.firstPrompt);
  return { page, toPrompt, opened };
}

await check("page opens from disk and prompts", async () => {
  const { page, toPrompt } = await freshPage();
  console.log(`  page load to first prompt: ${toPrompt.toFixed(0)} ms`);
  await page.close();
});

for (const file of fs.readdirSync(options.examples).filter((f) => f.endsWith(".txt")).sort()) {
  await check(`example ${file} typed line by line`, async () => {
    const typed = lines(fs.readFileSync(path.join(options.examples, file), "latin1"));
    const { page } = await freshPage();
    await typeSession(page, typed, { close: false });
    expectLikeNative(file, await recorded(page), runNative(typed), typed);
    await page.close();
  });
}

const edgeSessions = [
  ["end of input inside a command", ["input H"]],
  ["end of input right after react", ["input H 2", "react"]],
  ["a help topic on the same line", ["help show", "show"]],
  ["a help topic on the next line", ["help", "show"]],
  ["a missing name on stderr", ["input H 2", "react H2O Xe H end", "show"]],
];
for (const [what, typed] of edgeSessions) {
  await check(what, async () => {
    const { page } = await freshPage();
    await typeSession(page, typed);
    expectLikeNative(what, await recorded(page), runNative(typed), typed);
    await page.close();
  });
}

await check("the salt example's panel shows the list as the last show does", async () => {
  const { page } = await freshPage();
  await pressExample(page, "salt");
  await panelCaughtUp(page);
  const state = await recorded(page);
  assert.equal(state.focused, "line", "focus left the input line");
  const native = runNative(lines(fs.readFileSync(path.join(options.examples, "salt.txt"), "latin1")));
  const listing = native.stdout.split("name\tcount\n").pop().split("\n")
    .filter((line) => line.includes("\t")).map((line) => line.split("\t"));
  const rows = await page.$$eval("#list-table tbody tr", (trs) =>
    trs.map((tr) => Array.from(tr.cells, (cell) => cell.textContent).slice(0, 2)));
  assert.deepEqual(rows, listing);
  assert.equal(await page.$$eval("#bars .bar", (bars) => bars.length), listing.length);
  await page.close();
});

await check("the panel's list follows rows that move, change and come in from beyond the first 200",
            async () => {
  const typed = [...Array.from({ length: 210 }, (_, i) => `input C${i + 1} 1`),
                 "show", "remove C5", "input C1 2", "input C300 0", "show"];
  const { page } = await freshPage();
  await waitFor(page, () => window.molvane.waiting, "the first prompt");
  await page.evaluate((typed) => {
    for (const line of typed) enter(line);
    closeInput();
  }, typed);
  await waitFor(page, () => window.molvane.exited !== null, "the end of the run");
  await panelCaughtUp(page);
  const listing = nativeShow(runNative(typed).stdout);
  assert.equal(listing.length, 209);
  const rows = await page.$$eval("#list-table tbody tr", (trs) =>
    trs.map((tr) => Array.from(tr.cells, (cell) => cell.textContent).slice(0, 2)));
  assert.deepEqual(rows, listing.slice(0, 200));
  assert.equal(await page.$eval("#list-more", (e) => e.textContent), "and 9 more");
  await page.close();
});

// The formations the native trace shows: each product and the pass that formed it, and for the
// covalent pass the DIFF it printed.
function nativeFormations(stdout) {
  const formations = [];
  let pass = null;
  let diff = null;
  for (const line of stdout.split("\n")) {
    const opening = line.match(/^test for (.*) bonding\.\.\.$/);
    if (opening) pass = opening[1];
    if (line.startsWith("DIFF: ")) diff = line.slice("DIFF: ".length);
    if (line.startsWith("add_chem(") && pass !== null) {
      formations.push({ pass, product: line.slice("add_chem(".length, -1),
                        diff: pass === "covalent" ? diff : null });
    }
    if (line.startsWith("enter a chemical list to react.")) pass = null;
  }
  return formations;
}

// The entries show lists (name and count), from a native run's last show.
function nativeShow(stdout) {
  return stdout.split("name\tcount\n").pop().split("\n").filter((line) => line.includes("\t"))
    .map((line) => line.split("\t"));
}

// The panel's formations as a learner reads them.
async function shownFormations(page) {
  const texts = await page.$$eval("#steps li.step", (items) => items.map((li) => li.textContent));
  return texts.map((text) => {
    // An element's number is its electronegativity, a compound's shown as a sum ("sum 5.64 = H
    // 2.20 + O 3.44"), its value the first number.
    const m = text.match(/^(\d+)\. (\S+) \((?:sum )?([^ )]+)[^)]*\) \+ (\S+) \((?:sum )?([^ )]+)[^)]*\): d = (\S+), (polar covalent|covalent|ionic) in this model \(([^)]+)\) → (\S+) \(sum ([^)]+)\)/);
    assert.ok(m, `formation line: ${text}`);
    return { n: Number(m[1]), first: m[2], x1: Number(m[3]), partner: m[4], x2: Number(m[5]),
             d: m[6], pass: m[7], band: m[8], product: m[9], x: Number(m[10]) };
  });
}

// The replayed list the panel shows for the selected step: the rows show would list.
async function shownReplay(page) {
  return page.$$eval("#step-detail table.replay tbody tr", (rows) =>
    rows.map((tr) => Array.from(tr.cells, (cell) => cell.textContent))
      .filter(([name, count]) => !name.endsWith("(emptied)") && Number(count) >= 1)
      .map(([name, count]) => [name, count]));
}

// Waits until the panel shows the program's last reports (it draws them a little later).
async function panelCaughtUp(page) {
  await waitFor(page, () => {
    const { list, reaction } = window.molvane.panel;
    const rows = Array.from(document.querySelectorAll("#list-table tbody tr"),
                            (tr) => `${tr.cells[0].textContent} ${tr.cells[1].textContent}`);
    const listed = list === null ? [] : list.entries.map((e) => `${e.name} ${e.count}`);
    const steps = document.querySelectorAll("#steps li.step").length;
    return rows.join("\n") === listed.join("\n") &&
      (reaction === null || (document.getElementById("outcome") !== null &&
                             steps === reaction.steps.length));
  }, "the panel to show the last reports");
}

// Clicks an example's button, waits until its lines are typed and runs it natively too.
async function runExample(name) {
  const { page } = await freshPage();
  await pressExample(page, name);
  await panelCaughtUp(page);
  const typed = lines(fs.readFileSync(path.join(options.examples, `${name}.txt`), "latin1"));
  return { page, native: runNative(typed) };
}

const bandRules = { "polar covalent": "0.5 < d < 2.1", covalent: "d < 0.2", ionic: "d > 2.0" };
const inBand = { "polar covalent": (d) => d > 0.5 && d < 2.1, covalent: (d) => d < 0.2,
                 ionic: (d) => d > 2.0 };

await check("a reaction through all three passes is explained and replayed", async () => {
  const typed = ["input H 4", "input O 2", "input C 1", "input S 1", "input NaCl 1",
                 "react H2O H O C S end", "show"];
  const prefix = typed.slice(0, 5);
  const native = runNative(typed);
  const expected = nativeFormations(native.stdout);
  const { page } = await freshPage();
  await typeSession(page, typed);
  await panelCaughtUp(page);
  const shown = await shownFormations(page);
  assert.deepEqual(shown.map((f) => [f.pass, f.product]), expected.map((f) => [f.pass, f.product]));
  assert.deepEqual([...new Set(shown.map((f) => f.pass))].sort(),
                   ["covalent", "ionic", "polar covalent"]);
  const table = { H: 2.2, O: 3.44, C: 2.55, S: 2.58 };
  const valueOf = new Map(Object.entries(table));
  shown.forEach((f, i) => {
    // Each reactant's value is the table's or the one shown when it was formed.
    assert.equal(f.x1, valueOf.get(f.first), `formation ${f.n}: value of ${f.first}`);
    assert.equal(f.x2, valueOf.get(f.partner), `formation ${f.n}: value of ${f.partner}`);
    if (!valueOf.has(f.product)) valueOf.set(f.product, f.x);
    assert.equal(Number(f.d), Number(Math.abs(f.x1 - f.x2).toPrecision(6)), `formation ${f.n}: d`);
    if (expected[i].diff !== null) assert.equal(f.d, expected[i].diff, `formation ${f.n}: DIFF`);
    assert.equal(f.band, bandRules[f.pass]);
    assert.ok(inBand[f.pass](Number(f.d)), `formation ${f.n}: d outside its band`);
  });

  // One mark per formation, in its pass's lane, where the axis puts its d.
  // A mark stands for the formations of one pass at one d.
  const picture = await page.$eval("#bands", (svg) => ({
    marks: Array.from(svg.querySelectorAll("circle.mark")).flatMap((c) =>
      c.dataset.steps.split(" ").map((step) => ({ step: Number(step),
        x: Number(c.getAttribute("cx")), pass: c.getAttribute("class") })))
      .sort((a, b) => a.step - b.step),
    ticks: Object.fromEntries(Array.from(svg.querySelectorAll(".tick"))
      .filter((t) => /^[0-9.]+$/.test(t.textContent))
      .map((t) => [t.textContent, Number(t.dataset.x)])),
    label: svg.getAttribute("aria-label"),
  }));
  assert.equal(picture.marks.length, shown.length);
  const perUnit = (picture.ticks["2"] - picture.ticks["0"]) / 2;
  picture.marks.forEach((mark, i) => {
    assert.ok(Math.abs(mark.x - (picture.ticks["0"] + Number(shown[i].d) * perUnit)) < 0.5,
              `mark ${i + 1} at ${mark.x}`);
    assert.match(mark.pass, new RegExp(`pass-${shown[i].pass.replace(/ /g, "-")}( |$)`));
  });
  assert.match(picture.label, /Bands of d/);

  // Stepping with the arrow keys and the buttons shows the list as the native program has it
  // when that formation's product first appears (a react toward it stops right there).
  const nativeAt = (f) => nativeShow(runNative([...prefix, `react ${f.product} H O C S end`,
                                                 "show"]).stdout);
  const firstAppearance = shown.filter((f, i) => shown.findIndex((g) => g.product === f.product) === i);
  await page.focus("#step-slider");
  for (let i = shown.length; i >= 1; i--) {
    const label = await page.$eval("#step-label", (e) => e.textContent);
    assert.equal(label, `formation ${i} of ${shown.length}`);
    if (firstAppearance.includes(shown[i - 1])) {
      assert.deepEqual(await shownReplay(page), nativeAt(shown[i - 1]), `list after ${i}`);
    }
    await page.keyboard.press("ArrowLeft");
  }
  assert.equal(await page.$eval("#step-label", (e) => e.textContent), "before the first formation");
  for (let i = 1; i <= shown.length; i++) {
    await page.click("#step-next");
    assert.equal(await page.$eval("#step-slider", (e) => e.value), String(i));
  }
  assert.deepEqual(await shownReplay(page), nativeShow(native.stdout), "list after the last step");

  assert.match(await page.$eval("#outcome", (e) => e.textContent),
               new RegExp(`^Target H2O reached after ${shown.length} formations\\.`));
  assert.match(await page.$eval("#dropped", (e) => e.textContent), /to react: ClNa\.$/);
  const records = native.stdout.match(/(\d+) chemical reactions\./)[1];
  assert.equal(String(await page.$$eval("#step-detail table.replay tbody tr", (rows) => rows.length)),
               records, "records after the last step");
  assert.match(await page.$eval("#records-note", (e) => e.textContent),
               new RegExp(`“${records} chemical reactions\\.” counts the records`));
  const listed = await page.$$eval("#list-table tbody tr", (trs) =>
    trs.map((tr) => Array.from(tr.cells, (cell) => cell.textContent)));
  assert.deepEqual(listed.map(([name, count]) => [name, count]), nativeShow(native.stdout));
  // An element's value is its electronegativity; a compound's is shown as a sum.
  assert.deepEqual(listed.map(([name, , x]) => [name, x]),
                   listed.map(([name]) => [name, (table[name] === undefined ? "sum " : "") +
                                           (valueOf.get(name) || 0).toFixed(2)]));
  assert.equal(await page.$eval("#table-in-use", (e) => e.textContent),
               "element table: shipped elements.csv");
  await page.close();
});

await check("the water example's formations are listed in order, the last marked", async () => {
  const { page, native } = await runExample("water");
  const formed = nativeFormations(native.stdout).map((f) => f.product);
  const steps = await page.$$eval("#steps li.step", (items) =>
    items.map((li) => ({ text: li.textContent, found: li.classList.contains("found") })));
  assert.equal(steps.length, formed.length);
  steps.forEach((step, i) => {
    assert.match(step.text, new RegExp(`^${i + 1}\\. .* → ${formed[i]} \\(`));
    assert.equal(step.found, i === steps.length - 1, `step ${i + 1} marking`);
  });
  await page.screenshot({ path: options.screenshot });
  console.log(`  screenshot: ${options.screenshot}`);
  await page.close();
});

await check("the unreachable example says it is unable and lists the chemicals back", async () => {
  const { page, native } = await runExample("unreachable");
  assert.match(await page.$eval("#outcome", (e) => e.textContent),
               /^unable to react: the list is back to the chemicals named/);
  const back = nativeShow(native.stdout).map(([name, count]) => `${name} ${count}`).join(", ");
  assert.equal(await page.$eval("#back", (e) => e.textContent), `Back in the list: ${back}.`);
  const shot = options.screenshot.replace(/water/, "unreachable");
  await page.screenshot({ path: shot });
  console.log(`  screenshot: ${shot}`);
  await page.close();
});

await check("a user-loaded elements.csv changes a reaction as it does natively", async () => {
  // Sodium and chlorine almost alike: no polar or ionic bond, a covalent one instead.
  const table = Buffer.from('"element_name","atomic_symbol","elneg"\n' +
                            '"Sodium","Na","3.10"\n"Chlorine","Cl","3.16"\n');
  const tablePath = path.join(scratch, "elements.csv");
  fs.writeFileSync(tablePath, table);
  const typed = ["input Na 1", "input Cl 1", "react ClNa Na Cl end", "show"];
  const { page } = await freshPage();
  const chooser = await page.$("#table-file");
  await chooser.uploadFile(tablePath);
  await waitFor(page, () => window.molvane.waiting && window.molvane.events.length > 0 &&
                  window.molvane.events[0].text.startsWith(">>>Molvane"), "the restart");
  await typeSession(page, typed);
  const state = await recorded(page);
  const native = runNative(typed, table);
  expectLikeNative("own table", state, native, typed);
  assert.notEqual(mask(native.stdout), mask(runNative(typed).stdout),
                  "the own table did not change the outcome");
  assert.match(state.stdout, /test for covalent bonding\.\.\.\nREACT0: Na/);
  await page.close();
});

// That the page answers while a reaction runs is checked on a longer one below (a restart
// mid-reaction): this one now ends in well under a second, too soon to be caught midway.
await check("a reaction of 100,000 formations completes, its scrollback bounded", async () => {
  const { page } = await freshPage();
  const typed = ["input H 100000", "input Cl 100000", "react NeverFormed H Cl end"];
  for (const line of typed) {
    await page.type("#line", line);
    await page.keyboard.press("Enter");
  }
  const started = performance.now();
  await waitFor(page, () => window.molvane.waiting, "the end of the reaction");
  const seconds = (performance.now() - started) / 1000;
  console.log(`  100,000 formations: ${seconds.toFixed(2)} s`);
  await waitFor(page, () => consoleLines().pop() === "molvane> ", "the prompt after the reaction");
  const tail = await page.evaluate(() => consoleLines().slice(-4));
  // The target holds no element symbol, which the guide's hint says under the output.
  assert.deepEqual(tail, ["unable to react chemicals...", "2 chemical reactions.",
                          "hint: no element symbol in 'NeverFormed'", "molvane> "]);
  const kept = await page.evaluate(() => consoleLines().length);
  assert.ok(kept <= 20001, `scrollback holds ${kept} lines`);
  // The note counts every line written and not shown: with the lines shown, all of them (the
  // program's, the lines typed and the hint, and the prompt's line).
  const note = await page.$eval("#console-note", (e) => e.textContent);
  const written = runNative(typed).stdout.split("\n").length + typed.length + 1;
  assert.equal(Number(note.match(/^([\d,]+) earlier lines/)[1].replaceAll(",", "")) + kept, written);
  const reaction = await page.evaluate(() => window.molvane.panel.reaction);
  assert.equal(reaction.total, 100000);
  assert.equal(reaction.reached, false);
  // The first and last formations are kept and replayable, the gap between them said.
  await panelCaughtUp(page);
  assert.equal(await page.$eval("#steps li.gap", (e) => e.textContent),
               "… formations 101 to 99900 not kept …");
  assert.equal(await page.$eval("#step-slider", (e) => e.max), "200");
  assert.deepEqual(await shownReplay(page), [["ClH", "100000"]]);
  // One step back from the end: the emptied reactants get their names and counts again.
  await page.focus("#step-slider");
  await page.keyboard.press("ArrowLeft");
  assert.deepEqual(await shownReplay(page), [["H", "1"], ["Cl", "1"], ["ClH", "99999"]]);
  await page.close();
});

// Violations of impact serious or critical that axe-core finds on the page, as "rule: target".
const require = createRequire(path.resolve(options.packages, "package.json"));
const axeSource = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
async function seriousViolations(page) {
  // Evaluated, not added as a script element, which the page's policy refuses.
  await page.evaluate(axeSource);
  const violations = await page.evaluate(async () =>
    (await axe.run({ resultTypes: ["violations"] })).violations
      .filter((v) => v.impact === "serious" || v.impact === "critical")
      .map((v) => `${v.id}: ${v.nodes.map((node) => node.target.join(" ")).join(", ")}`));
  return violations;
}

for (const [width, height] of [[1400, 900], [390, 844]]) {
  await check(`no serious accessibility violation at ${width}x${height}, fresh and after each ` +
              "example", async () => {
    const { page } = await freshPage();
    await page.setViewport({ width, height });
    assert.deepEqual(await seriousViolations(page), [], "fresh page");
    for (const name of fs.readdirSync(options.examples).filter((f) => f.endsWith(".txt"))
      .map((f) => f.slice(0, -4)).sort()) {
      await pressExample(page, name);
      await recorded(page);
      assert.deepEqual(await seriousViolations(page), [], `after the example ${name}`);
    }
    if (width < 700) {
      // Nothing wider than the screen: neither the page nor the panel scrolls sideways.
      const widths = await page.evaluate(() => [document.documentElement, document.body,
        document.getElementById("panel"), document.querySelector("header")]
        .map((element) => [element.scrollWidth, element.clientWidth]));
      widths.forEach(([scroll, client]) => assert.ok(scroll <= client, `${scroll} > ${client}`));
    }
    const shot = options.screenshot.replace(/\.png$/, `-${width}.png`);
    await pressExample(page, "water");
    await recorded(page);
    await page.screenshot({ path: shot });
    console.log(`  screenshot: ${shot}`);
    await page.close();
  });
}

await check("Download gives the program's output, equal to the native stdout", async () => {
  const typed = lines(fs.readFileSync(path.join(options.examples, "tour.txt"), "latin1"));
  const { page } = await freshPage();
  const folder = fs.mkdtempSync(path.join(scratch, "download-"));
  const cdp = await page.createCDPSession();
  await cdp.send("Page.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
  await pressExample(page, "tour");
  // Keyboard only: Tab to the Download button and press it with Space.
  await reveal(page, "#copy");
  await page.focus("#copy");
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "download");
  await page.keyboard.press("Space");
  const file = path.join(folder, "molvane-output.txt");
  for (let i = 0; i < 100 && !fs.existsSync(file); i++) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.equal(mask(fs.readFileSync(file, "latin1")), mask(runNative(typed).stdout));
  // The banner's blank lines are in the console as blank lines.
  const shown = (await recorded(page)).console;
  const banner = mask(runNative(typed).stdout).split("\n").slice(0, 8);
  assert.ok(banner.includes(""), "the banner has a blank line");
  assert.deepEqual(mask(shown.join("\n")).split("\n").slice(0, 8), banner);
  await page.close();
});

await check("a typed session is replaced by an example only after a confirmation", async () => {
  const { page } = await freshPage();
  await pressExample(page, "salt");
  assert.equal(page.dialogs, 0, "asked before discarding an example's session");
  await press(page, "#restart");
  await typeLines(page, ["input H 2"]);
  page.removeAllListeners("dialog");
  page.once("dialog", (dialog) => dialog.dismiss());
  await press(page, 'button.example[data-name="water"]');
  assert.equal(await page.evaluate(() => window.molvane.events.length > 1), true,
               "the session was discarded without a confirmation");
  page.once("dialog", (dialog) => dialog.accept());
  await pressExample(page, "water");
  await page.close();
});

await check("a share link replays the session with its own table; the shipped one comes back",
  async () => {
    const tablePath = path.join(scratch, "shared.csv");
    fs.writeFileSync(tablePath, '"element_name","atomic_symbol","elneg"\n' +
                     '"Sodium","Na","3.10"\n"Chlorine","Cl","3.16"\n');
    const typed = ["input Na 1", "input Cl 1", "react ClNa Na Cl end", "show"];
    const { page } = await freshPage();
    await (await page.$("#table-file")).uploadFile(tablePath);
    await waitFor(page, () => window.molvane.waiting && window.molvane.events.length > 0 &&
                    document.getElementById("table-name").textContent.includes("shared.csv"),
                  "the restart");
    await typeLines(page, typed);
    const link = await page.evaluate(() => molvaneShareLink());
    const original = (await recorded(page)).stdout;
    // Opened as a new page, the link replays the session at once.
    const replay = await browser.newPage();
    await replay.setViewport({ width: 1400, height: 900 });
    await replay.goto(link);
    await waitFor(replay, (count) => window.molvane.waiting &&
                    window.molvane.events.filter((e) => e.kind === "echo").length === count,
                  "the replayed lines", undefined, typed.length);
    assert.equal(mask((await recorded(replay)).stdout), mask(original));
    assert.match(await replay.$eval("#table-name", (e) => e.textContent), /from the link/);
    await press(replay, "#shipped-table");
    await waitFor(replay, () => window.molvane.waiting, "the restart on the shipped table");
    await typeLines(replay, typed);
    assert.equal(mask((await recorded(replay)).stdout), mask(runNative(typed).stdout));
    await replay.close();
    await page.close();
  });

// Space on the focused file chooser opens it. The key is held 50 ms, as a person holds it: a
// press with no time between key down and key up left the chooser shut in 15 of 150 tries in
// loops of fresh pages, held 50 ms in none of 100.
async function chooserOpenedBySpace(page) {
  const [chooser] = await Promise.all([page.waitForFileChooser(),
                                       page.keyboard.press("Space", { delay: 50 })]);
  return chooser;
}

await check("keyboard only: every control in order, a table loaded, an example, a session",
  async () => {
    const { page } = await freshPage();
    const focused = () => page.evaluate(() => {
      const element = document.activeElement;
      return element.id || element.dataset.name || element.className;
    });
    await page.focus(".skip");
    // The controls: the menus, Undo, the text size, the shortcuts, the how-to, the console.
    const expected = ["skip", "examples-toggle", "session-toggle", "table-toggle", "undo",
                      "text-smaller", "text-larger", "shortcuts-open", "howto-toggle",
                      "transcript", "line"];
    const order = [await focused()];
    for (let i = 1; i < expected.length; i++) {
      await page.keyboard.press("Tab");
      order.push(await focused());
    }
    assert.deepEqual(order, expected);
    // A menu opens with Enter and lists its controls in order.
    await page.focus("#session-toggle");
    await page.keyboard.press("Enter");
    const inMenu = [];
    const sessionControls = ["session-file", "save-session", "share", "copy", "download",
                             "download-shown", "print", "restart", "close-input"];
    for (let i = 0; i < sessionControls.length; i++) {
      await page.keyboard.press("Tab");
      inMenu.push(await focused());
    }
    assert.deepEqual(inMenu, sessionControls);
    await page.keyboard.press("Escape");
    assert.equal(await focused(), "session-toggle");
    assert.equal(await page.$eval("#session-menu", (e) => e.open), false, "Escape closes it");
    // The skip link goes to the input line.
    await page.focus(".skip");
    await page.keyboard.press("Enter");
    assert.equal(await focused(), "line");
    // Use my element table: Space on the focused chooser opens it.
    const tablePath = path.join(scratch, "keyboard.csv");
    fs.writeFileSync(tablePath, '"element_name","atomic_symbol","elneg"\n"Hydrogen","H","2.20"\n');
    await page.focus("#table-toggle");
    await page.keyboard.press("Enter");
    await page.keyboard.press("Tab");
    assert.equal(await focused(), "table-file");
    const chooser = await chooserOpenedBySpace(page);
    await chooser.accept([tablePath]);
    await waitFor(page, () => document.getElementById("table-name").textContent.includes(
      "keyboard.csv") && window.molvane.waiting, "the own table");
    // An example with Enter, then back to the shipped table with Space.
    await page.focus("#examples-toggle");
    await page.keyboard.press("Enter");
    await page.focus('button.example[data-name="water"]');
    await page.keyboard.press("Enter");
    await waitFor(page, () => window.molvane.waiting && run.feed === null, "the water example");
    await page.focus("#table-toggle");
    await page.keyboard.press("Enter");
    await page.focus("#shipped-table");
    await page.keyboard.press("Space");
    await waitFor(page, () => window.molvane.waiting &&
                    document.getElementById("shipped-table").hidden, "the shipped table");
    assert.equal(await focused(), "line");
    const typed = ["input H 2", "show"];
    await typeLines(page, typed);
    await page.keyboard.press("Tab");
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    assert.equal(await focused(), "line");
    await page.keyboard.down("Control");
    await page.keyboard.press("d");
    await page.keyboard.up("Control");
    await waitFor(page, () => window.molvane.exited !== null, "the end of input");
    expectLikeNative("keyboard", await recorded(page), runNative(typed), typed);
    await page.close();
  });

// Starts a reaction of the given number of formations and waits until its output is flowing.
async function startLongReaction(page, count) {
  for (const line of [`input H ${count}`, `input Cl ${count}`, "react NeverFormed H Cl end"]) {
    await page.type("#line", line);
    await page.keyboard.press("Enter");
  }
  await waitFor(page, () => window.molvane.recorded > 100000, "the reaction's output");
}

await check("a restart during a long reaction stops the old run; its output never shows",
  async () => {
    const { page } = await freshPage();
    await startLongReaction(page, 10000000);
    // How long the busy page takes to answer: the longest of a few round trips.
    let slowest = 0;
    for (let i = 0; i < 10; i++) {
      const asked = performance.now();
      await page.evaluate(() => 0);
      slowest = Math.max(slowest, performance.now() - asked);
    }
    console.log(`  during the reaction the page answered within ${slowest.toFixed(0)} ms`);
    const answered = await page.evaluate(() => {
      window.abandoned = window.molvane;
      const clicked = performance.now();
      document.getElementById("restart").click();
      return performance.now() - clicked;
    });
    await waitFor(page, () => window.abandoned.exited !== null, "the old run to stop", 10000);
    const restarted = performance.now();
    await waitFor(page, () => window.molvane.waiting, "the new run's prompt");
    await page.evaluate(() => enter("help"));
    await waitFor(page, () => window.molvane.waiting && window.molvane.events.length > 2,
                  "the answer to help");
    console.log(`  restart click handled in ${answered.toFixed(0)} ms; new session answered ` +
                `help ${(performance.now() - restarted).toFixed(0)} ms after the old run stopped`);
    const state = await recorded(page);
    const native = runNative(["help"]);
    assert.equal(mask(state.stdout), mask(native.stdout));
    assert.ok(!state.console.some((line) => line.includes("bonding")),
              "the old run's output reached the console");
    await page.close();
  });

await check("a tab without animation frames keeps what waits for drawing bounded", async () => {
  const { page } = await freshPage();
  // A hidden tab: frames never come.
  await page.evaluate(() => {
    window.requestAnimationFrame = () => 0;
    window.mostWaiting = 0;
    setInterval(() => {
      window.mostWaiting = Math.max(window.mostWaiting, pendingSize);
    }, 50);
  });
  await startLongReaction(page, 1000000);
  await waitFor(page, () => window.molvane.waiting, "the end of the reaction", 600000);
  await waitFor(page, () => consoleLines().slice(-3).includes("2 chemical reactions."),
                "the summary drawn without a frame");
  const { mostWaiting, output } = await page.evaluate(() => ({
    mostWaiting: window.mostWaiting,
    output: window.molvane.recorded,
  }));
  console.log(`  at most ${mostWaiting} characters or bytes waited for drawing, of ${output} written`);
  assert.ok(mostWaiting < 4 << 20, `${mostWaiting} characters or bytes waited for drawing`);
  await page.close();
});

// Only the functions a wait can pass through are instrumented for Asyncify, so a turn given in the
// middle of a command's output that no other check makes long (a show of a long list) must carry
// on too. The page's clock is sped up during the show, so that the program finds it time for a turn
// at each look at the clock on any machine.
await check("a show long enough for the page to get turns in it carries on after them", async () => {
  const typed = [...Array.from({ length: 3000 }, (_, i) => `input H${i} 1`), "show"];
  const { page } = await freshPage();
  // Each turn ends by asking the page whether it abandoned the run: a run started afresh counts
  // them.
  await page.evaluate(() => {
    const create = window.createMolvane;
    window.turns = 0;
    window.createMolvane = (module) => create({
      ...module,
      molvaneAbandoned: () => { window.turns++; return module.molvaneAbandoned(); },
    });
    document.getElementById("restart").click();
  });
  await waitFor(page, () => window.molvane.waiting, "the new run's prompt");
  await page.evaluate((lines) => { for (const line of lines) enter(line); }, typed.slice(0, -1));
  await waitFor(page, () => window.molvane.waiting && run.queue.length === 0, "the inputs");
  await page.evaluate(() => {
    window.turns = 0;
    const now = performance.now.bind(performance);
    let ahead = 0;
    performance.now = () => now() + (ahead += 1000);
    window.realClock = () => { performance.now = now; };
    enter("show");
  });
  await waitFor(page, () => window.molvane.waiting && run.queue.length === 0, "the show");
  const turns = await page.evaluate(() => {
    window.realClock();
    return window.turns;
  });
  console.log(`  the page had ${turns} turns during the show`);
  assert.ok(turns > 0, "the show never gave the page a turn: it proves nothing");
  const state = await recorded(page);
  assert.equal(mask(state.stdout), mask(runNative(typed).stdout));
  await page.close();
});

// ---- timings: printed for the record, never asserted (machines are noisy)
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

await check("timing: reactions", async () => {
  for (const count of [100000, 1000000]) {
    const typed = [`input H ${count}`, `input Cl ${count}`, "react NeverFormed H Cl end"];
    const seconds = [];
    for (let i = 0; i < 3; i++) {
      const { page } = await freshPage();
      seconds.push(await reactionSeconds(page, count));
      await page.close();
    }
    const native = [0, 1, 2].map(() => nativeSeconds(options.native, typed, shippedTable));
    console.log(`  timing: ${count} formations: page ${median(seconds).toFixed(2)} s, native ` +
                `${median(native).toFixed(2)} s with stdout to /dev/null (medians of 3)`);
  }
});

await check("timing: typed inputs", async () => {
  for (const count of [1000, 2000, 4000]) {
    const typed = Array.from({ length: count }, (_, i) => `input C${i + 1} 1`);
    const seconds = { true: [], false: [] };
    // Alternated, so that a slow spell of the machine falls on both.
    for (let i = 0; i < 3; i++) {
      for (const panel of [true, false]) {
        const { page } = await freshPage();
        if (!panel) {
          await page.evaluate(() => molvaneStart(currentTable, { panel: false }));
          await waitFor(page, () => window.molvane.waiting, "the first prompt");
        }
        seconds[panel].push(await enterOneByOne(page, typed));
        if (panel) {
          // The panel's report names the first 200 entries and counts them all.
          const list = await page.evaluate(() => window.molvane.panel.list);
          assert.equal(list.named, count);
          assert.deepEqual(list.entries.slice(-1),
                           [{ name: "C200", count: 1, x: 2.55, xText: "2.55", element: true }]);
        }
        await page.close();
      }
    }
    console.log(`  timing: ${count} typed inputs: ${median(seconds[true]).toFixed(2)} s, ` +
                `without the panel ${median(seconds[false]).toFixed(2)} s (medians of 3)`);
  }
});

await finish(browser);
