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

// The size in bytes of the regular file at this path (UTF-8): 0, or why the
// path names no regular file (the system's error, "is a directory", "not a
// regular file").
const char *RegularFileSize(const char *path, unsigned long long *bytes);

// A file opened for reading, and the system's error number once reading failed.
struct OpenedFile {
    FILE *file;
    int error;
};

// Opens the file at this path (UTF-8) for reading: false, with the error
// number, when it cannot.
bool OpenFile(const char *path, OpenedFile *opened);

// Reads up to count bytes at offset of an OpenedFile; how many it read, or -1
// when reading failed.
long ReadFileAt(void *opened, unsigned long long offset, unsigned char *buffer, long count);
