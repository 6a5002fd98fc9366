/*
 * Turns the findings of a plan into messages that name the options the user typed. SayFindings
 * sends refusals to SayRefusal and warnings to the writer for their kind. A finding brings a kind,
 * a subject with an index, numbers or a ready text; paths and typed values are looked up in the
 * request, so it must be the one the plan was made from. What an index or a number means depends
 * on the kind of the finding and of its subject, and each branch reads them accordingly.
 */
#include "cli/plan_messages.h"

#include <string.h>

#include "console/finding_words.h"
#include "console/messages.h"
#include "core/containers/chapter_list.h"
#include "source/probe.h"

// "--NAME" of an option.
static const char *Dashed(int option, char name[32])
{
    // The size is written out because an array parameter is a pointer, whose sizeof would not be
    // 32. The buffer is the caller's and must last until the returned text is printed.
    snprintf(name, 32, "--%s", OptionName(option));
    return name;
}

// "--a-file lasts 0:00:30.0, the video 1:30:00.0", with what names the stream.
static void SayLength(const Request &request, const Finding &f, FILE *err)
{
    char label[32], name[32];
    const char *path = 0;
    // The index counts in the list that the kind selects: 0 or 1 for a group, a place in
    // request.kept, or else a place in request.file.
    int i = f.subject.index;
    switch (f.subject.kind) {
    case SUBJECT_GROUP:
        snprintf(label, sizeof label, "%s", Dashed(OptionForGroup(i, OPT_A_FILE), name));
        break;
    case SUBJECT_KEPT:
        // Two steps: kept holds places in the source's list of streams, and that stream's own
        // index is printed. If kept[0] is 2 and the stream there has index 3, the label is "--keep
        // 0:3".
        snprintf(label, sizeof label, "--keep 0:%d", request.source->streams[request.kept[i]].index);
        break;
    default:
        snprintf(label, sizeof label, "--add-file");
        // Kept apart from the label, as a path may be longer than its 32 bytes and has to go
        // through PrintEscaped.
        path = request.file[i].path;
    }
    char text[32], video[32];
    WriteLength(f.number[0], text, sizeof text);
    WriteLength(f.number[1], video, sizeof video);
    fprintf(err, "ondrel-cli: warning: %s", label);
    if (path) {
        fputs(" '", err);
        PrintEscaped(path, err);
        fputc('\'', err);
    }
    fprintf(err, " lasts %s, the video %s\n", text, video);
}

// The first pass's frames, which count, against the duration given.
static void SayFirstPassLength(const Request &request, const Finding &f, FILE *err)
{
    // number[0] is the count of frames, number[1] their length and number[2] the length given.
    char frames[32], given[32], reason[128];
    WriteLength(f.number[1], frames, sizeof frames);
    WriteLength(f.number[2], given, sizeof given);
    snprintf(reason, sizeof reason, "its %.0f frames (%s) are the length, not the %s given",
             f.number[0], frames, given);
    FileWarning(err, "--first-pass", request.firstPassPath, reason);
}

// A refusal or warning of a group's format: of its file when it has one.
static void SayOfGroup(const Request &request, int g, const char *reason, bool warning, FILE *err)
{
    char name[32];
    int fileOption = OptionForGroup(g, OPT_A_FILE);
    // With a file given the message carries its path, otherwise the name of the format. A format
    // left out is -1, which must not index the names, so AC3, the default, is shown.
    if (request.given[fileOption])
        (warning ? FileWarning : FileError)(err, Dashed(fileOption, name), request.path[g], reason);
    else
        (warning ? UsageWarning : UsageError)(err, Dashed(OptionForGroup(g, OPT_A_FORMAT), name),
                                              reason, FORMAT_NAMES[request.format[g] >= 0 ? request.format[g] : FORMAT_AC3]);
}

