// The page as everyone uses it, in the installed Chromium, beyond what the browser test checks:
// nothing wider than the window or cut off on a phone or at 200% zoom, focused controls keeping
// their keys, the table in use named alike in the header and the panel, Copy and Download giving
// both streams as the program wrote them (never a hint), and each command's output announced
// once with its hints (a react's outcome and formations in words, its trace where asked), and axe
// finding nothing, light and dark.
//   node access_test.mjs --page P --native N --chromium C --examples DIR --shipped-table F
//                        --packages DIR
import assert from "node:assert/strict";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { check, fail, finish, launch, mask, press, pressExample, readOptions, runNative, scratch,
         sessionLines, showView, waitFor } from "./harness.mjs";

const options = readOptions(["page", "native", "chromium", "examples", "shipped-table",
                             "packages"]);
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
  await pressExample(page, name);
  // Let the frame after the last output be drawn.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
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
    // An input's placeholder is text too: it must fit the box.
    const measure = document.createElement("canvas").getContext("2d");
    for (const input of document.querySelectorAll("input[placeholder]")) {
      if (input.clientWidth === 0) continue;
      const style = getComputedStyle(input);
      measure.font = style.font;
      const room = input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      const width = measure.measureText(input.placeholder).width;
      if (width > room) found.push(`#${input.id} placeholder cut: ${Math.ceil(width)} > ${room}`);
    }
    return found;
  });
}

// On a phone the console and the explanation are shown one at a time, each checked; at 200% zoom
// they stand side by side.
for (const [size, viewport] of [["390×844", phone], ["200% zoom", zoomed]]) {
  const narrow = viewport === phone;
  await check(`at ${size} nothing wider than the window or cut off; the console and the ` +
              `explanation ${narrow ? "one tap apart" : "side by side"}`, async () => {
    const page = await openPage(viewport);
    const noOverflow = async (what) => {
      assert.deepEqual(await overflows(page), [], what);
      if (!narrow) return;
      await showView(page, "panel");
      assert.deepEqual(await overflows(page), [], `${what}, the explanation`);
      await showView(page, "console");
    };
    await noOverflow("fresh page");
    for (const name of ["water", "tour", "unreachable"]) {
      await runExample(page, name);
      await noOverflow(`after ${name}`);
    }
    const [consoleBox, panelBox] = await page.$$eval("#console-pane, #panel-pane", (parts) =>
      parts.map((part) => {
        const b = part.getBoundingClientRect();
        return { width: b.width, left: b.left, right: b.right };
      }));
    if (narrow) assert.ok(consoleBox.width > 0 && panelBox.width === 0, "one at a time");
    else assert.ok(consoleBox.right <= panelBox.left, "side by side");
    await page.close();
  });
}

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

