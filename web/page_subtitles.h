// The subtitle files of the stream list: each read by the core's subtitle
// reader in the page's worker, and counted as ondrel-cli's --add-file counts
// it. The address names them and holds none: a file named there is counted
// once it is dropped again.
#pragma once

#include "core/containers/container_registry.h"
#include "core/containers/container_settings.h"
#include "core/field_text.h"
#include "web/address_keys.h"

const int MAX_PAGE_SUBTITLES = 8;

struct PageSubtitles {
    int count;
    bool read[MAX_PAGE_SUBTITLES]; // since the page opened: its events count
    SubtitleTrack track[MAX_PAGE_SUBTITLES];
    char name[MAX_PAGE_SUBTITLES][FIELD_TEXT_SIZE];
};

// What the worker hands the page for a file: the reader's verdict and, when
// it took the file, the track its events make.
struct SubtitleReading {
    SubtitleStreamInfo info;
    SubtitleTrack track;
};

// The file's events, as the core's reader gives them through read.
SubtitleReading ReadSubtitleFile(ReadBytes read, void *context, unsigned long long fileBytes);

// A read file as the next row, or in the row of its name (one named by an
// address, or read before); false when the reader refused it or the list is
// full.
bool AddSubtitles(PageSubtitles *subtitles, const SubtitleReading &reading, const char *name);
void RemoveSubtitles(PageSubtitles *subtitles, int i);

// The address's pairs "subtitle1=NAME", ...
void AppendSubtitlesAddress(const PageSubtitles &subtitles, AppendPair append, void *context);
// One pair: -1 when the key is none of theirs, else whether it is one taken
// (a name, not seen before). Complete when the rows named are 1 to count.
int ReadSubtitlesPair(PageSubtitles *subtitles, bool seen[MAX_PAGE_SUBTITLES], const char *key,
                      const char *value);
bool SubtitlesComplete(const PageSubtitles &subtitles, const bool seen[MAX_PAGE_SUBTITLES]);
