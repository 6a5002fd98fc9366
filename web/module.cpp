// The page's WebAssembly module: the binding over the one page it serves.
// Texts pass through one buffer: the script writes a text there before a call
// that takes one, and reads the length a call returns from there.
#include <math.h>
#include <stdio.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "core/containers/packet_count.h"
#include "core/control_ids.h"
#include "core/encode_recipe.h"
#include "core/typed_values.h"
#include "web/file_names.h"
#include "web/page_commands.h"
#include "web/page_results.h"
#include "web/page_source.h"
#include "web/page_state.h"
#include "web/page_warnings.h"
#include "web/size_limits.h"

static PageState g_page;
static char g_io[PAGE_ADDRESS_SIZE];

#define EXPORT(name) extern "C" __attribute__((export_name(#name)))

// The C library's copy and fill, built for every WebAssembly machine, are
// loops of their own; the module's machines have bulk memory, whose
// instructions do the same in a few bytes of code (the compiler writes
// memory.copy and memory.fill for these, not calls).
extern "C" void *memcpy(void *to, const void *from, size_t bytes)
{
    __builtin_memcpy(to, from, bytes);
    return to;
}

extern "C" void *memset(void *to, int byte, size_t bytes)
{
    __builtin_memset(to, byte, bytes);
    return to;
}

static int Out(const char *text)
{
    snprintf(g_io, sizeof g_io, "%s", text);
    return (int)strlen(g_io);
}

// A text of the page written into the buffer; its length.
template <void (*Write)(const PageState &page, char *text, int size)> static int WrittenOut()
{
    Write(g_page, g_io, sizeof g_io);
    return (int)strlen(g_io);
}

EXPORT(io) char *Io() { return g_io; }
EXPORT(io_size) int IoSize() { return sizeof g_io; }
EXPORT(start) void Start() { StartTodaysPage(&g_page); }

// The field at this index in the page's order: its name into the buffer, its
// identifier returned; 0 past the last.
EXPORT(field) int Field(int index)
{
    if (index < 0 || index >= FIELD_COUNT)
        return 0;
    Out(PageName(FIELD_TABLE[index]));
    return FIELD_TABLE[index].id;
}

EXPORT(kind) int Kind(int id) { return FIELD_TABLE[FieldIndex(id)].kind; }

// Entry i of the field's preset list into the buffer; -1 past the last.
EXPORT(preset) int Preset(int id, int i)
{
    const PresetList *list = FieldPresets(id);
    if (!list || i < 0 || i >= list->count)
        return -1;
    return Out(PresetEntry(*list, i));
}

EXPORT(text) int Text(int id) { return Out(PageText(g_page, id)); }
EXPORT(checked) bool Checked(int id) { return PageChecked(g_page, id); }
EXPORT(selection) int Selection(int id) { return PageSelection(g_page, id); }
EXPORT(enabled) bool Enabled(int id) { return PageEnabled(g_page, id); }
EXPORT(change) void Change(int id) { ChangeText(&g_page, id, g_io); }
EXPORT(choose) void ChooseField(int id, int value) { Choose(&g_page, id, value); }
EXPORT(pick) void Pick(int id, double bytes) { PickFileSize(&g_page, id, bytes); }

// The identifier of the i-th field the last change wrote; 0 past the last.
EXPORT(written) int Written(int i)
{
    return i >= 0 && i < g_page.writtenCount ? g_page.written[i] : 0;
}

EXPORT(colour) int Colour(int id)
{
    PageColour(g_page, id, g_io, sizeof g_io);
    return (int)strlen(g_io);
}

EXPORT(caption) int Caption() { return WrittenOut<PageCaption>(); }

EXPORT(address) int Address() { return WrittenOut<WritePageAddress>(); }

EXPORT(load) bool Load() { return ReadPageAddress(&g_page, g_io); }
EXPORT(pass) void Pass(int trigger) { PagePass(&g_page, trigger); }

// Value i of the last pass (PAGE_VALUE_NAMES); its name into the buffer.
EXPORT(value) double Value(int i)
{
    double values[PAGE_VALUE_COUNT];
    PageValues(g_page.results, values);
    Out(PAGE_VALUE_NAMES[i]);
    return values[i];
}
EXPORT(values) int Values() { return PAGE_VALUE_COUNT; }

