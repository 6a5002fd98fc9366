/*
 * Turns the page's container choice, its settings and its audio rows into a request for the plan,
 * and writes the same state to address pairs and reads it back. Choice 0 is the dialog's model and
 * has no registry record, so much of the code here branches on that first. Writing and reading
 * share the name tables below, which keeps the two directions in step. Reading goes pair by pair
 * in whatever order they come: ReadStreamsPair judges one pair alone and marks it seen, and
 * StreamsComplete, called after the last pair, judges what the pairs say together.
 */
#include "web/page_streams.h"

#include <stdio.h>
#include <string.h>

#include "core/audio_formats.h"
#include "core/containers/chapter_list.h"
#include "core/containers/stored_stream.h"
#include "core/plan/plan.h"
#include "core/preset_lists.h"
#include "core/typed_values.h"
#include "web/address_keys.h"

// Indexed by format number. The assert catches a missing row but not a wrong order, so a new
// format's label must go at its own number.
const char *const FORMAT_LABELS[] = {"MP3-CBR", "MP3-VBR", "AC3", "AAC", "E-AC3", "Opus", "FLAC"};
static_assert(RowCount(FORMAT_LABELS) == CONTAINER_FORMAT_COUNT, "a row each");

const char *const VIDEO_FORMAT_LABELS[] = {"H.264", "HEVC", "VP9", "AV1"};
static_assert(RowCount(VIDEO_FORMAT_LABELS) == VIDEO_FORMAT_COUNT, "a label per video format");

// Indexed by setting, and also the keys in the address, so a changed spelling makes the pairs of
// saved addresses unknown. The resolution has to stay last: two loops below run up to
// SETTING_RESOLUTION to cover the settings that need a container.
const char *const PAGE_SETTING_NAMES[] = {"keyint", "bframes", "a-hz", "b-hz",
                                                       "chapters", "resolution"};
static_assert(RowCount(PAGE_SETTING_NAMES) == PAGE_SETTINGS, "a row each");
const char *const TRACK_TEXT_NAMES[] = {"kbps", "kb", "hz", "tracks"};
static_assert(RowCount(TRACK_TEXT_NAMES) == TRACK_TEXTS, "a row each");

static const int ADDED_FORMAT = FORMAT_AAC;
static const char ADDED_KBPS[] = "128", ADDED_COUNT[] = "1";
// Indexed by a row's bySize: false gives "kbps", true gives "kb".
static const char *const TRACK_BY_NAMES[] = {"kbps", "kb"};

// Room for one record per pair of container and muxer, so Records cannot write past its array.
static const int MAX_RECORDS = (int)CONTAINER_KINDS * (int)MUXER_KINDS;

// The registry's records in the order of the choices after the first.
static int Records(const ContainerRecord *records[MAX_RECORDS])
{
    int count = 0;
    // Container first, then muxer: this order fixes the choice numbers, so a record added to the
    // registry can shift those after it. The address therefore holds the choice's name and not its
    // number.
    for (int c = 0; c < CONTAINER_KINDS; ++c)
        for (int m = 0; m < MUXER_KINDS; ++m)
            if (const ContainerRecord *record = FindContainer((ContainerKind)c, (MuxerKind)m))
                records[count++] = record;
    return count;
}

int ContainerChoices()
{
    const ContainerRecord *records[MAX_RECORDS];
    // The 1 is choice 0, which has no record.
    return 1 + Records(records);
}

const ContainerRecord *ChoiceRecord(int choice)
{
    const ContainerRecord *records[MAX_RECORDS];
    int count = Records(records);
    // Choice 1 is records[0]. Choice 0 and numbers out of range give null, which callers must test
    // or rule out before they use the record.
    return choice >= 1 && choice <= count ? records[choice - 1] : 0;
}

void ChoiceLabel(int choice, char *text, int size)
{
    const ContainerRecord *record = ChoiceRecord(choice);
    if (!record)
        snprintf(text, size, "AVI, the dialog's model");
    else
        snprintf(text, size, "%s (%s)", record->label,
                 MUXER_NAMES[record->muxer]);
}

