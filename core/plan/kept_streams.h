// The source's streams a file keeps as they are, as a list of choices names
// them: "a", "s", "t", "all" (every stream but the video), "a:N" or "s:N"
// (the Nth of its kind, from 0, as ffmpeg's 0:a:N), "a:LANG" or "s:LANG" (by
// ISO 639-2 language), split by commas; or "none" alone, which keeps no
// stream (where a front end keeps one by default).
#pragma once

#include "core/source_info.h"

// One choice: which kind, and of those the Nth or those in a language.
struct KeepChoice {
    SourceStreamKind kind;
    bool all;     // every stream but the video
    int number;   // -1 for any
    char language[4];
    bool readable; // false: the text is no choice at all
};

// What a list that is no list of choices is not.
extern const char *const KEEP_GRAMMAR;

// Adds the rows of the source's streams that the list names to kept (count
// of them so far), each once, in the order of the file; false, with the
// choice that is no choice or matches nothing, when one fails.
bool KeepStreams(const char *list, const SourceInfo &source, int *kept, int *count,
                 KeepChoice *failed);

// Why a readable choice matches nothing: "the source has no audio stream 2".
void KeepNoMatchText(const KeepChoice &choice, char *reason, int size);
