// The options that go with --container: the ones that need it, the ones it
// makes meaningless, what each container and format accept, and the audio
// files' streams, and whether their lengths agree with the video's.
#include "cli/request.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "cli/cli.h"
#include "cli/messages.h"
#include "core/audio_formats.h"
#include "core/containers/added_subtitles.h"
#include "core/containers/chapter_list.h"
#include "core/control_ids.h"
#include "core/field_text.h"
#include "core/readers/first_pass_log.h"
#include "core/start_state.h"
#include "source/probe.h"

// Without --container: nothing of a container's may be given.
static bool CheckWithout(const Request &request, FILE *err)
{
    static const int NEEDS[] = {OPT_MUXER, OPT_VCODEC, OPT_KEYINT, OPT_BFRAMES, OPT_A_SAMPLE_RATE,
                                OPT_B_SAMPLE_RATE, OPT_ADD_AUDIO, OPT_KEEP, OPT_FIRST_PASS,
                                OPT_ATTACH, OPT_CHAPTERS, OPT_ADD_FILE};
    for (int option : NEEDS)
        if (request.given[option]) {
            OptionError(err, option, "needs --container", 0);
            return false;
        }
    for (int g = 0; g < 2; ++g)
        if (request.format[g] >= FORMAT_COUNT) {
            OptionError(err, OptionForGroup(g, OPT_A_FORMAT), "needs --container",
                        FORMAT_NAMES[request.format[g]]);
            return false;
        }
    return true;
}

// Why the reader refused a file, in the words of the message.
static void RefusalText(const AudioStreamInfo &info, int error, char *text, int size)
{
    double at = (double)info.at;
    switch (info.refusal) {
    case AUDIO_READ_FAILED:
        snprintf(text, size, "%s", strerror(error));
        break;
    case AUDIO_RATE_CHANGES:
        snprintf(text, size, "the sample rate changes at byte %.0f", at);
        break;
    case AUDIO_FORMAT_CHANGES:
        snprintf(text, size, "AC3 and E-AC3 frames mixed from byte %.0f", at);
        break;
    case AUDIO_NO_STREAMINFO:
        snprintf(text, size, "a FLAC file without its STREAMINFO block at byte %.0f", at);
        break;
    case AUDIO_NO_FLAC_FRAME:
        snprintf(text, size, "no FLAC frame in the 64 KiB after its metadata at byte %.0f", at);
        break;
    case AUDIO_NOT_OPUS:
        snprintf(text, size, "an Ogg stream without an OpusHead packet");
        break;
    case AUDIO_TWO_STREAMS:
        snprintf(text, size, "a second Ogg stream at byte %.0f; one stream only", at);
        break;
    case AUDIO_NO_AUDIO_PACKET:
        snprintf(text, size, "Ogg Opus headers and no audio packet");
        break;
    default:
        // Without FFmpeg's libraries, a track of any other file has to be
        // taken out of it first.
        snprintf(text, size, "no ADTS AAC, AC3, E-AC3, MP3, FLAC or Ogg Opus frame in its first 64 KiB%s",
                 SOURCE_READING ? "" : "; extract the track first: ffmpeg -i IN -map 0:a:0 -c copy OUT.aac");
    }
}

// A warning line for each place the reader passed over, up to those it kept.
static void WarnOfDamage(const AudioStreamInfo &info, const char *option, const char *path,
                         FILE *err)
{
    char text[128];
    for (int i = 0; i < info.damageCount && i < AUDIO_DAMAGE_KEPT; ++i) {
        const AudioDamage &d = info.damage[i];
        double at = (double)d.at, bytes = (double)d.bytes;
        if (d.kind == DAMAGE_CUT_OFF)
            snprintf(text, sizeof text, "a frame at byte %.0f cut off after %.0f bytes", at, bytes);
        else if (d.kind == DAMAGE_CHECKSUM)
            snprintf(text, sizeof text, "%.0f bytes at byte %.0f fail their CRC", bytes, at);
        else
            snprintf(text, sizeof text, "%.0f bytes skipped at byte %.0f", bytes, at);
        FileWarning(err, option, path, text);
    }
    if (info.damageCount > AUDIO_DAMAGE_KEPT) {
        snprintf(text, sizeof text, "%d more places damaged; %.0f bytes in all",
                 info.damageCount - AUDIO_DAMAGE_KEPT, (double)info.damageBytes);
        FileWarning(err, option, path, text);
    }
}

