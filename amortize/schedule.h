#ifndef AMORTIZE_SCHEDULE_H_
#define AMORTIZE_SCHEDULE_H_

#include <cstdint>
#include <functional>

#include "console.h"
#include "loan.h"
#include "outcome.h"

using FileCreator = std::function<CreatedFile(const char* name)>;

inline constexpr char schedule_file_name[] = "amortize.txt";

struct ScheduleEnd {
  Outcome outcome;
  // 32 bits: long schedules (a payment of 30 on 1000000 takes 33334 months)
  // count on without wrapping.
  std::int32_t month_number;
  // The system's code for the schedule file's failure (file_not_created,
  // file_not_written), as the file gave it.
  int file_error = 0;
};

// The schedule of `loan` (its amount, monthly rate and payment), month by
// month on the console and in the schedule file, with a pause after every
// twelfth month, then the closing message.
ScheduleEnd print_schedule(Console& console, const FileCreator& create_file, const LoanState& loan);

// The rule line under a row, on the console and in `file` when there is one.
void print_rule(Console& console, OutputFile* file);

#endif  // AMORTIZE_SCHEDULE_H_
