/*
 * Turns the results of a pass into command text. A recipe is filled from the page's planned inputs
 * and results, RecipeText writes the ffmpeg lines from it, and FitCommand and QuoteCommand make
 * the one ondrel-fit line from the same recipe. The page is only read, so a pass must have run
 * since its last change. The recipe and the command line are static: calls share them and must not
 * overlap.
 */
#include "web/page_commands.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/control_ids.h"
#include "core/encode_recipe.h"
#include "core/frame_timing.h"

void PageCommands(const PageState &page, const char *source, char *text, int size, char *fit,
                  int fitSize)
{
    text[0] = fit[0] = '\0';
    const ContainerRecord *record = ChoiceRecord(page.streams.choice);
    double V = page.results.V;
    // The range is written so that a NaN rate fails it too. Below 1 the floor would give 0 kbps,
    // and under 1e9 the cast to int cannot overflow.
    if (!record || !record->ffmpegMuxer || !EncoderOf(page.streams.video) || page.plan.refused ||
        page.refusal[0] || !(V >= 1 && V < 1e9))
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
    // The picture scaled to the size taken, first in the filters, as
    // ondrel-fit --scale W:H scales it.
    char scale[24] = "", filters[32];
    int width, height;
    if (page.streams.scaled && PageResolution(page.streams, &width, &height)) {
        snprintf(scale, sizeof scale, "%d:%d", width, height);
        snprintf(filters, sizeof filters, "scale=%s", scale);
        recipe.filters = filters;
    }
    RecipeStreams(page.planned, page.plan, &recipe);
    if (!RecipeText(recipe, text, size)) {
        text[0] = '\0';
        return;
    }
    // The kept streams as --keep names them, by their number among their
    // kind's (the page keeps audio streams alone).
    char keep[PLAN_KEPT_MAX * 8] = "";
    int used = 0, number[SOURCE_KINDS] = {};
    const SourceInfo *from = page.planned.source;
    // i walks the source's streams and k the next entry of kept, so kept has to be in ascending
    // order: an entry already passed would never match and would block those after it. With a
    // video, then two audio streams, and stream 2 kept, its kind's number has reached 1, so the
    // text ends in ":1".
    for (int i = 0, k = 0; from && i < from->streamCount; ++i) {
        const SourceStream &s = from->streams[i];
        bool kept = k < page.planned.keptCount && page.planned.kept[k] == i;
        // snprintf returns the full length even when it cuts the text, so used can pass the
        // buffer's size; the test then stops further writes.
        if (kept && used < (int)sizeof keep)
            used += snprintf(keep + used, sizeof keep - used, "%s%c:%d", k ? "," : "",
                             SOURCE_KIND_NAMES[s.kind][0], number[s.kind]);
        k += kept;
        ++number[s.kind];
    }
    static CommandLine line;
    if (!FitCommand(recipe, page.plan.results.S, keep[0] ? keep : 0, scale[0] ? scale : 0, &line) ||
        !QuoteCommand(line, fit, fitSize, "ondrel-fit"))
        fit[0] = '\0';
}