await check("focused controls keep their keys; the table in use is named alike everywhere",
            async () => {
  const page = await openPage(desktop);
  // Space on a focused button presses it and types nothing.
  await page.evaluate(() => { window.molvane.before = true; });
  await page.focus("#session-toggle");
  await page.keyboard.press("Enter");
  await tabTo(page, "restart");
  await page.keyboard.press("Space");
  await waitFor(page, () => window.molvane.before === undefined && window.molvane.waiting,
                "the restart");
  assert.equal(await page.$eval("#line", (e) => e.value), "", "Space typed into the input line");
  // The console scrolls from the keyboard and keeps its keys: Space types nothing.
  await runExample(page, "tour");
  await tabTo(page, "transcript");
  await page.keyboard.press("Space");
  await page.keyboard.press("End");
  await waitFor(page, () => { const e = document.getElementById("transcript");
    return e.scrollTop > 0 && e.scrollTop + e.clientHeight >= e.scrollHeight - 1; }, "End");
  await page.keyboard.press("Home");
  await waitFor(page, () => document.getElementById("transcript").scrollTop === 0, "Home");
  assert.equal(await focusName(page), "transcript");
  assert.equal(await page.$eval("#line", (e) => e.value), "");
  // Typing there still goes to the input line.
  await page.keyboard.type("show");
  assert.equal(await page.$eval("#line", (e) => e.value), "show");
  // A loaded table and the way back, named the same in the header and the panel.
  const names = () => page.evaluate(() => [document.getElementById("table-name").textContent,
                                           document.getElementById("table-in-use").textContent]);
  await (await page.$("#table-file")).uploadFile(ownTablePath);
  await waitFor(page, () => window.molvane.waiting &&
                  document.getElementById("table-name").textContent.includes("own-elements"),
                "the loaded table");
  assert.deepEqual(await names(), ["elements: own-elements.csv",
                                   "element table: loaded own-elements.csv"]);
  await press(page, "#shipped-table");
  await waitFor(page, () => window.molvane.waiting &&
                  document.getElementById("shipped-table").hidden, "the shipped table");
  assert.deepEqual(await names(), ["elements: the shipped table",
                                   "element table: shipped elements.csv"]);
  // Loading is declined when a typed session would be lost: both names stay.
  await page.keyboard.type("input H 2");
  await page.keyboard.press("Enter");
  page.answer = false;
  await (await page.$("#table-file")).uploadFile(ownTablePath);
  for (let i = 0; i < 200 && page.asked.length === 0; i++) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.equal(page.asked.length, 1, "Load did not ask");
  await press(page, "#restart");
  assert.equal(page.asked.length, 1, "Restart asks nothing: Undo brings the session back");
  assert.deepEqual(await names(), ["elements: the shipped table",
                                   "element table: shipped elements.csv"]);
  await page.close();
});

// Clicks Download and returns the bytes of the file it saves.
async function download(page) {
  for (const file of fs.readdirSync(downloads)) fs.rmSync(path.join(downloads, file));
  await press(page, "#download");
  const saved = path.join(downloads, "molvane-output.txt");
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
  await press(page, button);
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
  await press(page, "#close-input");
  await waitFor(page, () => window.molvane.exited !== null, "the end of the run");
  const shown = await page.evaluate(() => window.molvane.events
    .filter((e) => e.kind === "out" || e.kind === "err").map((e) => e.text).join(""));
  assert.match(shown, /\n\n/, "no blank line kept");
  assert.equal(await download(page), shown, "download with stderr");
  assert.equal(await copied(page, "#copy"), shown, "copy with stderr");
  await page.close();
});

await check("each command's outcome is announced once with its hints; a react in words, its " +
            "trace only where the setting asks", async () => {
  const page = await openPage(desktop);
  assert.equal(await page.$eval("#transcript", (e) => e.getAttribute("aria-live")), null);
  const listen = () => page.evaluate(() => {
    window.announced = [];
    const region = document.getElementById("announcer");
    new MutationObserver(() => window.announced.push(region.textContent))
      .observe(region, { childList: true, characterData: true, subtree: true });
  });
  const say = async (typed) => {
    for (const [i, line] of typed.entries()) {
      await page.type("#line", line);
      await page.keyboard.press("Enter");
      await waitFor(page, (n) => window.molvane.waiting && window.announced.length >= n,
                    `the announcement after ${line}`, 120000, i + 1);
    }
    return page.evaluate(() => window.announced);
  };
  await listen();
  const typed = ["input H 20000", "input Cl 20000", "react NeverFormed H Cl end", "show"];
  const announced = await say(typed);
  const hints = await page.evaluate(() => window.molvane.events.filter((e) => e.kind === "hint")
    .map((e) => e.text));
  const native = runNative(options.native, typed, shippedTable).stdout.split("molvane> ");
  const explained = Buffer.from(runNative(options.native, typed, shippedTable, ["--explain"])
    .stderr, "latin1").toString("utf8").split("\n");
  assert.equal(announced.length, typed.length, "one announcement per command");
  // Each command other than react: its output up to the next prompt, the hints it earned.
  const said = (i, earned = []) => `${native[i]}${earned.map((h) => `${h}\n`).join("")}molvane> `
    .trim();
  assert.equal(announced[0], said(1));
  assert.equal(announced[3], said(4));
  // The react: its outcome, its first formations and the rest of its outcome as --explain writes
  // them, and its hints; none of its trace.
  const reaction = announced[2].split("\n");
  assert.equal(reaction[0], explained.find((line) => line.startsWith("unable to react")));
  assert.deepEqual(reaction.slice(1, 11), explained.slice(0, 10));
  assert.match(reaction[11], /^and [0-9,]+ more formations\.$/);
  assert.deepEqual(reaction.slice(-hints.length), hints);
  assert.ok(!announced[2].includes("test for polar covalent bonding"), "the trace was read");
  // The setting reads the trace too, and is remembered.
  await page.click("#read-trace");
  await page.reload();
  await waitFor(page, () => window.molvane && window.molvane.waiting, "the first prompt");
  assert.equal(await page.$eval("#read-trace", (e) => e.checked), true, "the setting remembered");
  await listen();
  const traced = await say(["input H 2", "input O 1", "react H2O H O end"]);
  assert.match(traced[2], /test for polar covalent bonding\.\.\./);
  assert.match(traced[2], /Target H2O reached after 2 formations\./);
  await page.click("#read-trace");
  await page.close();
});

