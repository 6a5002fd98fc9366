// The output: one line with the result as the dialog shows it, or every field
// as one JSON object on one line.
#include "cli/request.h"

#include "cli/json_writer.h"

#include <math.h>

#include "core/bits_per_pixel.h"
#include "core/calculation.h"
#include "core/containers/attached_file.h"
#include "core/containers/container_registry.h"
#include "core/containers/stream_plan.h"
#include "core/control_ids.h"
#include "core/field_table.h"
#include "core/pass_fields.h"

static void PrintField(JsonObject *json, const FieldInfo &field, const char *value, bool isText)
{
    char key[FIELD_NAME_SIZE];
    WriteJsonKey(field, key);
    PrintMember(json, key, value, isText);
}

static bool IsText(FieldKind kind)
{
    return kind == FIELD_EDIT || kind == FIELD_COMBO || kind == FIELD_OUTPUT;
}

static const char *Flag(bool value) { return value ? "true" : "false"; }

// One member of "streams": tracks alike, each of kb, kbps, packets and its
// share of the overhead (null where not finite: kbps and packets where the
// stream has none, the share where the model does not tell it).
static void PrintStream(JsonObject *list, const char *kind, const char *format, double tracks,
                        double kb, double kbps, double packets, double overheadKb)
{
    fprintf(list->out, "%s{", list->separator);
    list->separator = ",";
    JsonObject stream = {list->out, ""};
    PrintMember(&stream, "kind", kind, true);
    PrintMember(&stream, "format", format, true);
    PrintValue(&stream, "tracks", tracks);
    PrintValue(&stream, "kb", kb);
    PrintValue(&stream, "kbps", kbps);
    PrintValue(&stream, "packets", packets);
    PrintValue(&stream, "overhead_kb", overheadKb);
    fputc('}', list->out);
}

// A KB a second is 8.192 kbps.
static const double KBPS_PER_KB_A_SECOND = 8.192;

static const char *const KIND_NAMES[] = {"audio", "subtitle", "attachment"};
static_assert(RowCount(KIND_NAMES) == STREAM_ATTACHMENT + 1, "a name per kind");

// Every stream in the order of the file: the video, the groups' tracks (a
// group's alike tracks as one member with their count: the field takes far
// more than a file holds), the tracks the container settings add. Their
// frames are the container model's.
static void PrintStreamShares(JsonObject *json, const Request &request, const Inputs &in,
                         const Results &r)
{
    TargetParts target = SplitTarget(in, r);
    fprintf(json->out, "%s\"streams\":[", json->separator);
    JsonObject list = {json->out, ""};
    bool container = in.container != 0;
    OverheadParts parts = NoParts();
    if (container)
        parts = FindContainer((ContainerKind)request.container, request.muxer)->model.parts(in, r.V, r.S);
    PrintStream(&list, "video", VIDEO_FORMAT_NAMES[in.containerSettings.video], 1, target.video,
                r.V, r.N, parts.streamKb[0]);
    StreamPlan plan = PlanStreams(in, r.V, r.S);
    int attachments = 0;
    for (int i = 0; i < plan.streams; ++i) {
        const AudioPlan &a = plan.stream[i];
        bool group = i < 2;
        const StreamSettings &added = in.containerSettings.addedStream[group ? 0 : i - 2];
        double kb = group ? r.audio[i].size : AddedStreamKb(added, r.T, r.N, in.fps);
        bool subtitle = a.kind == STREAM_SUBTITLE && !a.copiedCodec; // of --add-file
        double kbps = group ? r.audio[i].rate : subtitle ? kb * KBPS_PER_KB_A_SECOND / r.T : added.kbps;
        if (a.tracks <= 0)
            continue;
        if (a.kind == STREAM_ATTACHMENT && !a.copiedCodec) {
            const char *name = AttachedFileName(request.attached[attachments++].path);
            PrintStream(&list, KIND_NAMES[a.kind], AttachmentMimeType(name), 1, kb, NAN, NAN,
                        parts.streamKb[1 + i]);
            continue;
        }
        PrintStream(&list, KIND_NAMES[a.kind],
                    a.copiedCodec ? a.copiedCodec
                    : subtitle    ? SUBTITLE_FORMAT_NAMES[a.format]
                                  : FORMAT_NAMES[a.format],
                    a.tracks, kb, kbps, container ? a.frames : NAN, parts.streamKb[1 + i]);
    }
    fputc(']', json->out);
}

