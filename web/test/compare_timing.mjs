// Paired timings of two builds of the page (and the native program, for the reactions), alternated
// round by round so that a slow spell of the machine falls on all of them: a long reaction as the
// first in a fresh page, a second one in the same page, and one after a restart; a session of
// many lines opened from a file, and taken back by Undo; typed sessions. Prints each one's median
// and range, and the page's ratios to native; asserts nothing.
//   node compare_timing.mjs --page P --baseline P0 --native N --chromium C --shipped-table F
//                           --packages DIR [--rounds 5] [--counts 100000,1000000]
//                           [--replay 100000] [--typed 1000,2000,4000] [--panel off]
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

import { enterOneByOne, launch, nativeSeconds, openSessionSeconds, reactionSeconds, readOptions,
         scratch, undoSeconds, waitFor } from "./harness.mjs";

const options = readOptions(["page", "baseline", "native", "chromium", "shipped-table",
                             "packages"]);
const rounds = Number(options.rounds ?? 5);
const numbers = (list) => (list === "" ? [] : list.split(",").map(Number));
const counts = numbers(options.counts ?? "100000,1000000");
const replayCounts = numbers(options.replay ?? "");
const typedCounts = numbers(options.typed ?? "");
// Without the panel, the program alone is timed with the page around it.
const panel = options.panel !== "off";
const table = fs.readFileSync(options["shipped-table"]);
const browser = await launch(options);
const pages = { baseline: options.baseline, page: options.page };

// Opens the page, lets measure time something in it (one or more figures), and closes it.
async function pageSeconds(file, measure) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 900 });
  await page.goto(pathToFileURL(path.resolve(file)).href);
  await waitFor(page, () => window.molvane && window.molvane.waiting, "the first prompt");
  if (!panel) {
    await page.evaluate(() => molvaneStart(currentTable, { panel: false }));
    await waitFor(page, () => window.molvane.waiting, "the first prompt without the panel");
  }
  const seconds = await measure(page);
  await page.close();
  return seconds;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const summary = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return `median ${median(values).toFixed(3)} s, range ${sorted[0].toFixed(3)}–` +
         `${sorted[sorted.length - 1].toFixed(3)} s`;
};
function print(what, seconds, native = null) {
  console.log(`${what}, ${rounds} rounds${panel ? "" : ", panel off"}:`);
  for (const [name, values] of Object.entries(seconds)) {
    const each = values.map((v) => v.toFixed(3)).join(" ");
    console.log(`  ${name.padEnd(8)} ${summary(values)}  [${each}]`);
  }
  if (native === null) return;
  for (const name of Object.keys(pages)) {
    // Each round's page against the native run of the same round.
    const ratios = seconds[name].map((s, i) => s / native[i]);
    console.log(`  ${name} / native: median ${median(ratios).toFixed(2)}, range ` +
                `${Math.min(...ratios).toFixed(2)}–${Math.max(...ratios).toFixed(2)}`);
  }
}

for (const count of counts) {
  const typed = [`input H ${count}`, `input Cl ${count}`, "react NeverFormed H Cl end"];
  const kinds = ["first", "second", "restarted"];
  const seconds = Object.fromEntries(kinds.map((kind) => [kind, { baseline: [], page: [] }]));
  const native = [];
  // The first reaction in a fresh page, a second one in the same page, and one in a run
  // restarted in that page.
  const react = async (page) => {
    const first = await reactionSeconds(page, count);
    const second = await reactionSeconds(page, count, { again: true });
    await page.evaluate(() => molvaneStart(currentTable));
    await waitFor(page, () => window.molvane.waiting, "the restarted run's prompt");
    return [first, second, await reactionSeconds(page, count)];
  };
  for (let i = 0; i < rounds; i++) {
    for (const [name, file] of Object.entries(pages)) {
      const figures = await pageSeconds(file, react);
      kinds.forEach((kind, k) => seconds[kind][name].push(figures[k]));
    }
    native.push(nativeSeconds(options.native, typed, table));
  }
  for (const kind of kinds) {
    print(`${count} formations, the ${kind} reaction`, { ...seconds[kind], native }, native);
  }
}

for (const count of replayCounts) {
  const typed = Array.from({ length: count }, (_, i) => `input C${i + 1} 1`);
  const file = path.join(scratch, "session.txt");
  fs.writeFileSync(file, typed.map((line) => line + "\n").join(""));
  const seconds = { open: { baseline: [], page: [] }, undo: { baseline: [], page: [] } };
  for (let i = 0; i < rounds; i++) {
    for (const [name, page] of Object.entries(pages)) {
      seconds.open[name].push(await pageSeconds(page, (p) => openSessionSeconds(p, file)));
      seconds.undo[name].push(await pageSeconds(page, (p) => undoSeconds(p, [...typed, "show"])));
    }
  }
  print(`Open session of ${count} lines`, seconds.open);
  print(`Undo of a session of ${count} lines`, seconds.undo);
}

for (const count of typedCounts) {
  const typed = Array.from({ length: count }, (_, i) => `input C${i + 1} 1`);
  const seconds = { baseline: [], page: [] };
  const type = (page) => enterOneByOne(page, typed);
  for (let i = 0; i < rounds; i++) {
    for (const [name, file] of Object.entries(pages)) seconds[name].push(await pageSeconds(file, type));
  }
  print(`${count} typed inputs`, seconds);
}

await browser.close();
fs.rmSync(scratch, { recursive: true, force: true });
