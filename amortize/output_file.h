#ifndef AMORTIZE_OUTPUT_FILE_H_
#define AMORTIZE_OUTPUT_FILE_H_

#include <memory>

#include "console.h"

// Creates (or empties) the named file in the current folder; empty when it
// cannot be opened for writing.
std::unique_ptr<OutputFile> create_output_file(const char* name);

#endif  // AMORTIZE_OUTPUT_FILE_H_
