/*
 * Copies strerror's text at once, as a later call may overwrite it.
 */
#include "error_reason.h"

#include <cstring>

std::string error_reason(int error) { return std::strerror(error); }