// The choice's name in the address: "mkv-mkvmerge".
static void ChoiceName(int choice, char *text, int size)
{
    const ContainerRecord *record = ChoiceRecord(choice);
    // Needs a choice with a record: there is no test for null here, and callers pass 1 and up.
    snprintf(text, size, "%s-%s", CONTAINER_NAMES[record->container], MUXER_NAMES[record->muxer]);
}

bool SettingShown(int setting, int choice)
{
    // The choice is tested first because choice 0 has no record to ask.
    if (setting == SETTING_CHAPTERS)
        return choice > 0 && ChoiceRecord(choice)->takesChapters;
    return setting == SETTING_RESOLUTION || choice > 0;
}

void StartStreams(PageStreams *streams)
{
    // Zeroing also sets the choice to the dialog's model, the row count to 0 and the pointers to
    // the source and the first pass to null. The texts that start otherwise are written after it.
    memset(streams, 0, sizeof *streams);
    // In the order of PAGE_SETTING_NAMES: "0" is the chapters, and the empty text is a resolution
    // not given.
    const char *start[PAGE_SETTINGS] = {DEFAULT_KEYINT, DEFAULT_BFRAMES, DEFAULT_SAMPLE_RATE,
                                        DEFAULT_SAMPLE_RATE, "0", ""};
    for (int i = 0; i < PAGE_SETTINGS; ++i)
        snprintf(streams->setting[i], FIELD_TEXT_SIZE, "%s", start[i]);
    // An address saved before rows held counts gives each row one track.
    for (PageTrack &track : streams->track)
        snprintf(track.text[TRACK_COUNT], FIELD_TEXT_SIZE, "%s", ADDED_COUNT);
}

int OfferedFormats(int choice) { return choice > 0 ? CONTAINER_FORMAT_COUNT : FORMAT_COUNT; }

void StartTrack(PageTrack *track)
{
    // Sets the format, the choice and all four texts, since the slot may still hold those of a row
    // removed earlier.
    track->format = ADDED_FORMAT;
    track->bySize = false;
    snprintf(track->text[TRACK_KBPS], FIELD_TEXT_SIZE, "%s", ADDED_KBPS);
    track->text[TRACK_KB][0] = '\0';
    snprintf(track->text[TRACK_HZ], FIELD_TEXT_SIZE, "%s", DEFAULT_SAMPLE_RATE);
    snprintf(track->text[TRACK_COUNT], FIELD_TEXT_SIZE, "%s", ADDED_COUNT);
}

bool AddTrack(PageStreams *streams)
{
    if (streams->tracks >= MAX_STREAMS)
        return false;
    StartTrack(&streams->track[streams->tracks++]);
    return true;
}

void RemoveTrack(PageStreams *streams, int i)
{
    if (i < 0 || i >= streams->tracks)
        return;
    // Moves the rows after i down by one: of 3 rows, removing row 0 moves 2, and removing row 2
    // moves none. The old last slot keeps its contents, but lies beyond the count.
    memmove(&streams->track[i], &streams->track[i + 1],
            (streams->tracks - i - 1) * sizeof streams->track[0]);
    streams->tracks -= 1;
}

