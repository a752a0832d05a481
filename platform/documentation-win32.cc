#include "documentation.h"

// The archive holds the manual pages as HTML, beside the programs.
std::string documentation_line(std::string_view, std::string_view page) {
  return "Full documentation: " + std::string(page) + ".html, in the program's folder\n";
}
