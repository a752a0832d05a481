#ifndef AMORTIZE_DIALOGUE_H_
#define AMORTIZE_DIALOGUE_H_

#include <optional>

#include "console.h"
#include "loan.h"
#include "outcome.h"
#include "schedule.h"

// 25 line ends: the old screen scrolls away.
void clear_screen(Console& console);

// The opening question, asked until the key is y or n: 'Y' or 'N'.
// Empty at the end of input.
std::optional<char> ask_payment_mode(Console& console);

struct LoanAnswers {
  Outcome outcome;  // done, end_of_input or divide_by_zero
  LoanState loan;   // amount, rates and payment, when done
};

// Every question of the dialogue, and the payment worked out when asked for.
LoanAnswers ask_loan(Console& console);

// The whole run: the dialogue, then the schedule.
RunEnd run_amortize(Console& console, const FileCreator& create_file);

#endif  // AMORTIZE_DIALOGUE_H_