// The container chosen at the top, its settings and the stream list's tracks.
EXPORT(containers) int Containers() { return ContainerChoices(); }
EXPORT(container_label) int ContainerLabel(int choice)
{
    ChoiceLabel(choice, g_io, sizeof g_io);
    return (int)strlen(g_io);
}
EXPORT(container) int Container() { return g_page.streams.choice; }
EXPORT(set_container) void SetContainer(int choice) { ChooseContainer(&g_page, choice); }
EXPORT(shown) bool Shown(int id) { return PageShown(g_page, id); }

// The size from a bit rate: chosen or not, with the kbps in the buffer; the
// kbps typed into the buffer.
EXPORT(from_bitrate) bool FromBitrate() { return g_page.fromBitrate; }
EXPORT(set_from_bitrate) void SetFromBitrate(bool on) { ChooseSizeFromBitrate(&g_page, on, g_io); }
EXPORT(video_kbps) int VideoKbps() { return Out(g_page.videoKbps); }

// Setting k's element id into the buffer; -1 past the last.
EXPORT(setting_name) int SettingName(int k)
{
    return k >= 0 && k < PAGE_SETTINGS ? Out(PAGE_SETTING_NAMES[k]) : -1;
}
EXPORT(setting) int Setting(int k) { return Out(g_page.streams.setting[k]); }
EXPORT(setting_shown) bool SettingIsShown(int k) { return SettingShown(k, g_page.streams.choice); }
EXPORT(set_setting) void SetSetting(int k) { ChangeSetting(&g_page, k, g_io); }

// The video's formats: their labels, the chosen one.
EXPORT(video_label) int VideoLabel(int i)
{
    return i >= 0 && i < VIDEO_FORMAT_COUNT ? Out(VIDEO_FORMAT_LABELS[i]) : -1;
}
EXPORT(video) int Video() { return g_page.streams.video; }
EXPORT(set_video) void SetVideo(int video) { ChooseVideoFormat(&g_page, video); }

EXPORT(formats) int Formats() { return OfferedFormats(g_page.streams.choice); }
EXPORT(format_label) int FormatLabel(int format)
{
    return Out(g_page.streams.choice ? FORMAT_LABELS[format] : PresetEntry(PRESETS_FORMAT, format));
}
// The audio rows: the groups' while they are rows, then the tracks'.
EXPORT(group_rows) int GroupRows() { return g_page.streams.groupRows; }
EXPORT(tracks) int Tracks() { return g_page.streams.tracks; }
EXPORT(add_row) void AddRow() { AddAudioRow(&g_page); }
EXPORT(remove_row) void RemoveRow(int row) { RemoveAudioRow(&g_page, row); }
EXPORT(track_format) int TrackFormat(int i) { return g_page.streams.track[i].format; }
EXPORT(set_track_format) void SetTrackFormat(int i, int format) { ChooseTrackFormat(&g_page, i, format); }
EXPORT(track_by_size) bool TrackBySize(int i) { return g_page.streams.track[i].bySize; }
EXPORT(set_track_by_size) void SetTrackBySize(int i, bool bySize) { ChooseTrackBySize(&g_page, i, bySize); }
EXPORT(track_text) int TrackText(int i, int part) { return Out(g_page.streams.track[i].text[part]); }
EXPORT(set_track_text) void SetTrackText(int i, int part) { ChangeTrackText(&g_page, i, part, g_io); }

// What is wrong with the input or the result, or "".
EXPORT(problem) int Problem() { return WrittenOut<PageProblem>(); }

// The plan's warnings, one a line, or "".
EXPORT(warnings) int Warnings() { return WrittenOut<PageWarnings>(); }

EXPORT(whole_kbps) int WholeKbps() { return WrittenOut<PageWholeKbps>(); }
EXPORT(bpp) int Bpp() { return WrittenOut<PageBitsPerPixel>(); }
// The picture's verdict into the buffer; the size it offers waits for
// picture_offer.
static char g_offer[FIELD_TEXT_SIZE];
EXPORT(picture_verdict) int PictureVerdict()
{
    PagePictureVerdict(g_page, g_io, sizeof g_io, g_offer, sizeof g_offer);
    return (int)strlen(g_io);
}
EXPORT(picture_offer) int PictureOffer() { return Out(g_offer); }
// The size offered taken: the encode scales to it.
EXPORT(use_offer) void UseOffer() { ScalePicture(&g_page, g_offer); }
EXPORT(uncertainty) int Uncertainty() { return WrittenOut<PageUncertainty>(); }

