// Makes the README's picture of the page: the water example run at 1400×900 in the light scheme.
// Not a test; run it by hand after the page changes what it shows:
//   node web/test/readme_picture.mjs --page build/page/molvane.html --chromium /usr/bin/chromium \
//     --packages build-web/web/test-packages --out doc/images/page.png
import { launch, pressExample, readOptions, waitFor } from "./harness.mjs";

const options = readOptions(["page", "chromium", "packages", "out"]);
const browser = await launch(options);
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 900 });
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
  await page.goto(`file://${options.page}`);
  await waitFor(page, () => window.molvane && window.molvane.waiting, "the first prompt");
  await pressExample(page, "water");
  await page.screenshot({ path: options.out });
  console.log(`picture: ${options.out}`);
} finally {
  await browser.close();
}
