#include "interrupt_watch.h"

#include <pthread.h>
#include <signal.h>

#include <mutex>
#include <thread>

struct InterruptWatch::State {
  std::mutex mutex;
  std::function<void()> action;
  sigset_t signals;
};

namespace {

// The signals that end the program at once by their default action.
constexpr int watched[] = {SIGINT, SIGTERM, SIGHUP};

void watch(const std::shared_ptr<InterruptWatch::State>& state) {
  int signal_number = 0;
  while (sigwait(&state->signals, &signal_number) != 0) {
  }
  // The lock is held to the end: the program's own thread, setting another
  // action, never goes on to say that the job it withdrew was done.
  const std::lock_guard lock(state->mutex);
  if (state->action) state->action();
  // Ended by the signal itself, so that the status is the one it gives.
  signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
}

}  // namespace

InterruptWatch::InterruptWatch() : state_(std::make_shared<State>()) {
  sigemptyset(&state_->signals);
  for (const int signal_number : watched) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
      sigaddset(&state_->signals, signal_number);
    }
  }
  pthread_sigmask(SIG_BLOCK, &state_->signals, nullptr);
  // The thread holds the state: it outlives the watch, and the process ends it.
  std::thread(watch, state_).detach();
}

InterruptWatch::~InterruptWatch() { before_ending({}); }

void InterruptWatch::before_ending(std::function<void()> action) {
  const std::lock_guard lock(state_->mutex);
  state_->action = std::move(action);
}
