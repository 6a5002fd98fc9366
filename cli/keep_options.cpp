// --keep: the source's streams that the new file copies as they are, found
// by kind, by their number among those of their kind, or by language, and
// laid out by the container model from the packets the source holds.
#include "cli/request.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "cli/messages.h"
#include "core/containers/copied_codecs.h"
#include "source/probe.h"

static const char *const KIND_WORDS[] = {"video", "audio", "subtitle", "attachment", "data"};

// One choice: which kind, and of those the Nth (from 0) or those in a language.
struct KeepChoice {
    SourceStreamKind kind;
    bool all;     // every stream but the video
    int number;   // -1 for any
    char language[4];
};

// "a", "s", "t", "all", "a:N", "s:N", "a:LANG" or "s:LANG", of `length` bytes.
static bool ReadChoice(const char *text, int length, KeepChoice *choice)
{
    memset(choice, 0, sizeof *choice);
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
    if (text[1] != ':' || choice->kind == SOURCE_ATTACHMENT || length < 3)
        return false;
    const char *after = text + 2;
    int rest = length - 2;
    bool digits = true, letters = rest == 3;
    for (int i = 0; i < rest; ++i) {
        digits = digits && isdigit((unsigned char)after[i]);
        letters = letters && islower((unsigned char)after[i]);
    }
    if (digits && rest <= 4) {
        choice->number = 0;
        for (int i = 0; i < rest; ++i)
            choice->number = choice->number * 10 + (after[i] - '0');
        return true;
    }
    if (!letters)
        return false;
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
static bool KeepMatching(const KeepChoice &choice, Request *request)
{
    const SourceInfo &source = *request->source;
    int rows = source.streamCount < SOURCE_STREAMS_MAX ? source.streamCount : SOURCE_STREAMS_MAX;
    int ofKind[SOURCE_DATA + 1] = {};
    bool found = false;
    for (int i = 0; i < rows; ++i) {
        const SourceStream &s = source.streams[i];
        bool match = Matches(choice, s, ofKind[s.kind]++);
        found = found || match;
        bool kept = false;
        for (int k = 0; k < request->keptCount; ++k)
            kept = kept || request->kept[k] == i;
        if (match && !kept && request->keptCount < MAX_STREAMS)
            request->kept[request->keptCount++] = i;
    }
    return found;
}

// Why a choice that reads well matches nothing.
static void NoMatch(const KeepChoice &choice, char *reason, int size)
{
    if (choice.all) {
        snprintf(reason, size, "the source has no audio, subtitle or attachment stream");
        return;
    }
    const char *kind = KIND_WORDS[choice.kind];
    if (choice.number >= 0)
        snprintf(reason, size, "the source has no %s stream %d", kind, choice.number);
    else if (choice.language[0])
        snprintf(reason, size, "the source has no %s stream in %s", kind, choice.language);
    else
        snprintf(reason, size, "the source has no %s stream", kind);
}

bool ResolveKeep(Request *request, FILE *err)
{
    if (request->keepCount > 0 && !request->source) {
        OptionError(err, OPT_KEEP, "needs --source", 0);
        return false;
    }
    char reason[96];
    for (int k = 0; k < request->keepCount; ++k) {
        const char *value = request->keep[k];
        for (const char *item = value;;) {
            int length = (int)strcspn(item, ",");
            KeepChoice choice;
            if (!ReadChoice(item, length, &choice)) {
                OptionError(err, OPT_KEEP, "not a, s, t, all, a:N, s:N, a:LANG or s:LANG", value);
                return false;
            }
            if (!KeepMatching(choice, request)) {
                NoMatch(choice, reason, sizeof reason);
                OptionError(err, OPT_KEEP, reason, value);
                return false;
            }
            if (!item[length])
                break;
            item += length + 1;
        }
    }
    return true;
}

static StreamKind KindOf(const SourceStream &s)
{
    return s.kind == SOURCE_SUBTITLE ? STREAM_SUBTITLE
           : s.kind == SOURCE_ATTACHMENT ? STREAM_ATTACHMENT : STREAM_AUDIO;
}

bool CheckKeptStreams(const Request &request, FILE *err)
{
    if (request.keptCount + request.addedCount > MAX_STREAMS) {
        char reason[64];
        snprintf(reason, sizeof reason, "more than %d streams besides the video", MAX_STREAMS);
        OptionError(err, OPT_KEEP, reason, 0);
        return false;
    }
    for (int k = 0; k < request.keptCount; ++k) {
        const SourceStream &s = request.source->streams[request.kept[k]];
        if (CopiedForm((ContainerKind)request.container, request.muxer, KindOf(s), s.codec) !=
            COPY_REFUSED)
            continue;
        char reason[128];
        snprintf(reason, sizeof reason, "%s's %s takes no %s %s: stream %d",
                 MUXER_NAMES[request.muxer], CONTAINER_NAMES[request.container], s.codec,
                 KIND_WORDS[s.kind], s.index);
        OptionError(err, OPT_KEEP, reason, 0);
        return false;
    }
    return true;
}

// mov_text puts each subtitle's text after a 16-bit length, and ffmpeg
// writes an empty sample (the length alone) in each gap between subtitles
// and after the last.
static const double MOV_TEXT_LENGTH_BYTES = 2;
static const double SUBTITLE_TICKS_PER_SECOND = 1000;

void ApplyKeptStreams(const Request &request, ContainerSettings *settings)
{
    const FormatStorage *storage =
        FindContainer((ContainerKind)request.container, request.muxer)->formats;
    for (int k = 0; k < request.keptCount && settings->added < MAX_STREAMS; ++k) {
        const SourceStream &s = request.source->streams[request.kept[k]];
        StreamSettings &stream = settings->addedStream[settings->added++];
        memset(&stream, 0, sizeof stream);
        stream.kind = KindOf(s);
        stream.format = stream.kind == STREAM_AUDIO ? CopiedFormat(s.codec) : FORMAT_COPIED;
        stream.copiedCodec = s.codec;
        stream.packets = s.sizes;
        stream.payloadBytes = (double)s.bytes;
        stream.codecHeaderBytes = s.codecHeaderBytes;
        stream.tags = s.tags;
        stream.tagBytes = (double)s.tagBytes;
        stream.seconds = s.seconds;
        if (stream.format == FORMAT_AAC && !storage[FORMAT_AAC].keepsAdts)
            stream.payloadBytes -= (double)s.adtsBytes;
        CopyForm form = CopiedForm((ContainerKind)request.container, request.muxer, stream.kind,
                                   s.codec);
        if (form == COPY_AS_MOV_TEXT) {
            stream.packets.count += (double)s.gaps + 1;
            stream.payloadBytes += MOV_TEXT_LENGTH_BYTES * stream.packets.count;
        }
        if (stream.kind == STREAM_ATTACHMENT)
            stream.codecHeaderBytes = (double)(strlen(s.title) + strlen(s.mimeType));
        // The packets' mean length, for the muxer's interleaving; subtitles
        // as spread over the whole file.
        double seconds = stream.kind == STREAM_SUBTITLE ? request.source->seconds : s.seconds;
        stream.sampleRate = stream.kind == STREAM_AUDIO && s.sampleRate > 0
                                ? s.sampleRate : SUBTITLE_TICKS_PER_SECOND;
        if (s.packets > 0)
            stream.frameSamples = seconds * stream.sampleRate / (double)s.packets;
        if (seconds > 0)
            stream.kbps = stream.payloadBytes * 8 / seconds / 1000;
    }
}
