// Makes the one self-contained page: the shell (already holding the page's style and script) with
// the program's script and its WebAssembly inlined, and a Content-Security-Policy whose hashes
// allow exactly the page's own inline scripts and style, and nothing from anywhere.
//   node build_page.mjs SHELL PROGRAM_JS PROGRAM_WASM OUT
import crypto from "node:crypto";
import fs from "node:fs";

const [shellPath, programPath, wasmPath, outPath] = process.argv.slice(2);
const program = fs.readFileSync(programPath, "utf8");
// An inline script ends at the first "</script" whatever the JavaScript means by it.
if (/<\/script/i.test(program)) throw new Error(`${programPath} holds "</script"`);
const wasm = fs.readFileSync(wasmPath).toString("base64");

// Replacements are functions, so that "$" in the program is never read as a pattern.
let page = fs.readFileSync(shellPath, "utf8")
  .replace("{{{ PROGRAM }}}", () => program)
  .replace("{{{ WASM }}}", () => wasm);

const hashes = (tag) => [...page.matchAll(new RegExp(`<${tag}>([\\s\\S]*?)</${tag}>`, "g"))]
  .map((match) => `'sha256-${crypto.createHash("sha256").update(match[1]).digest("base64")}'`);
// WebAssembly needs 'wasm-unsafe-eval'; the WebAssembly's own block is data, never run. Save
// picture draws its PNG from an SVG the page made itself, through a blob: URL.
const policy = ["default-src 'none'", `script-src ${hashes("script").join(" ")} 'wasm-unsafe-eval'`,
                `style-src ${hashes("style").join(" ")}`, "img-src blob:", "connect-src 'none'",
                "base-uri 'none'", "form-action 'none'"].join("; ");
page = page.replace("{{{ POLICY }}}", () => policy);
fs.writeFileSync(outPath, page);
