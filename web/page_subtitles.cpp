/*
 * Keeps the page's list of subtitle files in three parallel arrays (name, track, read flag),
 * filled from dropped files or from the address. A dropped file is read into a track first, then
 * stored under its name. An address restores names only, so such a row stays unread until a file
 * of the same name arrives and takes it over.
 */
#include "web/page_subtitles.h"

#include <stdio.h>
#include <string.h>

#include "web/address_keys.h"
#include "web/file_names.h"

SubtitleReading ReadSubtitleFile(ReadBytes read, void *context, unsigned long long fileBytes)
{
    // The refusal is set before the format is tested, so an unrecognised file returns as not
    // subtitles, with format -1, which AddSubtitles turns away.
    SubtitleReading reading = {};
    int format = SubtitleFormatOf(read, context, fileBytes);
    reading.info.format = -1;
    reading.info.refusal = SUBTITLE_NOT_SUBTITLES;
    if (format < 0)
        return reading;
    // The track must exist before the read, whose callback adds events to it, and is finished only
    // once the stream's info is known.
    reading.track = NewSubtitleTrack(format);
    reading.info = ReadSubtitleStream(read, context, fileBytes, AddSubtitleEventTo, &reading.track);
    FinishSubtitleTrack(&reading.track, reading.info);
    return reading;
}

bool AddSubtitles(PageSubtitles *subtitles, const SubtitleReading &reading, const char *name)
{
    char kept[FIELD_TEXT_SIZE];
    KeepName(kept, sizeof kept, name);
    int i = 0;
    while (i < subtitles->count && strcmp(subtitles->name[i], kept) != 0)
        ++i;
    // A full list still takes a file whose name it holds: the search then stops below the maximum.
    if (reading.info.format < 0 || i == MAX_PAGE_SUBTITLES)
        return false;
    // Grows by one only for a new name; a known one is overwritten in place.
    subtitles->count += i == subtitles->count;
    subtitles->read[i] = true;
    subtitles->track[i] = reading.track;
    memcpy(subtitles->name[i], kept, sizeof kept);
    return true;
}

void RemoveSubtitles(PageSubtitles *subtitles, int i)
{
    if (i < 0 || i >= subtitles->count)
        return;
    // For the last row this is 0 and nothing moves.
    int after = subtitles->count - i - 1;
    memmove(&subtitles->read[i], &subtitles->read[i + 1], after * sizeof subtitles->read[0]);
    memmove(&subtitles->track[i], &subtitles->track[i + 1], after * sizeof subtitles->track[0]);
    memmove(&subtitles->name[i], &subtitles->name[i + 1], after * sizeof subtitles->name[0]);
    --subtitles->count;
}

void AppendSubtitlesAddress(const PageSubtitles &subtitles, AppendPair append, void *context)
{
    char key[FIELD_TEXT_SIZE];
    for (int i = 0; i < subtitles.count; ++i) {
        snprintf(key, sizeof key, "subtitle%d", i + 1);
        append(context, key, subtitles.name[i]);
    }
}

int ReadSubtitlesPair(PageSubtitles *subtitles, bool seen[MAX_PAGE_SUBTITLES], const char *key,
                      const char *value)
{
    int n = NumberedKey(key, "subtitle", MAX_PAGE_SUBTITLES, 0);
    if (!n)
        return -1;
    if (seen[n - 1] || !value[0])
        return false;
    seen[n - 1] = true;
    // Pairs may come in any order, so the count is the highest number seen: "subtitle3" alone
    // makes it 3, and SubtitlesComplete then fails on row 1.
    if (n > subtitles->count)
        subtitles->count = n;
    subtitles->read[n - 1] = false;
    snprintf(subtitles->name[n - 1], FIELD_TEXT_SIZE, "%s", value);
    return true;
}

bool SubtitlesComplete(const PageSubtitles &subtitles, const bool seen[MAX_PAGE_SUBTITLES])
{
    for (int i = 0; i < subtitles.count; ++i)
        if (!seen[i])
            return false;
    return true;
}
