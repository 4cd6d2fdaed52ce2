#include "explanation.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "bonding.h"
#include "model_words.h"
#include "number_text.h"

namespace molvane {

namespace {

// The band of each pass as the passes test it (every bound strict).
std::string_view band_of(std::string_view pass) {
  if (pass == "polar covalent") return "0.5 < d < 2.1";
  if (pass == "covalent") return "d < 0.2";
  return "d > 2.0";
}

// Which of the two reactants are elements; looked up once for a formation's line and notes.
struct reactant_kinds {
  bool first_element;
  bool partner_element;
  // Whether either reactant's sum leaves part of its formula out.
  bool reactant_stopped;
};

// A reactant as the line shows it: whether it is an element, and its name with its
// electronegativity, or with its number as the sum it is for a compound.
struct side {
  bool element = false;
  std::string text;
};

// Whether a side's sum leaves part of its formula out, as sum_text says.
bool scan_stopped(const side& s) {
  return s.text.ends_with(", the rest not counted)");
}

void work_out_side(side& s, const formation_entry& entry, const Molvane::element_map& elements) {
  s.element = is_element_name(entry.name, elements);
  s.text.assign(entry.name);
  s.text += " (";
  if (s.element) {
    append_value_text(s.text, entry.electronegativity);
  } else {
    s.text += sum_text(std::string(entry.name), entry.electronegativity, elements);
  }
  s.text += ')';
}

// The sides of the chemicals a reaction meets, by name and value, worked out once each while the
// table is held steady: a long reaction takes the same few chemicals at every formation. A slot
// is chosen by the entry's place in the list and holds the last chemical met there.
class remembered_sides {
 public:
  const side& of(const formation_entry& entry, const Molvane::element_map& elements) {
    const std::uint64_t era = steady_era_of(elements);
    if (era == 0) {
      work_out_side(scratch_, entry, elements);
      return scratch_;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &entry.electronegativity, sizeof bits);
    slot& s = slots_[entry.place % kSlots];
    if (s.era == era && s.bits == bits && s.name == entry.name) return s.told;
    // Forgotten first, so that memory running out while it is worked out leaves no wrong side.
    s.era = 0;
    s.name.assign(entry.name);
    work_out_side(s.told, entry, elements);
    s.bits = bits;
    s.era = era;
    return s.told;
  }

 private:
  static constexpr std::size_t kSlots = 64;
  struct slot {
    std::uint64_t era = 0;
    std::uint64_t bits = 0;
    std::string name;
    side told;
  };
  std::array<slot, kSlots> slots_;
  side scratch_;
};

const side& side_of(const formation_entry& entry, const Molvane::element_map& elements) {
  static remembered_sides remembered;
  return remembered.of(entry, elements);
}

// The line after its two sides: difference, band, product and its sum.
void append_line_rest(std::string& line, const formation& step) {
  line += ": d = ";
  append_difference_text(line, step.difference);
  line += ", ";
  line += step.pass;
  line += " in this model (";
  line += band_of(step.pass);
  line += ") → ";
  line += step.product.name;
  line += " (sum ";
  append_value_text(line, step.product.electronegativity);
  line += ')';
}

// A name as a note quotes it: a long one cut short, before a byte that begins a character.
void append_short_name(std::string& text, std::string_view name) {
  if (name.size() <= kNoteNameBytes) {
    text += name;
    return;
  }
  std::size_t cut = kNoteNameBytes;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) --cut;
  text += name.substr(0, cut);
  text += "…";
}

std::string more_after(std::size_t shown, std::size_t count) {
  if (count <= shown) return "";
  return ", and " + grouped(static_cast<long long>(count - shown)) + " more (" +
         grouped(static_cast<long long>(count)) + " in all)";
}

// Sentences appended one after another, a space between two.
class sentences {
 public:
  // Appends to text from its end on.
  explicit sentences(std::string& text) : text_(text), start_(text.size()) {}
  // Starts a sentence: the text to append it to.
  std::string& next() {
    if (text_.size() != start_) text_ += ' ';
    return text_;
  }
  // Whether none was appended.
  bool none() const { return text_.size() == start_; }

