#include "messages.h"

#include <string>

#include "message_text.h"
#include "standard_streams.h"
#include "write_all.h"

void Messages::show(std::string_view text, std::string_view name, std::string_view rest) {
  std::string out = as_text(text);
  out += shown(name);
  out += as_text(rest);
  // After a failure nothing more is tried: the first error is the one to report.
  if (error_ == 0) error_ = write_text(standard_stream(standard_output), out);
}

void Messages::explain(std::string_view reason) {
  const std::string line = as_text("print: ") + shown(reason) + as_text("\n");
  // Nothing is left to tell the user if standard error fails too.
  static_cast<void>(write_text(standard_stream(standard_error), line));
}
