// Paired timings of a long reaction: two builds of the page and the native program, alternated
// round by round so that a slow spell of the machine falls on all three. Prints each one's median
// and range; asserts nothing.
//   node compare_timing.mjs --page P --baseline P0 --native N --chromium C --shipped-table F
//                           --packages DIR [--rounds 5] [--counts 100000,1000000]
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

import { launch, nativeSeconds, reactionSeconds, readOptions, scratch, waitFor } from "./harness.mjs";

const options = readOptions(["page", "baseline", "native", "chromium", "shipped-table",
                             "packages"]);
const rounds = Number(options.rounds ?? 5);
const counts = (options.counts ?? "100000,1000000").split(",").map(Number);
const table = fs.readFileSync(options["shipped-table"]);
const browser = await launch(options);

async function pageSeconds(file, count) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 900 });
  await page.goto(pathToFileURL(path.resolve(file)).href);
  await waitFor(page, () => window.molvane && window.molvane.waiting, "the first prompt");
  const seconds = await reactionSeconds(page, count);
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
  for (let i = 0; i < rounds; i++) {
    seconds.baseline.push(await pageSeconds(options.baseline, count));
    seconds.page.push(await pageSeconds(options.page, count));
    seconds.native.push(nativeSeconds(options.native, typed, table));
  }
  console.log(`${count} formations, ${rounds} rounds:`);
  for (const [name, values] of Object.entries(seconds)) {
    console.log(`  ${name.padEnd(8)} ${summary(values)}  [${values.map((v) => v.toFixed(3)).join(" ")}]`);
  }
}

await browser.close();
fs.rmSync(scratch, { recursive: true, force: true });
