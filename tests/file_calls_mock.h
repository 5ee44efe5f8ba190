// Stand-ins for the system calls beneath file_output.cpp, defined by its test so that
// any of them can be made to fail; the test build compiles file_output.cpp against them.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace file_calls_mock {
int mkstemp(char* path_template);
int open(const char* path, int flags, mode_t mode = 0);
ssize_t write(int fd, const void* data, std::size_t length);
ssize_t pwrite(int fd, const void* data, std::size_t length, off_t offset);
int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags);
int ftruncate(int fd, off_t length);
int fsync(int fd);
int close(int fd);
int rename(const char* from, const char* to);
}  // namespace file_calls_mock