// An audio file as --a-file and --add-file read it: another file's track
// through FFmpeg's libraries where the build has them, a raw stream by the
// frame reader. LIBRARY_AUDIO_REFUSED, with why, where the libraries refuse it.
static LibraryAudio ReadAudioFile(const char *path, OpenedFile *file, unsigned long long bytes,
                                  AudioStreamInfo *info, char *reason, int size)
{
    LibraryAudio library =
        SOURCE_READING ? ReadAudioThroughLibraries(path, info, reason, size) : LIBRARY_AUDIO_UNREAD;
    if (library == LIBRARY_AUDIO_UNREAD)
        *info = ReadAudioStream(ReadFileAt, file, bytes);
    return library;
}

// The stream of a group's --a-file, and the format and rate it fixes.
static bool ReadGroupFile(Request *request, int g, FILE *err)
{
    char option[32], reason[192];
    snprintf(option, sizeof option, "--%s", OptionName(OptionForGroup(g, OPT_A_FILE)));
    const char *path = request->path[g];
    OpenedFile file;
    if (!OpenFile(path, &file)) {
        FileError(err, option, path, strerror(file.error));
        return false;
    }
    AudioStreamInfo info;
    LibraryAudio library = ReadAudioFile(path, &file, request->fileBytes[g], &info, reason, sizeof reason);
    fclose(file.file);
    if (library == LIBRARY_AUDIO_REFUSED) {
        FileError(err, option, path, reason);
        return false;
    }
    if (info.format < 0) {
        RefusalText(info, file.error, reason, sizeof reason);
        // Where the libraries would have read another file's track.
        if (const char *missing = SOURCE_READING ? SourceReadingMissing() : 0) {
            size_t used = strlen(reason);
            snprintf(reason + used, sizeof reason - used, "; %s", missing);
        }
        FileError(err, option, path, reason);
        return false;
    }
    if (request->format[g] >= 0 && request->format[g] != info.format) {
        snprintf(reason, sizeof reason, "the file is %s", FORMAT_NAMES[info.format]);
        OptionError(err, OptionForGroup(g, OPT_A_FORMAT), reason, FORMAT_NAMES[request->format[g]]);
        return false;
    }
    int rateOption = OptionForGroup(g, OPT_A_SAMPLE_RATE);
    if (request->given[rateOption] && ReadNumber(request->text[rateOption]) != info.sampleRate) {
        snprintf(reason, sizeof reason, "the file is at %.0f Hz", info.sampleRate);
        OptionError(err, OptionForGroup(g, OPT_A_SAMPLE_RATE), reason, request->text[rateOption]);
        return false;
    }
    if (!ValidSampleRate(info.format, info.sampleRate)) {
        snprintf(reason, sizeof reason, "%.0f Hz is not a sample rate of %s", info.sampleRate,
                 FORMAT_NAMES[info.format]);
        FileError(err, option, path, reason);
        return false;
    }
    WarnOfDamage(info, option, path, err);
    request->format[g] = info.format;
    snprintf(request->text[rateOption], FIELD_TEXT_SIZE, "%.0f", info.sampleRate);
    request->stream[g] = info;
    return true;
}

// Why ffmpeg writes far more than the streams need for this format in this
// container, and what to choose instead, or 0. Copying E-AC3 or FLAC into
// AVI, it gets no frame duration and writes an empty chunk for every byte
// or sample that starts no packet (92 MB of overhead in a two-minute file
// of 101 MB with E-AC3 at 256 kbps). The model counts them; encoded in the
// same run, the stream has its durations and no empty chunk.
static const char *WasteOf(int container, int format)
{
    if (container == CONTAINER_AVI && format == FORMAT_EAC3)
        return "ffmpeg's avi writes an empty chunk per byte of eac3 it copies; "
               "choose mkv or mp4, or another format";
    if (container == CONTAINER_AVI && format == FORMAT_FLAC)
        return "ffmpeg's avi writes an empty chunk per sample of flac it copies; "
               "choose mkv, or another format";
    return 0;
}