static void SayStreamLimit(const Request &request, const Finding &f, FILE *err)
{
    char reason[96];
    int i = f.subject.index;
    // The subject decides which option is blamed for the limit.
    switch (f.subject.kind) {
    case SUBJECT_GROUP_TRACKS: {
        int option = OptionForGroup(i, OPT_A_TRACKS);
        // Group A's message speaks of its own tracks, group B's of the total.
        snprintf(reason, sizeof reason, "more than %d audio tracks%s with --container", MAX_STREAMS,
                 i == 0 ? "" : " in all");
        OptionError(err, option, reason, request.text[option]);
        break;
    }
    case SUBJECT_ADDED:
        snprintf(reason, sizeof reason, "more than %d audio tracks in all with --container",
                 MAX_STREAMS);
        OptionError(err, OPT_ADD_AUDIO, reason, request.added[i].typed);
        break;
    case SUBJECT_KEPT:
        snprintf(reason, sizeof reason, "more than %d streams besides the video", MAX_STREAMS);
        OptionError(err, OPT_KEEP, reason, 0);
        break;
    case SUBJECT_FILE:
        snprintf(reason, sizeof reason, "more than %d streams in all with --container", MAX_STREAMS);
        FileError(err, "--add-file", request.file[i].path, reason);
        break;
    default:
        snprintf(reason, sizeof reason, "more than %d streams in all with --container", MAX_STREAMS);
        OptionError(err, OPT_ATTACH, reason, 0);
    }
}

