// The plan of one file: what a front end asks for (the dialog's inputs, the
// container, the video's settings, the streams to add and those of a source
// to keep) checked against every rule of the container and the stream limit,
// laid out as the models' inputs, and computed. Each rule that fails or warns
// is a finding with its subject and numbers, which each front end words in
// its own terms. Plain values in, values out.
#pragma once

#include "core/calculation.h"
#include "core/containers/container_registry.h"
#include "core/field_text.h"
#include "core/readers/audio_stream.h"
#include "core/source_info.h"

struct FirstPass;
struct SubtitleTrack;

// An audio group beyond the dialog's inputs: with a container, its sample
// rate, and the stream of its audio file when it has one.
struct PlanGroup {
    bool formatChosen;           // the format was chosen, not left at its start-up one
    double sampleRate;           // Hz
    const AudioStreamInfo *file; // read by the front end, or 0
};

// A new audio track beside the groups: by its rate, or by its payload.
struct PlanAddedAudio {
    int format;
    double kbps;
    double payloadBytes; // 0: by its rate
    double sampleRate;
};

// A stream from a file of its own: an audio stream or a subtitle track, or
// a new track whose file is made before the encode, planned by its rate
// until then.
struct PlanAddedFile {
    const char *path;
    const AudioStreamInfo *audio;  // one of the three
    const SubtitleTrack *subtitle;
    const PlanAddedAudio *toMake;
};

// A file attached (a font): its path, whose base name it is stored under.
struct PlanAttachment {
    const char *path;
    double bytes;
};

// The source's streams beside its video that a file may keep: all of them.
const int PLAN_KEPT_MAX = SOURCE_STREAMS_MAX;

struct PlanRequest {
    // The dialog's inputs as the front end read them: the target, the length,
    // the frame rate and the two groups; with a container, its model replaces
    // their overheads. Their container settings are the plan's to lay out.
    Inputs inputs;
    int container;   // a ContainerKind, or -1 for the dialog's own model
    MuxerKind muxer;
    int video;       // VIDEO_*
    double keyint, bframes;
    // The encoder's first pass, or 0. Its frames are what the encoder
    // encodes: they are the length, over a duration given, unless the length
    // is the one the file holds (a frame a slot in AVI, where the log counts
    // only the frames encoded).
    const FirstPass *firstPass;
    bool lengthHeld;
    PlanGroup group[2];
    int addedCount;
    // One past the limit: a front end whose rows each hold several tracks
    // gives the one the plan refuses.
    PlanAddedAudio added[MAX_STREAMS + 1];
    const SourceInfo *source; // the source whose streams are kept, or 0
    int keptCount;            // its rows, in the order of the file
    int kept[PLAN_KEPT_MAX];
    int fileCount;
    PlanAddedFile file[MAX_STREAMS];
    int attachedCount;
    PlanAttachment attached[MAX_STREAMS];
    bool chaptersGiven;
    double chapters;
    // With a container: whether the length and the target were given; the
    // dialog's start-up values describe no real file.
    bool lengthGiven, targetGiven;
    // The target found from the video's rate instead (the size field then
    // holds it as typed).
    bool byBitrate;
    double bitrate;
};

// What a finding is about. index: the group (0 for A), or the number of the
// added track, kept stream, file or attachment among its kind in the request.
enum SubjectKind {
    SUBJECT_MUXER, SUBJECT_VIDEO, SUBJECT_KEYINT, SUBJECT_BFRAMES,
    SUBJECT_GROUP_TRACKS, SUBJECT_GROUP,  // a group's tracks; its format, rate or file
    SUBJECT_ADDED, SUBJECT_KEPT, SUBJECT_FILE, SUBJECT_ATTACHMENT, SUBJECT_CHAPTERS,
    SUBJECT_FIRST_PASS, SUBJECT_CONTAINER, SUBJECT_RESULT,
};

struct Subject {
    SubjectKind kind;
    int index;
};