// The tracks of a group, as given or at start-up.
static double GroupTracks(const Request &request, int g)
{
    int option = OptionForGroup(g, OPT_A_TRACKS);
    return ReadNumber(request.given[option] ? request.text[option]
                                            : StartText(g == 0 ? IDC_A_TRACKS : IDC_B_TRACKS));
}

static bool CheckGroup(Request *request, int g, FILE *err)
{
    if (request->given[OptionForGroup(g, OPT_A_FILE)] && !ReadGroupFile(request, g, err))
        return false;
    int format = request->format[g] >= 0 ? request->format[g] : FORMAT_AC3;
    int rateOption = OptionForGroup(g, OPT_A_SAMPLE_RATE);
    if (!request->given[rateOption] && !request->given[OptionForGroup(g, OPT_A_FILE)])
        snprintf(request->text[rateOption], FIELD_TEXT_SIZE, "%s", DEFAULT_SAMPLE_RATE);
    if (!ValidSampleRate(format, ReadNumber(request->text[rateOption]))) {
        char reason[64];
        snprintf(reason, sizeof reason, "not a sample rate of %s", FORMAT_NAMES[format]);
        OptionError(err, OptionForGroup(g, OPT_A_SAMPLE_RATE), reason, request->text[rateOption]);
        return false;
    }
    const char *refusal =
        FindContainer((ContainerKind)request->container, request->muxer)->formats[format].refusal;
    int fileOption = OptionForGroup(g, OPT_A_FILE);
    // A group of no tracks in its start-up format writes nothing refused.
    if (GroupTracks(*request, g) <= 0 && !request->given[OptionForGroup(g, OPT_A_FORMAT)] &&
        !request->given[fileOption])
        refusal = 0;
    if (refusal && request->given[fileOption]) {
        // The format is the file's: the file is what the container refuses.
        char option[32];
        snprintf(option, sizeof option, "--%s", OptionName(fileOption));
        FileError(err, option, request->path[g], refusal);
        return false;
    }
    if (refusal) {
        OptionError(err, OptionForGroup(g, OPT_A_FORMAT), refusal, FORMAT_NAMES[format]);
        return false;
    }
    const char *waste = WasteOf(request->container, format);
    if (waste && GroupTracks(*request, g) > 0) {
        char option[32];
        if (request->given[fileOption]) {
            snprintf(option, sizeof option, "--%s", OptionName(fileOption));
            FileWarning(err, option, request->path[g], waste);
        } else {
            snprintf(option, sizeof option, "--%s", OptionName(OptionForGroup(g, OPT_A_FORMAT)));
            UsageWarning(err, option, waste, FORMAT_NAMES[format]);
        }
    }
    return true;
}

// An --add-audio track: its sample rate, that the container takes its
// format, and that it is one of at most MAX_STREAMS tracks (the tracks so far).
static bool CheckAdded(const Request *request, AddedAudio *added, double tracks, FILE *err)
{
    char reason[64];
    if (tracks > MAX_STREAMS) {
        snprintf(reason, sizeof reason, "more than %d audio tracks in all with --container",
                 MAX_STREAMS);
        OptionError(err, OPT_ADD_AUDIO, reason, added->typed);
        return false;
    }
    if (!added->sampleRate[0])
        snprintf(added->sampleRate, FIELD_TEXT_SIZE, "%s", DEFAULT_SAMPLE_RATE);
    if (!ValidSampleRate(added->format, ReadNumber(added->sampleRate))) {
        snprintf(reason, sizeof reason, "%s Hz is not a sample rate of %s", added->sampleRate,
                 FORMAT_NAMES[added->format]);
        OptionError(err, OPT_ADD_AUDIO, reason, added->typed);
        return false;
    }
    const char *refusal = FindContainer((ContainerKind)request->container, request->muxer)
                              ->formats[added->format].refusal;
    if (refusal)
        OptionError(err, OPT_ADD_AUDIO, refusal, added->typed);
    return !refusal;
}

// Why the subtitle reader refused a file, in the words of the message.
static void SubtitleRefusalText(const SubtitleStreamInfo &info, int error, char *text, int size)
{
    if (info.refusal == SUBTITLE_READ_FAILED)
        snprintf(text, size, "%s", strerror(error));
    else if (info.refusal == SUBTITLE_TOO_LONG)
        snprintf(text, size, "a line of more than 8 KiB at byte %.0f", (double)info.at);
    else
        snprintf(text, size, "subtitles without an event");
}

