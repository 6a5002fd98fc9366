// --first-pass: the encoder's first-pass log, read whole and parsed by the
// core; its frames live as long as the run that read them.
#include "cli/request.h"

#include <stdlib.h>
#include <string.h>

#include "console/files.h"
#include "console/messages.h"
#include "core/readers/first_pass_log.h"

// The request gets a pointer to this log, and the frames are kept in g_frames. Both hold one log
// at a time: the next one read replaces them, so nothing may keep the pointer beyond its run.
static FirstPass g_firstPass;
static FirstPassFrame *g_frames;

// Why the core refused the log, in the words of the message.
static void RefusalText(const FirstPass &log, char *text, int size)
{
    switch (log.refusal) {
    case FIRST_PASS_EMPTY:
        snprintf(text, size, "an empty log: libx265 ignores ffmpeg's -pass; "
                             "give it -x265-params pass=1:stats=FILE");
        break;
    case FIRST_PASS_OTHER_KIND:
        snprintf(text, size, "not a first-pass log of libx264 (-passlogfile) "
                             "or libx265 (-x265-params pass=1:stats=FILE)");
        break;
    case FIRST_PASS_NO_FRAME:
        snprintf(text, size, "its options and no frame");
        break;
    case FIRST_PASS_OUT_OF_ORDER:
        snprintf(text, size, "line %ld: not the next frame in coded order", log.line);
        break;
    case FIRST_PASS_DISPLAY_NUMBER:
        snprintf(text, size, "line %ld: a display number past the frames, or given twice",
                 log.line);
        break;
    // Every other refusal is reported as a malformed line. The caller rules out FIRST_PASS_TAKEN
    // before it calls.
    default:
        snprintf(text, size, "line %ld: not a frame's statistics (in:, out:, type:, tex:, mv:, misc:)",
                 log.line);
    }
}

bool ReadFirstPassOption(Request *request, FILE *err)
{
    if (request->container < 0)
        return true; // refused with the other options that need --container
    const char *path = request->firstPassPath;
    char reason[160];
    char *text = ReadWholeFile(path, request->firstPassBytes, reason, sizeof reason);
    if (!text) {
        FileError(err, "--first-pass", path, reason);
        return false;
    }
    long length = (long)request->firstPassBytes;
    // The room is worked out from the text before parsing, so the array is allocated once, and
    // ReadFirstPass gets the same number as its limit.
    long room = FirstPassRoom(text, length);
    // Releases the frames of an earlier run; on the first run the pointer is null and free does
    // nothing.
    free(g_frames);
    g_frames = (FirstPassFrame *)malloc((size_t)room * sizeof *g_frames);
    if (!g_frames) {
        free(text);
        FileError(err, "--first-pass", path, "too large to read");
        return false;
    }
    g_firstPass = ReadFirstPass(text, length, g_frames, room);
    free(text);
    if (g_firstPass.refusal != FIRST_PASS_TAKEN) {
        RefusalText(g_firstPass, reason, sizeof reason);
        FileError(err, "--first-pass", path, reason);
        return false;
    }
    request->firstPass = &g_firstPass;
    // A log without frames was refused above, so there is a first frame to look at. A wrong type
    // only warns.
    if (!g_frames[0].keyframe) {
        snprintf(reason, sizeof reason, "its first frame is of type %c, no keyframe, "
                                        "as in a log cut out of a longer one", g_frames[0].type);
        FileWarning(err, "--first-pass", path, reason);
    }
    // Relies on the length options having consecutive ids from OPT_FRAMES to OPT_DURATION; one
    // placed outside that range would not be noticed here.
    bool lengthGiven = false;
    for (int id = OPT_FRAMES; id <= OPT_DURATION; ++id)
        lengthGiven = lengthGiven || request->given[id];
    // The log's frame count stands in as if --frames had been typed: 1500 frames give the text
    // "1500" and set given. A length from the user is left alone.
    if (!lengthGiven) {
        snprintf(request->text[OPT_FRAMES], FIELD_TEXT_SIZE, "%.0f", g_firstPass.frames);
        request->given[OPT_FRAMES] = true;
    }
    return true;
}
