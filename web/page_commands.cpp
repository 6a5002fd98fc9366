#include "web/page_commands.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/control_ids.h"
#include "core/encode_recipe.h"
#include "core/frame_timing.h"

void PageCommands(const PageState &page, const char *source, char *text, int size)
{
    text[0] = '\0';
    const ContainerRecord *record = ChoiceRecord(page.streams.choice);
    double V = page.results.V;
    if (!record || record->muxer != MUXER_FFMPEG || !VIDEO_ENCODER_NAMES[page.streams.video] ||
        StreamsProblem(page.streams, page.inputs) || !(V >= 1 && V < 1e9))
        return;
    char output[16];
    snprintf(output, sizeof output, "output.%s", CONTAINER_NAMES[record->container]);
    bool x264 = page.streams.video == VIDEO_H264;
    EncodeRecipe recipe = {};
    recipe.source = source;
    recipe.output = output;
    recipe.muxer = FFMPEG_MUXER_NAMES[record->container];
    recipe.video = (VideoFormat)page.streams.video;
    recipe.preset = "medium";
    recipe.bframes = atoi(page.streams.setting[SETTING_BFRAMES]);
    recipe.keyint = atoi(page.streams.setting[SETTING_KEYINT]);
    long long fpsNum, fpsDen;
    ReadRateFraction(PageText(page, IDC_FPS), &fpsNum, &fpsDen);
    FrameTiming timing = ChooseFrameTiming(record->container, fpsNum, fpsDen, 0, 0);
    recipe.fpsMode = timing.mode;
    recipe.fpsNum = timing.rateNum;
    recipe.fpsDen = timing.rateDen;
    recipe.stats = x264 ? "./x264" : "./x265.log";
    recipe.kbps = (int)floor(V);
    int used = 0;
    for (int pass = 1; pass <= 2 && used < size; ++pass) {
        CommandLine line;
        if (!PassCommand(recipe, pass, &line))
            return;
        QuoteCommand(line, text + used, size - used);
        used += (int)strlen(text + used);
        used += snprintf(text + used, size - used, "\n");
    }
}