// An --add-file stream: subtitles by their first bytes, else an audio
// stream, as --a-file reads it.
static bool ReadAddedFile(Request *request, AddedFile *added, FILE *err)
{
    const char *option = "--add-file";
    char reason[160];
    OpenedFile file;
    if (!OpenFile(added->path, &file)) {
        FileError(err, option, added->path, strerror(file.error));
        return false;
    }
    int format = SubtitleFormatOf(ReadFileAt, &file, added->bytes);
    added->isSubtitle = format >= 0;
    if (added->isSubtitle) {
        added->subtitle = NewSubtitleTrack(format);
        SubtitleStreamInfo info = ReadSubtitleStream(ReadFileAt, &file, added->bytes,
                                                     AddSubtitleEventTo, &added->subtitle);
        FinishSubtitleTrack(&added->subtitle, info);
        fclose(file.file);
        if (info.format < 0) {
            SubtitleRefusalText(info, file.error, reason, sizeof reason);
            FileError(err, option, added->path, reason);
            return false;
        }
        const char *refusal =
            FindContainer((ContainerKind)request->container, request->muxer)->subtitleRefusals[info.format];
        if (refusal) {
            FileError(err, option, added->path, refusal);
            return false;
        }
        if (info.damageCount > 0) {
            snprintf(reason, sizeof reason, "%d places that are no %s event passed over, the first at byte %.0f",
                     info.damageCount, SUBTITLE_FORMAT_NAMES[info.format], (double)info.firstDamageAt);
            FileWarning(err, option, added->path, reason);
        }
        return true;
    }
    LibraryAudio library = ReadAudioFile(added->path, &file, added->bytes, &added->audio, reason,
                                         sizeof reason);
    fclose(file.file);
    if (library == LIBRARY_AUDIO_REFUSED) {
        FileError(err, option, added->path, reason);
        return false;
    }
    const AudioStreamInfo &info = added->audio;
    if (info.format < 0 && info.refusal == AUDIO_NO_FRAME) {
        FileError(err, option, added->path,
                  "neither an audio stream (ADTS AAC, AC3, E-AC3, MP3, FLAC or Ogg Opus) nor "
                  "subtitles (SRT, ASS/SSA or PGS)");
        return false;
    }
    if (info.format < 0) {
        RefusalText(info, file.error, reason, sizeof reason);
        FileError(err, option, added->path, reason);
        return false;
    }
    if (!ValidSampleRate(info.format, info.sampleRate)) {
        snprintf(reason, sizeof reason, "%.0f Hz is not a sample rate of %s", info.sampleRate,
                 FORMAT_NAMES[info.format]);
        FileError(err, option, added->path, reason);
        return false;
    }
    const char *refusal = FindContainer((ContainerKind)request->container, request->muxer)
                              ->formats[info.format].refusal;
    if (refusal) {
        FileError(err, option, added->path, refusal);
        return false;
    }
    WarnOfDamage(info, option, added->path, err);
    return true;
}

const char *WrittenContainers(MuxerKind muxer, char *text, int size)
{
    const char *written[CONTAINER_KINDS];
    int count = 0;
    for (int c = 0; c < CONTAINER_KINDS; ++c)
        if (FindContainer((ContainerKind)c, muxer))
            written[count++] = CONTAINER_NAMES[c];
    return ListNames(written, 0, count, text, size);
}

const char *ContainersTaking(bool ContainerRecord::*takes, char *text, int size)
{
    const char *taking[CONTAINER_KINDS];
    int count = 0;
    for (int c = 0; c < CONTAINER_KINDS; ++c)
        for (int m = 0; m < MUXER_KINDS; ++m) {
            const ContainerRecord *record = FindContainer((ContainerKind)c, (MuxerKind)m);
            if (record && record->*takes) {
                taking[count++] = CONTAINER_NAMES[c];
                break;
            }
        }
    return ListNames(taking, 0, count, text, size);
}