// The request keeps pointers into streams (the groups' files, the subtitle tracks), so streams
// must stay in place and unchanged while the request is in use.
void PlanStreams(const PageStreams &streams, const Inputs &in, PlanRequest *request)
{
    StartPlanRequest(request, in);
    const ContainerRecord *record = ChoiceRecord(streams.choice);
    // With the dialog's model the request stays as StartPlanRequest made it from the inputs.
    if (!record)
        return;
    request->container = record->container;
    request->muxer = record->muxer;
    request->video = streams.video;
    request->keyint = ReadNumber(streams.setting[SETTING_KEYINT]);
    request->bframes = ReadNumber(streams.setting[SETTING_BFRAMES]);
    request->firstPass = streams.firstPass;
    for (int g = 0; g < 2; ++g) {
        PlanGroup &group = request->group[g];
        group.formatChosen = in.audio[g].format != START_FORMAT;
        // Relies on group B's sample rate setting following group A's directly.
        group.sampleRate = ReadNumber(streams.setting[SETTING_A_HZ + g]);
        group.file = streams.hasFile[g] ? &streams.file[g] : 0;
    }
    // Each row's tracks one by one, as many --add-audio options give them,
    // up to one past the limit, which the plan refuses.
    request->addedCount = 0;
    for (int i = 0; i < streams.tracks; ++i) {
        const PageTrack &track = streams.track[i];
        // The value not chosen goes in as 0, even if its field still holds text, so the plan gets
        // either a rate or a size for the row.
        const PlanAddedAudio added = {
            track.format, track.bySize ? 0 : ReadNumber(track.text[TRACK_KBPS]),
            track.bySize ? ReadNumber(track.text[TRACK_KB]) * BYTES_PER_KB : 0,
            ReadNumber(track.text[TRACK_HZ])};
        // The bound is tested before each write, so the count ends at MAX_STREAMS + 1 at most and
        // the array needs that much room. With a limit of 64, rows of 40 and 30 tracks give 40 and
        // then 25, which makes 65. A count of 0 adds nothing.
        for (int t = ReadCount(track.text[TRACK_COUNT]); t > 0 && request->addedCount <= MAX_STREAMS; --t)
            request->added[request->addedCount++] = added;
    }
    // A subtitle row counts once its file has been read.
    const PageSubtitles &subtitles = streams.subtitles;
    for (int i = 0; i < subtitles.count; ++i)
        if (subtitles.read[i])
            request->file[request->fileCount++] = {subtitles.name[i], 0, &subtitles.track[i], 0};
    // The rows of attachments show with a container that takes them.
    const PageAttachments &attachments = streams.attachments;
    for (int i = 0; record->takesAttachments && i < attachments.count; ++i)
        request->attached[request->attachedCount++] = {attachments.row[i].name, attachments.row[i].bytes};
    // The source may be null, and then no stream is kept. Its video stream is left out even when
    // marked as kept.
    request->source = streams.source;
    for (int i = 0; streams.source && i < streams.source->streamCount; ++i)
        if (streams.keep[i] && i != streams.source->video)
            request->kept[request->keptCount++] = i;
    request->chaptersGiven = record->takesChapters;
    request->chapters = ReadNumber(streams.setting[SETTING_CHAPTERS]);
}

// Needs a container chosen and a file read for group g: neither the record nor hasFile is tested
// here.
void FilePayloadText(const PageStreams &streams, int g, char text[FIELD_TEXT_SIZE])
{
    const AudioStreamInfo &file = streams.file[g];
    // The payload depends on how the chosen container stores the format, so the same file can show
    // another size after the container changes.
    double bytes = StoredPayloadBytes(file, ChoiceRecord(streams.choice)->formats[file.format]);
    WriteFileSizeKb((unsigned long long)bytes, text, FIELD_TEXT_SIZE);
}

// Gives null when no finding is fatal, else one sentence for the page to show.
const char *PlanProblem(const Plan &plan)
{
    const Finding *f = FatalFinding(plan);
    if (!f)
        return 0;
    switch (f->kind) {
    case FIND_KEYINT_RANGE:
        return "The keyframe interval is 1 to 2147483647.";
    case FIND_BFRAMES_RANGE:
        return "B-frames are 0 to 16.";
    case FIND_CHAPTERS_RANGE:
        return "Chapters are 0 to 9999.";
    case FIND_FIRST_PASS_FRAMES:
        return "The first pass holds another number of frames.";
    case FIND_TOO_MANY_STREAMS:
        // One kind of finding covers two limits; the subject tells whether the audio tracks or the
        // streams of all kinds are too many.
        return f->subject.kind == SUBJECT_GROUP_TRACKS || f->subject.kind == SUBJECT_ADDED
                   ? "A file holds at most 64 audio tracks."
                   : "A file holds at most 64 streams in all.";
    case FIND_SAMPLE_RATE:
        return "A sample rate is not one of its format's.";
    default:
        // The record's own words: a format or codec it takes not.
        return f->text ? f->text : "The muxer writes no such file.";
    }
}

bool PageResolution(const PageStreams &streams, int *width, int *height)
{
    // A result of 0 from the reader means the text was accepted as a resolution.
    return ReadResolutionValue(streams.setting[SETTING_RESOLUTION], width, height) == 0;
}

