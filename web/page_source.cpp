/*
 * Builds the record of a chosen video, then types what it says into the page. StartSource must
 * come before the first AddSourceStream, and TakeSource reads the finished record. It sets the
 * page through ChangeText, Choose and ChangeSetting, which mark it touched and run the passes.
 */
#include "web/page_source.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "core/control_ids.h"
#include "core/typed_values.h"

void StartSource(SourceInfo *source)
{
    memset(source, 0, sizeof *source);
    // 0 would name the first stream, so -1 stands for no video.
    source->video = -1;
}

bool AddSourceStream(SourceInfo *source, SourceStreamKind kind, const char *codec,
                     const char *language, double packets, double bytes, double seconds)
{
    if (source->streamCount >= SOURCE_STREAMS_MAX)
        return false;
    SourceStream &s = source->streams[source->streamCount];
    s.index = source->streamCount++;
    s.kind = kind;
    snprintf(s.codec, sizeof s.codec, "%s", codec);
    snprintf(s.language, sizeof s.language, "%s", language);
    s.packets = (unsigned long long)packets;
    s.bytes = (unsigned long long)bytes;
    s.seconds = seconds;
    // Later video streams get rows too, but the first stays the source's video.
    if (kind == SOURCE_VIDEO && source->video < 0)
        source->video = s.index;
    return true;
}

void TakeVideoSeconds(PageState *page, double seconds)
{
    char text[3][FIELD_TEXT_SIZE];
    // 3725.5 seconds split into 1 hour, 2 minutes and 5.5 seconds.
    WriteNumber(floor(seconds / 3600), 0, text[0], FIELD_TEXT_SIZE);
    WriteNumber(floor(fmod(seconds, 3600) / 60), 0, text[1], FIELD_TEXT_SIZE);
    WriteNumber(fmod(seconds, 60), 3, text[2], FIELD_TEXT_SIZE);
    // Chosen before the texts are typed, since the length fields are enabled by this choice.
    Choose(page, IDC_BY_DURATION, 1);
    const int ids[3] = {IDC_HOURS, IDC_MINUTES, IDC_SECONDS};
    for (int i = 0; i < 3; ++i)
        ChangeText(page, ids[i], text[i]);
}

void TakeSource(PageState *page, const SourceInfo &source)
{
    char text[FIELD_TEXT_SIZE];
    const SourceStream *video = source.video >= 0 ? &source.streams[source.video] : 0;
    // A zero denominator leaves the rate field as it is. The fraction is passed undivided, so
    // 30000/1001 stays exact.
    if (source.fpsDen > 0) {
        snprintf(text, sizeof text, "%lld/%lld", source.fpsNum, source.fpsDen);
        ChangeText(page, IDC_FPS, text);
    }
    if (source.width > 0 && source.height > 0) {
        snprintf(text, sizeof text, "%dx%d", source.width, source.height);
        ChangeSetting(page, SETTING_RESOLUTION, text);
    }
    // With neither packets nor seconds the page keeps the length it had.
    if (video && video->packets > 0) {
        Choose(page, IDC_BY_FRAMES, 1);
        snprintf(text, sizeof text, "%llu", video->packets);
        ChangeText(page, IDC_FRAMES, text);
    } else if (source.seconds > 0) {
        TakeVideoSeconds(page, source.seconds);
    }
}
