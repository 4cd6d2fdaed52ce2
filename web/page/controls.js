// The page's frame: the menus (Examples, Session, Table), the choice of console or explanation on
// a narrow screen, the text size, the keyboard shortcuts list, the row of command keys on a touch
// screen and the height of the visual viewport, which an on-screen keyboard shrinks.
// Uses: lineInput (console_view.js). main.js calls showView, closeMenus, insertWords; its
// commandKeyActions names what the non-word keys do.

// ---- menus: one open at a time; a choice, Escape, or a click elsewhere closes it
const menus = Array.from(document.querySelectorAll("details.menu"));
function closeMenus(except = null) {
  for (const menu of menus) if (menu !== except) menu.open = false;
}
for (const menu of menus) {
  menu.addEventListener("toggle", () => { if (menu.open) closeMenus(menu); });
  // A button pressed in a menu has done its work; a file chooser closes it once a file is chosen.
  menu.querySelector(".menu-body").addEventListener("click", (event) => {
    if (event.target.closest("button") !== null) menu.open = false;
  });
  menu.querySelector(".menu-body").addEventListener("change", () => { menu.open = false; });
}
document.addEventListener("click", (event) => {
  if (event.target.closest("details.menu") === null) closeMenus();
});
document.addEventListener("keydown", (event) => {
  if (event.key !== "Escape") return;
  const open = menus.find((menu) => menu.open);
  if (open === undefined) return;
  open.open = false;
  open.querySelector("summary").focus();
});

// ---- console or explanation, on a narrow screen
const viewButtons = { console: document.getElementById("view-console"),
                      panel: document.getElementById("view-panel") };
function showView(view) {
  document.body.dataset.view = view;
  for (const [name, button] of Object.entries(viewButtons)) {
    button.setAttribute("aria-pressed", String(name === view));
  }
  // The explanation opens at the last reaction, when there is one; only the panel scrolls (its
  // clipping box stays put).
  if (view === "panel" && document.getElementById("outcome") !== null) {
    const panel = document.getElementById("panel");
    const heading = document.getElementById("reaction-heading");
    panel.scrollTop += heading.getBoundingClientRect().top - panel.getBoundingClientRect().top;
  }
}
for (const [name, button] of Object.entries(viewButtons)) {
  button.addEventListener("click", () => showView(name));
}
showView("console");
// One view at a time on a narrow screen, or where the text is large and the screen too narrow for
// the console and the explanation side by side at that size (a projector).
const narrowScreen = window.matchMedia("(max-width: 682px)");
const LARGE_TEXT_SCALE = 1.5;
const LARGE_TEXT_SIDE_BY_SIDE = 1100;
function fitViews() {
  const large = TEXT_SCALES[textStep] >= LARGE_TEXT_SCALE &&
    window.innerWidth < LARGE_TEXT_SIDE_BY_SIDE;
  document.body.classList.toggle("one-view", narrowScreen.matches || large);
}
narrowScreen.addEventListener("change", fitViews);
window.addEventListener("resize", fitViews);

// ---- text size: steps of the console's and the panel's text, kept for the next visit where the
// browser lets the page keep anything.
const TEXT_SCALES = [0.85, 1, 1.25, 1.5, 1.75, 2];
const TEXT_SIZE_KEY = "molvane.textSize";
const DEFAULT_TEXT_STEP = 1;
const smallerButton = document.getElementById("text-smaller");
const largerButton = document.getElementById("text-larger");
let textStep = DEFAULT_TEXT_STEP;
function setTextStep(step, keep = true) {
  textStep = Math.max(0, Math.min(TEXT_SCALES.length - 1, step));
  document.documentElement.style.setProperty("--text-scale", String(TEXT_SCALES[textStep]));
  fitViews();
  smallerButton.disabled = textStep === 0;
  largerButton.disabled = textStep === TEXT_SCALES.length - 1;
  const percent = `${Math.round(TEXT_SCALES[textStep] * 100)}%`;
  smallerButton.title = `Smaller text in the console and the explanation (now ${percent})`;
  largerButton.title = `Larger text in the console and the explanation, for a projector (now ${percent})`;
  if (!keep) return;
  try {
    window.localStorage.setItem(TEXT_SIZE_KEY, String(textStep));
  } catch {
    // A page opened where storage is refused keeps the size for this visit only.
  }
}
function keptTextStep() {
  try {
    const kept = Number.parseInt(window.localStorage.getItem(TEXT_SIZE_KEY) ?? "", 10);
    return Number.isInteger(kept) ? kept : DEFAULT_TEXT_STEP;
  } catch {
    return DEFAULT_TEXT_STEP;
  }
}
smallerButton.addEventListener("click", () => setTextStep(textStep - 1));
largerButton.addEventListener("click", () => setTextStep(textStep + 1));
setTextStep(keptTextStep(), false);