// Every violation axe-core finds, and the incomplete results of impact serious or critical.
const require = createRequire(path.resolve(options.packages, "package.json"));
const axeSource = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
async function axeFindings(page) {
  await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const results = await axe.run({ resultTypes: ["violations", "incomplete"] });
    const named = (list) => list.map((r) =>
      `${r.id} (${r.impact}): ${r.nodes.map((node) => node.target.join(" ")).join(", ")}`);
    return { violations: named(results.violations),
             incomplete: named(results.incomplete.filter((r) => r.impact === "serious" ||
                                                                  r.impact === "critical")) };
  });
}

// On a phone with touch the explanation is checked in its own view.
const touchPhone = { ...phone, hasTouch: true, isMobile: true };
await check("axe finds no violation and no serious incomplete item at 1400×900 and 390×844, " +
            "light and dark, in 9 states, the shortcuts list and a lesson's pause among them",
            async () => {
  for (const [size, viewport] of [["1400×900", desktop], ["390×844", touchPhone]]) {
    for (const scheme of ["light", "dark"]) {
      const page = await openPage(viewport);
      await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
      const states = {
        fresh: async () => {},
        // An open menu lies over the page, where axe cannot settle its text's background.
        "the how-to open": () => page.$eval("#howto", (e) => { e.open = true; }),
        water: async () => {
          await page.$eval("#howto", (e) => { e.open = false; });
          await runExample(page, "water");
        },
        "salt at formation 2, its mark's choice open": async () => {
          await showView(page, "console");
          await press(page, "#restart");
          await waitFor(page, () => window.molvane.waiting, "the restart");
          for (const line of ["input Na 2", "input Cl 2", "react NaCl Na Cl end"]) {
            await page.type("#line", line);
            await page.keyboard.press("Enter");
            await waitFor(page, () => window.molvane.waiting, line);
          }
          await waitFor(page, () => document.querySelector("#bands .mark-button") !== null,
                        "the picture");
          await page.$eval("#steps li.step[data-step='2']", (e) => e.click());
          await page.$eval("#bands .mark-button[data-steps='1 3']", (e) => e.click());
        },
        unreachable: () => runExample(page, "unreachable"),
        tour: () => runExample(page, "tour"),
        "the model section open": () => page.$eval("#model", (e) => { e.open = true; }),
        "the shortcuts list": async () => {
          await page.$eval("#shortcuts-open", (e) => e.click());
          await waitFor(page, () => document.getElementById("shortcuts").open, "the list");
        },
        "lesson 1 at its first pause": async () => {
          await page.$eval("#shortcuts-close", (e) => e.click());
          await pressExample(page, "lesson1-bands");
          await waitFor(page, () => !document.getElementById("continue").hidden, "the pause");
        },
      };
      for (const [state, reach] of Object.entries(states)) {
        await reach();
        for (const view of viewport === desktop ? ["console"] : ["console", "panel"]) {
          await showView(page, view);
          const found = await axeFindings(page);
          assert.deepEqual(found, { violations: [], incomplete: [] },
                           `${size}, ${scheme}, ${state}, ${view}`);
        }
      }
      await page.close();
    }
  }
});

await finish(browser);