enum FindingKind {
    // Fatal: the plan has no file.
    FIND_MUXER_WRITES_OTHERS, // the muxer writes no such container
    FIND_REFUSED,             // text: the record's refusal of this format or codec
    FIND_KEYINT_RANGE,        // number 0: the interval; 1 to KEYINT_MAX
    FIND_BFRAMES_RANGE,       // number 0: the B-frames; 0 to MAX_BFRAMES
    FIND_TOO_MANY_STREAMS,    // number 0: the streams so far with this one
    FIND_SAMPLE_RATE,         // number 0: the rate, 1: the format
    FIND_COPY_REFUSED,        // number 0: the source's stream index; text: its codec
    FIND_NO_ATTACHMENTS,
    FIND_NO_CHAPTERS,
    FIND_CHAPTERS_RANGE,      // number 0: the chapters; 0 to MAX_CHAPTERS
    FIND_FIRST_PASS_FRAMES,   // number 0: the log's frames, 1: the length's
    FIND_NEEDS_LENGTH, FIND_NEEDS_TARGET,
    // Warnings.
    FIND_WASTE,               // text: why the muxer writes far more, and what to choose
    FIND_LENGTH_DIFFERS,      // number 0: the stream's seconds, 1: the video's
    // The first pass's frames, which count, against a duration given
    // (SUBJECT_FIRST_PASS). number 0: the frames, 1: their seconds, 2: the
    // duration's.
    FIND_FIRST_PASS_LENGTH,
    // The container's players take less (SUBJECT_CONTAINER). number 0: the
    // rate in whole kbps, 1: the limit's; text: whose limit it is.
    FIND_VIDEO_OVER_PLAYERS, FIND_MUX_OVER_PLAYERS,
    // Why the result is out of range (SUBJECT_RESULT).
    FIND_LENGTH_ZERO, FIND_FPS_ZERO, FIND_LENGTH_NEGATIVE, FIND_DIVISOR_ZERO,
    FIND_INTERLEAVE_ZERO,     // subject index: the group
    FIND_SIZE_NOT_FINITE, FIND_RATE_NOT_FINITE,
    // number 0: the KB of every stream but the video and the overhead, 1:
    // the target's KB, 2: of them the groups' audio, 3: the other streams'
    FIND_STREAMS_EXCEED_TARGET,
    FIND_RATE_ABOVE_MAX,      // number 0: BITRATE_MAX
};

struct Finding {
    FindingKind kind;
    bool fatal;
    Subject subject;
    double number[4];
    const char *text;
};

// The most frames between keyframes the encoders are given (ffmpeg's -g is
// an int).
const double KEYINT_MAX = 2147483647;

// A warning a stream, and the one fatal finding or the result's.
const int PLAN_FINDINGS_MAX = 2 + MAX_STREAMS + PLAN_KEPT_MAX + 8;

// A stream of the file besides the video, in the order of the file.
enum StreamOrigin { FROM_GROUP, FROM_ADDED, FROM_KEPT, FROM_FILE, FROM_ATTACHMENT };
struct PlannedStream {
    StreamOrigin origin;
    int index;      // as Subject's
    StreamKind kind;
    double tracks;  // a group's; 1 for the others
};

struct Plan {
    Inputs inputs;
    Results results;
    // The size field's text: the target found for byBitrate.
    char sizeText[FIELD_TEXT_SIZE];
    // With a container, a group's file as its size field shows it: its
    // payload as the muxer stores it.
    char groupFileText[2][FIELD_TEXT_SIZE];
    // The last finding is fatal: the file cannot be made, and the result is
    // only that of the streams laid out before it (a page shows it greyed).
    bool refused;
    int findingCount;
    Finding finding[PLAN_FINDINGS_MAX];
    int streamCount;
    PlannedStream stream[2 + MAX_STREAMS];
};

// A request with nothing in it but these inputs (the length and target
// given) and the dialog's model.
void StartPlanRequest(PlanRequest *request, const Inputs &inputs);

// Checks the request against every rule, in the order of the file, up to the
// first fatal finding; then lays out the streams and computes the pass.
void MakePlan(const PlanRequest &request, Plan *plan);

// The fatal finding, or 0; the finding that says why the result is out of
// range, or 0.
const Finding *FatalFinding(const Plan &plan);
const Finding *ResultFinding(const Plan &plan);
