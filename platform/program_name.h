#ifndef PLATFORM_PROGRAM_NAME_H_
#define PLATFORM_PROGRAM_NAME_H_

#include <string>
#include <string_view>

// The name the program was run by, for its --help and --version: the file
// name in `argv0`'s path, without Windows' ".exe" (in any case). `fallback`
// when there is no name (no argv[0], or one that ends in a separator).
std::string program_name(const char* argv0, std::string_view fallback);

#endif  // PLATFORM_PROGRAM_NAME_H_
