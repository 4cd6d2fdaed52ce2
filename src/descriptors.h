#ifndef MOLVANE_DESCRIPTORS_H_
#define MOLVANE_DESCRIPTORS_H_

namespace molvane {

// Fills a closed stdin or stderr with /dev/null, and a closed stdout with a descriptor that
// refuses writes as a closed one does (EBADF), so that nothing opened later takes their place.
void claim_standard_descriptors();
// Opens path as open(2) does, close-on-exec, on a descriptor above 2; -1 with errno set on failure.
int open_above_standard(const char* path, int flags);
// Whether two descriptors lead to the same file, pipe or socket.
bool same_file(int first, int second);

}  // namespace molvane

#endif  // MOLVANE_DESCRIPTORS_H_
