// What the page's panel is told, as JSON texts: the list after every command, and each reaction
// with the numbers behind every formation and the guide's words for it (each value, formation and
// the outcome as --explain writes them). It needs no browser, so it builds and is fuzzed natively.
#ifndef MOLVANE_WEB_PANEL_REPORT_H_
#define MOLVANE_WEB_PANEL_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chemicals.h"
#include "console.h"
#include "reaction_story.h"

namespace molvane {

// Text as a JSON string; bytes from 0x80 on pass as they are.
std::string json_string(std::string_view text);
// A number as JSON, exact to the last bit; "inf", "-inf" or "nan" as strings.
std::string json_number(double value);

// Follows a run and hands the panel's JSON texts to send: "list" after a command that changed the
// rows the panel lists (only the rows that changed), and "reaction" when a reaction ends. Each
// value comes with whether it is an element's electronegativity or a compound's sum.
class panel_report : public session_observer, public word_watcher {
 public:
  using sender = void (*)(const char* kind, const std::string& json);
  explicit panel_report(sender send) : send_(send) {}

  // Keeps the list, for the names a react's list lacked, and the table, for elements.
  void session_started(const Molvane::chemical_list& chemicals,
                       const Molvane::element_map& elements) override;
  // Keeps a react's names.
  void word_read(word_kind kind, const std::string& word) override;
  void command_done(const Molvane::chemical_list& chemicals) override;
  void reaction_started(const std::string& target) override;
  void reaction_list_built(const Molvane::chemical_list& working) override;
  void formed(const formation& step) override;
  void reaction_ended(const reaction_outcome& outcome) override;

  // Entries the list report names (its first ones of count 1 or more).
  static constexpr std::size_t kListed = 200;

  // One row of the panel's list: an entry show lists.
  struct list_row {
    std::string name;
    std::int32_t count = 0;
    double electronegativity = 0.0;
  };
  // What a list report tells: how many entries show would list, how many rows the panel lists,
  // and the places of the rows that changed since the last report (their rows are in rows()).
  struct list_change {
    std::size_t named = 0;
    std::size_t size = 0;
    std::vector<std::size_t> changed;
  };
  // Brings rows() up to the list and says what changed; a command costs a walk of at most
  // kListed entries, and a report only the rows that changed.
  list_change update_rows(const Molvane::chemical_list& chemicals);
  // The rows the panel lists, as of the last report.
  const std::vector<list_row>& rows() const { return rows_; }
  // Entries of a reaction's list, from the front, that the report shows at its start and end.
  static constexpr std::size_t kShownPlaces = 200;
  // Formations kept from the start and from the end of a reaction.
  static constexpr std::size_t kKeptSteps = 100;

  // One entry a kept formation touched.
  struct kept_entry {
    std::string name;
    double electronegativity = 0.0;
    std::uint32_t place = 0;
    std::int32_t count_before = 0;
    std::int32_t count_after = 0;
    bool emptied_or_new = false;
  };
  // One kept formation; its strings keep their storage when the slot is reused.
  struct kept_step {
    long long n = 0;
    const char* pass = "";
    kept_entry first;
    kept_entry partner;
    kept_entry product;
    double difference = 0.0;
    std::vector<passed_over_pair> passed_over;
    std::size_t passed_over_count = 0;
  };

 private:
  // The session's table, or an empty one before the session starts.
  const Molvane::element_map& table() const;

  sender send_;
  const Molvane::chemical_list* chemicals_ = nullptr;
  const Molvane::element_map* elements_ = nullptr;
  std::vector<list_row> rows_;
  std::size_t named_ = 0;
  reaction_story story_;
  // The reaction's list when built, as JSON.
  std::string start_list_;
  std::vector<kept_step> first_steps_;
  // The last formations, a ring: the oldest at next_last_ once it is full.
  std::vector<kept_step> last_steps_;
  std::size_t next_last_ = 0;
};

}  // namespace molvane

#endif  // MOLVANE_WEB_PANEL_REPORT_H_