// The bar's segments: their count, then segment i as "KIND LABEL|KB|PERCENT"
// into the buffer, KB with 3 decimals, the percentage of the target with 3.
static BarSegment g_segments[MAX_SEGMENTS];
EXPORT(segments) int Segments() { return PageSegments(g_page, g_segments); }
EXPORT(segment) int Segment(int i)
{
    char kb[FIELD_TEXT_SIZE], percent[FIELD_TEXT_SIZE];
    WriteNumber(g_segments[i].kb, 3, kb, sizeof kb);
    WriteSegmentPercent(g_page, g_segments[i], percent);
    snprintf(g_io, sizeof g_io, "%s %s|%s|%s", g_segments[i].kind, g_segments[i].label, kb, percent);
    return (int)strlen(g_io);
}

// The values under the command line's names: their count, then value i with
// its name into the buffer.
static PlanValue g_plan[MAX_PLAN_VALUES];
EXPORT(plan_values) int PlanValues() { return PagePlanValues(g_page, g_plan); }
EXPORT(plan_value) double PlanValueAt(int i)
{
    Out(g_plan[i].name);
    return g_plan[i].value;
}

// ffmpeg's two passes at this rate for the video file named in the buffer,
// into the buffer; "" where ondrel-fit writes no such file. The ondrel-fit
// line that runs them waits for fit_command.
static char g_fitLine[COMMAND_TEXT_SIZE];
EXPORT(commands) int Commands()
{
    char source[FILE_NAME_SIZE];
    KeepName(source, sizeof source, g_io);
    PageCommands(g_page, source, g_io, sizeof g_io, g_fitLine, sizeof g_fitLine);
    return (int)strlen(g_io);
}
EXPORT(fit_command) int FitCommandLine() { return Out(g_fitLine); }

// Today's size limit i as the list shows it, or the size it stands for, into
// the buffer; -1 past the last.
EXPORT(limit) int Limit(int i, bool size)
{
    return i >= 0 && i < SIZE_LIMIT_COUNT ? Out(size ? SIZE_LIMITS[i].size : SIZE_LIMITS[i].label) : -1;
}

// H:M:S (or M:S) typed into the hours field: the three fields get its parts,
// and the pass runs as typing them would. False when the text is no such
// length; a number alone stays the hours the dialog reads.
EXPORT(duration) bool Duration()
{
    char parts[3][FIELD_TEXT_SIZE];
    if (!strchr(g_io, ':') || ReadDurationValue(g_io, parts) != 0)
        return false;
    const int ids[3] = {IDC_HOURS, IDC_MINUTES, IDC_SECONDS};
    for (int i = 0; i < 3; ++i)
        ChangeText(&g_page, ids[i], parts[i]);
    return true;
}

// The page's worker reads an audio file by the core's reader through this
// import: up to count bytes at offset into buffer, the count read returned.
extern "C" __attribute__((import_module("ondrel"), import_name("read_file"))) long
ReadFileSlice(double offset, unsigned char *buffer, long count);

static long ReadImported(void *, unsigned long long offset, unsigned char *buffer, long count)
{
    return ReadFileSlice((double)offset, buffer, count);
}

