#ifndef AMORTIZE_TEST_PIPES_H_
#define AMORTIZE_TEST_PIPES_H_

#include <string>

#include "system_handle.h"

// Test helpers: the system's own pipes for console tests.

// The reading end of a pipe that holds `input`, its writing end closed.
// No file on failure.
SystemHandle pipe_holding(const std::string& input);

// An output that takes anything and keeps none. No file on failure.
SystemHandle discarding_output();

void close_test_handle(SystemHandle handle);

#endif  // AMORTIZE_TEST_PIPES_H_
