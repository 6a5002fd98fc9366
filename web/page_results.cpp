/*
 * Turns a page's last pass into texts and numbers to show, without changing the page or running a
 * pass. The bar and the named values both start from SplitTarget and, with a muxer chosen, take
 * the overhead's parts from that muxer's model at the same rate and size, so the two agree. Both
 * lists are filled by small helpers that write one entry and return the place of the next; the
 * count is the distance from the start.
 */
#include "web/page_results.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "core/bits_per_pixel.h"
#include "core/encode_recipe.h"
#include "core/field_text.h"
#include "core/picture_size.h"
#include "core/plan/finding_text.h"

void PageProblem(const PageState &page, char *text, int size)
{
    const char *problem = PlanProblem(page.plan);
    const Finding *red = ResultFinding(page.plan);
    if (page.refusal[0] || problem) {
        snprintf(text, size, "%s", page.refusal[0] ? page.refusal : problem);
    } else if (red) {
        // One byte is held back for the full stop: the last snprintf, of size 2, writes it and the
        // terminating zero after the reason, whatever its length.
        WriteResultReason(*red, text, size - 1);
        // A sentence of the command line's reason.
        text[0] = (char)(text[0] >= 'a' && text[0] <= 'z' ? text[0] - 'a' + 'A' : text[0]);
        snprintf(text + strlen(text), 2, ".");
    } else {
        text[0] = '\0';
    }
}

void PageWholeKbps(const PageState &page, char *text, int size)
{
    double V = page.results.V;
    // Rounding down keeps the encoder at or under the planned rate: 2124.9 gives 2124, where
    // rounding to nearest would give 2125.
    if (IsNonFinite(V) || V < 0)
        snprintf(text, size, "%s", "");
    else
        WriteNumber(floor(V), 0, text, size);
}

void PageBitsPerPixel(const PageState &page, char *text, int size)
{
    int width, height;
    if (!PageResolution(page.streams, &width, &height))
        snprintf(text, size, "%s", "");
    else
        WriteNumber(BitsPerPixel(page.results.V, width, height, page.inputs.fps), 3, text, size);
}

void PagePictureVerdict(const PageState &page, char *text, int size, char *offer, int offerSize)
{
    text[0] = offer[0] = '\0';
    int width, height, video = page.streams.video;
    double V = page.results.V, fps = page.inputs.fps, least = LeastBitsPerPixel(video);
    // The negated comparisons are true for NaN as well as for zero and negative numbers, so none
    // of these gets a verdict. A picture exactly at the least gets none either.
    if (!EncoderOf(video) || !PageResolution(page.streams, &width, &height) || !(V > 0) ||
        !(fps > 0) || BitsPerPixel(V, width, height, fps) >= least)
        return;
    PictureSize chosen = ChoosePictureSize(width, height, V, fps, least);
    if (chosen.height > 0)
        snprintf(offer, offerSize, "%dx%d", chosen.width, chosen.height);
    // Where no size was found offer is still empty, so the last %s adds nothing after the advice.
    snprintf(text, size, "Under %g bits per pixel %s's picture will suffer: %s%s.", least,
             VIDEO_FORMAT_LABELS[video], chosen.height > 0 ? "ondrel-fit --scale auto would encode "
             : "even 240 lines keep fewer, so give it more room or less length", offer);
}

// The chosen muxer's overhead in parts; none with the dialog's model.
static OverheadParts Parts(const PageState &page)
{
    const ContainerRecord *record = ChoiceRecord(page.streams.choice);
    return record ? record->model.parts(page.inputs, page.results.V, page.results.S) : NoParts();
}

void PageUncertainty(const PageState &page, char *text, int size)
{
    double kb = Parts(page).uncertaintyKb;
    if (kb > 0)
        WriteNumber(kb, 3, text, size);
    else
        snprintf(text, size, "%s", "");
}

// The kind is kept as a pointer and must outlive the segment, as the literals passed here do; the
// label is copied, so its buffer can be reused for the next one.
static BarSegment *Segment(BarSegment *s, const char *kind, const char *label, double kb)
{
    s->kind = kind;
    snprintf(s->label, sizeof s->label, "%s", label);
    s->kb = kb;
    return s + 1;
}

