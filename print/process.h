#ifndef PRINT_PROCESS_H_
#define PRINT_PROCESS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the program meets the system it runs on, before and around the job.

// The words after the program's name, in UTF-8, as the user typed them.
std::vector<std::string> command_arguments(int argc, char** argv);

// The value of the environment variable `name`, in UTF-8; none when unset.
std::optional<std::string> environment_variable(const char* name);

// The help's lines on how the printer is chosen.
std::string_view printer_help();

#endif  // PRINT_PROCESS_H_
