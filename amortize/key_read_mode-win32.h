#ifndef AMORTIZE_KEY_READ_MODE_WIN32_H_
#define AMORTIZE_KEY_READ_MODE_WIN32_H_

#include <windows.h>

// The console's input mode for one key read, from the mode found: each key
// at once and without echo; Ctrl-C stays an interrupt rather than a key;
// an arrow or function key comes as one key event, not as the bytes of its
// escape sequence (virtual-terminal input off). The rest stays as found.
inline DWORD key_read_mode(DWORD found) {
  const DWORD off = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;
  return (found & ~off) | ENABLE_PROCESSED_INPUT;
}

#endif  // AMORTIZE_KEY_READ_MODE_WIN32_H_
