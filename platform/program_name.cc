/*
 * Cuts the name out of argv[0] by narrowing a view of it, and copies only the result.
 */
#include "program_name.h"

#include <algorithm>
#include <cctype>

namespace {

#ifdef _WIN32
// Windows takes either slash, and a drive's colon (C:print.exe) ends a drive name.
constexpr std::string_view separators = "\\/:";
constexpr bool strip_exe = true;
#else
constexpr std::string_view separators = "/";
constexpr bool strip_exe = false;
#endif

bool ends_with_exe(std::string_view name) {
  constexpr std::string_view exe = ".exe";
  // A file called just ".exe" keeps its name rather than ending up empty.
  if (name.size() <= exe.size()) return false;
  return std::equal(exe.begin(), exe.end(), name.end() - exe.size(), [](char a, char b) {
    return a == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

std::string program_name(const char* argv0, std::string_view fallback) {
  // A string_view must not be built from a null pointer.
  std::string_view name = argv0 == nullptr ? std::string_view() : argv0;
  if (const auto last = name.find_last_of(separators); last != std::string_view::npos) {
    name.remove_prefix(last + 1);
  }
  // Done after the path is cut: on Windows C:\bin\Print.EXE becomes Print.EXE, then Print.
  if (strip_exe && ends_with_exe(name)) name.remove_suffix(4);
  return std::string(name.empty() ? fallback : name);
}
