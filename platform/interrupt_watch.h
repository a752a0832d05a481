#ifndef PLATFORM_INTERRUPT_WATCH_H_
#define PLATFORM_INTERRUPT_WATCH_H_

#include <functional>
#include <memory>

// Watches for an interrupt (Ctrl-C) or a request to end (SIGTERM, a closed
// terminal's SIGHUP) while the program runs. Each still ends the program as
// before, with the status a shell shows for it, but first runs the action
// set, on the watch's own thread: a job the program will not finish is
// withdrawn rather than left in a queue. Signals the program was started
// with ignored stay ignored. On Windows, where a document its process
// leaves unfinished is dropped by the spooler, the action is never run.
class InterruptWatch {
 public:
  // Made before any other thread: on POSIX the signals are blocked from
  // here on and waited for on a thread of the watch's own, which goes with
  // the watch.
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // What to do before an interrupt ends the program; an empty one does
  // nothing. Setting a new one waits for one that is running to end, so
  // that what it uses can go once this returns.
  void before_ending(std::function<void()> action);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

#endif  // PLATFORM_INTERRUPT_WATCH_H_