// --attach and --chapters: the container takes them, the attached files are
// of at most MAX_STREAMS streams with the tracks (so many before them).
static bool CheckAttachmentsAndChapters(const Request &request, double tracks, FILE *err)
{
    const ContainerRecord *record = FindContainer((ContainerKind)request.container, request.muxer);
    const char *container = CONTAINER_NAMES[request.container];
    char reason[96], list[32];
    if (request.attachedCount > 0 && !record->takesAttachments) {
        snprintf(reason, sizeof reason, "%s takes no attachments, only %s", container,
                 ContainersTaking(&ContainerRecord::takesAttachments, list, sizeof list));
        OptionError(err, OPT_ATTACH, reason, 0);
        return false;
    }
    if (tracks + request.attachedCount > MAX_STREAMS) {
        snprintf(reason, sizeof reason, "more than %d streams in all with --container", MAX_STREAMS);
        OptionError(err, OPT_ATTACH, reason, 0);
        return false;
    }
    if (!request.given[OPT_CHAPTERS])
        return true;
    if (!record->takesChapters) {
        snprintf(reason, sizeof reason, "%s takes no chapters, only %s", container,
                 ContainersTaking(&ContainerRecord::takesChapters, list, sizeof list));
        OptionError(err, OPT_CHAPTERS, reason, 0);
        return false;
    }
    if (ReadNumber(request.text[OPT_CHAPTERS]) > MAX_CHAPTERS) {
        snprintf(reason, sizeof reason, "not 0 to %d", MAX_CHAPTERS);
        OptionError(err, OPT_CHAPTERS, reason, request.text[OPT_CHAPTERS]);
        return false;
    }
    return true;
}

bool CheckContainerOptions(Request *request, FILE *err)
{
    if (request->container < 0)
        return CheckWithout(*request, err);
    static const int MEANINGLESS[] = {OPT_MODE, OPT_FRAME_OVERHEAD, OPT_NO_FRAME_OVERHEAD,
                                      OPT_A_INTERLEAVE, OPT_B_INTERLEAVE};
    for (int option : MEANINGLESS)
        if (request->given[option]) {
            OptionError(err, option, "has no meaning with --container", 0);
            return false;
        }
    if (!FindContainer((ContainerKind)request->container, request->muxer)) {
        char reason[64], written[32];
        snprintf(reason, sizeof reason, "%s writes %s only", MUXER_NAMES[request->muxer],
                 WrittenContainers(request->muxer, written, sizeof written));
        OptionError(err, OPT_MUXER, reason, MUXER_NAMES[request->muxer]);
        return false;
    }
    const ContainerRecord *record = FindContainer((ContainerKind)request->container, request->muxer);
    const char *videoRefusal = record->videoRefusals[request->video];
    if (videoRefusal) {
        OptionError(err, OPT_VCODEC, videoRefusal, VIDEO_FORMAT_NAMES[request->video]);
        return false;
    }
    if (!request->given[OPT_KEYINT])
        snprintf(request->text[OPT_KEYINT], FIELD_TEXT_SIZE, "%s", DEFAULT_KEYINT);
    else if (ReadNumber(request->text[OPT_KEYINT]) == 0) {
        OptionError(err, OPT_KEYINT, "not a keyframe interval", request->text[OPT_KEYINT]);
        return false;
    }
    if (!request->given[OPT_BFRAMES])
        snprintf(request->text[OPT_BFRAMES], FIELD_TEXT_SIZE, "%s", DEFAULT_BFRAMES);
    else if (ReadNumber(request->text[OPT_BFRAMES]) > MAX_BFRAMES) {
        OptionError(err, OPT_BFRAMES, "not 0 to 16", request->text[OPT_BFRAMES]);
        return false;
    }
    // ffmpeg's muxers take far fewer streams than the dialog's field holds;
    // the models count them all.
    double tracks = 0;
    for (int g = 0; g < 2; ++g) {
        int option = OptionForGroup(g, OPT_A_TRACKS);
        tracks += GroupTracks(*request, g);
        if (tracks > MAX_STREAMS) {
            char reason[64];
            snprintf(reason, sizeof reason, "more than %d audio tracks%s with --container",
                     MAX_STREAMS, g == 0 ? "" : " in all");
            OptionError(err, option, reason, request->text[option]);
            return false;
        }
    }
    for (int g = 0; g < 2; ++g)
        if (!CheckGroup(request, g, err))
            return false;
    for (int i = 0; i < request->addedCount; ++i)
        if (!CheckAdded(request, &request->added[i], tracks + i + 1, err))
            return false;
    for (int i = 0; i < request->fileCount; ++i) {
        if (tracks + request->addedCount + i + 1 > MAX_STREAMS) {
            char reason[64];
            snprintf(reason, sizeof reason, "more than %d streams in all with --container",
                     MAX_STREAMS);
            FileError(err, "--add-file", request->file[i].path, reason);
            return false;
        }
        if (!ReadAddedFile(request, &request->file[i], err))
            return false;
    }
    if (!CheckAttachmentsAndChapters(*request, tracks + request->addedCount + request->fileCount, err))
        return false;
    // Left out, they would keep the dialog's start-up values, which say
    // nothing of a real file.
    bool length = false;
    for (int id = OPT_FRAMES; id <= OPT_DURATION; ++id)
        length = length || request->given[id];
    if (!length) {
        OptionError(err, OPT_CONTAINER,
                    SOURCE_READING ? "needs the length: --duration, --frames or --source"
                                   : "needs the length: --duration or --frames",
                    0);
        return false;
    }
    if (!request->given[OPT_SIZE] && !request->given[OPT_SIZE_KB] && !request->given[OPT_BITRATE]) {
        OptionError(err, OPT_CONTAINER, "needs the target size: --size, --size-kb or --bitrate", 0);
        return false;
    }
    return true;
}

