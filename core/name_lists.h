// Names as a sentence lists them.
#pragma once

// The names first to end - 1 ("avi, mkv or mp4"), into text of size bytes;
// returns text.
const char *ListNames(const char *const names[], int first, int end, char *text, int size);