void AppendStreamsAddress(const PageStreams &streams, AppendPair append, void *context)
{
    // The resolution and its scaling come before the test of the choice because they apply to the
    // dialog's model too.
    if (streams.setting[SETTING_RESOLUTION][0])
        append(context, PAGE_SETTING_NAMES[SETTING_RESOLUTION], streams.setting[SETTING_RESOLUTION]);
    if (streams.scaled)
        append(context, "scaled", "1");
    if (streams.choice == 0)
        return;
    // Both buffers are reused for later pairs, so append has to take the strings before it
    // returns.
    char text[FIELD_TEXT_SIZE], key[FIELD_TEXT_SIZE];
    ChoiceName(streams.choice, text, sizeof text);
    append(context, "container", text);
    append(context, "vcodec", VIDEO_FORMAT_NAMES[streams.video]);
    // Stops short of the resolution, which is already written; a second pair of the same key would
    // make the address unreadable.
    for (int i = 0; i < SETTING_RESOLUTION; ++i)
        append(context, PAGE_SETTING_NAMES[i], streams.setting[i]);
    if (streams.firstPassName[0])
        append(context, "firstpass", streams.firstPassName);
    for (int g = 0; g < 2; ++g)
        if (streams.fileName[g][0])
            append(context, g == 0 ? "a-file" : "b-file", streams.fileName[g]);
    snprintf(text, sizeof text, "%d", streams.tracks);
    append(context, "tracks", text);
    for (int i = 0; i < streams.tracks; ++i) {
        // Rows count from 1 in the address: row 0 is "track1-format".
        snprintf(key, sizeof key, "track%d-format", i + 1);
        append(context, key, FORMAT_NAMES[streams.track[i].format]);
        snprintf(key, sizeof key, "track%d-by", i + 1);
        append(context, key, TRACK_BY_NAMES[streams.track[i].bySize]);
        // Leaving out a count of "1" works because StartStreams gives each row that text before an
        // address is read. The texts are compared as they stand, so "01" is written.
        for (int t = 0; t < TRACK_TEXTS; ++t) {
            // A row of one track is written as before rows held counts.
            if (t == TRACK_COUNT && strcmp(streams.track[i].text[t], ADDED_COUNT) == 0)
                continue;
            snprintf(key, sizeof key, "track%d-%s", i + 1, TRACK_TEXT_NAMES[t]);
            append(context, key, streams.track[i].text[t]);
        }
    }
    AppendSubtitlesAddress(streams.subtitles, append, context);
    AppendAttachmentsAddress(streams.attachments, append, context);
}

static int NamedIndex(const char *const names[], int count, const char *value)
{
    // Matches whole names exactly, case included; -1 when there is none.
    for (int i = 0; i < count; ++i)
        if (strcmp(names[i], value) == 0)
            return i;
    return -1;
}

// Marks a pair seen: false when it was.
static bool See(bool *seen)
{
    bool first = !*seen;
    *seen = true;
    return first;
}

// "track<n>-<part>": the track's index and the part (0 the format, 1 the
// kbps/KB choice, then the texts), or false.
static bool TrackKey(const char *key, int *index, int *part)
{
    const char *name;
    // For "track12-hz" n is 12, so the index is 11; "hz" is text 2, so the part is 4.
    int n = NumberedKey(key, "track", MAX_STREAMS, &name);
    if (!n || *name++ != '-')
        return false;
    *index = n - 1;
    int text = NamedIndex(TRACK_TEXT_NAMES, TRACK_TEXTS, name);
    if (strcmp(name, "format") == 0)
        *part = 0;
    else if (strcmp(name, "by") == 0)
        *part = 1;
    else if (text >= 0)
        *part = 2 + text;
    else
        return false;
    return true;
}

