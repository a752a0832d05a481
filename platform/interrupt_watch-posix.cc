#include "interrupt_watch.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <mutex>
#include <thread>

struct InterruptWatch::State {
  std::mutex mutex;
  std::function<void()> action;
  sigset_t signals;
  // The first signal watched, which also wakes the thread when the watch goes.
  int wake = 0;
  std::atomic<bool> stopping = false;
  std::thread thread;
};

namespace {

// The signals that end the program at once by their default action.
constexpr int watched[] = {SIGINT, SIGTERM, SIGHUP};

void watch(InterruptWatch::State& state) {
  int signal_number = 0;
  while (sigwait(&state.signals, &signal_number) != 0) {
  }
  if (state.stopping) return;
  // The lock is held to the end: the program's own thread, setting another
  // action, never goes on to say that the job it withdrew was done.
  const std::lock_guard lock(state.mutex);
  if (state.action) state.action();
  // Ended by the signal itself, so that the status is the one it gives.
  signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
}

}  // namespace

InterruptWatch::InterruptWatch() : state_(std::make_unique<State>()) {
  sigemptyset(&state_->signals);
  for (const int signal_number : watched) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
      sigaddset(&state_->signals, signal_number);
      if (state_->wake == 0) state_->wake = signal_number;
    }
  }
  if (state_->wake == 0) return;
  pthread_sigmask(SIG_BLOCK, &state_->signals, nullptr);
  state_->thread = std::thread(watch, std::ref(*state_));
}

InterruptWatch::~InterruptWatch() {
  before_ending({});
  if (!state_->thread.joinable()) return;
  state_->stopping = true;
  pthread_kill(state_->thread.native_handle(), state_->wake);
  state_->thread.join();
  // A signal that came meanwhile now ends the program as it would have.
  pthread_sigmask(SIG_UNBLOCK, &state_->signals, nullptr);
}

void InterruptWatch::before_ending(std::function<void()> action) {
  const std::lock_guard lock(state_->mutex);
  state_->action = std::move(action);
}
