/*
 * Turns one typed option value at a time into fields of the Request, choosing the reader by the
 * option's ValueKind. TakeValue is the entry: the value readers hand back null or the reason for a
 * refusal, and the end of TakeValue prints that reason with the option and the value. Values that
 * name files go through RegularFileSize instead, print a FileError with the path and return at
 * once. Options that may repeat append to arrays of MAX_STREAMS entries, whose counts grow only
 * for an accepted value. After a false return the request may hold partial results.
 */
#include "cli/value_readers.h"

#include <string.h>

#include "cli/request.h"
#include "console/files.h"
#include "console/messages.h"
#include "core/field_table.h"
#include "core/name_lists.h"
#include "core/typed_values.h"
#include "source/probe.h"

// The index found is itself the value the callers store or cast to an enum, so the order of a name
// table must match that numbering.
static int FindName(const char *const names[], int count, const char *value)
{
    for (int i = 0; i < count; ++i)
        if (SameTextAnyCase(value, names[i]))
            return i;
    return -1;
}

const int REASON_SIZE = VALUE_REASON_SIZE;

// "not A, B or C", into reason.
static const char *NotOneOf(const char *const names[], int count, char reason[REASON_SIZE])
{
    // Four bytes shorter than reason, because "not " goes in front: a full list of REASON_SIZE - 5
    // characters, those 4 and the closing 0 fill reason exactly.
    char list[REASON_SIZE - 4];
    snprintf(reason, REASON_SIZE, "not %s", ListNames(names, 0, count, list, sizeof list));
    return reason;
}

// "FORMAT:KBPS[@HZ]" into the request's next added track; the reason when
// it is none.
static const char *ReadAddedAudio(const char *value, Request *request, char reason[REASON_SIZE])
{
    if (request->addedCount >= MAX_STREAMS) {
        snprintf(reason, REASON_SIZE, "more than %d audio tracks with --container", MAX_STREAMS);
        return reason;
    }
    // The slot is filled in place but joins the list only when addedCount is raised at the end, so
    // a refused value leaves the count as it was.
    AddedAudio &added = request->added[request->addedCount];
    const char *colon = strchr(value, ':');
    if (!colon)
        return "not FORMAT:KBPS[@HZ]";
    char format[FIELD_TEXT_SIZE], kbps[FIELD_TEXT_SIZE];
    snprintf(format, sizeof format, "%.*s", (int)(colon - value), value);
    // In "aac:128@44100" the colon is at 3 and the @ at 7, so format takes 3 characters and kbps
    // takes 7 - 3 - 1 = 3. Without an @, kbps takes all that follows the colon.
    const char *at = strchr(colon + 1, '@');
    snprintf(kbps, sizeof kbps, "%.*s", at ? (int)(at - colon - 1) : (int)strlen(colon + 1),
             colon + 1);
    added.typed = value;
    added.format = FindName(FORMAT_NAMES, CONTAINER_FORMAT_COUNT, format);
    // The parts are named, not echoed: the message shows the value escaped.
    char list[REASON_SIZE];
    const char *why = 0, *part = "FORMAT";
    // The parts are tested from left to right and the first to fail ends the chain, so part and
    // why describe the same one.
    if (added.format < 0) {
        why = NotOneOf(FORMAT_NAMES, CONTAINER_FORMAT_COUNT, list);
    } else if ((why = ReadKbpsValue(kbps, added.kbps)) != 0) {
        part = "KBPS";
    } else if (at && (why = ReadDigitsValue(at + 1, added.sampleRate)) != 0) {
        part = "HZ";
    }
    if (why) {
        // why may point into list, which is why list and reason are separate buffers: snprintf
        // must not read from the buffer it writes.
        snprintf(reason, REASON_SIZE, "%s %.100s", part, why);
        return reason;
    }
    // ReadDigitsValue fills the rate only when there is an @, so without one it is cleared here.
    if (!at)
        added.sampleRate[0] = '\0';
    request->addedCount += 1;
    return 0;
}

