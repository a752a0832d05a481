#ifndef PLATFORM_PREPARE_PROCESS_H_
#define PLATFORM_PREPARE_PROCESS_H_

// What a shell shows for a program that an interrupt (Ctrl-C) ended:
// 128 + SIGINT.
inline constexpr int interrupted_status = 130;

// Readies the process before any file is opened or any output written:
// - no file the program opens takes a missing standard stream's place
//   (keep_standard_streams_apart);
// - a pipe or connection that closes is a failed write to report, never a
//   silent end by SIGPIPE that leaves a file cut short;
// - an interrupt ends the program with `interrupted_status`: on POSIX by the
//   signal's own default action, on Windows (Ctrl-C, Ctrl-Break) through a
//   console control handler, without which the status would be Windows'
//   STATUS_CONTROL_C_EXIT rather than what a shell shows;
// - on Windows, a drive or printer that is not ready is a failure to
//   report, not a question in a dialogue box.
void prepare_process();

#endif  // PLATFORM_PREPARE_PROCESS_H_
