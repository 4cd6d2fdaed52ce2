// Descriptors the program opens stay clear of 0, 1 and 2; a closed standard descriptor is taken
// as the console needs it; and two descriptors are told to lead to one file or not.
#include "descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace molvane::testing {
namespace {

// Closes a standard descriptor for as long as it lives, then puts it back.
class closed_descriptor {
 public:
  explicit closed_descriptor(int fd) : fd_(fd) {
    std::fflush(nullptr);
    saved_ = dup(fd);
    close(fd);
  }
  ~closed_descriptor() {
    dup2(saved_, fd_);
    close(saved_);
  }
  closed_descriptor(const closed_descriptor&) = delete;
  closed_descriptor& operator=(const closed_descriptor&) = delete;

 private:
  int fd_;
  int saved_;
};

bool is_open(int fd) {
  return fcntl(fd, F_GETFD) != -1;
}

TEST(Descriptors, WhatTheProgramOpensNeverTakesAStandardDescriptor) {
  for (int fd = 0; fd <= 2; ++fd) {
    int opened = -1;
    bool left_closed = false;
    {
      const closed_descriptor closed(fd);
      opened = open_above_standard("/dev/null", O_RDONLY);
      left_closed = !is_open(fd);
    }
    EXPECT_GT(opened, 2) << fd;
    EXPECT_TRUE(left_closed) << fd;
    EXPECT_NE(fcntl(opened, F_GETFD) & FD_CLOEXEC, 0) << fd;
    if (opened > 2) close(opened);
  }
}

TEST(Descriptors, AClosedStandardDescriptorIsClaimed) {
  // Rows: the descriptor, and what a read (stdin) or a write of one byte then gives: the end of
  // input, a refusal as on a closed descriptor (stdout, so that the loss is reported), a byte
  // taken.
  struct row {
    int fd;
    ssize_t result;
    int error;
  };
  const std::vector<row> rows = {{0, 0, 0}, {1, -1, EBADF}, {2, 1, 0}};
  for (const row& r : rows) {
    ssize_t result = 0;
    int error = 0;
    {
      const closed_descriptor closed(r.fd);
      claim_standard_descriptors();
      char byte = 'x';
      errno = 0;
      result = r.fd == 0 ? read(r.fd, &byte, 1) : write(r.fd, &byte, 1);
      error = errno;
    }
    EXPECT_EQ(result, r.result) << r.fd;
    EXPECT_EQ(error, r.error) << r.fd;
  }
}

TEST(Descriptors, SameFileIsTheFilePipeOrDeviceNotTheDescriptor) {
  int first[2];
  int second[2];
  ASSERT_EQ(pipe(first), 0);
  ASSERT_EQ(pipe(second), 0);
  const int copy = dup(first[1]);
  const int null_once = open("/dev/null", O_WRONLY);
  const int null_again = open("/dev/null", O_WRONLY);
  const int zero = open("/dev/zero", O_RDONLY);
  EXPECT_TRUE(same_file(first[1], copy));
  EXPECT_TRUE(same_file(null_once, null_again));
  EXPECT_FALSE(same_file(first[1], second[1]));
  EXPECT_FALSE(same_file(null_once, zero));
  EXPECT_FALSE(same_file(first[1], -1));
  for (const int fd :
       {first[0], first[1], second[0], second[1], copy, null_once, null_again, zero}) {
    close(fd);
  }
}

}  // namespace
}  // namespace molvane::testing
