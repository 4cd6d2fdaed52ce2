#include "reactions.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console.h"

namespace molvane {

namespace {

bool holds(const Molvane::chemical_list& chemicals, const std::string& target) {
  return chemicals.find(target) != nullptr;
}

void read_react_words(std::string& target, std::vector<std::string>& names) {
  std::string word;
  while (read_word(word, target.empty() ? word_kind::react_target : word_kind::react_name)) {
    if (target.empty()) {
      target = word;
    } else if (word == "end") {
      return;
    } else {
      names.push_back(word);
    }
  }
}

// Names of the entries of the list not among the copied ones, in list order; emptied entries
// have none to give.
std::vector<std::string_view> dropped_names(const Molvane::chemical_list& chemicals,
                                            std::vector<std::uint32_t> copied) {
  std::sort(copied.begin(), copied.end());
  std::vector<std::string_view> dropped;
  for (auto p = chemicals.front(); p != nullptr; p = chemicals.next(p)) {
    const std::string& name = chemicals.at(p).name;
    if (!name.empty() && !std::binary_search(copied.begin(), copied.end(), p.slot())) {
      dropped.push_back(name);
    }
  }
  return dropped;
}

// Whether the copied entries were every slot of the list, once each and in list order: the
// named chemicals as they were are then the list itself, slot for slot.
bool copied_whole_list(const Molvane::chemical_list& chemicals,
                       const std::vector<std::uint32_t>& copied) {
  if (copied.size() != chemicals.slot_count()) return false;
  for (std::size_t i = 0; i < copied.size(); ++i) {
    if (copied[i] != i) return false;
  }
  return true;
}

}  // namespace

std::int32_t Molvane::chemical_reaction(chemical_list& chemicals, element_map& elements,
                                        const std::string& target, bool& found) {
  if (holds(chemicals, target)) {
    out_line("found chemical...");
    out_line("num_reactions=", 0);
    found = true;
    return 1;
  }
  // Each formation that misses the target starts the passes over on the changed list. Done as a
  // loop rather than a call per formation, so a long reaction cannot exhaust the stack; the
  // result is the number of formations, the one that made the target appear included.
  std::int32_t formed = 0;
  const steady_elements steady(elements);
  // Looked for after every pass that formed a product. The target was absent before it, and a
  // pass adds one name, its product's, and takes others away: the target can only have come as
  // that product, so the list is searched only when the product's hash is the target's. An empty
  // target names the first emptied entry, which any pass may leave, so it is always looked for.
  const std::uint32_t target_hash = name_hash(target);
  const bool any_name_may_appear = target.empty();
  for (;;) {
    int n = 0;
    for (const bonding_pass pass : kPassOrder) {
      n = (this->*pass)(chemicals, elements);
      // A pass that formed nothing left the list as it was, without the target.
      if (n > 0 && (any_name_may_appear || last_product_hash() == target_hash) &&
          chemicals.find(target, target_hash) != nullptr) {
        out_line("found chemical...");
        found = true;
        return saturating_add(formed, 1);
      }
      if (n > 0) break;
    }
    if (n == 0) return formed;
    out_line("num_reactions=", n);
    formed = saturating_add(formed, n);
  }
}

void Molvane::react(chemical_list& chemicals, element_map& elements) {
  out_line("enter a chemical list to react.");
  out_line("the chemicals should be seperated by white space.");
  out_line("type \"end\" to quit the loop.");
  std::string target;
  std::vector<std::string> names;
  read_react_words(target, names);
  session_observer* const observer = sim->observer;
  if (observer != nullptr) observer->reaction_started(target);

  chemical_list working;
  // Which entries were copied, in order: a reaction that fails leaves these as they were, and a
  // front end is told which entries the command drops. The list itself stays as it was until the
  // end, so a slot number apiece is all that a failed reaction needs to start again from.
  std::vector<std::uint32_t> copied;
  for (const std::string& name : names) {
    const chemical_list::position source = chemicals.find(name);
    if (source == nullptr) {
      err_line("*** the chemical: \"", name, "\" was not found in the chemical list.");
      continue;
    }
    working.push_back(chemicals.at(source));
    copied.push_back(source.slot());
  }
  // The names are no longer needed; a reaction of a million of them should not keep them.
  std::vector<std::string>().swap(names);
  if (observer != nullptr) observer->reaction_list_built(working);

  bool found = false;
  while (chemical_reaction(working, elements, target, found) > 0 && !found) {
  }

  const bool reached = holds(working, target);
  if (observer != nullptr) {
    observer->reaction_ended({reached, working, dropped_names(chemicals, copied)});
  }
  // The working list is moved, not copied: it is not used again, and the outcome is the same.
  if (reached) {
    chemicals = std::move(working);
  } else {
    // A list named whole, in order, is already what the copies would make again.
    if (!copied_whole_list(chemicals, copied)) {
      // Emptied before the copies are made again, so that they reuse its memory.
      working = chemical_list();
      for (const std::uint32_t slot : copied) {
        working.push_back(chemicals.at(chemical_list::position(slot)));
      }
      chemicals = std::move(working);
    }
    out_line();
    out_line();
    out_line("unable to react chemicals...");
  }
  out_line(chemicals.size(), " chemical reactions.");
}

}  // namespace molvane