 private:
  std::string& text_;
  std::size_t start_;
};

// The rule of thumb set beside the model's band, for two elements.
void append_rule_note(std::string& text, const formation& step) {
  const std::string_view rule = rule_of_thumb(step.difference);
  const std::string_view pass = step.pass;
  const bool agrees = rule == pass || (pass == "covalent" && rule == "nonpolar covalent");
  text += "The textbook rule of thumb for two elements ";
  text += agrees ? "agrees: " : "says ";
  text += rule;
  text += agrees ? "." : ", not this.";
}

// A reactant's name, the words before its count, the count and the words after it.
void append_count_note(std::string& text, std::string_view name, std::string_view before,
                       std::int32_t count, std::string_view after) {
  append_short_name(text, name);
  text += before;
  append_integer(text, count);
  text += after;
}

// Where the scan left part of a formula uncounted, why: said with the product's sum, whose line
// shows no parts, or once for the reactants, whose sides already show theirs.
void append_scan_note(sentences& notes, const side& product, bool reactant_stopped) {
  if (!scan_stopped(product) && !reactant_stopped) return;
  std::string& text = notes.next();
  if (scan_stopped(product)) {
    text += product.text;
  } else {
    text += "The rest is not counted";
  }
  text +=
      ": this model's scan of a formula stops at a digit inside it, or at a symbol the table "
      "does not hold.";
}

void append_notes(sentences& notes, const formation& step, reactant_kinds kinds) {
  const bool first_element = kinds.first_element;
  const bool partner_element = kinds.partner_element;
  if (first_element && partner_element) {
    append_rule_note(notes.next(), step);
  } else {
    std::string& text = notes.next();
    text += "Chemistry gives a compound no electronegativity: ";
    if (!first_element && !partner_element) {
      append_short_name(text, step.first.name);
      text += "'s and ";
      append_short_name(text, step.partner.name);
      text += "'s numbers are this model's sums.";
    } else {
      append_short_name(text, (first_element ? step.partner : step.first).name);
      text += "'s number is this model's sum.";
    }
  }
  for (const formation_entry* reactant : {&step.first, &step.partner}) {
    if (reactant->count_before <= 0) {
      append_count_note(notes.next(), reactant->name, " was at ", reactant->count_before,
                        " and reacted all the same: in this model a chemical at 0 or below still "
                        "reacts.");
    }
  }
  if (std::string_view(step.pass) == "ionic") {
    std::string& text = notes.next();
    text += "The ionic pass takes a second unit from the later of the two, ";
    append_count_note(text, step.partner.name, ": ", step.partner.count_before, " → ");
    append_integer(text, step.partner.count_after);
    text += '.';
  }
  for (const formation_entry* reactant : {&step.first, &step.partner}) {
    if (reactant->count_after < 0) {
      append_count_note(notes.next(), reactant->name, " fell to ", reactant->count_after,
                        ": counts in this model can go below 0, and atoms are not conserved.");
    }
  }
}

// passed_over_line appended to text.
void append_passed_over(std::string& text, const formation& step) {
  text += "passed over ";
  text += counted(static_cast<long long>(step.passed_over_count), "pair", "pairs");
  text += " whose product is already listed (";
  bool first = true;
  for (const passed_over_pair& pair : step.passed_over) {
    if (!first) text += "; ";
    first = false;
    text += pair.first;
    text += " + ";
    text += pair.partner;
    text += " → ";
    text += pair.product;
    text += ", d = ";
    append_difference_text(text, pair.difference);
  }
  if (step.passed_over_count > step.passed_over.size()) text += "; …";
  text += ')';
}

}  // namespace

std::string formation_line(const formation& step, const Molvane::element_map& elements) {
  std::string line;
  const side& first = side_of(step.first, elements);
  line += first.text;
  line += " + ";
  line += side_of(step.partner, elements).text;
  append_line_rest(line, step);
  return line;
}

