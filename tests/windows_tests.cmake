# The end-to-end cases that apply to the Windows programs, run through wine.
# Left out: the cases on a POSIX terminal (a pty) and on the spooler through
# libcups; the Windows console has cases of its own.
add_end_to_end_test(amortize_run_test)
