// The first steps, shown until dismissed; the dismissal is remembered by the browser.
const HOWTO_KEY = "molvane.howto.dismissed";
const howto = document.getElementById("howto");
function howtoDismissed() {
  try {
    return localStorage.getItem(HOWTO_KEY) === "yes";
  } catch (error) {
    return false;  // no storage for pages opened from disk in some browsers
  }
}
howto.hidden = howtoDismissed();
document.getElementById("howto-close").addEventListener("click", () => {
  howto.hidden = true;
  try {
    localStorage.setItem(HOWTO_KEY, "yes");
  } catch (error) {
    // Shown again next time: nothing lost.
  }
  lineInput.focus();
});
