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
    if (!record || !record->ffmpegMuxer || !EncoderOf(page.streams.video) || page.plan.refused ||
        !(V >= 1 && V < 1e9))
        return;
    char output[16];
    snprintf(output, sizeof output, "output.%s", record->extensions[0]);
    static EncodeRecipe recipe;
    recipe = {};
    recipe.source = source;
    recipe.output = output;
    recipe.video = (VideoFormat)page.streams.video;
    recipe.preset = "medium";
    recipe.bframes = (int)page.planned.bframes;
    recipe.keyint = (int)page.planned.keyint;
    long long fpsNum, fpsDen;
    ReadRateFraction(PageText(page, IDC_FPS), &fpsNum, &fpsDen);
    FrameTiming timing = ChooseFrameTiming(record->container, fpsNum, fpsDen, 0, 0);
    recipe.fpsMode = timing.mode;
    recipe.fpsNum = timing.rateNum;
    recipe.fpsDen = timing.rateDen;
    char stats[32];
    snprintf(stats, sizeof stats, "./%s", EncoderOf(page.streams.video)->statsName);
    recipe.stats = stats;
    recipe.kbps = (int)floor(V);
    RecipeStreams(page.planned, page.plan, &recipe);
    if (!RecipeText(recipe, text, size))
        text[0] = '\0';
}