bool TakeValue(int id, const char *value, Request *request, FILE *err)
{
    // The second group is recognised by its place in the enum: the options from OPT_B_TRACKS to
    // OPT_B_SAMPLE_RATE must stay together, with no other group's option between them. The result
    // indexes format, path and fileBytes.
    int group = id >= OPT_B_TRACKS && id <= OPT_B_SAMPLE_RATE ? 1 : 0;
    const char *refusal = 0;
    // refusal may point into this buffer, so it has to live until the message is printed after the
    // switch.
    char reason[REASON_SIZE];
    if ((id == OPT_SOURCE || id == OPT_STREAMS) && !SOURCE_READING) {
        OptionError(err, id, "this build reads no source file: it has no FFmpeg libraries", 0);
        return false;
    }
    ValueKind kind = OptionOf(id).kind;
    switch (kind) {
    case VALUE_NONE:
        break;
    case VALUE_FIELD:
        refusal = ReadFieldValue(FieldById(OptionField(id))->grammar, value, request->text[id], reason);
        break;
    case VALUE_DIGITS:
        refusal = ReadDigitsValue(value, request->text[id]);
        break;
    case VALUE_DURATION:
        refusal = ReadDurationValue(value, request->text + OPT_HOURS);
        break;
    case VALUE_FORMAT:
        request->format[group] = FindName(FORMAT_NAMES, CONTAINER_FORMAT_COUNT, value);
        if (request->format[group] < 0)
            refusal = NotOneOf(FORMAT_NAMES, CONTAINER_FORMAT_COUNT, reason);
        break;
    case VALUE_CONTAINER:
        request->container = FindName(CONTAINER_NAMES, CONTAINER_KINDS, value);
        if (request->container < 0)
            refusal = NotOneOf(CONTAINER_NAMES, CONTAINER_KINDS, reason);
        break;
    case VALUE_MUXER: {
        int muxer = FindName(MUXER_NAMES, MUXER_KINDS, value);
        if (muxer < 0)
            refusal = NotOneOf(MUXER_NAMES, MUXER_KINDS, reason);
        // A failed lookup stores MUXER_FFMPEG, so -1 is not cast to a MuxerKind; the refusal still
        // makes the call return false.
        request->muxer = (MuxerKind)(muxer < 0 ? MUXER_FFMPEG : muxer);
        break;
    }
    case VALUE_VIDEO:
        request->video = FindName(VIDEO_FORMAT_NAMES, VIDEO_FORMAT_COUNT, value);
        if (request->video < 0)
            refusal = NotOneOf(VIDEO_FORMAT_NAMES, VIDEO_FORMAT_COUNT, reason);
        break;
    case VALUE_MODE: {
        int mode = FindName(MODE_NAMES, 2, value);
        if (mode < 0)
            refusal = "not xvid or divx";
        request->mode = (CodecMode)mode;
        break;
    }
    case VALUE_ADDED_AUDIO:
        refusal = ReadAddedAudio(value, request, reason);
        break;
    case VALUE_KEEP:
        if (request->keepCount >= MAX_STREAMS) {
            snprintf(reason, REASON_SIZE, "given more than %d times", MAX_STREAMS);
            refusal = reason;
        } else {
            request->keep[request->keepCount++] = value;
        }
        break;
    case VALUE_ATTACHED_FILE: {
        if (request->attachedCount >= MAX_STREAMS) {
            snprintf(reason, REASON_SIZE, "more than %d streams with --container", MAX_STREAMS);
            refusal = reason;
            break;
        }
        AttachedFile &file = request->attached[request->attachedCount];
        file.path = value;
        const char *why = RegularFileSize(value, &file.bytes);
        // refusal is still null here, so this branch must return false itself: a break would reach
        // the end of the function and report success.
        if (why) {
            char name[32];
            snprintf(name, sizeof name, "--%s", OptionName(id));
            FileError(err, name, value, why);
            return false;
        }
        request->attachedCount += 1;
        break;
    }
    case VALUE_ADDED_FILE:
        if (request->fileCount >= MAX_STREAMS) {
            snprintf(reason, REASON_SIZE, "more than %d streams with --container", MAX_STREAMS);
            refusal = reason;
            break;
        } else {
            AddedFile &file = request->file[request->fileCount];
            const char *why = RegularFileSize(value, &file.bytes);
            if (why) {
                FileError(err, "--add-file", value, why);
                return false;
            }
            file.path = value;
            request->fileCount += 1;
        }
        break;
    case VALUE_RESOLUTION:
        refusal = ReadResolutionValue(value, &request->width, &request->height);
        break;
    case VALUE_LOG: {
        const char *why = RegularFileSize(value, &request->firstPassBytes);
        request->firstPassPath = value;
        if (why) {
            FileError(err, "--first-pass", value, why);
            return false;
        }
        break;
    }
    case VALUE_PATH:
    case VALUE_SOURCE: {
        // Starts at 0 because a failed lookup may leave it unwritten, and it is stored in
        // fileBytes before why is tested.
        unsigned long long bytes = 0;
        const char *why = RegularFileSize(value, &bytes);
        // Only a VALUE_PATH option keeps the size; for a source the lookup just checks that the
        // path names a regular file.
        if (OptionOf(id).kind == VALUE_PATH) {
            request->fileBytes[group] = bytes;
            request->path[group] = value;
        } else {
            request->sourcePath = value;
        }
        if (why) {
            char name[32];
            snprintf(name, sizeof name, "--%s", OptionName(id));
            FileError(err, name, value, why);
            return false;
        }
        break;
    }
    }
    if (refusal)
        OptionError(err, id, refusal, value);
    return !refusal;
}
