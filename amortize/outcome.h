#ifndef AMORTIZE_OUTCOME_H_
#define AMORTIZE_OUTCOME_H_

// How a run ended; main turns it into the exit status.
enum class Outcome {
  done,
  end_of_input,      // input ended while a key or an answer was awaited
  divide_by_zero,    // the payment formula divided by zero
  file_not_created,  // the schedule went to the console only
  file_not_written,  // writing or closing the schedule file failed
};

// What main needs of a run's end: the status, and the reason it tells.
struct RunEnd {
  Outcome outcome;
  // The system's code for the schedule file's failure (file_not_created,
  // file_not_written), as the file gave it.
  int file_error = 0;
};

#endif  // AMORTIZE_OUTCOME_H_
