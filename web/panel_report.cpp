/*
 * Turns the events of a run into JSON texts and hands each to the sender given at construction.
 * After a command, the list is compared with the rows remembered from earlier, and only the
 * differences are written. A reaction is gathered over several calls: its start clears what the
 * last one left, the built list is written out, each formation is copied into bounded storage, and
 * the end joins these with the story's words. The helpers build objects by appending to a string,
 * and elements are recognized only once the session has started.
 */
#include "panel_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "explanation.h"
#include "model_words.h"
#include "number_text.h"

namespace molvane {

namespace {

// Appends "name":value; a comma first unless it opens an object.
void field(std::string& json, const char* name, const std::string& value) {
  // The last character tells whether the object is still empty, so json must already hold its
  // opening brace. The value goes in as it stands: text has to pass through json_string first,
  // while a finished object can be given directly.
  if (json.back() != '{') json += ',';
  json += '"';
  json += name;
  json += "\":";
  json += value;
}

// Callers cast sizes and 32-bit counts to long long because those types convert equally well to
// bool, which would make the call ambiguous.
void field(std::string& json, const char* name, long long value) {
  field(json, name, std::to_string(value));
}

void field(std::string& json, const char* name, bool value) {
  // The explicit std::string matters: a bare const char* converts to bool before it converts to
  // std::string, so this overload would call itself without end.
  field(json, name, std::string(value ? "true" : "false"));
}

// An entry's number as a number, "x", and as the guide writes it, "xText"; "element" when it is an
// element's electronegativity rather than a compound's sum.
void value_fields(std::string& json, std::string_view name, double x,
                  const Molvane::element_map& elements) {
  field(json, "x", json_number(x));
  field(json, "xText", json_string(value_text(x)));
  field(json, "element", is_element_name(name, elements));
}

// The first kShownPlaces entries of a reaction's list, emptied ones included, and its size:
// {"size":N,"entries":[{"name":...,"x":...,"xText":...,"count":...},...]}.
std::string list_json(const Molvane::chemical_list& chemicals, std::size_t shown,
                      const Molvane::element_map& elements) {
  std::string json = "{";
  // The size is that of the whole list, so it can exceed the number of entries written below.
  field(json, "size", static_cast<long long>(chemicals.size()));
  json += ",\"entries\":[";
  std::size_t listed = 0;
  for (auto p = chemicals.front(); p != nullptr && listed < shown; p = chemicals.next(p)) {
    const chemical_view c = chemicals.at(p);
    if (listed++ > 0) json += ',';
    json += '{';
    field(json, "name", json_string(c.name));
    value_fields(json, c.name, c.electronegativity, elements);
    field(json, "count", static_cast<long long>(c.count));
    json += '}';
  }
  return json + "]}";
}

void keep(panel_report::kept_entry& kept, const formation_entry& e) {
  // The name is copied into the slot's own string, so a kept step stays whole while the reaction
  // goes on changing its list.
  kept.name.assign(e.name);
  kept.electronegativity = e.electronegativity;
  kept.place = e.place;
  kept.count_before = e.count_before;
  kept.count_after = e.count_after;
  kept.emptied_or_new = e.emptied_or_new;
}

std::string entry_json(const panel_report::kept_entry& e, const char* changed,
                       const Molvane::element_map& elements) {
  std::string json = "{";
  field(json, "place", static_cast<long long>(e.place));
  field(json, "name", json_string(e.name));
  value_fields(json, e.name, e.electronegativity, elements);
  field(json, "before", static_cast<long long>(e.count_before));
  field(json, "after", static_cast<long long>(e.count_after));
  field(json, changed, e.emptied_or_new);
  return json + "}";
}

formation_entry as_entry(const panel_report::kept_entry& e) {
  // The values fill formation_entry by position, so their order must follow its fields.
  return {e.name, e.electronegativity, e.place, e.count_before, e.count_after, e.emptied_or_new};
}

// A kept formation with the guide's words for it: its line, its notes, the pairs passed over and
// the item --explain writes ("3. H (2.20) + ...  ★ target. Notes ..."), and whether it formed
// the target.
std::string step_json(const panel_report::kept_step& step, const reaction_story& story,
                      const Molvane::element_map& elements) {
  // The story and the guide's wording functions take a formation, so one is rebuilt from the kept
  // copy.
  const formation told{
      step.pass,       as_entry(step.first), as_entry(step.partner), as_entry(step.product),
      step.difference, step.passed_over,     step.passed_over_count};
  const bool target = story.forms_target(told);
  std::string json = "{";
  field(json, "n", step.n);
  field(json, "pass", json_string(step.pass));
  field(json, "d", json_number(step.difference));
  field(json, "dText", json_string(difference_text(step.difference)));
  field(json, "target", target);
  field(json, "line", json_string(formation_line(told, elements)));
  field(json, "notes", json_string(formation_notes(told, elements)));
  field(json, "passed", json_string(passed_over_line(told)));
  field(json, "item", json_string(formation_item(step.n, told, target, elements)));
  field(json, "first", entry_json(step.first, "emptied", elements));
  field(json, "partner", entry_json(step.partner, "emptied", elements));
  field(json, "product", entry_json(step.product, "new", elements));
  return json + "}";
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      quoted += "\\u00";
      quoted += kHex[(c >> 4) & 0xf];
      quoted += kHex[c & 0xf];
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string json_number(double value) {
  // JSON has no literal for NaN or the infinities, so they go as strings and the reader must
  // accept both types.
  if (std::isnan(value)) return "\"nan\"";
  if (std::isinf(value)) return value > 0 ? "\"inf\"" : "\"-inf\"";
  // Seventeen digits read back as the same double; the page formats the value for show.
  char text[32];
  // The longest result has 24 characters (sign, 17 digits, point and an exponent such as e-308),
  // which fits with its terminator.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

panel_report::list_change panel_report::update_rows(const Molvane::chemical_list& chemicals) {
  list_change change;
  change.named = chemicals.listed_count();
  std::size_t at = 0;
  // The first entries show lists (a name and a count of at least 1); the list counts them all, so
  // the walk ends at the last of them rather than going on over entries of count 0 behind it.
  const std::size_t wanted = std::min(kListed, change.named);
  for (auto p = chemicals.front_live(); p != nullptr && at < wanted; p = chemicals.next_live(p)) {
    const chemical_view c = chemicals.at(p);
    // A skipped entry does not advance at, so rows stay numbered without gaps.
    if (!Molvane::chemical_list::is_listed(c.count)) continue;
    // A new row has an empty name and count 0, which differs from a listed entry, so it is
    // reported as changed.
    if (at == rows_.size()) rows_.emplace_back();
    list_row& row = rows_[at];
    // Compared bit for bit, so that a NaN value counts as unchanged.
    if (row.name != c.name || row.count != c.count ||
        std::memcmp(&row.electronegativity, &c.electronegativity, sizeof(double)) != 0) {
      row.name = c.name;
      row.count = c.count;
      row.electronegativity = c.electronegativity;
      change.changed.push_back(at);
    }
    ++at;
  }
  // Rows past the new end are dropped without being named in changed; the smaller size is what
  // tells of them.
  if (at < rows_.size()) rows_.resize(at);
  change.size = at;
  return change;
}

void panel_report::command_done(const Molvane::chemical_list& chemicals) {
  // Taken before update_rows, which resizes rows_.
  const std::size_t size_before = rows_.size();
  const list_change change = update_rows(chemicals);
  // Each test catches a case the others miss: removing the last row changes only the sizes, and
  // going from 250 to 251 listed entries changes only named, since the rows stop at 200.
  if (change.changed.empty() && change.size == size_before && change.named == named_) return;
  named_ = change.named;
  std::string json = "{";
  field(json, "named", static_cast<long long>(change.named));
  field(json, "size", static_cast<long long>(change.size));
  json += ",\"rows\":[";
  for (std::size_t i = 0; i < change.changed.size(); ++i) {
    const list_row& row = rows_[change.changed[i]];
    if (i > 0) json += ',';
    json += '{';
    field(json, "at", static_cast<long long>(change.changed[i]));
    field(json, "name", json_string(row.name));
    field(json, "count", static_cast<long long>(row.count));
    value_fields(json, row.name, row.electronegativity, table());
    json += '}';
  }
  send_("list", json + "]}");
}

void panel_report::session_started(const Molvane::chemical_list& chemicals,
                                   const Molvane::element_map& elements) {
  // Only the addresses are kept, so both objects must outlive their use here.
  chemicals_ = &chemicals;
  elements_ = &elements;
}

void panel_report::word_read(word_kind kind, const std::string& word) {
  if (chemicals_ != nullptr) story_.word_read(kind, word, *chemicals_);
}

const Molvane::element_map& panel_report::table() const {
  // A static table lets the function return a reference that stays valid before any session has
  // started.
  static const Molvane::element_map none;
  return elements_ != nullptr ? *elements_ : none;
}

void panel_report::reaction_started(const std::string& target) {
  story_.started(target);
  // A valid empty list stands in, so the report still parses if the reaction ends before its list
  // is built.
  start_list_ = "{\"size\":0,\"entries\":[]}";
  first_steps_.clear();
  next_last_ = 0;
  last_steps_.clear();
}

void panel_report::reaction_list_built(const Molvane::chemical_list& working) {
  // Written out now because the end report needs the list as it was before the formations.
  start_list_ = list_json(working, kShownPlaces, table());
  story_.list_built(working);
}

void panel_report::formed(const formation& step) {
  const long long n = story_.formed(step);
  kept_step* kept;
  if (first_steps_.size() < kKeptSteps) {
    kept = &first_steps_.emplace_back();
  } else if (last_steps_.size() < kKeptSteps) {
    kept = &last_steps_.emplace_back();
  } else {
    // With both stores full, the oldest of the last steps is overwritten. The 201st formation
    // takes slot 0 from the 101st and moves next_last_ to 1.
    kept = &last_steps_[next_last_];
    next_last_ = (next_last_ + 1) % kKeptSteps;
  }
  kept->n = n;
  // Only the pointer is copied, so the text must stay valid until reaction_ended has written the
  // step.
  kept->pass = step.pass;
  keep(kept->first, step.first);
  keep(kept->partner, step.partner);
  keep(kept->product, step.product);
  kept->difference = step.difference;
  kept->passed_over = step.passed_over;
  kept->passed_over_count = step.passed_over_count;
}

void panel_report::reaction_ended(const reaction_outcome& outcome) {
  // The story must hear of the end before its words are asked for by told() below.
  story_.ended(outcome);
  std::string json = "{";
  field(json, "target", json_string(story_.target()));
  field(json, "reached", outcome.reached);
  field(json, "total", story_.formations());
  json += ",\"steps\":[";
  bool first = true;
  auto append = [&](const kept_step& step) {
    if (!first) json += ',';
    json += step_json(step, story_, table());
    first = false;
  };
  for (const kept_step& step : first_steps_) append(step);
  for (std::size_t i = 0; i < last_steps_.size(); ++i) {
    // Starts at the oldest step. After 250 formations next_last_ is 50, so steps 151 to 250 follow
    // steps 1 to 100, and total shows that some between are left out. Until the ring is full
    // next_last_ is 0, which gives plain order.
    append(last_steps_[(next_last_ + i) % last_steps_.size()]);
  }
  json += ']';
  // start_list_ is already JSON, so it goes in without quoting.
  field(json, "start", start_list_);
  field(json, "end", list_json(outcome.searched, kShownPlaces, table()));
  const outcome_texts told = story_.told();
  std::string texts = "{";
  field(texts, "outcome", json_string(told.outcome));
  field(texts, "storedTarget", json_string(told.stored_target));
  field(texts, "fix", json_string(told.fix));
  field(texts, "back", json_string(told.back));
  field(texts, "dropped", json_string(told.dropped));
  field(json, "told", texts + "}");
  send_("reaction", json + "}");
}

}  // namespace molvane
