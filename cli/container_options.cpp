// The options that go with --container: the ones that need it, the ones it
// makes meaningless, and the streams of the audio and subtitle files.
#include "cli/request.h"

#include <stdio.h>
#include <string.h>

#include "console/files.h"
#include "console/messages.h"
#include "core/field_text.h"
#include "source/probe.h"

// Without --container: nothing of a container's may be given.
static bool CheckWithout(const Request &request, FILE *err)
{
    // The entry reported is the first of this list that was given, not the first on the command
    // line, and the check stops there.
    static const int NEEDS[] = {OPT_MUXER, OPT_VCODEC, OPT_KEYINT, OPT_BFRAMES, OPT_A_SAMPLE_RATE,
                                OPT_B_SAMPLE_RATE, OPT_ADD_AUDIO, OPT_KEEP, OPT_FIRST_PASS,
                                OPT_ATTACH, OPT_CHAPTERS, OPT_ADD_FILE};
    for (int option : NEEDS)
        if (request.given[option]) {
            OptionError(err, option, "needs --container", 0);
            return false;
        }
    // A negative format, which ReadGroupFile takes as none chosen, passes this test; only the
    // numbers from FORMAT_COUNT up are refused here, with the format's name as the offending
    // value.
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
    // Offsets are printed as doubles with %.0f, exact for whole numbers up to 2^53, so the formats
    // need no length modifier for 64-bit integers.
    double at = (double)info.at;
    switch (info.refusal) {
    case AUDIO_READ_FAILED:
        // The error number matters in this case alone; the other cases rest on the refusal and the
        // offset.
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
    // Takes AUDIO_NO_FRAME and every refusal without a case of its own. ReadAddedFile answers
    // AUDIO_NO_FRAME itself, so for that refusal this text comes up only through ReadGroupFile.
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
    // damageCount goes on counting past the places kept in the array, so both bounds are needed:
    // the first for a file with few places, the second to stay inside the array.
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
    // The count leaves out the places already listed, while the bytes are the reader's total. With
    // three places more than AUDIO_DAMAGE_KEPT, the line says "3 more places damaged".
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
    // The frame reader fills info only when the libraries left the file unread. After
    // LIBRARY_AUDIO_REFUSED info has not been written at all, so a caller has to test the result
    // before it looks at info.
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
    // Closed before any result is judged, so none of the returns below has to do it. The error
    // number that RefusalText needs stays in the OpenedFile.
    fclose(file.file);
    if (library == LIBRARY_AUDIO_REFUSED) {
        FileError(err, option, path, reason);
        return false;
    }
    // A negative format is how the frame reader says that it refused the file; info.refusal then
    // holds the reason.
    if (info.format < 0) {
        RefusalText(info, file.error, reason, sizeof reason);
        // Where the libraries would have read another file's track.
        if (const char *missing = SOURCE_READING ? SourceReadingMissing() : 0) {
            // Appends to the refusal already in the buffer. The size passed is what is left after
            // it, so a long addition is cut short and does not run past the end.
            size_t used = strlen(reason);
            snprintf(reason + used, sizeof reason - used, "; %s", missing);
        }
        FileError(err, option, path, reason);
        return false;
    }
    // A format given beside the file is a claim to be checked, not an override: it has to equal
    // the one found. A negative one claims nothing and takes the file's.
    if (request->format[g] >= 0 && request->format[g] != info.format) {
        snprintf(reason, sizeof reason, "the file is %s", FORMAT_NAMES[info.format]);
        OptionError(err, OptionForGroup(g, OPT_A_FORMAT), reason, FORMAT_NAMES[request->format[g]]);
        return false;
    }
    int rateOption = OptionForGroup(g, OPT_A_SAMPLE_RATE);
    // Compared as numbers, not as text, since the user's spelling of a rate may differ from the
    // one written below.
    if (request->given[rateOption] && ReadNumber(request->text[rateOption]) != info.sampleRate) {
        snprintf(reason, sizeof reason, "the file is at %.0f Hz", info.sampleRate);
        OptionError(err, OptionForGroup(g, OPT_A_SAMPLE_RATE), reason, request->text[rateOption]);
        return false;
    }
    // Warnings wait until the format and rate are accepted, so a refused file gives its error
    // alone. The request is changed only from here on, and a failure above leaves its format, rate
    // and stream as they were.
    WarnOfDamage(info, option, path, err);
    request->format[g] = info.format;
    snprintf(request->text[rateOption], FIELD_TEXT_SIZE, "%.0f", info.sampleRate);
    request->stream[g] = info;
    return true;
}

// A group's --a-file, and the sample rate it has unless one is given.
static bool ReadGroup(Request *request, int g, FILE *err)
{
    if (request->given[OptionForGroup(g, OPT_A_FILE)] && !ReadGroupFile(request, g, err))
        return false;
    int rateOption = OptionForGroup(g, OPT_A_SAMPLE_RATE);
    // Neither a rate nor a file was given, so the default goes in. With a file, ReadGroupFile has
    // already written the file's rate here: one at 44100 Hz leaves "44100", which the default must
    // not replace.
    if (!request->given[rateOption] && !request->given[OptionForGroup(g, OPT_A_FILE)])
        snprintf(request->text[rateOption], FIELD_TEXT_SIZE, "%s", DEFAULT_SAMPLE_RATE);
    return true;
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
static bool ReadAddedFile(AddedFile *added, FILE *err)
{
    const char *option = "--add-file";
    char reason[160];
    OpenedFile file;
    if (!OpenFile(added->path, &file)) {
        FileError(err, option, added->path, strerror(file.error));
        return false;
    }
    // Subtitles are tried first, and a negative format sends the file on to the audio readers.
    // isSubtitle records which of the two members, subtitle or audio, is filled.
    int format = SubtitleFormatOf(ReadFileAt, &file, added->bytes);
    added->isSubtitle = format >= 0;
    if (added->isSubtitle) {
        // The track has to exist before the reading starts, because ReadSubtitleStream hands each
        // event to AddSubtitleEventTo with this track as its target. FinishSubtitleTrack follows
        // once the reader has returned, for a refused file too.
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
        // Damage does not refuse the file. Unlike WarnOfDamage, this gives one line for the whole
        // file, with the number of places and the offset of the first.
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
    // Has to come before the general refusal below: subtitles are ruled out by now, so the message
    // names both kinds of file, where RefusalText would speak of audio only.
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
    WarnOfDamage(info, option, added->path, err);
    return true;
}

// Checks the options and completes the request in one go: defaults are written as field text, and
// the files are read into it. The first failure prints its message and returns false, which can
// leave the request partly filled and warnings about earlier files already printed.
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
    // Only the text is filled in; given stays false, so a default can still be told from a value
    // the user typed.
    if (!request->given[OPT_KEYINT])
        snprintf(request->text[OPT_KEYINT], FIELD_TEXT_SIZE, "%s", DEFAULT_KEYINT);
    if (!request->given[OPT_BFRAMES])
        snprintf(request->text[OPT_BFRAMES], FIELD_TEXT_SIZE, "%s", DEFAULT_BFRAMES);
    for (int g = 0; g < 2; ++g)
        if (!ReadGroup(request, g, err))
            return false;
    // An added track whose rate text is empty has none of its own and takes the same default as a
    // group without a file.
    for (int i = 0; i < request->addedCount; ++i)
        if (!request->added[i].sampleRate[0])
            snprintf(request->added[i].sampleRate, FIELD_TEXT_SIZE, "%s", DEFAULT_SAMPLE_RATE);
    for (int i = 0; i < request->fileCount; ++i)
        if (!ReadAddedFile(&request->file[i], err))
            return false;
    return true;
}
