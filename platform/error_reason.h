#ifndef PLATFORM_ERROR_REASON_H_
#define PLATFORM_ERROR_REASON_H_

#include <string>

// The system's own text for an error code (errno, or Windows' error code),
// in the language the system speaks to its user: UTF-8, without a line end.
std::string error_reason(int error);

#endif  // PLATFORM_ERROR_REASON_H_
