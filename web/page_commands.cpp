#include "web/page_commands.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/control_ids.h"
#include "core/encode_recipe.h"

// The frame rate as typed, "24000/1001" or "23.976", as a fraction; 0/0 when
// it is neither.
static void ReadFraction(const char *text, long long *num, long long *den)
{
    char *end;
    *num = strtoll(text, &end, 10);
    *den = 1;
    if (*end == '/')
        *den = strtoll(end + 1, &end, 10);
    else if (*end == '.')
        for (const char *digit = end + 1; *digit >= '0' && *digit <= '9' && *den < 1000000000;
             ++digit, end = (char *)digit)
            *num = 10 * *num + (*digit - '0'), *den *= 10;
    if (*end || *num <= 0 || *den <= 0)
        *num = *den = 0;
}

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
    if (record->constantFrameRate)
        ReadFraction(PageText(page, IDC_FPS), &recipe.fpsNum, &recipe.fpsDen);
    char stats[32];
    snprintf(stats, sizeof stats, "./%s", EncoderOf(page.streams.video)->statsName);
    recipe.stats = stats;
    recipe.kbps = (int)floor(V);
    RecipeStreams(page.planned, page.plan, &recipe);
    if (!RecipeText(recipe, text, size))
        text[0] = '\0';
}
