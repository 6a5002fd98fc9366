/*
 * Resolves a comma-separated list of choices to row indexes of the source's streams. KeepStreams
 * cuts the list into items, ReadChoice parses each, and KeepMatching appends the rows it names
 * before the next item is read. The first item that cannot be read or matches nothing ends the
 * work, and its choice goes back to the caller, for KeepNoMatchText to word when it was readable.
 */
#include "core/plan/kept_streams.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>


// "a", "s", "t", "all", "a:N", "s:N", "a:LANG" or "s:LANG", of `length` bytes.
static bool ReadChoice(const char *text, int length, KeepChoice *choice)
{
    memset(choice, 0, sizeof *choice);
    // 0 names the first stream of a kind, so "any" needs a value of its own.
    choice->number = -1;
    if (length == 3 && strncmp(text, "all", 3) == 0) {
        choice->all = true;
        return true;
    }
    if (length < 1)
        return false;
    if (text[0] == 'a')
        choice->kind = SOURCE_AUDIO;
    else if (text[0] == 's')
        choice->kind = SOURCE_SUBTITLE;
    else if (text[0] == 't')
        choice->kind = SOURCE_ATTACHMENT;
    else
        return false;
    if (length == 1)
        return true;
    // Attachments are chosen only as a whole: "t:0" is refused, as is "a:" with nothing after the
    // colon.
    if (text[1] != ':' || choice->kind == SOURCE_ATTACHMENT || length < 3)
        return false;
    const char *after = text + 2;
    int rest = length - 2;
    bool digits = true, letters = rest == 3;
    for (int i = 0; i < rest; ++i) {
        digits = digits && isdigit((unsigned char)after[i]);
        letters = letters && islower((unsigned char)after[i]);
    }
    // Four digits at most, which keeps the number far within an int; "a:12345" is no language
    // either and is refused.
    if (digits && rest <= 4) {
        choice->number = 0;
        for (int i = 0; i < rest; ++i)
            choice->number = choice->number * 10 + (after[i] - '0');
        return true;
    }
    if (!letters)
        return false;
    // The fourth byte is still 0 from the memset and ends the string.
    memcpy(choice->language, after, 3);
    return true;
}

static bool Matches(const KeepChoice &choice, const SourceStream &s, int numberOfKind)
{
    if (choice.all)
        return s.kind == SOURCE_AUDIO || s.kind == SOURCE_SUBTITLE || s.kind == SOURCE_ATTACHMENT;
    if (s.kind != choice.kind)
        return false;
    if (choice.number >= 0)
        return numberOfKind == choice.number;
    return !choice.language[0] || strcmp(s.language, choice.language) == 0;
}

// Adds the source's streams that match, each once, in the order of the file.
static bool KeepMatching(const KeepChoice &choice, const SourceInfo &source, int *kept, int *count)
{
    int rows = source.streamCount < SOURCE_STREAMS_MAX ? source.streamCount : SOURCE_STREAMS_MAX;
    int ofKind[SOURCE_KINDS] = {};
    bool found = false;
    for (int i = 0; i < rows; ++i) {
        const SourceStream &s = source.streams[i];
        // Counts each row of the kind, matched or not, so that the number is the stream's place
        // among its kind: after a video and one audio stream, the next audio is 1.
        bool match = Matches(choice, s, ofKind[s.kind]++);
        // A row already listed still counts as found, so "a,a:0" succeeds and adds nothing twice.
        found = found || match;
        bool listed = false;
        for (int k = 0; k < *count; ++k)
            listed = listed || kept[k] == i;
        if (match && !listed)
            kept[(*count)++] = i;
    }
    return found;
}

void KeepNoMatchText(const KeepChoice &choice, char *reason, int size)
{
    if (choice.all) {
        snprintf(reason, size, "the source has no audio, subtitle or attachment stream");
        return;
    }
    const char *kind = SOURCE_KIND_NAMES[choice.kind];
    if (choice.number >= 0)
        snprintf(reason, size, "the source has no %s stream %d", kind, choice.number);
    else if (choice.language[0])
        snprintf(reason, size, "the source has no %s stream in %s", kind, choice.language);
    else
        snprintf(reason, size, "the source has no %s stream", kind);
}

const char *const KEEP_GRAMMAR = "not none, a, s, t, all, a:N, s:N, a:LANG or s:LANG";

bool KeepStreams(const char *list, const SourceInfo &source, int *kept, int *count,
                 KeepChoice *failed)
{
    // Only as the whole list: in "a,none" the second item is no choice and fails.
    if (strcmp(list, "none") == 0)
        return true;
    for (const char *item = list;;) {
        int length = (int)strcspn(item, ",");
        // An empty item, as in "a,," or an empty list, has length 0 and fails here.
        if (!ReadChoice(item, length, failed)) {
            failed->readable = false;
            return false;
        }
        failed->readable = true;
        // Rows added by earlier items stay in kept when a later one fails.
        if (!KeepMatching(*failed, source, kept, count))
            return false;
        if (!item[length])
            return true;
        item += length + 1;
    }
}
