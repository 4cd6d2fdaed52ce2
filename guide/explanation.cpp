#include "explanation.h"

#include <string_view>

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
};

reactant_kinds kinds_of(const formation& step, const Molvane::element_map& elements) {
  return {is_element_name(step.first.name, elements), is_element_name(step.partner.name, elements)};
}

// An element with its electronegativity, a compound with its number shown as the sum it is.
void append_side(std::string& text, const formation_entry& entry, bool element,
                 const Molvane::element_map& elements) {
  text += entry.name;
  text += " (";
  if (element) {
    text += value_text(entry.electronegativity);
  } else {
    text += sum_text(std::string(entry.name), entry.electronegativity, elements);
  }
  text += ')';
}

std::string line_of(const formation& step, reactant_kinds kinds,
                    const Molvane::element_map& elements) {
  std::string line;
  line.reserve(128);
  append_side(line, step.first, kinds.first_element, elements);
  line += " + ";
  append_side(line, step.partner, kinds.partner_element, elements);
  line += ": d = ";
  line += difference_text(step.difference);
  line += ", ";
  line += step.pass;
  line += " in this model (";
  line += band_of(step.pass);
  line += ") → ";
  line += step.product.name;
  line += " (sum ";
  line += value_text(step.product.electronegativity);
  line += ')';
  return line;
}

// A name as a note quotes it: a long one cut short, before a byte that begins a character.
std::string short_name(std::string_view name) {
  if (name.size() <= kNoteNameBytes) return std::string(name);
  std::size_t cut = kNoteNameBytes;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) --cut;
  return std::string(name.substr(0, cut)) + "…";
}

std::string more_after(std::size_t shown, std::size_t count) {
  if (count <= shown) return "";
  return ", and " + grouped(static_cast<long long>(count - shown)) + " more (" +
         grouped(static_cast<long long>(count)) + " in all)";
}

// The rule of thumb set beside the model's band, for two elements.
std::string rule_note(const formation& step) {
  const std::string_view rule = rule_of_thumb(step.difference);
  const std::string_view pass = step.pass;
  const bool agrees = rule == pass || (pass == "covalent" && rule == "nonpolar covalent");
  return std::string("The textbook rule of thumb for two elements ") +
         (agrees ? "agrees: " : "says ") + std::string(rule) + (agrees ? "." : ", not this.");
}

std::string notes_of(const formation& step, reactant_kinds kinds) {
  std::string notes;
  const auto add = [&](const std::string& sentence) {
    if (!notes.empty()) notes += ' ';
    notes += sentence;
  };
  const bool first_element = kinds.first_element;
  const bool partner_element = kinds.partner_element;
  if (first_element && partner_element) {
    add(rule_note(step));
  } else if (!first_element && !partner_element) {
    add("Chemistry gives a compound no electronegativity: " + short_name(step.first.name) +
        "'s and " + short_name(step.partner.name) + "'s numbers are this model's sums.");
  } else {
    const formation_entry& compound = first_element ? step.partner : step.first;
    add("Chemistry gives a compound no electronegativity: " + short_name(compound.name) +
        "'s number is this model's sum.");
  }
  for (const formation_entry* reactant : {&step.first, &step.partner}) {
    const std::string name = short_name(reactant->name);
    if (reactant->count_before <= 0) {
      add(name + " was at " + std::to_string(reactant->count_before) +
          " and reacted all the same: in this model a chemical at 0 or below still reacts.");
    }
  }
  if (std::string_view(step.pass) == "ionic") {
    add("The ionic pass takes a second unit from the later of the two, " +
        short_name(step.partner.name) + ": " + std::to_string(step.partner.count_before) + " → " +
        std::to_string(step.partner.count_after) + ".");
  }
  for (const formation_entry* reactant : {&step.first, &step.partner}) {
    if (reactant->count_after < 0) {
      add(short_name(reactant->name) + " fell to " + std::to_string(reactant->count_after) +
          ": counts in this model can go below 0, and atoms are not conserved.");
    }
  }
  return notes;
}

}  // namespace

std::string formation_line(const formation& step, const Molvane::element_map& elements) {
  return line_of(step, kinds_of(step, elements), elements);
}

std::string formation_notes(const formation& step, const Molvane::element_map& elements) {
  return notes_of(step, kinds_of(step, elements));
}

std::string passed_over_line(const formation& step) {
  if (step.passed_over_count == 0) return "";
  std::string pairs;
  for (const passed_over_pair& pair : step.passed_over) {
    if (!pairs.empty()) pairs += "; ";
    pairs += pair.first + " + " + pair.partner + " → " + pair.product +
             ", d = " + difference_text(pair.difference);
  }
  if (step.passed_over_count > step.passed_over.size()) pairs += "; …";
  return "passed over " + counted(static_cast<long long>(step.passed_over_count), "pair", "pairs") +
         " whose product is already listed (" + pairs + ")";
}

std::string formation_item(long long n, const formation& step, bool formed_target,
                           const Molvane::element_map& elements) {
  const reactant_kinds kinds = kinds_of(step, elements);
  std::string item = std::to_string(n) + ". " + line_of(step, kinds, elements);
  if (formed_target) item += "  ★ target";
  const std::string notes = notes_of(step, kinds);
  if (!notes.empty()) item += ". " + notes;
  const std::string passed = passed_over_line(step);
  if (!passed.empty()) item += notes.empty() ? "; " + passed : " " + passed;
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