// H:MM:SS.s, to a tenth of a second; in doubles, for lengths of any size.
static void WriteLength(double seconds, char *text, int size)
{
    double tenths = floor(seconds * 10 + 0.5);
    snprintf(text, size, "%.0f:%02.0f:%02.0f.%.0f", floor(tenths / 36000),
             fmod(floor(tenths / 600), 60), fmod(floor(tenths / 10), 60), fmod(tenths, 10));
}

// When the stream named by label (an option and what it names), and by the
// file at path unless it is null, lasts longer or shorter than the video by
// more than max(1 s, 1 %).
static void WarnOfLength(const char *label, const char *path, double seconds, double video,
                         FILE *err)
{
    if (fabs(seconds - video) <= fmax(1, 0.01 * video))
        return;
    char text[32], videoText[32];
    WriteLength(seconds, text, sizeof text);
    WriteLength(video, videoText, sizeof videoText);
    fprintf(err, "ondrel-cli: warning: %s", label);
    if (path) {
        fputs(" '", err);
        PrintEscaped(path, err);
        fputc('\'', err);
    }
    fprintf(err, " lasts %s, the video %s\n", text, videoText);
}

static double Seconds(const AudioStreamInfo &stream)
{
    return stream.frames * stream.frameSamples / stream.sampleRate;
}

void WarnOfLengths(const Request &request, const Results &results, FILE *err)
{
    double video = results.T;
    if (request.container < 0 || IsNonFinite(video) || video <= 0)
        return;
    char label[32];
    for (int g = 0; g < 2; ++g) {
        const AudioStreamInfo &stream = request.stream[g];
        int fileOption = OptionForGroup(g, OPT_A_FILE);
        snprintf(label, sizeof label, "--%s", OptionName(fileOption));
        if (request.given[fileOption] && stream.sampleRate > 0)
            WarnOfLength(label, 0, Seconds(stream), video, err);
    }
    // Audio only: a subtitle track's last line ends where it ends.
    for (int k = 0; k < request.keptCount; ++k) {
        const SourceStream &s = request.source->streams[request.kept[k]];
        snprintf(label, sizeof label, "--keep 0:%d", s.index);
        if (s.kind == SOURCE_AUDIO && s.seconds > 0)
            WarnOfLength(label, 0, s.seconds, video, err);
    }
    for (int f = 0; f < request.fileCount; ++f) {
        const AddedFile &file = request.file[f];
        if (!file.isSubtitle && file.audio.sampleRate > 0)
            WarnOfLength("--add-file", file.path, Seconds(file.audio), video, err);
    }
    // The log's frames at the video's frame rate.
    if (request.firstPass && results.N > 0 && !IsNonFinite(results.N))
        WarnOfLength("--first-pass", 0, request.firstPass->frames * video / results.N, video, err);
}
