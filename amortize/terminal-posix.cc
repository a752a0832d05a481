// The terminal's mode through termios; signals that end or stop the program
// put the settings back first.

#include "terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace {

// A signal handler cannot reach an object, so the settings it restores are
// kept here, written only while no handler is installed.
int terminal_fd = -1;
termios saved_settings;
termios key_settings;

constexpr int handled_signals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,
                                   SIGALRM, SIGUSR1, SIGUSR2, SIGTSTP};
struct sigaction previous_actions[std::size(handled_signals)];
// A signal ignored by whoever started the program stays ignored.
bool handler_installed[std::size(handled_signals)];

void restore_then_take_default_action(int signal_number);

void install_handler(int signal_number) {
  struct sigaction action {};
  action.sa_handler = restore_then_take_default_action;
  sigemptyset(&action.sa_mask);
  for (const int other : handled_signals) sigaddset(&action.sa_mask, other);
  sigaction(signal_number, &action, nullptr);
}

// Only async-signal-safe calls below.
void restore_then_take_default_action(int signal_number) {
  const int saved_errno = errno;
  tcsetattr(terminal_fd, TCSANOW, &saved_settings);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  raise(signal_number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  // Still running: the signal stopped the program and it has been continued.
  // Blocked again until the handler returns: a stop signal that comes
  // meanwhile would run the handler inside itself, and a storm of them
  // would run the stack out.
  sigprocmask(SIG_BLOCK, &unblock, nullptr);
  install_handler(signal_number);
  tcsetattr(terminal_fd, TCSANOW, &key_settings);
  errno = saved_errno;
}

}  // namespace

KeyModeGuard::KeyModeGuard(SystemHandle terminal) {
  const int fd = static_cast<int>(terminal.value);
  if (tcgetattr(fd, &saved_settings) != 0) return;
  terminal_fd = fd;
  key_settings = saved_settings;
  key_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  key_settings.c_cc[VMIN] = 1;
  key_settings.c_cc[VTIME] = 0;
  for (std::size_t i = 0; i < std::size(handled_signals); ++i) {
    sigaction(handled_signals[i], nullptr, &previous_actions[i]);
    handler_installed[i] = previous_actions[i].sa_handler != SIG_IGN;
    if (handler_installed[i]) install_handler(handled_signals[i]);
  }
  // Should the switch fail, the read goes on in line mode: slower, not wrong.
  tcsetattr(fd, TCSANOW, &key_settings);
}

// The handlers go before the settings are put back: a stop signal caught
// after the settings would switch the terminal to key mode again once the
// program is continued. The signals wait meanwhile, so that none finds the
// handlers gone and the terminal still in key mode; they are taken after,
// with the actions the program had before.
KeyModeGuard::~KeyModeGuard() {
  if (terminal_fd < 0) return;
  sigset_t handled;
  sigemptyset(&handled);
  for (const int signal_number : handled_signals) sigaddset(&handled, signal_number);
  sigset_t previous_mask;
  sigprocmask(SIG_BLOCK, &handled, &previous_mask);
  for (std::size_t i = 0; i < std::size(handled_signals); ++i) {
    if (handler_installed[i]) sigaction(handled_signals[i], &previous_actions[i], nullptr);
  }
  tcsetattr(terminal_fd, TCSANOW, &saved_settings);
  terminal_fd = -1;
  sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
}