std::string formation_notes(const formation& step, const Molvane::element_map& elements) {
  // Each side is used up before the next is looked up, which may take its slot.
  reactant_kinds kinds{};
  const side& first = side_of(step.first, elements);
  kinds.first_element = first.element;
  kinds.reactant_stopped = scan_stopped(first);
  const side& partner = side_of(step.partner, elements);
  kinds.partner_element = partner.element;
  kinds.reactant_stopped = kinds.reactant_stopped || scan_stopped(partner);
  std::string notes;
  sentences told(notes);
  append_notes(told, step, kinds);
  append_scan_note(told, side_of(step.product, elements), kinds.reactant_stopped);
  return notes;
}

std::string passed_over_line(const formation& step) {
  std::string line;
  if (step.passed_over_count > 0) append_passed_over(line, step);
  return line;
}

void append_formation_item(std::string& item, long long n, const formation& step,
                           bool formed_target, const Molvane::element_map& elements) {
  append_integer(item, n);
  item += ". ";
  // Each side is used up before the next is looked up, which may take its slot.
  reactant_kinds kinds{};
  const side& first = side_of(step.first, elements);
  kinds.first_element = first.element;
  kinds.reactant_stopped = scan_stopped(first);
  item += first.text;
  item += " + ";
  const side& partner = side_of(step.partner, elements);
  kinds.partner_element = partner.element;
  kinds.reactant_stopped = kinds.reactant_stopped || scan_stopped(partner);
  item += partner.text;
  append_line_rest(item, step);
  if (formed_target) item += "  ★ target";
  item += ". ";
  const std::size_t notes_start = item.size();
  sentences notes(item);
  append_notes(notes, step, kinds);
  append_scan_note(notes, side_of(step.product, elements), kinds.reactant_stopped);
  const bool no_notes = notes.none();
  if (no_notes) item.resize(notes_start - 2);
  if (step.passed_over_count > 0) {
    item += no_notes ? "; " : " ";
    append_passed_over(item, step);
  }
}

std::string formation_item(long long n, const formation& step, bool formed_target,
                           const Molvane::element_map& elements) {
  std::string item;
  append_formation_item(item, n, step, formed_target, elements);
  return item;
}

std::string outcome_text(const std::string& target, bool reached, long long formations) {
  if (reached && formations == 0) return "Target " + target + " was already in the list.";
  if (reached) {
    return "Target " + target + " reached after " + counted(formations, "formation", "formations") +
           ".";
  }
  return "unable to react: the list is back to the chemicals named (" +
         counted(formations, "formation", "formations") + " did not form " + target + ").";
}

std::string names_and_more(const std::vector<std::string>& first, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (i > 0) text += ", ";
    text += first[i];
  }
  return text + more_after(first.size(), count);
}

std::string back_text(const std::vector<named_entry>& first_named, std::size_t records,
                      const absent_names& absent) {
  const std::string not_listed =
      absent.count == 0 ? ""
                        : "Not in the list: " + names_and_more(absent.first, absent.count) + ".";
  if (first_named.empty()) {
    if (absent.count == 0) return "No chemical was named: the list is empty.";
    return "None of the chemicals named was in the list, so it is empty. " + not_listed;
  }
  std::string text = "Back in the list: ";
  for (std::size_t i = 0; i < first_named.size(); ++i) {
    if (i > 0) text += ", ";
    text += first_named[i].name + " " + std::to_string(first_named[i].count);
  }
  text += more_after(first_named.size(), records) + ".";
  return not_listed.empty() ? text : text + " " + not_listed;
}

std::string dropped_text(const std::vector<std::string>& first_names, std::size_t count) {
  if (count == 0) return "No chemical was dropped: every entry of the list was named.";
  return "Dropped from the list, not named among the chemicals to react: " +
         names_and_more(first_names, count) + ".";
}

std::string stored_target_text(const std::string& target, const std::string& stored,
                               long long formation_number, const std::string& fix) {
  std::string text = "The list writes a formula with its symbols in alphabetical order: " + target +
                     " is kept as " + stored + ", and " + stored + " was formed at formation " +
                     grouped(formation_number) + ".";
  if (!fix.empty()) text += " To reach it, type: " + fix;
  return text;
}

}  // namespace molvane
