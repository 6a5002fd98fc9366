// What the page holds beside the dialog's fields: the container chosen at the
// top (the dialog's own model, or a muxer's record of the registry), the
// settings a muxer's model reads (the video's format among them), the resolution, and the tracks added to the
// stream list after the dialog's two groups. Turned into the core's inputs
// as the command line turns --container and its options into them.
#pragma once

#include "core/calculation.h"
#include "core/containers/container_registry.h"
#include "core/field_text.h"
#include "core/readers/audio_stream.h"
#include "core/readers/first_pass_log.h"
#include "core/plan/plan.h"
#include "web/page_attachments.h"
#include "web/page_subtitles.h"

// The choices: 0 is the dialog's own model, then every record of the
// registry, by container and then muxer.
int ContainerChoices();
// The record of a choice; 0 for the dialog's model.
const ContainerRecord *ChoiceRecord(int choice);
// "Matroska (mkvmerge)", as the choice list shows it.
void ChoiceLabel(int choice, char *text, int size);

// The settings' texts, each under its name: the element's id and the key in
// the address.
enum PageSetting { SETTING_KEYINT, SETTING_BFRAMES, SETTING_A_HZ, SETTING_B_HZ, SETTING_CHAPTERS,
                   SETTING_RESOLUTION,
                   PAGE_SETTINGS };
extern const char *const PAGE_SETTING_NAMES[];
// Whether the setting has a meaning with this choice: the resolution always,
// the chapter count with a muxer that writes chapters, the rest with a muxer.
bool SettingShown(int setting, int choice);

// A row of tracks after the groups' rows: their format, kbps or KB each (by
// the choice), sample rate and count, each track as --add-audio gives one.
enum TrackText { TRACK_KBPS, TRACK_KB, TRACK_HZ, TRACK_COUNT, TRACK_TEXTS };
extern const char *const TRACK_TEXT_NAMES[];
struct PageTrack {
    int format;
    bool bySize;
    char text[TRACK_TEXTS][FIELD_TEXT_SIZE];
};

// "HEVC": a video format as the list shows it.
extern const char *const VIDEO_FORMAT_LABELS[];

struct PageStreams {
    int choice;
    int video; // VIDEO_*
    char setting[PAGE_SETTINGS][FIELD_TEXT_SIZE];
    // The resolution is the size the encode scales the picture to, not the
    // video's own (ondrel-fit's --scale).
    bool scaled;
    // With a muxer the audio is one list of rows: the groups' first (A, then
    // B: the dialog's fields), then the tracks, which follow both.
    int groupRows;
    int tracks;
    PageTrack track[MAX_STREAMS];
    // A group's audio file as the core's reader read it, while the group's
    // size, format and rate are the file's.
    bool hasFile[2];
    AudioStreamInfo file[2];
    // Its name, which the address keeps: the file itself is not stored, and
    // an address opened again counts the group by its size until the file is
    // dropped again.
    char fileName[2][FIELD_TEXT_SIZE];
    // The encoder's first pass, from a log dropped onto the page; 0 for none.
    const FirstPass *firstPass;
    // The log's name, kept by the address as a file's is: opened again, the
    // page counts without the log until it is dropped again.
    char firstPassName[FIELD_TEXT_SIZE];
    PageSubtitles subtitles;
    PageAttachments attachments;
    // The video chosen, read by the caller (who keeps it), or 0; and which of
    // its streams the file copies as they are (as --keep names them).
    const SourceInfo *source;
    bool keep[SOURCE_STREAMS_MAX];
};

void StartStreams(PageStreams *streams);

// The formats the page offers for a track or a group: the dialog's three with
// its model, every format of the registry with a muxer.
int OfferedFormats(int choice);
// "E-AC3": a format as the lists show it.
extern const char *const FORMAT_LABELS[];

// A new row: one track as --add-audio's defaults give it (AAC at 128 kbps,
// 48000 Hz).
void StartTrack(PageTrack *track);
// Adds such a row; false once the list is full. Removes the row at index i.
bool AddTrack(PageStreams *streams);
void RemoveTrack(PageStreams *streams, int i);

// What the page asks the plan for: the inputs the dialog's fields gave, with
// the chosen muxer and its settings and streams, every text read as the
// command line reads its option's.
void PlanStreams(const PageStreams &streams, const Inputs &inputs, PlanRequest *request);

// The KB per track of group g's file as the chosen muxer stores it, as the
// size field shows it.
void FilePayloadText(const PageStreams &streams, int g, char text[FIELD_TEXT_SIZE]);

// Why the plan makes no file, in the page's words, as the command line
// refuses the same choices: a format the muxer takes no stream of, a sample
// rate the format does not have, no keyframe interval, too many B-frames or
// streams. 0 when nothing is wrong.
const char *PlanProblem(const Plan &plan);

// The resolution's width and height; false without one.
bool PageResolution(const PageStreams &streams, int *width, int *height);

// The address's pairs for these: none with the dialog's model and no
// resolution, so that today's addresses stay as they were.
void AppendStreamsAddress(const PageStreams &streams, AppendPair append, void *context);

// Which of their pairs an address has given so far.
struct StreamsSeen {
    bool choice, video, tracks, fileName[2], firstPassName, scaled;
    bool setting[PAGE_SETTINGS];
    bool track[MAX_STREAMS][2 + TRACK_TEXTS]; // the format, the choice, then the texts
    bool subtitle[MAX_PAGE_SUBTITLES];
    AttachmentsSeen attachment;
};
// One pair of the address: -1 when the key is none of theirs, else whether
// the value is one the key takes (and the key not seen before).
int ReadStreamsPair(PageStreams *streams, StreamsSeen *seen, const char *key, const char *value);
// After every pair: the tracks counted are given whole, and with the
// dialog's model nothing of a muxer's is given.
bool StreamsComplete(const PageStreams &streams, const StreamsSeen &seen);
