// The files the command-line programs read: a regular file's size from its
// directory entry, and a file's bytes by offset. On Windows the UTF-8 path
// goes through the wide functions, so any name is found.
#pragma once

#include <stdio.h>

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

// The file's bytes, with a 0 after them, on the heap; 0 when it cannot be
// read (why, in reason).
char *ReadWholeFile(const char *path, unsigned long long bytes, char *reason, int size);
