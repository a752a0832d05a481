#include "process.h"

#include <windows.h>

#include "wide_text-win32.h"

std::vector<std::string> command_arguments(int, char**) {
  // The C runtime's argv holds the arguments in the ANSI code page, which
  // loses every name outside it; the wide command line keeps them.
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; words != nullptr && i < count; ++i) arguments.push_back(narrow(words[i]));
  LocalFree(words);
  return arguments;
}

std::optional<std::string> environment_variable(const char* name) {
  // The C runtime's environment is in the ANSI code page too.
  const std::wstring wide_name = widen(name);
  const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  value.resize(length < size ? length : 0);
  return narrow(value);
}

std::string_view printer_help() {
  return "The printer: the path in PRN when it is set (a file, PRN or LPT1 to LPT9),\n"
         "which gets the bytes as they are; else the Windows printer named in LPDEST,\n"
         "else PRINTER, else Windows' default printer, which prints the pages through\n"
         "its own driver: 80 columns and 66 lines on each sheet.\n";
}
