#ifndef AMORTIZE_PIPE_TEST_H_
#define AMORTIZE_PIPE_TEST_H_

#include <string>

// The system's own pipes for console tests, as file descriptors.

// The reading end of a pipe that holds `input`, its writing end closed.
// -1 on failure.
int pipe_holding(const std::string& input);

// A descriptor that takes any output and keeps none. -1 on failure.
int discarding_output();

void close_descriptor(int fd);

#endif  // AMORTIZE_PIPE_TEST_H_