static void SayRefusal(const Request &request, const Finding &f, FILE *err)
{
    char reason[128], list[64];
    int i = f.subject.index;
    // request.container is -1 until --container is read, so a refusal may come here only once a
    // container is chosen.
    const char *container = CONTAINER_NAMES[request.container];
    switch (f.kind) {
    case FIND_MUXER_WRITES_OTHERS:
        snprintf(reason, sizeof reason, "%s writes %s only", MUXER_NAMES[request.muxer],
                 WrittenContainers(request.muxer, list, sizeof list));
        OptionError(err, OPT_MUXER, reason, MUXER_NAMES[request.muxer]);
        break;
    case FIND_REFUSED:
        if (f.subject.kind == SUBJECT_VIDEO)
            OptionError(err, OPT_VCODEC, f.text, VIDEO_FORMAT_NAMES[request.video]);
        else if (f.subject.kind == SUBJECT_GROUP)
            SayOfGroup(request, i, f.text, false, err);
        else if (f.subject.kind == SUBJECT_ADDED)
            OptionError(err, OPT_ADD_AUDIO, f.text, request.added[i].typed);
        else
            FileError(err, "--add-file", request.file[i].path, f.text);
        break;
    case FIND_KEYINT_RANGE:
        // The range is added when number[0] is 1 or more, where the bare words would not say what
        // is wrong; at 0 they are enough.
        snprintf(reason, sizeof reason, "not a keyframe interval%s",
                 f.number[0] >= 1 ? ": 1 to 2147483647" : "");
        OptionError(err, OPT_KEYINT, reason, request.text[OPT_KEYINT]);
        break;
    case FIND_BFRAMES_RANGE:
        snprintf(reason, sizeof reason, "not 0 to %d", MAX_BFRAMES);
        OptionError(err, OPT_BFRAMES, reason, request.text[OPT_BFRAMES]);
        break;
    case FIND_TOO_MANY_STREAMS:
        SayStreamLimit(request, f, err);
        break;
    case FIND_SAMPLE_RATE: {
        // number[1] carries the index of a format, held as a floating-point number and cast back.
        const char *format = FORMAT_NAMES[(int)f.number[1]];
        // The message follows where the rate came from: typed in the group's own sample rate
        // option, typed inside an --add-audio value, or read from a file. A group with a file
        // takes the last branch, even when a rate was typed.
        if (f.subject.kind == SUBJECT_GROUP && !request.given[OptionForGroup(i, OPT_A_FILE)]) {
            int option = OptionForGroup(i, OPT_A_SAMPLE_RATE);
            snprintf(reason, sizeof reason, "not a sample rate of %s", format);
            OptionError(err, option, reason, request.text[option]);
        } else if (f.subject.kind == SUBJECT_ADDED) {
            snprintf(reason, sizeof reason, "%s Hz is not a sample rate of %s",
                     request.added[i].sampleRate, format);
            OptionError(err, OPT_ADD_AUDIO, reason, request.added[i].typed);
        } else {
            // Both a group's file and an added file come here, and the rate is taken from the
            // finding, as there is no typed text to show.
            snprintf(reason, sizeof reason, "%.0f Hz is not a sample rate of %s", f.number[0], format);
            char name[32];
            FileError(err, f.subject.kind == SUBJECT_FILE ? "--add-file"
                                                          : Dashed(OptionForGroup(i, OPT_A_FILE), name),
                      f.subject.kind == SUBJECT_FILE ? request.file[i].path : request.path[i], reason);
        }
        break;
    }
    case FIND_COPY_REFUSED: {
        // The request's kept list leads to the source's stream, so this needs a source that was
        // read.
        WriteCopyRefusal(request.container, request.muxer, request.source->streams[request.kept[i]],
                         reason, sizeof reason);
        OptionError(err, OPT_KEEP, reason, 0);
        break;
    }
    case FIND_NO_ATTACHMENTS:
        snprintf(reason, sizeof reason, "%s takes no attachments, only %s", container,
                 ContainersTaking(&ContainerRecord::takesAttachments, list, sizeof list));
        OptionError(err, OPT_ATTACH, reason, 0);
        break;
    case FIND_NO_CHAPTERS:
        snprintf(reason, sizeof reason, "%s takes no chapters, only %s", container,
                 ContainersTaking(&ContainerRecord::takesChapters, list, sizeof list));
        OptionError(err, OPT_CHAPTERS, reason, 0);
        break;
    case FIND_CHAPTERS_RANGE:
        snprintf(reason, sizeof reason, "not 0 to %d", MAX_CHAPTERS);
        OptionError(err, OPT_CHAPTERS, reason, request.text[OPT_CHAPTERS]);
        break;
    case FIND_FIRST_PASS_FRAMES:
        // Shows both counts: the log's from the finding, and the one typed for --frames.
        snprintf(reason, sizeof reason, "%.0f frames, the length %s", f.number[0],
                 request.text[OPT_FRAMES]);
        FileError(err, "--first-pass", request.firstPassPath, reason);
        break;
    case FIND_NEEDS_LENGTH:
        // --source is suggested only where SOURCE_READING says that this build can read one.
        OptionError(err, OPT_CONTAINER,
                    SOURCE_READING ? "needs the length: --duration, --frames or --source"
                                   : "needs the length: --duration or --frames",
                    0);
        break;
    case FIND_NEEDS_TARGET:
        OptionError(err, OPT_CONTAINER, "needs the target size: --size, --size-kb or --bitrate", 0);
        break;
    // A new fatal kind needs a case above, or it is passed over without a message.
    default:
        break;
    }
}

void SayFindings(const Request &request, const Plan &plan, FILE *err)
{
    // Findings are told in the plan's order, and a refusal does not end the loop, so one run can
    // report several.
    for (int i = 0; i < plan.findingCount; ++i) {
        const Finding &f = plan.finding[i];
        // Tested before the kind, so the branches below see warnings only.
        if (f.fatal)
            SayRefusal(request, f, err);
        else if (f.kind == FIND_WASTE)
            SayOfGroup(request, f.subject.index, f.text, true, err);
        else if (f.kind == FIND_LENGTH_DIFFERS)
            SayLength(request, f, err);
        else if (f.kind == FIND_FIRST_PASS_LENGTH)
            SayFirstPassLength(request, f, err);
        else if (f.kind == FIND_VIDEO_OVER_PLAYERS || f.kind == FIND_MUX_OVER_PLAYERS) {
            // Both player limits share one writer, which picks its words from the finding itself.
            char text[128];
            WritePlayerLimit(f, text, sizeof text);
            fprintf(err, "ondrel-cli: warning: %s\n", text);
        }
    }
}