// In the worker: the stream of a file of this many bytes, whose record (of
// stream_size bytes) the page hands to take_stream through the buffer, the
// file's name after it.
static AudioStreamInfo g_stream;
EXPORT(read_audio) AudioStreamInfo *ReadAudio(double fileBytes)
{
    g_stream = ReadAudioStream(ReadImported, 0, (unsigned long long)fileBytes);
    return &g_stream;
}
EXPORT(stream_size) int StreamSize() { return sizeof g_stream; }
EXPORT(take_stream) bool TakeStream(int g)
{
    AudioStreamInfo stream;
    memcpy(&stream, g_io, sizeof stream);
    return g >= 0 && g < 2 && TakeFileStream(&g_page, g, stream, g_io + sizeof stream);
}
// In the worker: a subtitle file's events, whose reading (of
// subtitle_size bytes) the page hands to take_subtitles through the buffer,
// the file's name after it.
static SubtitleReading g_subtitles;
EXPORT(read_subtitles) SubtitleReading *ReadSubtitles(double fileBytes)
{
    g_subtitles = ReadSubtitleFile(ReadImported, 0, (unsigned long long)fileBytes);
    return &g_subtitles;
}
EXPORT(subtitle_size) int SubtitleSize() { return sizeof g_subtitles; }
EXPORT(take_subtitles) bool TakeSubtitles()
{
    memcpy(&g_subtitles, g_io, sizeof g_subtitles);
    return TakePageSubtitles(&g_page, g_subtitles, g_io + sizeof g_subtitles);
}
EXPORT(remove_subtitles) void RemoveSubtitleRow(int i) { RemovePageSubtitles(&g_page, i); }
EXPORT(subtitle_rows) int SubtitleRows() { return g_page.streams.subtitles.count; }
// Row i's file: its name into the buffer; whether its events count.
EXPORT(subtitle_name) int SubtitleName(int i) { return Out(g_page.streams.subtitles.name[i]); }
EXPORT(subtitle_read) bool SubtitleRead(int i) { return g_page.streams.subtitles.read[i]; }

// The attachment rows, with a muxer that stores attachments: a file of the
// name in the buffer and of this size added; row i's name and size, as it
// shows them, into the buffer.
EXPORT(attachments_shown) bool AttachmentsShown()
{
    const ContainerRecord *record = ChoiceRecord(g_page.streams.choice);
    return record && record->takesAttachments;
}
EXPORT(add_attachment) bool AddAttachmentRow(double bytes) { return AddPageAttachment(&g_page, g_io, bytes); }
EXPORT(remove_attachment) void RemoveAttachmentRow(int i) { RemovePageAttachment(&g_page, i); }
EXPORT(attachment_rows) int AttachmentRows() { return g_page.streams.attachments.count; }
EXPORT(attachment_label) int AttachmentRowLabel(int i)
{
    AttachmentLabel(g_page.streams.attachments, i, g_io, sizeof g_io);
    return (int)strlen(g_io);
}

// Group g's file: its name into the buffer; whether its frames count (it was
// read since the page opened).
EXPORT(file_name) int FileName(int g) { return Out(g_page.streams.fileName[g]); }
EXPORT(file_read) bool FileRead(int g) { return g_page.streams.hasFile[g]; }

// A video chosen on the page, as the worker's demuxing library read it: a
// new source, then each stream (its codec and language in the buffer as
// "CODEC|LANGUAGE"), then its rate (0/0 unknown), size and length taken into
// the fields.
static SourceInfo g_source;
// Whether the stream last added was taken: its packets count only then.
static bool g_streamTaken;
EXPORT(source_start) void SourceStart()
{
    g_streamTaken = false;
    g_page.streams.source = 0;
    StartSource(&g_source);
}
EXPORT(source_keep) void SourceKeep(int i, bool keep) { KeepSourceStream(&g_page, i, keep); }
// The moments of the stream last added, and for audio where a copy lays its
// frames.
static PacketTimes g_times;
static AudioCopyClock g_clock;
static long long g_ticksPerSecond, g_frameSamples;
EXPORT(source_stream) bool SourceStreamRow(int kind, double packets, double bytes, double seconds,
                                           int sampleRate, int headerBytes, double adtsBytes,
                                           double ticksPerSecond)
{
    g_streamTaken = false;
    char *bar = strchr(g_io, '|');
    if (kind < SOURCE_VIDEO || kind > SOURCE_DATA || !bar || !(ticksPerSecond >= 1 && ticksPerSecond < 1e15) ||
        sampleRate < 0)
        return false;
    *bar = '\0';
    if (!AddSourceStream(&g_source, (SourceStreamKind)kind, g_io, bar + 1, packets, bytes, seconds))
        return false;
    SourceStream &s = g_source.streams[g_source.streamCount - 1];
    s.sampleRate = sampleRate;
    s.codecHeaderBytes = headerBytes;
    s.adtsBytes = (unsigned long long)adtsBytes;
    g_times = PacketTimes{};
    g_clock = AudioCopyClock{};
    g_ticksPerSecond = (long long)ticksPerSecond;
    g_frameSamples = CopiedFrameSamples(s.codec, sampleRate);
    g_streamTaken = true;
    return true;
}
// A packet of the stream last added, in the order of the file, at this many
// of its ticks: audio timed as a copy times it, in samples.
EXPORT(source_packet) void SourcePacket(double bytes, double ticks)
{
    if (!g_streamTaken || !(bytes >= 0 && bytes < 1e15) || !(fabs(ticks) < 1e15))
        return;
    SourceStream &s = g_source.streams[g_source.streamCount - 1];
    CountPacket(&s.sizes, (unsigned long long)bytes);
    long long at = (long long)ticks;
    if (s.kind == SOURCE_AUDIO && s.sampleRate > 0)
        at = CopiedAudioMoment(&g_clock, at, g_ticksPerSecond, s.sampleRate, g_frameSamples);
    CountPacketTime(&g_times, at, &s.sizes);
}
EXPORT(source_take) void SourceTake(double fpsNum, double fpsDen, int width, int height, double seconds)
{
    g_source.fpsNum = (long long)fpsNum;
    g_source.fpsDen = (long long)fpsDen;
    g_source.width = width;
    g_source.height = height;
    g_source.seconds = seconds;
    TakeSource(&g_page, g_source);
}

