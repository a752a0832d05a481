/*
 * Protects the standard descriptors first, then ignores SIGPIPE so writes fail with EPIPE.
 */
#include "prepare_process.h"

#include <signal.h>

#include "standard_streams.h"

void prepare_process() {
  keep_standard_streams_apart();
  signal(SIGPIPE, SIG_IGN);
}
