#ifndef PRINT_MESSAGES_H_
#define PRINT_MESSAGES_H_

#include <string_view>

// What print tells the user: its messages on standard output, the reasons
// for a failure on standard error, each line feed sent as CR LF.
class Messages {
 public:
  // `text`, then `name` as typed, its control characters `shown`, then `rest`.
  void show(std::string_view text, std::string_view name = "", std::string_view rest = "");
  // One line "print: <reason>" on standard error, the reason `shown`.
  void explain(std::string_view reason);
  // The system's code for the first failed write to standard output; 0 if none.
  int error() const { return error_; }

 private:
  int error_ = 0;
};

#endif  // PRINT_MESSAGES_H_
