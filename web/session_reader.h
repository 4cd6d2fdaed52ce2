// The page reads a session file by the shared rules (session_file), through calls it makes into
// the program's WebAssembly: the page's script never reads the rules itself.
#ifndef MOLVANE_WEB_SESSION_READER_H_
#define MOLVANE_WEB_SESSION_READER_H_

#include <cstdint>

extern "C" {

// Reads size bytes of a session file; returns, valid until the next call, 32-bit numbers: the
// offset of the first byte that is not text (-1 when all is text), the description's offset and
// length, the number of lines, then for each line its kind (0 typed, 1 note, 2 pause), its offset
// and length, and its note words' offset and length. Offsets count from the first byte given.
const std::int32_t* molvane_read_session(const char* bytes, int size);
}

#endif  // MOLVANE_WEB_SESSION_READER_H_
