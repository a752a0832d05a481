# The Windows build's own part of the tests: what the Linux runners start
# on its side. The runners themselves are Linux programs (fork, ptys, a
# private spooler).
add_executable(console_probe console_probe.cc)
# Its command line in UTF-16, as Windows has it (wmain).
target_link_options(console_probe PRIVATE -municode)
# Serves a command a file that is a named pipe of Windows' own.
add_executable(pipe_feed pipe_feed.cc)
target_link_options(pipe_feed PRIVATE -municode)
# Sets a Windows printer's default orientation.
add_executable(printer_orientation printer_orientation.cc)
target_link_options(printer_orientation PRIVATE -municode)
target_link_libraries(printer_orientation PRIVATE winspool)
# Hands a command Ctrl-Break, which a test cannot send through wine itself.
add_executable(ctrl_break ctrl_break.cc)
target_link_options(ctrl_break PRIVATE -municode)
set_target_properties(console_probe pipe_feed printer_orientation ctrl_break PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${TEST_OUTPUT_DIRECTORY})
