// What the page shows of a pass beside the dialog's fields: the whole kbps an
// encoder takes, bits per pixel, the bar's parts (the video, each stream and
// each part of the overhead) and the model's uncertainty; and every value
// behind them under the command line's JSON names.
#pragma once

#include "core/containers/overhead_parts.h"
#include "core/containers/stream_plan.h"
#include "web/page_state.h"

// The bit rate rounded down to whole kbps, "2124"; "" when it is no rate
// an encoder takes (not finite, or negative).
void PageWholeKbps(const PageState &page, char *text, int size);
// Bits per pixel and frame with 3 decimals, "0.051"; "" without a resolution.
void PageBitsPerPixel(const PageState &page, char *text, int size);
// Below the least bits per pixel of H.264 or HEVC, the verdict and the
// picture size ondrel-fit --scale auto would encode ("WxH", or "" where
// even its least keeps too few bits); "" for both above it.
void PagePictureVerdict(const PageState &page, char *text, int size, char *offer, int offerSize);
// "759.484": the model's bound in KB on what the inputs leave open; "" where
// it has none.
void PageUncertainty(const PageState &page, char *text, int size);

// What the problem line says, "" for nothing: a text refused, else why the
// plan makes no file, else why the result is out of range, as the command
// line says it ("The length is zero.").
void PageProblem(const PageState &page, char *text, int size);

// One part of the bar: its kind ("video", "audio" or "overhead"), its label
// and its KB.
struct BarSegment {
    const char *kind;
    char label[FIELD_TEXT_SIZE];
    double kb;
};
// The video, then one segment per stream, then one per overhead part: the
// audio and the overhead as one segment each with the dialog's model.
const int MAX_SEGMENTS = 1 + MAX_PLANNED_STREAMS + MAX_OVERHEAD_PARTS;
// The segments, each a percentage of the target's parts (SplitTarget); 0
// when the bar is not drawn: the video part is not a finite positive number,
// or a part is negative.
int PageSegments(const PageState &page, BarSegment segments[MAX_SEGMENTS]);
// The segment's percentage of the target with 3 decimals.
void WriteSegmentPercent(const PageState &page, const BarSegment &segment, char text[FIELD_TEXT_SIZE]);

// The values of the last pass as ondrel-cli --json's "values" names them,
// the overhead's parts as "overhead_parts_kb.NAME"; for the tests that
// compare the page with the command line bit for bit.
const int MAX_PLAN_VALUES = 12 + MAX_OVERHEAD_PARTS;
struct PlanValue {
    char name[48];
    double value;
};
int PagePlanValues(const PageState &page, PlanValue values[MAX_PLAN_VALUES]);
