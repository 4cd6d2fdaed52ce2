// Session files: the lines of a session, one per line, as they are typed, with notes for the
// people watching. A line whose first byte is '#' is a note and is never typed; a note that
// begins "#?" ends with a pause. Bytes in, views of them out: every front end (the terminal, the
// page through WebAssembly) reads a file by these rules and nothing else.
#ifndef MOLVANE_SESSION_SESSION_FILE_H_
#define MOLVANE_SESSION_SESSION_FILE_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace molvane {

// What a line of a session file is.
enum class session_line_kind {
  typed,  // typed into the program as it stands
  note,   // "#...": shown, never typed
  pause,  // "#?...": shown, then the replay waits for the person to go on
};

// One line of a session file, a view of the file's bytes.
struct session_line {
  session_line_kind kind;
  // The line without its line end: "\n", or "\r\n".
  std::string_view text;
};

// Where bytes stop being text: the offset of the first NUL byte or of the first byte that begins
// no well-formed UTF-8 character (overlong forms, surrogates and code points past U+10FFFF
// included), or npos when all of it is text.
std::size_t first_non_text_byte(std::string_view bytes);

// What a line (without its line end) is: a note or a pause by its first byte, else typed.
session_line_kind kind_of_line(std::string_view line);

// A note's words: the line after its "#" or "#?", without blanks and tabs around them; empty
// for a typed line.
std::string_view note_words(std::string_view line);

// The lines of a file: split at each line feed, a carriage return before it belonging to the line
// end; a UTF-8 byte order mark at the very start belongs to no line; nothing after the last line
// feed is no line, so an empty file has none. A last line without a line feed is a line.
std::vector<session_line> session_lines(std::string_view bytes);

// The file's one-line description, for a list of sessions: the words of its first line when that
// is a note (not a pause); empty otherwise.
std::string_view session_description(std::string_view bytes);

}  // namespace molvane

#endif  // MOLVANE_SESSION_SESSION_FILE_H_
