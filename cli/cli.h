// ondrel-cli: the dialog's calculation from a command line.
#pragma once

#include <stdio.h>

// Exit statuses.
const int EXIT_RATE_OK = 0;  // the bit rate is in range (blue)
const int EXIT_RATE_BAD = 1; // it is not (red); the result is still printed
const int EXIT_USAGE = 2;
const int EXIT_TROUBLE = 3;  // out of memory, or the output could not be written

// Runs one command line (argv[0] is the program's name; arguments in UTF-8),
// printing the result to out and a usage error to err. Returns the exit status.
// May be called again: every run starts from the dialog's start-up state.
// The caller sets the floating-point environment first, on Windows.
int RunCli(int argc, char **argv, FILE *out, FILE *err);
