#include "explanation.h"

#include <string_view>

#include "number_text.h"

namespace molvane {

namespace {

// The band of each pass as the passes test it (every bound strict).
std::string_view band_of(std::string_view pass) {
  if (pass == "polar covalent") return "0.5 < d < 2.1";
  if (pass == "covalent") return "d < 0.2";
  return "d > 2.0";
}

std::string side(const formation_entry& entry) {
  return std::string(entry.name) + " (" + value_text(entry.electronegativity) + ")";
}

// ", and 12 more." after a list that names some of count, or "." when it names them all.
std::string more_after(std::size_t shown, std::size_t count) {
  if (count <= shown) return ".";
  return ", and " + grouped(static_cast<long long>(count - shown)) + " more.";
}

}  // namespace

std::string formation_line(const formation& step) {
  return side(step.first) + " + " + side(step.partner) +
         ": d = " + difference_text(step.difference) + ", " + step.pass + " (" +
         std::string(band_of(step.pass)) + ") → " + side(step.product);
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

std::string formation_item(long long n, const formation& step, bool formed_target) {
  std::string item = std::to_string(n) + ". " + formation_line(step);
  if (formed_target) item += "  ★ target";
  const std::string passed = passed_over_line(step);
  if (!passed.empty()) item += "; " + passed;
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

std::string back_text(const std::vector<named_entry>& first_named, std::size_t records) {
  if (first_named.empty()) return "No chemical was named: the list is empty.";
  std::string text = "Back in the list: ";
  for (std::size_t i = 0; i < first_named.size(); ++i) {
    if (i > 0) text += ", ";
    text += first_named[i].name + " " + std::to_string(first_named[i].count);
  }
  return text + more_after(first_named.size(), records);
}

std::string dropped_text(const std::vector<std::string>& first_names, std::size_t count) {
  if (count == 0) return "No chemical was dropped: every entry of the list was named.";
  std::string text = "Dropped from the list because not named: ";
  for (std::size_t i = 0; i < first_names.size(); ++i) {
    if (i > 0) text += ", ";
    text += first_names[i];
  }
  return text + more_after(first_names.size(), count);
}

std::string stored_target_text(const std::string& target, const std::string& stored,
                               long long formation_number) {
  return stored + " — " + target + " as stored — was formed at formation " +
         grouped(formation_number) + "; the target must be written as stored";
}

}  // namespace molvane
