#ifndef AMORTIZE_OUTPUT_FILE_H_
#define AMORTIZE_OUTPUT_FILE_H_

#include "console.h"

// Creates (or empties) the named file in the current folder.
CreatedFile create_output_file(const char* name);

#endif  // AMORTIZE_OUTPUT_FILE_H_
