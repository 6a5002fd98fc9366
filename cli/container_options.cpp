// The options that go with --container: the ones that need it, the ones it
// makes meaningless, what each container and format accept, and the audio
// files' streams.
#include "cli/request.h"

#include <stdio.h>
#include <string.h>

#include "cli/cli.h"
#include "cli/messages.h"
#include "core/audio_formats.h"
#include "core/field_text.h"

const int MAX_BFRAMES = 16;

// Without --container: nothing of a container's may be given.
static bool CheckWithout(const Request &request, FILE *err)
{
    static const int NEEDS[] = {OPT_MUXER, OPT_KEYINT, OPT_BFRAMES, OPT_A_SAMPLE_RATE,
                                OPT_B_SAMPLE_RATE};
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

// The stream of a group's --a-file, and the format and rate it fixes.
static bool ReadGroupFile(Request *request, int g, FILE *err)
{
    FILE *file = OpenFile(request->path[g]);
    AudioStreamInfo info = {};
    info.format = -1;
    if (file) {
        info = ReadAudioStream(ReadFileAt, file, request->fileBytes[g]);
        fclose(file);
    }
    if (info.format < 0) {
        OptionError(err, OptionForGroup(g, OPT_A_FILE),
                    "not an ADTS AAC, AC3, E-AC3, MP3, FLAC or Ogg Opus stream",
              request->path[g]);
        return false;
    }
    if (request->format[g] >= 0 && request->format[g] != info.format) {
        char reason[64];
        snprintf(reason, sizeof reason, "the file is %s", FORMAT_NAMES[info.format]);
        OptionError(err, OptionForGroup(g, OPT_A_FORMAT), reason, FORMAT_NAMES[request->format[g]]);
        return false;
    }
    int rateOption = OptionForGroup(g, OPT_A_SAMPLE_RATE);
    if (request->given[rateOption] && ReadNumber(request->text[rateOption]) != info.sampleRate) {
        char reason[64];
        snprintf(reason, sizeof reason, "the file is at %.0f Hz", info.sampleRate);
        OptionError(err, OptionForGroup(g, OPT_A_SAMPLE_RATE), reason, request->text[rateOption]);
        return false;
    }
    if (!ValidSampleRate(info.format, info.sampleRate)) {
        char reason[64];
        snprintf(reason, sizeof reason, "%.0f Hz is not a sample rate of %s", info.sampleRate,
                 FORMAT_NAMES[info.format]);
        OptionError(err, OptionForGroup(g, OPT_A_FILE), reason, request->path[g]);
        return false;
    }
    request->format[g] = info.format;
    snprintf(request->text[rateOption], FIELD_TEXT_SIZE, "%.0f", info.sampleRate);
    request->stream[g] = info;
    return true;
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
    if (request->container == CONTAINER_AVI && format == FORMAT_OPUS) {
        OptionError(err, OptionForGroup(g, OPT_A_FORMAT), "ffmpeg writes no Opus into avi",
                    FORMAT_NAMES[format]);
        return false;
    }
    if (request->container == CONTAINER_MP4 && format == FORMAT_FLAC) {
        OptionError(err, OptionForGroup(g, OPT_A_FORMAT), "ffmpeg 5.1 writes no FLAC into mp4",
                    FORMAT_NAMES[format]);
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
    if (request->muxer == MUXER_MKVMERGE && request->container != CONTAINER_MKV) {
        OptionError(err, OPT_MUXER, "mkvmerge writes mkv only", MUXER_NAMES[request->muxer]);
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
    for (int g = 0; g < 2; ++g)
        if (!CheckGroup(request, g, err))
            return false;
    return true;
}
