// What the command-line programs say on standard error, and how they show what was typed.
#pragma once

#include <stdio.h>

// The text with each control character (C0, DEL, and C1 as UTF-8 encodes it)
// as a backslash and three octal digits, so no typed byte reaches the
// terminal as a command.
void PrintEscaped(const char *text, FILE *err);
// The same text, escaped, into out of size bytes: as much of it as fits whole.
void Escape(const char *text, char *out, int size);

// "PROGRAM: KIND NAME: REASON", then ": 'VALUE'" when there is a value.
void ProgramLine(FILE *err, const char *program, const char *kind, const char *name,
                 const char *reason, const char *value);

// "ondrel-cli: NAME: REASON", then ": 'VALUE'" when there is a value; and the
// same line as a warning, "ondrel-cli: warning: NAME: REASON: 'VALUE'".
void UsageError(FILE *err, const char *name, const char *reason, const char *value);
void UsageWarning(FILE *err, const char *name, const char *reason, const char *value);

// "ondrel-cli: NAME: 'PATH': REASON", for a file the option names; and the
// same line as a warning, "ondrel-cli: warning: NAME: 'PATH': REASON".
void FileError(FILE *err, const char *name, const char *path, const char *reason);
void FileWarning(FILE *err, const char *name, const char *path, const char *reason);

// One option of --help: its names and value (left), then what it does from
// the column on, each line break of help continuing at that column.
void PrintHelpEntry(const char *left, const char *help, int column, FILE *out);

// The line after a usage error that --help answers.
void TryHelp(FILE *err);

// The edits that turn a into b (insert, delete, replace, or swap two
// neighbours), counted up to limit + 1.
int EditDistance(const char *a, const char *b, int limit);
