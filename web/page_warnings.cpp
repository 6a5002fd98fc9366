/*
 * Turns the plan's findings into sentences, one a line, in the order the plan lists them.
 * PageWarnings picks the wording by the finding's kind and appends each line to the caller's
 * buffer, while StreamName supplies the name of the stream a length belongs to. Findings of other
 * kinds add nothing.
 */
#include "web/page_warnings.h"

#include <stdio.h>

#include "core/plan/finding_text.h"

// The stream a length is of, as the page shows it.
static void StreamName(const PageState &page, const Subject &subject, char *text, int size)
{
    const PlanRequest &p = page.planned;
    // What the index counts depends on the kind: the audio groups, the request's list of kept
    // streams, or its added files.
    int i = subject.index;
    char row[AUDIO_ROW_NAME_SIZE];
    if (subject.kind == SUBJECT_GROUP) {
        snprintf(text, size, "%s's file %s", AudioRowName(page, i, row), page.streams.fileName[i]);
    } else if (subject.kind == SUBJECT_KEPT) {
        // Named as its row: its kind and its number among its kind's.
        const SourceStream &s = p.source->streams[p.kept[i]];
        // Counts the earlier streams of the same kind, so numbers start at 0: with one video and
        // two audio streams in that order, the last is number 1.
        int number = 0;
        for (int k = 0; k < p.kept[i]; ++k)
            number += p.source->streams[k].kind == s.kind;
        snprintf(text, size, "The kept %s %c:%d", SOURCE_KIND_NAMES[s.kind], SOURCE_KIND_NAMES[s.kind][0],
                 number);
    } else {
        snprintf(text, size, "%s", p.file[i].path);
    }
}

void PageWarnings(const PageState &page, char *text, int size)
{
    int used = 0;
    text[0] = '\0';
    // snprintf returns the length it wanted to write, so a cut line can push used past size; the
    // test ends the loop before size - used could reach 0 or less.
    for (int i = 0; i < page.plan.findingCount && used < size; ++i) {
        const Finding &f = page.plan.finding[i];
        char line[320], name[160], a[32], b[32], row[AUDIO_ROW_NAME_SIZE];
        switch (f.kind) {
        case FIND_WASTE:
            snprintf(line, sizeof line, "%s: %s.", AudioRowName(page, f.subject.index, row), f.text);
            break;
        case FIND_LENGTH_DIFFERS:
            StreamName(page, f.subject, name, sizeof name);
            WriteLength(f.number[0], a, sizeof a);
            WriteLength(f.number[1], b, sizeof b);
            snprintf(line, sizeof line, "%s lasts %s, the video %s.", name, a, b);
            break;
        case FIND_FIRST_PASS_LENGTH:
            // Here number[0] is the frame count, so the two lengths sit one place later than in
            // the case above.
            WriteLength(f.number[1], a, sizeof a);
            WriteLength(f.number[2], b, sizeof b);
            snprintf(line, sizeof line, "The first-pass log's %.0f frames (%s) are the length, not the %s typed.",
                     f.number[0], a, b);
            break;
        case FIND_VIDEO_OVER_PLAYERS:
        case FIND_MUX_OVER_PLAYERS:
            WritePlayerLimit(f, name, sizeof name);
            // Drops the first letter of the limit's text and puts a capital T in its place.
            snprintf(line, sizeof line, "T%s.", name + 1); // "the ..." as a sentence
            break;
        default: // a fatal finding, or the result's
            // Goes on to the next finding, past the append below, as line holds nothing yet.
            continue;
        }
        used += snprintf(text + used, size - used, "%s%s", used ? "\n" : "", line);
    }
}
