// The names of the files dropped onto the page, as it holds them.
#pragma once

// A name as long as a system's file names are (255 bytes), and its
// terminator: an attached file's is held whole, so that its bytes and its
// type count as --attach counts them.
const int FILE_NAME_SIZE = 256;

// The name into text (of size bytes), cut where it must be at the start of
// a character, never inside one, as it is UTF-8.
void KeepName(char *text, int size, const char *name);
