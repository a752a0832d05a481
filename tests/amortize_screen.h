#ifndef TESTS_AMORTIZE_SCREEN_H_
#define TESTS_AMORTIZE_SCREEN_H_

#include <string>

// amortize's texts as they reach the screen and the file, CR LF line ends.
inline const std::string crlf = "\r\n";

inline std::string lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += crlf;
  return text;
}

inline const std::string opening = lines(25) + "Would you like me to figure the payment, Y or N ? ";
inline const std::string rule = std::string(79, '-') + crlf;
inline const std::string header = " payment   interest   principal   balance" + crlf;
inline const std::string done =
    "Done. The results have been saved in a file named amortize.txt" + crlf;

#endif  // TESTS_AMORTIZE_SCREEN_H_
