#include "interrupt_watch.h"

// The console's control handler (see prepare_process) ends the program;
// the spooler drops the document that was left unfinished.
struct InterruptWatch::State {};

InterruptWatch::InterruptWatch() = default;
InterruptWatch::~InterruptWatch() = default;

void InterruptWatch::before_ending(std::function<void()>) {}