int PageSegments(const PageState &page, BarSegment segments[MAX_SEGMENTS])
{
    const Inputs &in = page.inputs;
    const Results &r = page.results;
    TargetParts target = SplitTarget(in, r);
    BarSegment *s = Segment(segments, "video", "video", target.video);
    if (page.streams.choice == 0) {
        s = Segment(s, "audio", "audio", target.audio[0] + target.audio[1]);
        s = Segment(s, "overhead", "overhead", target.overhead);
    } else {
        // A part for each audio row, named as the row is: the groups' rows
        // first, then the rows of tracks, each of its tracks.
        char label[FIELD_TEXT_SIZE];
        // A group without tracks gets no segment, but the number stays the group's own: with only
        // the second in use the bar reads "audio 2".
        for (int g = 0; g < 2; ++g)
            if (in.audio[g].tracks > 0) {
                snprintf(label, sizeof label, "audio %d", g + 1);
                s = Segment(s, "audio", label, target.audio[g]);
            }
        const PageStreams &streams = page.streams;
        // added runs on across the rows, each row taking as many entries of addedStream as its
        // count, so the entries must be in row order. Rows of 2 and 1 tracks take entries 0 and 1,
        // then 2. After two group rows the first of these rows is "audio 3".
        for (int row = 0, added = 0; row < streams.tracks && added < in.containerSettings.added; ++row) {
            double kb = 0;
            for (int t = ReadCount(streams.track[row].text[TRACK_COUNT]);
                 t > 0 && added < in.containerSettings.added; --t)
                kb += AddedStreamKb(in.containerSettings.addedStream[added++], r.T, r.N, in.fps);
            snprintf(label, sizeof label, "audio %d", streams.groupRows + row + 1);
            s = Segment(s, "audio", label, kb);
        }
        OverheadParts parts = Parts(page);
        for (int i = 0; i < parts.count; ++i) {
            snprintf(label, sizeof label, "%s", parts.part[i].name);
            // Only the bar's label is respelled; PagePlanValues keeps the underscores of the same
            // name.
            for (char *c = label; *c; ++c)
                if (*c == '_')
                    *c = ' ';
            s = Segment(s, "overhead", label, parts.part[i].kb);
        }
    }
    int count = (int)(s - segments);
    // Tested after the segments are written, so the array can be filled although 0 is returned: go
    // by the count.
    if (IsNonFinite(target.video) || !(target.video > 0))
        return 0;
    for (int i = 0; i < count; ++i)
        if (IsNonFinite(segments[i].kb) || segments[i].kb < 0)
            return 0;
    return count;
}

void WriteSegmentPercent(const PageState &page, const BarSegment &segment, char text[FIELD_TEXT_SIZE])
{
    // The divisor is the whole target, not the sum of the segments: 512 KB of 10240 KB gives 5
    // percent.
    WriteNumber(segment.kb * 100 / page.results.S, 3, text, FIELD_TEXT_SIZE);
}

static PlanValue *Value(PlanValue *v, const char *name, double value)
{
    snprintf(v->name, sizeof v->name, "%s", name);
    v->value = value;
    return v + 1;
}

// Nine values are always written, then bpp with a resolution, then the parts and uncertainty_kb
// with a muxer. That is at most 11 beside the parts, within the 12 MAX_PLAN_VALUES allows for; a
// value added here has to fit it.
int PagePlanValues(const PageState &page, PlanValue values[MAX_PLAN_VALUES])
{
    const Results &r = page.results;
    TargetParts target = SplitTarget(page.inputs, r);
    PlanValue *v = Value(values, "size_kb", r.S);
    v = Value(v, "seconds", r.T);
    v = Value(v, "frames", r.N);
    v = Value(v, "a_kb", target.audio[0]);
    v = Value(v, "b_kb", target.audio[1]);
    v = Value(v, "added_kb", target.added);
    v = Value(v, "overhead_kb", target.overhead);
    v = Value(v, "video_kb", target.video);
    v = Value(v, "bitrate_kbps", r.V);
    int width, height;
    if (PageResolution(page.streams, &width, &height))
        v = Value(v, "bpp", BitsPerPixel(r.V, width, height, page.inputs.fps));
    if (page.streams.choice > 0) {
        OverheadParts parts = Parts(page);
        char name[48];
        for (int i = 0; i < parts.count; ++i) {
            // The prefix takes 18 of the 47 characters a name holds, so a part's name over 29
            // characters would be cut.
            snprintf(name, sizeof name, "overhead_parts_kb.%s", parts.part[i].name);
            v = Value(v, name, parts.part[i].kb);
        }
        v = Value(v, "uncertainty_kb", parts.uncertaintyKb);
    }
    return (int)(v - values);
}
