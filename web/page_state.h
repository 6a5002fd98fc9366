// The web page's binding: the page's field texts and choices, held here, and
// what each change of the page leads to, by the core's routing. The script
// only moves texts and choices between the page and these functions; the same
// source builds natively for the tests that replay the page.
#pragma once

#include "core/calculation.h"
#include "core/field_table.h"
#include "core/field_text.h"
#include "core/pass_fields.h"
#include "core/preset_lists.h"
#include "core/routing.h"
#include "core/typed_values.h"
#include "web/page_streams.h"

struct PageField {
    char text[FIELD_TEXT_SIZE];
    bool checked;  // radios and the check box (a mode button: PageChecked)
    int selection; // lists
};

struct PageState {
    PageField fields[FIELD_COUNT]; // by the field table's order
    SizeSource source;
    CodecMode mode;
    PageStreams streams;
    Inputs inputs;   // of the last pass
    Results results; // of the last pass
    PlanRequest planned; // what the last pass asked the plan for
    Plan plan;           // and its findings and streams
    // The fields the last change wrote, in order.
    int written[PASS_WRITES_MAX];
    int writtenCount;
    // Whether anything but the container has been typed or chosen since the
    // page opened, or an address given: an untouched page that turns to the
    // dialog's model shows the dialog's own start-up state.
    bool touched;
    // The size from a bit rate (as --bitrate): while chosen, each pass finds
    // the target size at which the video gets the rate typed here.
    bool fromBitrate;
    char videoKbps[FIELD_TEXT_SIZE];
    // The first text the last pass read that the command line's option for
    // it refuses, as the problem line says it ("Target size: REASON."); ""
    // for none. While there is one, no result shows as valid.
    char refusal[32 + VALUE_REASON_SIZE];
};

// Start-up: every field's start-up text and choice, then the first pass.
void StartPage(PageState *page);
// The page as it opens without an address: a clip for today's uploads, an
// MP4 as ffmpeg writes it of 10 MB, one minute long, with one AAC track of
// 128 kbps; untouched.
void StartTodaysPage(PageState *page);

// The user changed a field's text by typing, by picking a preset or by a file's
// size. Runs a pass when the dialog would.
void ChangeText(PageState *page, int id, const char *text);
// The user chose a radio button, ticked or cleared the check box (value 0/1),
// selected a list entry (value: its index) or pressed a mode button.
void Choose(PageState *page, int id, int value);
// The size in bytes of a file picked or dropped onto an audio size field, as
// a double (exact up to 2^53 bytes): the field shows it in KB, and the change
// recalculates as typing does. The page offers it while the field is enabled.
void PickFileSize(PageState *page, int id, double bytes);
// With a muxer, the stream of a file dropped onto group g's size field, as
// the core's reader read it: the group takes its format, sample rate,
// payload and frames as --a-file gives them, until its size, format or
// kbps/KB choice is changed. False, changing nothing, when the reader
// refused the file. The name is the file's, for the address.
bool TakeFileStream(PageState *page, int g, const AudioStreamInfo &stream, const char *name);

// The container chosen (a ContainerChoices index), a setting's text, and the
// stream list's tracks: each change runs a pass. Back to the dialog's model,
// a group's format the dialog has not becomes its start-up format, and an
// untouched page becomes the dialog's start-up state.
void ChooseContainer(PageState *page, int choice);
// The size from a bit rate chosen or not, with the video's kbps: the size
// field then holds the size found, as typed.
void ChooseSizeFromBitrate(PageState *page, bool on, const char *kbps);
void ChangeSetting(PageState *page, int setting, const char *text);
// A smaller picture size taken ("WxH", as the bits per pixel verdict offers
// it): the resolution becomes it, and the encode scales the picture to it.
// A resolution typed or read from a video is the video's own again; an
// empty size changes nothing.
void ScalePicture(PageState *page, const char *size);
void ChooseVideoFormat(PageState *page, int video);
// With a muxer, the encoder's first pass as the core read its log: its
// frames are the length, and the models count its frame structure, as
// --first-pass gives them. The log stays the caller's; the name is its
// file's, for the address. Removed, the length stays as the log gave it.
void TakeFirstPass(PageState *page, const FirstPass *log, const char *name);
void RemoveFirstPass(PageState *page);
// With a muxer, a subtitle file the worker read, as a new row (false when
// the reader refused it or the rows are full); a row removed.
bool TakePageSubtitles(PageState *page, const SubtitleReading &reading, const char *name);
void RemovePageSubtitles(PageState *page, int i);
// With a muxer that stores attachments, a file of this name and size as a
// new row (false when the rows are full); a row removed.
bool AddPageAttachment(PageState *page, const char *name, double bytes);
void RemovePageAttachment(PageState *page, int i);
// A stream of the source chosen kept or dropped (none is kept at first).
void KeepSourceStream(PageState *page, int i, bool keep);
// With a muxer, the audio rows: the groups' while they are rows, then the
// tracks'. A row added is one track as --add-audio's defaults give it, in
// group A's or B's fields while they are no rows; removed, the rows after it
// move up (B into A's fields, the first track's row into B's), and a group
// left over holds no tracks.
int AudioRows(const PageState &page);
// An audio row's name as the page shows it: "Audio A" with the dialog's
// model, else by its place among the rows (the groups' two first).
const int AUDIO_ROW_NAME_SIZE = 24;
const char *AudioRowName(const PageState &page, int row, char name[AUDIO_ROW_NAME_SIZE]);
void AddAudioRow(PageState *page);
void RemoveAudioRow(PageState *page, int row);
// A row of the tracks' (i counts from the first after the groups).
void ChangeTrackText(PageState *page, int i, int part, const char *text);
void ChooseTrackFormat(PageState *page, int i, int format);
void ChooseTrackBySize(PageState *page, int i, bool bySize);

const char *PageText(const PageState &page, int id);
bool PageChecked(const PageState &page, int id);
int PageSelection(const PageState &page, int id);
bool PageEnabled(const PageState &page, int id);
// Whether the field has a meaning with the container chosen: a muxer's model
// has no interleave, no frame overhead and no codec mode.
bool PageShown(const PageState &page, int id);

// The colour the field's text shows in, as CSS writes it: "rgb(0, 0, 192)".
// The bit rate and the target size have one; every other field is "".
void PageColour(const PageState &page, int id, char *text, int size);

// "X V I D  Ondrel": the mode's label and the title; the title alone with a
// muxer.
void PageCaption(const PageState &page, char *text, int size);

// Every value of the last pass as a number, for the tests that compare the
// page's module with the native build bit for bit: the length, each group's
// values, O, S, V and the two statuses.
const int PAGE_VALUE_COUNT = 24;
extern const char *const PAGE_VALUE_NAMES[PAGE_VALUE_COUNT];
void PageValues(const Results &results, double values[PAGE_VALUE_COUNT]);

// The address fragment (without "#") that holds every text the user can
// change, every choice, the size source and the codec mode. Room for the
// biggest state, every text percent-encoded: 64 tracks and 64 attached files
// of names of 255 bytes are some 99 KB; browsers take addresses of 1 MB and
// more. A pair that does not fit is left out whole.
const int PAGE_ADDRESS_SIZE = 1 << 17;
void WritePageAddress(const PageState &page, char *text, int size);
// Takes the state from such a fragment. False, changing nothing, when it does
// not parse.
bool ReadPageAddress(PageState *page, const char *text);

// One pass, as a change of the trigger's field (0 for none) runs it: a loaded
// address is shown by a pass with no trigger.
void PagePass(PageState *page, int trigger);