// Returns 1 for a pair taken, 0 for one that is wrong or repeated, and -1 for a key that belongs
// to none of these streams. The value is stored before it is judged, so after a 0 the streams must
// be thrown away: a format or video may then be -1, which is no index.
int ReadStreamsPair(PageStreams *streams, StreamsSeen *seen, const char *key, const char *value)
{
    int setting = NamedIndex(PAGE_SETTING_NAMES, PAGE_SETTINGS, key);
    if (setting >= 0) {
        snprintf(streams->setting[setting], FIELD_TEXT_SIZE, "%s", value);
        // Any text passes here, as a typed one would; the plan judges the number later.
        return See(&seen->setting[setting]);
    }
    if (strcmp(key, "container") == 0) {
        char name[FIELD_TEXT_SIZE];
        // Reset first, so an unknown name leaves 0 and the pair is refused. The dialog's model is
        // therefore stated by leaving the key out.
        streams->choice = 0;
        for (int c = 1; c < ContainerChoices(); ++c) {
            ChoiceName(c, name, sizeof name);
            if (strcmp(name, value) == 0)
                streams->choice = c;
        }
        return See(&seen->choice) && streams->choice > 0;
    }
    for (int g = 0; g < 2; ++g)
        if (strcmp(key, g == 0 ? "a-file" : "b-file") == 0) {
            // Only the name is taken. PlanStreams goes by hasFile, which this does not set.
            snprintf(streams->fileName[g], FIELD_TEXT_SIZE, "%s", value);
            return See(&seen->fileName[g]) && value[0];
        }
    if (strcmp(key, "scaled") == 0) {
        streams->scaled = true;
        return See(&seen->scaled) && strcmp(value, "1") == 0;
    }
    if (strcmp(key, "firstpass") == 0) {
        snprintf(streams->firstPassName, FIELD_TEXT_SIZE, "%s", value);
        return See(&seen->firstPassName) && value[0];
    }
    if (strcmp(key, "vcodec") == 0) {
        streams->video = NamedIndex(VIDEO_FORMAT_NAMES, VIDEO_FORMAT_COUNT, value);
        return See(&seen->video) && streams->video >= 0;
    }
    if (strcmp(key, "tracks") == 0) {
        int length = (int)strlen(value);
        streams->tracks = ReadCount(value);
        // The length limit refuses spellings such as "064", and longer numbers before their value
        // matters.
        return See(&seen->tracks) && IsDigits(value, length) && length <= 2 &&
               streams->tracks <= MAX_STREAMS;
    }
    // The subtitle and attachment readers answer in the same three ways: a negative result means
    // the key is not theirs and goes on to the next.
    int subtitle = ReadSubtitlesPair(&streams->subtitles, seen->subtitle, key, value);
    if (subtitle >= 0)
        return subtitle;
    int attachment = ReadAttachmentsPair(&streams->attachments, seen->attachment, key, value);
    if (attachment >= 0)
        return attachment;
    int index, part;
    if (!TrackKey(key, &index, &part))
        return -1;
    PageTrack &track = streams->track[index];
    if (part >= 2) {
        snprintf(track.text[part - 2], FIELD_TEXT_SIZE, "%s", value);
        return See(&seen->track[index][part]);
    }
    if (part == 1) {
        int by = NamedIndex(TRACK_BY_NAMES, 2, value);
        track.bySize = by == 1;
        return See(&seen->track[index][part]) && by >= 0;
    }
    track.format = NamedIndex(FORMAT_NAMES, CONTAINER_FORMAT_COUNT, value);
    return See(&seen->track[index][0]) && track.format >= 0;
}

// Checks what no single pair can show. With "tracks" at 2, a "track3-kb" is refused as beyond the
// count, and so is a missing "track2-hz"; a missing "track2-tracks" passes and leaves that row one
// track.
bool StreamsComplete(const PageStreams &streams, const StreamsSeen &seen)
{
    if (seen.scaled && !streams.setting[SETTING_RESOLUTION][0])
        return false;
    // Without a container only the resolution and its scaling may stand. Track pairs are caught by
    // the loop further down, as the row count is then 0.
    if (!seen.choice) {
        for (int i = 0; i < SETTING_RESOLUTION; ++i)
            if (seen.setting[i])
                return false;
        if (seen.tracks || seen.video || seen.fileName[0] || seen.fileName[1] ||
            seen.firstPassName || streams.subtitles.count || streams.attachments.count)
            return false;
    } else if (!seen.tracks) {
        // A container needs its row count, even if 0. Its other settings and the video format may
        // be missing and then keep their start-up values.
        return false;
    }
    // Every part of each row counted, its count alone left out at will.
    for (int i = 0; i < MAX_STREAMS; ++i)
        for (int part = 0; part < 2 + TRACK_TEXTS; ++part)
            if (seen.track[i][part] ? i >= streams.tracks : i < streams.tracks && part != 2 + TRACK_COUNT)
                return false;
    return SubtitlesComplete(streams.subtitles, seen.subtitle) &&
           AttachmentsComplete(streams.attachments, seen.attachment);
}
