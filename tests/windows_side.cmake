# The Windows build's own part of the tests: what the Linux runners start
# on its side. The runners themselves are Linux programs (fork, ptys, a
# private spooler).
add_executable(console_probe console_probe.cc)
# Its command line in UTF-16, as Windows has it (wmain).
target_link_options(console_probe PRIVATE -municode)
set_target_properties(console_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TEST_OUTPUT_DIRECTORY})