// The values behind the texts, unrounded: the target splits into the audio,
// every overhead and the video; with a container, its overhead's named parts
// and the model's bound on what the inputs leave open.
static void PrintValues(JsonObject *json, const Request &request, const Inputs &in,
                        const Results &r)
{
    TargetParts target = SplitTarget(in, r);
    fprintf(json->out, "%s\"values\":{", json->separator);
    JsonObject values = {json->out, ""};
    PrintValue(&values, "size_kb", r.S);
    PrintValue(&values, "seconds", r.T);
    PrintValue(&values, "frames", r.N);
    PrintValue(&values, "a_kb", target.audio[0]);
    PrintValue(&values, "b_kb", target.audio[1]);
    PrintValue(&values, "added_kb", target.added);
    PrintValue(&values, "overhead_kb", target.overhead);
    PrintValue(&values, "video_kb", target.video);
    PrintValue(&values, "bitrate_kbps", r.V);
    if (request.width > 0)
        PrintValue(&values, "bpp", BitsPerPixel(r.V, request.width, request.height, in.fps));
    if (request.container < 0) {
        PrintMember(&values, "overhead_parts_kb", "null", false);
        PrintMember(&values, "uncertainty_kb", "null", false);
    } else {
        OverheadParts parts =
            FindContainer((ContainerKind)request.container, request.muxer)->model.parts(in, r.V, r.S);
        fprintf(json->out, ",\"overhead_parts_kb\":{");
        JsonObject partsJson = {json->out, ""};
        for (int i = 0; i < parts.count; ++i)
            PrintValue(&partsJson, parts.part[i].name, parts.part[i].kb);
        fputc('}', json->out);
        PrintValue(&values, "uncertainty_kb", parts.uncertaintyKb);
    }
    fputc('}', json->out);
}

void PrintResult(const Request &request, const FieldTexts &fields, const Inputs &in,
                 const Results &r, FILE *out)
{
    if (!request.given[OPT_JSON]) {
        int result = request.given[OPT_BITRATE] ? IDC_SIZE_KB : IDC_BITRATE;
        fprintf(out, "%s\n", fields.text(fields.context, result));
        return;
    }
    JsonObject json = {out, ""};
    fputc('{', out);
    for (const FieldInfo &field : FIELD_TABLE)
        if (IsText(field.kind))
            PrintField(&json, field, fields.text(fields.context, field.id), true);
    for (const FieldInfo &field : FIELD_TABLE)
        if (field.kind == FIELD_LIST)
            PrintField(&json, field, FORMAT_NAMES[in.audio[AudioGroupOf(field.id)].format], true);
    PrintMember(&json, "bitrate_ok", Flag(r.bitrate.colour == COLOUR_OK), false);
    PrintMember(&json, "size_ok", Flag(r.size.colour == COLOUR_OK), false);
    PrintMember(&json, "size_source", in.sizeSource == SIZE_TYPED ? "typed" : "presets", true);
    PrintMember(&json, "length", in.byFrames ? "frames" : "duration", true);
    PrintMember(&json, "a_by", in.audio[0].bySize ? "kb" : "kbps", true);
    PrintMember(&json, "b_by", in.audio[1].bySize ? "kb" : "kbps", true);
    PrintField(&json, *FieldById(IDC_FRAME_OVERHEAD), Flag(in.frameOverhead), false);
    PrintMember(&json, "mode", MODE_NAMES[request.mode], true);
    if (request.container >= 0) {
        PrintMember(&json, "container", CONTAINER_NAMES[request.container], true);
        PrintMember(&json, "muxer", MUXER_NAMES[request.muxer], true);
    } else {
        PrintMember(&json, "container", "null", false);
        PrintMember(&json, "muxer", "null", false);
    }
    PrintStreamShares(&json, request, in, r);
    PrintValues(&json, request, in, r);
    fputs("}\n", out);
}
