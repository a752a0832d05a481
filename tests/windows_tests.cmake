# The end-to-end cases that apply to the Windows programs, run through wine.
# Left out: the cases on a POSIX terminal (a pty) and on the spooler through
# libcups; the Windows console has cases of its own.
add_end_to_end_test(amortize_run_test)
# A named pipe for a printer is POSIX's: Windows has none.
add_end_to_end_test(print_run_test
  FILTER "-PrintRun.PrinterPipeClosedMidJobIsAFailure:PrintRun.PipeWithoutReaderIsNoPrinter")
# Windows' printers are the private spooler's queues, as wine lists them:
# one spooler's at a time, for wine keeps one list of printers (and of
# printer devices) per prefix.
if(PRINT_SPOOLER)
  add_end_to_end_test(print_windows_test private_spooler PROPERTIES RESOURCE_LOCK wine_printers)
  # PRN and LPT1 to LPT9 reach a file through links in the runner's prefix.
  target_compile_definitions(print_windows_test PRIVATE WINE_PREFIX="${CMAKE_BINARY_DIR}/wine-prefix")
endif()