// ---- the keyboard shortcuts list: the ? button, or ? typed outside the input line
const shortcuts = document.getElementById("shortcuts");
const shortcutsButton = document.getElementById("shortcuts-open");
function openShortcuts() {
  closeMenus();
  if (!shortcuts.open) shortcuts.showModal();
}
shortcutsButton.addEventListener("click", openShortcuts);
document.getElementById("shortcuts-close").addEventListener("click", () => shortcuts.close());
shortcuts.addEventListener("close", () => shortcutsButton.focus());
function typingIn(target) {
  return target instanceof HTMLInputElement && target.type !== "range" &&
    target.type !== "checkbox" || target instanceof HTMLTextAreaElement;
}
document.addEventListener("keydown", (event) => {
  if (event.key !== "?" || event.ctrlKey || event.metaKey || event.altKey) return;
  if (typingIn(event.target)) return;
  event.preventDefault();
  openShortcuts();
}, { capture: true });

// ---- command keys, on a touch screen: each puts its word into the input line at the caret
const COMMAND_WORDS = ["input", "show", "react", "end", "help"];
// Puts words into the input line at the caret, a space between them and what is there.
function insertWords(words) {
  const value = lineInput.value;
  const at = lineInput.selectionStart ?? value.length;
  const before = value.slice(0, at);
  const after = value.slice(lineInput.selectionEnd ?? at);
  const lead = before === "" || before.endsWith(" ") ? "" : " ";
  const inserted = `${lead}${words} `;
  lineInput.value = before + inserted + after.replace(/^ /, "");
  const caret = before.length + inserted.length;
  lineInput.setSelectionRange(caret, caret);
}
const commandKeys = document.getElementById("command-keys");
function buildCommandKeys(actions) {
  const key = (label, name, action) => {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = label;
    button.setAttribute("aria-label", name);
    // The input line keeps the focus, and with it the on-screen keyboard.
    button.addEventListener("pointerdown", (event) => event.preventDefault());
    button.addEventListener("click", () => {
      action();
      lineInput.focus();
    });
    return button;
  };
  commandKeys.replaceChildren(
    ...COMMAND_WORDS.map((word) => key(word, `Type ${word}`, () => insertWords(word))),
    ...actions.map(([label, name, action]) => key(label, name, action)));
}
const touchScreen = window.matchMedia("(pointer: coarse)");
function showCommandKeys() {
  commandKeys.hidden = !touchScreen.matches;
}
touchScreen.addEventListener("change", showCommandKeys);
showCommandKeys();

// ---- the visual viewport: the page fills what the on-screen keyboard leaves, so the input line
// stays in view above it.
function fitViewport() {
  const viewport = window.visualViewport;
  // A pinch zoom shrinks the visual viewport too; the page keeps its size then.
  if (!viewport || viewport.scale > 1.01) return;
  document.documentElement.style.setProperty("--app-height", `${Math.round(viewport.height)}px`);
  if (document.activeElement === lineInput) lineInput.scrollIntoView({ block: "nearest" });
}
if (window.visualViewport) {
  window.visualViewport.addEventListener("resize", fitViewport);
  fitViewport();
}