// A first-pass log dropped onto the page: the script writes its text into
// the room log_room gives and its file's name into the buffer, and take_log
// has the core read it. 0 when it is taken, else the FirstPassRefusal.
//
// Its text and frames lie in memory grown for them past the module's own
// (from __heap_base, which nothing else takes: no allocator is linked, which
// saves a tenth of the module): the kept log's frames first, then a new log's
// text, then its frames, moved down over the kept ones once it is taken.
extern unsigned char __heap_base;
static FirstPass g_log;
static size_t g_keptBytes, g_textAt;
static bool g_textWritten;

static size_t Aligned(size_t bytes) { return (bytes + 15) & ~(size_t)15; }

// The room from __heap_base on, grown to hold bytes; 0 when it cannot be.
static unsigned char *LogRegion(size_t bytes)
{
    const size_t PAGE = 65536, start = (size_t)&__heap_base;
    size_t have = __builtin_wasm_memory_size(0) * PAGE;
    if (bytes > SIZE_MAX - start - PAGE)
        return 0;
    if (start + bytes > have &&
        __builtin_wasm_memory_grow(0, (start + bytes - have + PAGE - 1) / PAGE) == (size_t)-1)
        return 0;
    return &__heap_base;
}
EXPORT(log_room) char *LogRoom(int length)
{
    g_textAt = Aligned(g_keptBytes);
    unsigned char *region = length >= 0 ? LogRegion(g_textAt + (size_t)length + 1) : 0;
    g_textWritten = region != 0;
    return region ? (char *)region + g_textAt : 0;
}
EXPORT(take_log) int TakeLog(int length)
{
    bool written = g_textWritten;
    g_textWritten = false;
    if (!written || !g_page.streams.choice)
        return FIRST_PASS_EMPTY;
    unsigned char *region = &__heap_base;
    const char *text = (const char *)region + g_textAt;
    long room = FirstPassRoom(text, length);
    size_t framesAt = Aligned(g_textAt + (size_t)length + 1);
    if (room < 0 || (size_t)room > (SIZE_MAX - framesAt) / sizeof(FirstPassFrame) ||
        !LogRegion(framesAt + (size_t)room * sizeof(FirstPassFrame)))
        return FIRST_PASS_TOO_MANY;
    FirstPassFrame *frames = (FirstPassFrame *)(region + framesAt);
    FirstPass log = ReadFirstPass(text, length, frames, room);
    if (log.refusal != FIRST_PASS_TAKEN)
        return log.refusal;
    g_keptBytes = (size_t)log.frames * sizeof *frames;
    memmove(region, frames, g_keptBytes);
    log.frame = (const FirstPassFrame *)region;
    g_log = log;
    TakeFirstPass(&g_page, &g_log, g_io);
    return FIRST_PASS_TAKEN;
}
EXPORT(remove_log) void RemoveLog()
{
    RemoveFirstPass(&g_page);
    g_keptBytes = 0;
}
// The log's name into the buffer, "" for none; whether its frames count (it
// was read since the page opened).
EXPORT(log_name) int LogName() { return Out(g_page.streams.firstPassName); }
EXPORT(log_read) bool LogRead() { return g_page.streams.firstPass != 0; }
