#ifndef AMORTIZE_OUTPUT_FILE_H_
#define AMORTIZE_OUTPUT_FILE_H_

#include <memory>

#include "console.h"

// Creates (or empties) the named file in the current folder.
CreatedFile create_output_file(const char* name);

// The schedule file written through `fd`, which it owns from now on and
// closes with a checked result.
std::unique_ptr<OutputFile> output_file_on(int fd);

#endif  // AMORTIZE_OUTPUT_FILE_H_
