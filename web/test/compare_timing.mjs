// Paired timings of long reactions and typed sessions: two builds of the page (and the native
// program, for the reactions), alternated round by round so that a slow spell of the machine falls
// on all of them. Prints each one's median and range; asserts nothing.
//   node compare_timing.mjs --page P --baseline P0 --native N --chromium C --shipped-table F
//                           --packages DIR [--rounds 5] [--counts 100000,1000000]
//                           [--typed 1000,2000,4000]
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

import { enterOneByOne, launch, nativeSeconds, reactionSeconds, readOptions, scratch,
         waitFor } from "./harness.mjs";

const options = readOptions(["page", "baseline", "native", "chromium", "shipped-table",
                             "packages"]);
const rounds = Number(options.rounds ?? 5);
const numbers = (list) => (list === "" ? [] : list.split(",").map(Number));
const counts = numbers(options.counts ?? "100000,1000000");
const typedCounts = numbers(options.typed ?? "");
const table = fs.readFileSync(options["shipped-table"]);
const browser = await launch(options);

// Opens the page, lets measure time something in it, and closes it.
async function pageSeconds(file, measure) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 900 });
  await page.goto(pathToFileURL(path.resolve(file)).href);
  await waitFor(page, () => window.molvane && window.molvane.waiting, "the first prompt");
  const seconds = await measure(page);
  await page.close();
  return seconds;
}

const summary = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  return `median ${median.toFixed(3)} s, range ${sorted[0].toFixed(3)}–` +
         `${sorted[sorted.length - 1].toFixed(3)} s`;
};

for (const count of counts) {
  const typed = [`input H ${count}`, `input Cl ${count}`, "react NeverFormed H Cl end"];
  const seconds = { baseline: [], page: [], native: [] };
  const react = (page) => reactionSeconds(page, count);
  for (let i = 0; i < rounds; i++) {
    seconds.baseline.push(await pageSeconds(options.baseline, react));
    seconds.page.push(await pageSeconds(options.page, react));
    seconds.native.push(nativeSeconds(options.native, typed, table));
  }
  print(`${count} formations`, seconds);
}
for (const count of typedCounts) {
  const typed = Array.from({ length: count }, (_, i) => `input C${i + 1} 1`);
  const seconds = { baseline: [], page: [] };
  const type = (page) => enterOneByOne(page, typed);
  for (let i = 0; i < rounds; i++) {
    seconds.baseline.push(await pageSeconds(options.baseline, type));
    seconds.page.push(await pageSeconds(options.page, type));
  }
  print(`${count} typed inputs`, seconds);
}

function print(what, seconds) {
  console.log(`${what}, ${rounds} rounds:`);
  for (const [name, values] of Object.entries(seconds)) {
    const each = values.map((v) => v.toFixed(3)).join(" ");
    console.log(`  ${name.padEnd(8)} ${summary(values)}  [${each}]`);
  }
}

await browser.close();
fs.rmSync(scratch, { recursive: true, force: true });
