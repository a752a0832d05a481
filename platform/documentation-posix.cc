#include "documentation.h"

std::string documentation_line(std::string_view program, std::string_view) {
  return "Full documentation: man " + std::string(program) + "\n";
}
