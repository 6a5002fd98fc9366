#include "web/page_state.h"

#include <stdio.h>
#include <string.h>

#include "core/control_ids.h"
#include "core/start_state.h"
#include "core/typed_values.h"
#include "web/file_names.h"

static const char *const SOURCE_NAMES[2] = {"presets", "typed"};
static const char TITLE[] = " Ondrel";

static PageField &Field(PageState *page, int id) { return page->fields[FieldIndex(id)]; }
static const PageField &Field(const PageState &page, int id)
{
    return page.fields[FieldIndex(id)];
}

// The other radio button of the pair: each pair has neighbouring identifiers,
// the first of them odd.
static int RadioPartner(int id) { return id % 2 ? id + 1 : id - 1; }

static void SetText(PageField *field, const char *text)
{
    snprintf(field->text, FIELD_TEXT_SIZE, "%s", text);
}

// A field's text as the pass reads it: by the grammar of the command line's
// option for it, which turns a size with a unit into KB and a rate A/B into
// its quotient. A text the grammar refuses reads as the dialog reads it,
// and the page says why it is refused (CheckTexts).
static void ReadText(void *context, int id, char text[FIELD_TEXT_SIZE])
{
    const char *typed = PageText(*(const PageState *)context, id);
    char reason[VALUE_REASON_SIZE];
    TextGrammar grammar = FieldById(id)->grammar;
    if (grammar == GRAMMAR_NONE || ReadFieldValue(grammar, typed, text, reason) != 0)
        snprintf(text, FIELD_TEXT_SIZE, "%s", typed);
}

static bool ReadChecked(void *context, int id) { return PageChecked(*(const PageState *)context, id); }

static int ReadSelection(void *context, int id)
{
    return PageSelection(*(const PageState *)context, id);
}

// Whether the pass read the field's text: the size by its source, the rest
// while the field is enabled and has a meaning.
static bool ReadByPass(const PageState &page, int id)
{
    if (id == IDC_SIZE_KB)
        return page.source == SIZE_TYPED && !page.fromBitrate;
    if (id == IDC_SIZE_PRESET || id == IDC_SIZE_MUL || id == IDC_SIZE_DIV)
        return page.source == SIZE_FROM_PRESETS && !page.fromBitrate;
    return PageEnabled(page, id) && PageShown(page, id);
}

// The fields' names in the problem line; "%s" is the audio row's name.
static const struct {
    int id;
    const char *label;
} FIELD_LABELS[] = {
    {IDC_SIZE_PRESET, "Target size"}, {IDC_SIZE_MUL, "Multiplier"}, {IDC_SIZE_DIV, "Divisor"},
    {IDC_SIZE_KB, "Size (KB)"}, {IDC_FPS, "Frame rate"}, {IDC_HOURS, "Hours"},
    {IDC_MINUTES, "Minutes"}, {IDC_SECONDS, "Seconds"}, {IDC_FRAMES, "Frames"},
    {IDC_A_TRACKS, "%s tracks"}, {IDC_A_RATE, "%s kbps"}, {IDC_A_SIZE, "%s KB"},
    {IDC_A_IL_FRAMES, "%s interleave"},
};

// Why the command line's option refuses the text, or 0. Hours take a whole
// length H:M:S too, which leaving the field spreads out.
static const char *Refusal(int id, TextGrammar grammar, const char *typed,
                           char reason[VALUE_REASON_SIZE])
{
    char text[FIELD_TEXT_SIZE], parts[3][FIELD_TEXT_SIZE];
    if (id == IDC_HOURS && strchr(typed, ':'))
        return ReadDurationValue(typed, parts);
    return ReadFieldValue(grammar, typed, text, reason);
}

// "LABEL: REASON." into the page's refusal when there is a reason.
static bool Refuse(PageState *page, const char *why, const char *label, const char *row)
{
    char name[48];
    if (!why)
        return false;
    snprintf(name, sizeof name, label, row);
    snprintf(page->refusal, sizeof page->refusal, "%s: %s.", name, why);
    return true;
}

const char *AudioRowName(const PageState &page, int row, char name[AUDIO_ROW_NAME_SIZE])
{
    if (page.streams.choice)
        snprintf(name, AUDIO_ROW_NAME_SIZE, "Audio %d", row + 1);
    else
        snprintf(name, AUDIO_ROW_NAME_SIZE, "Audio %c", 'A' + row);
    return name;
}

// The first text the pass read that the command line's option for it
// refuses, in page order, into the page's refusal ("" for none).
static void CheckTexts(PageState *page)
{
    char reason[VALUE_REASON_SIZE], row[AUDIO_ROW_NAME_SIZE];
    page->refusal[0] = '\0';
    bool muxer = page->streams.choice != 0;
    if (page->fromBitrate &&
        Refuse(page, Refusal(IDC_BITRATE, FieldById(IDC_BITRATE)->grammar, page->videoKbps, reason),
               "The video's kbps", ""))
        return;
    for (const FieldInfo &field : FIELD_TABLE) {
        int g = AudioGroupOf(field.id), id = g > 0 ? field.id - IDC_GROUP_DISTANCE : field.id;
        // With a muxer a group is read while it is a row.
        if (muxer && g >= page->streams.groupRows)
            continue;
        for (const auto &l : FIELD_LABELS)
            if (l.id == id && ReadByPass(*page, field.id) &&
                Refuse(page, Refusal(field.id, field.grammar, PageText(*page, field.id), reason),
                       l.label, AudioRowName(*page, g, row)))
                return;
    }
    // The groups' sample rates, as --a-sample-rate and --b-sample-rate.
    for (int g = 0; g < page->streams.groupRows; ++g)
        if (SettingShown(SETTING_A_HZ + g, page->streams.choice) &&
            Refuse(page, Refusal(0, GRAMMAR_DIGITS, page->streams.setting[SETTING_A_HZ + g], reason),
                   "%s Hz", AudioRowName(*page, g, row)))
            return;
    for (int i = 0; i < page->streams.tracks; ++i) {
        // As --add-audio reads its KBPS and HZ; by size, a NUMBER of KB;
        // its count as a group's.
        const PageTrack &t = page->streams.track[i];
        const char *why = t.bySize ? Refusal(0, GRAMMAR_NUMBER, t.text[TRACK_KB], reason)
                                   : Refusal(0, GRAMMAR_KBPS, t.text[TRACK_KBPS], reason);
        AudioRowName(*page, 2 + i, row);
        if (Refuse(page, why, t.bySize ? "%s KB" : "%s kbps", row) ||
            Refuse(page, Refusal(0, GRAMMAR_DIGITS, t.text[TRACK_HZ], reason), "%s Hz", row) ||
            Refuse(page, Refusal(0, GRAMMAR_DIGITS, t.text[TRACK_COUNT], reason), "%s tracks", row))
            return;
    }
}

// A row of tracks shows, as a group's row does, what its kbps gives its KB
// per track or its KB its kbps: the dialog's reckoning over the video's length.
static void WriteTrackTexts(PageState *page)
{
    for (int i = 0; i < page->streams.tracks; ++i) {
        PageTrack &track = page->streams.track[i];
        AudioInputs one = {1, track.format, 1, track.bySize, ReadNumber(track.text[TRACK_KBPS]),
                           ReadNumber(track.text[TRACK_KB])};
        AudioResults a = ComputeAudioGroup(one, false, page->results.T, page->results.N, page->inputs.fps);
        if (track.bySize)
            WriteNumber(a.rate, 3, track.text[TRACK_KBPS], FIELD_TEXT_SIZE);
        else
            WriteNumber(a.size, 3, track.text[TRACK_KB], FIELD_TEXT_SIZE);
    }
}

void PagePass(PageState *page, int trigger)
{
    page->source = SizeSourceAfter(page->source, trigger);
    FieldReader reader = {page, ReadText, ReadChecked, ReadSelection};
    PlanStreams(page->streams, ReadInputs(reader, page->source), &page->planned);
    // From a bit rate: the plan finds the size that gives it, as typed.
    page->planned.byBitrate = page->fromBitrate;
    page->planned.bitrate = ReadNumber(page->videoKbps);
    MakePlan(page->planned, &page->plan);
    page->inputs = page->plan.inputs;
    page->results = page->plan.results;
    CheckTexts(page);
    WriteTrackTexts(page);
    if (page->fromBitrate) {
        SetText(&Field(page, IDC_SIZE_KB), page->plan.sizeText);
        page->source = SizeSourceAfter(page->source, IDC_SIZE_KB);
    }
    // The length stays in the fields it was typed in: a first pass's frames
    // that count over a typed duration show in the frames field.
    static Inputs shown;
    shown = page->inputs;
    shown.byFrames = page->planned.inputs.byFrames;
    FieldWrite writes[PASS_WRITES_MAX];
    page->writtenCount = PassWrites(shown, page->results, writes);
    for (int i = 0; i < page->writtenCount; ++i) {
        SetText(&Field(page, writes[i].id), writes[i].text);
        page->written[i] = writes[i].id;
    }
}

// A change runs a pass when the dialog's would; buttons carry no trigger.
static void AfterChange(PageState *page, int id, bool carriesTrigger)
{
    // Cleared first, so that a change that runs no pass reports no written fields instead of those
    // of the change before.
    page->writtenCount = 0;
    if (ChangeRecalculates(id))
        PagePass(page, carriesTrigger ? id : 0);
}

// The groups that are rows when the list is made: up to the last that holds
// tracks or a file, and both beside tracks.
static void FindGroupRows(PageState *page)
{
    PageStreams &streams = page->streams;
    streams.groupRows = 0;
    for (int g = 0; g < 2; ++g)
        if (ReadCount(PageText(*page, GroupFieldId(g, IDC_A_TRACKS))) != 0 || streams.fileName[g][0] ||
            streams.tracks > 0)
            streams.groupRows = g + 1;
}

static const char TODAYS_SIZE[] = "10 MB", TODAYS_KBPS[] = "128";
static const char *const TODAYS_LENGTH[3] = {"0", "1", "0"};

void StartTodaysPage(PageState *page)
{
    StartPage(page);
    for (int c = 1; c < ContainerChoices(); ++c)
        if (ChoiceRecord(c)->container == CONTAINER_MP4 && ChoiceRecord(c)->muxer == MUXER_FFMPEG)
            ChooseContainer(page, c);
    Choose(page, IDC_BY_DURATION, 1);
    const int length[3] = {IDC_HOURS, IDC_MINUTES, IDC_SECONDS};
    for (int i = 0; i < 3; ++i)
        ChangeText(page, length[i], TODAYS_LENGTH[i]);
    Choose(page, IDC_A_FORMAT, FORMAT_AAC);
    ChangeText(page, IDC_A_RATE, TODAYS_KBPS);
    ChangeText(page, IDC_SIZE_PRESET, TODAYS_SIZE);
    page->touched = false;
}

void StartPage(PageState *page)
{
    memset(page, 0, sizeof *page);
    for (int i = 0; i < FIELD_COUNT; ++i)
        SetText(&page->fields[i], StartText(FIELD_TABLE[i].id));
    Field(page, IDC_BY_FRAMES).checked = START_BY_FRAMES;
    Field(page, IDC_BY_DURATION).checked = !START_BY_FRAMES;
    for (int g = 0; g < 2; ++g) {
        Field(page, GroupFieldId(g, IDC_A_BY_SIZE)).checked = START_BY_SIZE;
        Field(page, GroupFieldId(g, IDC_A_BY_RATE)).checked = !START_BY_SIZE;
    }
    Field(page, IDC_A_FORMAT).selection = START_FORMAT;
    Field(page, IDC_B_FORMAT).selection = START_FORMAT;
    page->mode = START_MODE;
    Field(page, IDC_FRAME_OVERHEAD).checked = ModeCountsFrameOverhead(START_MODE);
    page->source = SIZE_FROM_PRESETS;
    StartStreams(&page->streams);
    FindGroupRows(page);
    page->inputs = DefaultInputs();
    PagePass(page, 0);
}

// A change of the group's size, format or kbps/KB choice: the group is no
// longer its file's.
static void ForgetFile(PageState *page, int id)
{
    // The result is negative for a field outside the audio groups, and such a change leaves both
    // files alone. GroupFieldId turns group A's identifier into the one of group g, so one test
    // serves both groups.
    int g = AudioGroupOf(id);
    if (g >= 0 && (id == GroupFieldId(g, IDC_A_SIZE) || id == GroupFieldId(g, IDC_A_FORMAT) ||
                   id == GroupFieldId(g, IDC_A_BY_RATE))) {
        page->streams.hasFile[g] = false;
        page->streams.fileName[g][0] = '\0';
    }
}

void ChangeText(PageState *page, int id, const char *text)
{
    page->touched = true;
    ForgetFile(page, id);
    SetText(&Field(page, id), text);
    AfterChange(page, id, true);
}

void Choose(PageState *page, int id, int value)
{
    page->touched = true;
    ForgetFile(page, id);
    PageField &field = Field(page, id);
    switch (FIELD_TABLE[FieldIndex(id)].kind) {
    case FIELD_RADIO:
        field.checked = true;
        Field(page, RadioPartner(id)).checked = false;
        break;
    case FIELD_CHECK:
        field.checked = value != 0;
        break;
    case FIELD_LIST:
        field.selection = value;
        AfterChange(page, id, true);
        return;
    case FIELD_MODE:
        page->mode = id == IDM_MODE_DIVX ? MODE_DIVX : MODE_XVID;
        Field(page, IDC_FRAME_OVERHEAD).checked = ModeCountsFrameOverhead(page->mode);
        break;
    default:
        return;
    }
    AfterChange(page, id, false);
}

// Goes through ChangeText, so the group also forgets a file stream it held: from here on the size
// counts as a typed one.
void PickFileSize(PageState *page, int id, double bytes)
{
    char text[FIELD_TEXT_SIZE];
    WriteFileSizeKb((unsigned long long)bytes, text, sizeof text);
    ChangeText(page, id, text);
}

bool TakeFileStream(PageState *page, int g, const AudioStreamInfo &stream, const char *name)
{
    page->touched = true;
    if (page->streams.choice == 0 || stream.format < 0)
        return false;
    page->streams.file[g] = stream;
    page->streams.hasFile[g] = true;
    KeepName(page->streams.fileName[g], FIELD_TEXT_SIZE, name);
    Field(page, GroupFieldId(g, IDC_A_FORMAT)).selection = stream.format;
    Field(page, GroupFieldId(g, IDC_A_BY_SIZE)).checked = true;
    Field(page, GroupFieldId(g, IDC_A_BY_RATE)).checked = false;
    snprintf(page->streams.setting[SETTING_A_HZ + g], FIELD_TEXT_SIZE, "%.0f", stream.sampleRate);
    char payload[FIELD_TEXT_SIZE];
    FilePayloadText(page->streams, g, payload);
    SetText(&Field(page, GroupFieldId(g, IDC_A_SIZE)), payload);
    AfterChange(page, GroupFieldId(g, IDC_A_SIZE), true);
    return true;
}

void ChooseContainer(PageState *page, int choice)
{
    if (choice < 0 || choice >= ContainerChoices())
        return;
    if (choice == 0 && !page->touched) {
        StartPage(page);
        return;
    }
    // From the dialog's model, whose groups show whatever they hold.
    if (page->streams.choice == 0)
        FindGroupRows(page);
    page->streams.choice = choice;
    for (int g = 0; g < 2; ++g) {
        PageField &format = Field(page, GroupFieldId(g, IDC_A_FORMAT));
        if (format.selection >= OfferedFormats(choice))
            format.selection = START_FORMAT;
        // Each muxer stores its own part of the file; the dialog's model
        // counts the file's size as the size field holds it.
        if (page->streams.hasFile[g] && choice > 0)
            FilePayloadText(page->streams, g, Field(page, GroupFieldId(g, IDC_A_SIZE)).text);
        page->streams.hasFile[g] = page->streams.hasFile[g] && choice > 0;
        if (choice == 0)
            page->streams.fileName[g][0] = '\0';
    }
    PagePass(page, 0);
}

void ChooseSizeFromBitrate(PageState *page, bool on, const char *kbps)
{
    page->touched = true;
    page->fromBitrate = on;
    snprintf(page->videoKbps, FIELD_TEXT_SIZE, "%s", kbps);
    PagePass(page, 0);
}

void ChangeSetting(PageState *page, int setting, const char *text)
{
    if (setting < 0 || setting >= PAGE_SETTINGS)
        return;
    page->touched = true;
    snprintf(page->streams.setting[setting], FIELD_TEXT_SIZE, "%s", text);
    page->streams.scaled = page->streams.scaled && setting != SETTING_RESOLUTION;
    PagePass(page, 0);
}

void ScalePicture(PageState *page, const char *size)
{
    // No size, no offer: a picture scaled to nothing would make an address
    // that opens no more.
    if (!size[0])
        return;
    ChangeSetting(page, SETTING_RESOLUTION, size);
    page->streams.scaled = true;
}

void ChooseVideoFormat(PageState *page, int video)
{
    page->touched = true;
    if (video < 0 || video >= VIDEO_FORMAT_COUNT)
        return;
    page->streams.video = video;
    PagePass(page, 0);
}

void TakeFirstPass(PageState *page, const FirstPass *log, const char *name)
{
    if (page->streams.choice == 0)
        return;
    // The log is stored before the length changes, because the passes those changes start already
    // have to count it. Just the pointer is kept, so the log must stay alive until it is removed
    // or replaced.
    page->streams.firstPass = log;
    KeepName(page->streams.firstPassName, FIELD_TEXT_SIZE, name);
    char frames[FIELD_TEXT_SIZE];
    snprintf(frames, sizeof frames, "%.0f", log->frames);
    // The length is switched to frames before the count is entered. These are two separate
    // changes, so the list of written fields afterwards is that of the second.
    Choose(page, IDC_BY_FRAMES, 1);
    ChangeText(page, IDC_FRAMES, frames);
}

void RemoveFirstPass(PageState *page)
{
    page->touched = true;
    page->streams.firstPass = 0;
    page->streams.firstPassName[0] = '\0';
    PagePass(page, 0);
}

bool TakePageSubtitles(PageState *page, const SubtitleReading &reading, const char *name)
{
    page->touched = true;
    if (page->streams.choice == 0 || !AddSubtitles(&page->streams.subtitles, reading, name))
        return false;
    PagePass(page, 0);
    return true;
}

void RemovePageSubtitles(PageState *page, int i)
{
    page->touched = true;
    RemoveSubtitles(&page->streams.subtitles, i);
    PagePass(page, 0);
}

bool AddPageAttachment(PageState *page, const char *name, double bytes)
{
    page->touched = true;
    const ContainerRecord *record = ChoiceRecord(page->streams.choice);
    if (!record || !record->takesAttachments || !AddAttachment(&page->streams.attachments, name, bytes))
        return false;
    PagePass(page, 0);
    return true;
}

void RemovePageAttachment(PageState *page, int i)
{
    page->touched = true;
    RemoveAttachment(&page->streams.attachments, i);
    PagePass(page, 0);
}

void KeepSourceStream(PageState *page, int i, bool keep)
{
    if (!page->streams.source || i < 0 || i >= page->streams.source->streamCount)
        return;
    page->touched = true;
    page->streams.keep[i] = keep;
    PagePass(page, 0);
}

int AudioRows(const PageState &page) { return page.streams.groupRows + page.streams.tracks; }

// The group's fields as a row of tracks gives them.
static void PutGroupRow(PageState *page, int g, const PageTrack &track)
{
    SetText(&Field(page, GroupFieldId(g, IDC_A_TRACKS)), track.text[TRACK_COUNT]);
    Field(page, GroupFieldId(g, IDC_A_FORMAT)).selection = track.format;
    Field(page, GroupFieldId(g, IDC_A_BY_SIZE)).checked = track.bySize;
    Field(page, GroupFieldId(g, IDC_A_BY_RATE)).checked = !track.bySize;
    SetText(&Field(page, GroupFieldId(g, IDC_A_RATE)), track.text[TRACK_KBPS]);
    SetText(&Field(page, GroupFieldId(g, IDC_A_SIZE)), track.text[TRACK_KB]);
    snprintf(page->streams.setting[SETTING_A_HZ + g], FIELD_TEXT_SIZE, "%s", track.text[TRACK_HZ]);
    page->streams.hasFile[g] = false;
    page->streams.fileName[g][0] = '\0';
}

void AddAudioRow(PageState *page)
{
    page->touched = true;
    PageStreams &streams = page->streams;
    if (streams.groupRows < 2) {
        PageTrack track;
        StartTrack(&track);
        PutGroupRow(page, streams.groupRows++, track);
    } else if (!AddTrack(&streams)) {
        return;
    }
    PagePass(page, 0);
}

// Group B's row into A's fields, its file with it.
static const int GROUP_ROW_FIELDS[] = {IDC_A_TRACKS, IDC_A_FORMAT, IDC_A_BY_RATE,
                                       IDC_A_BY_SIZE, IDC_A_RATE,   IDC_A_SIZE};

static void MoveGroupBRow(PageState *page)
{
    PageStreams &streams = page->streams;
    for (int id : GROUP_ROW_FIELDS)
        Field(page, id) = Field(page, GroupFieldId(1, id));
    memcpy(streams.setting[SETTING_A_HZ], streams.setting[SETTING_B_HZ], FIELD_TEXT_SIZE);
    streams.hasFile[0] = streams.hasFile[1];
    streams.file[0] = streams.file[1];
    memcpy(streams.fileName[0], streams.fileName[1], FIELD_TEXT_SIZE);
}

void RemoveAudioRow(PageState *page, int row)
{
    PageStreams &streams = page->streams;
    if (row < 0 || row >= AudioRows(*page))
        return;
    page->touched = true;
    if (row >= streams.groupRows) {
        RemoveTrack(&streams, row - streams.groupRows);
    } else {
        if (row == 0 && streams.groupRows == 2)
            MoveGroupBRow(page);
        if (streams.tracks > 0) {
            PutGroupRow(page, 1, streams.track[0]);
            RemoveTrack(&streams, 0);
        } else {
            // No tracks, in the start-up format and rate, which the muxer
            // then takes as nothing written.
            int g = --streams.groupRows;
            SetText(&Field(page, GroupFieldId(g, IDC_A_TRACKS)), "0");
            Field(page, GroupFieldId(g, IDC_A_FORMAT)).selection = START_FORMAT;
            snprintf(streams.setting[SETTING_A_HZ + g], FIELD_TEXT_SIZE, "%s", DEFAULT_SAMPLE_RATE);
            streams.hasFile[g] = false;
            streams.fileName[g][0] = '\0';
        }
    }
    PagePass(page, 0);
}

void ChangeTrackText(PageState *page, int i, int part, const char *text)
{
    if (i < 0 || i >= page->streams.tracks || part < 0 || part >= TRACK_TEXTS)
        return;
    page->touched = true;
    snprintf(page->streams.track[i].text[part], FIELD_TEXT_SIZE, "%s", text);
    PagePass(page, 0);
}

void ChooseTrackFormat(PageState *page, int i, int format)
{
    if (i < 0 || i >= page->streams.tracks || format < 0 || format >= CONTAINER_FORMAT_COUNT)
        return;
    page->touched = true;
    page->streams.track[i].format = format;
    PagePass(page, 0);
}

void ChooseTrackBySize(PageState *page, int i, bool bySize)
{
    if (i < 0 || i >= page->streams.tracks)
        return;
    page->touched = true;
    page->streams.track[i].bySize = bySize;
    PagePass(page, 0);
}

const char *PageText(const PageState &page, int id) { return Field(page, id).text; }
bool PageChecked(const PageState &page, int id)
{
    // The mode buttons have no checked flag of their own: their state follows from the page's
    // mode. With MODE_DIVX the DivX button compares true with true and the Xvid button false with
    // true.
    if (FIELD_TABLE[FieldIndex(id)].kind == FIELD_MODE)
        return (id == IDM_MODE_DIVX) == (page.mode == MODE_DIVX);
    return Field(page, id).checked;
}
int PageSelection(const PageState &page, int id) { return Field(page, id).selection; }

bool PageEnabled(const PageState &page, int id)
{
    // Negative for the length fields, so it is used as an index or group only in the cases that
    // name an audio field.
    int group = AudioGroupOf(id);
    switch (id) {
    case IDC_HOURS:
    case IDC_MINUTES:
    case IDC_SECONDS:
    case IDC_FRAMES:
        return LengthFieldEnabled(id, PageChecked(page, IDC_BY_DURATION));
    case IDC_A_RATE:
    case IDC_A_SIZE:
    case IDC_B_RATE:
    case IDC_B_SIZE:
        return AudioFieldEnabled(id, PageChecked(page, GroupFieldId(group, IDC_A_BY_SIZE)));
    case IDC_A_IL_FRAMES:
    case IDC_B_IL_FRAMES:
        // The pass enables and disables it, by the format it read.
        return InterleaveEnabled(page.inputs.audio[group].format);
    }
    return true;
}

bool PageShown(const PageState &page, int id)
{
    if (page.streams.choice == 0)
        return true;
    // Reached with a muxer alone. Fields not named here stay visible.
    switch (id) {
    case IDC_A_IL_FRAMES:
    case IDC_B_IL_FRAMES:
    case IDC_A_IL_DELAY:
    case IDC_B_IL_DELAY:
    case IDC_FRAME_OVERHEAD:
    case IDM_MODE_XVID:
    case IDM_MODE_DIVX:
        return false;
    }
    return true;
}

void PageColour(const PageState &page, int id, char *text, int size)
{
    unsigned colour;
    // A text refused shows no result as valid.
    if (page.refusal[0] && (id == IDC_BITRATE || id == IDC_SIZE_KB))
        colour = COLOUR_BAD;
    else if (id == IDC_BITRATE)
        colour = page.results.bitrate.colour;
    else if (id == IDC_SIZE_KB)
        colour = page.results.size.colour;
    else {
        snprintf(text, size, "%s", "");
        return;
    }
    snprintf(text, size, "rgb(%u, %u, %u)", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

void PageCaption(const PageState &page, char *text, int size)
{
    // A muxer's model has no codec mode to show.
    if (page.streams.choice > 0)
        snprintf(text, size, "%s", TITLE + 1);
    else
        snprintf(text, size, "%.*s%s", MODE_LABEL_LENGTH, MODE_LABELS[page.mode], TITLE);
}

// The order has to match the one in which PageValues copies its numbers: 5 for the length, 6 for
// each of the two groups and 7 for the rest, 24 in all. A value added to one must be added to the
// other and to the count.
const char *const PAGE_VALUE_NAMES[PAGE_VALUE_COUNT] = {
    "T", "N", "hours", "minutes", "seconds",
    "a.interleave", "a.delayMs", "a.rate", "a.size", "a.chunkOverhead", "a.total",
    "b.interleave", "b.delayMs", "b.rate", "b.size", "b.chunkOverhead", "b.total",
    "O", "S", "V", "bitrate.colour", "bitrate.decimals", "size.colour", "size.decimals",
};

void PageValues(const Results &r, double v[PAGE_VALUE_COUNT])
{
    const double length[] = {r.T, r.N, r.hours, r.minutes, r.seconds};
    const double rest[] = {r.O, r.S, r.V, (double)r.bitrate.colour, (double)r.bitrate.decimals,
                           (double)r.size.colour, (double)r.size.decimals};
    memcpy(v, length, sizeof length);
    // The group values start right after the length and p moves on by one group each time, so the
    // rest lands behind the second group.
    double *p = v + sizeof length / sizeof length[0];
    for (const AudioResults &a : r.audio) {
        const double group[] = {(double)a.interleave, a.delayMs, a.rate, a.size, a.chunkOverhead,
                                a.total};
        memcpy(p, group, sizeof group);
        p += sizeof group / sizeof group[0];
    }
    memcpy(p, rest, sizeof rest);
}

// The address: key=value pairs joined by "&", values percent-encoded. Texts
// under their field's name; radios and the check box as 0 or 1; lists by the
// index of their entry; then the size source and the mode.
static bool InAddress(FieldKind kind) { return kind != FIELD_OUTPUT && kind != FIELD_MODE; }

static bool Unreserved(char c)
{
    // Letters and digits are compared by range and not by isalnum, so the result does not depend
    // on the locale. A byte of a multi-byte character matches none of the ranges and is escaped.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

struct AddressText {
    char *text;
    // The length covers whole pairs alone, and whole turns false at the first pair that does not
    // fit and stays so.
    int size, length;
    bool whole;
};

// The pair after the others, whole: a pair cut short could read as another
// value ("bytes=123456" as "bytes=12"), so one that does not fit is left out,
// and every pair after it.
static void AppendAddressPair(void *context, const char *key, const char *value)
{
    AddressText &address = *(AddressText *)context;
    static const char HEX[] = "0123456789ABCDEF";
    int length = address.length;
    bool &fits = address.whole;
    auto add = [&](char c) {
        // One byte is held back for the terminator. Once a character has failed, the flag refuses
        // all later ones, including those of the pairs that follow.
        fits = fits && length < address.size - 1;
        if (fits)
            address.text[length++] = c;
    };
    if (length)
        add('&');
    for (const char *p = key; *p; ++p)
        add(*p);
    add('=');
    // Read as unsigned, because a negative char would give an index outside HEX. The byte 0xC3
    // becomes "%C3", from 12 and 3.
    for (const unsigned char *p = (const unsigned char *)value; *p; ++p) {
        if (Unreserved(*p)) {
            add(*p);
            continue;
        }
        add('%');
        add(HEX[*p >> 4]);
        add(HEX[*p & 15]);
    }
    // The new length is taken over only for a complete pair. Otherwise the terminator goes back to
    // the end of the last whole pair and cuts off what was already written.
    if (fits)
        address.length = length;
    address.text[address.length] = '\0';
}

void WritePageAddress(const PageState &page, char *text, int size)
{
    AddressText address = {text, size, 0, true};
    text[0] = '\0';
    for (int i = 0; i < FIELD_COUNT; ++i) {
        const FieldInfo &info = FIELD_TABLE[i];
        if (!InAddress(info.kind))
            continue;
        char choice[FIELD_TEXT_SIZE];
        const char *value = page.fields[i].text;
        if (info.kind == FIELD_RADIO || info.kind == FIELD_CHECK)
            value = page.fields[i].checked ? "1" : "0";
        if (info.kind == FIELD_LIST) {
            snprintf(choice, sizeof choice, "%d", page.fields[i].selection);
            value = choice;
        }
        AppendAddressPair(&address, PageName(info), value);
    }
    AppendAddressPair(&address, "source", SOURCE_NAMES[page.source]);
    AppendAddressPair(&address, "mode", MODE_NAMES[page.mode]);
    AppendStreamsAddress(page.streams, AppendAddressPair, &address);
    if (page.fromBitrate)
        AppendAddressPair(&address, "video-kbps", page.videoKbps);
}

static int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Decodes value[0, length) into out (of size bytes); false for a bad escape,
// a zero byte or a text longer than out holds.
static bool Decode(const char *value, int length, char *out, int size)
{
    int n = 0;
    for (int i = 0; i < length; ++i) {
        int c = (unsigned char)value[i];
        if (c == '%') {
            // Both digits have to lie within the value, because the text goes on with the next
            // pair. "%41" gives 4 * 16 + 1 = 65, the letter A.
            if (i + 2 >= length || HexDigit(value[i + 1]) < 0 || HexDigit(value[i + 2]) < 0)
                return false;
            int high = HexDigit(value[i + 1]), low = HexDigit(value[i + 2]);
            c = high * 16 + low;
            i += 2;
        }
        // A zero byte would end the string early and hide what follows it. Stopping at size - 1
        // leaves room for the terminator.
        if (c == 0 || n == size - 1)
            return false;
        out[n++] = (char)c;
    }
    out[n] = '\0';
    return true;
}

static int NameIndex(const char *const names[2], const char *value)
{
    for (int i = 0; i < 2; ++i)
        if (strcmp(names[i], value) == 0)
            return i;
    return -1;
}

static int AddressFieldIndex(const char *key)
{
    for (int i = 0; i < FIELD_COUNT; ++i)
        if (InAddress(FIELD_TABLE[i].kind) && strcmp(PageName(FIELD_TABLE[i]), key) == 0)
            return i;
    return -1;
}

// After the fields, the size source and the mode.
const int ADDRESS_SOURCE = FIELD_COUNT;
// The size source and the mode take the two indexes after the fields, so one seen array finds
// repeated and missing keys for all of them.
const int ADDRESS_MODE = FIELD_COUNT + 1;
const int ADDRESS_ITEMS = FIELD_COUNT + 2;

// Sets what one pair names; false when its key is unknown or seen before, or
// its value is not one the key takes.
static bool ReadPair(PageState *page, bool seen[ADDRESS_ITEMS], StreamsSeen *streamsSeen,
                     const char *key, const char *value)
{
    int index = strcmp(key, "source") == 0 ? ADDRESS_SOURCE
                : strcmp(key, "mode") == 0 ? ADDRESS_MODE
                                           : AddressFieldIndex(key);
    // Only an attached file's name is longer than a field's text: any other
    // value is refused rather than cut into another.
    if (strlen(value) >= FIELD_TEXT_SIZE && !AttachmentNameKey(key))
        return false;
    if (strcmp(key, "video-kbps") == 0) {
        bool first = !page->fromBitrate;
        page->fromBitrate = true;
        snprintf(page->videoKbps, FIELD_TEXT_SIZE, "%s", value);
        return first;
    }
    if (index < 0) {
        int taken = ReadStreamsPair(&page->streams, streamsSeen, key, value);
        return taken > 0;
    }
    if (seen[index])
        return false;
    seen[index] = true;
    int name = NameIndex(index == ADDRESS_SOURCE ? SOURCE_NAMES : MODE_NAMES, value);
    if (index == ADDRESS_SOURCE && name >= 0)
        page->source = (SizeSource)name;
    if (index == ADDRESS_MODE && name >= 0)
        page->mode = (CodecMode)name;
    if (index >= ADDRESS_SOURCE)
        return name >= 0;
    PageField &field = page->fields[index];
    const FieldInfo &info = FIELD_TABLE[index];
    if (info.kind == FIELD_RADIO || info.kind == FIELD_CHECK) {
        field.checked = value[0] == '1';
        return strcmp(value, "0") == 0 || strcmp(value, "1") == 0;
    }
    if (info.kind == FIELD_LIST) {
        field.selection = value[0] - '0';
        // The formats a muxer offers: checked against the choice once it is read.
        return value[0] >= '0' && value[0] < '0' + CONTAINER_FORMAT_COUNT && value[1] == '\0';
    }
    SetText(&field, value);
    return true;
}

bool ReadPageAddress(PageState *page, const char *text)
{
    // Static: the state is too big for the module's stack.
    static PageState read;
    read = *page;
    read.fromBitrate = false;
    StartStreams(&read.streams);
    StreamsSeen streamsSeen = {};
    bool seen[ADDRESS_ITEMS] = {};
    for (int i = 0; i < FIELD_COUNT; ++i)
        seen[i] = !InAddress(FIELD_TABLE[i].kind);
    const char *p = text;
    for (;;) {
        const char *end = strchr(p, '&');
        int length = end ? (int)(end - p) : (int)strlen(p);
        const char *equals = (const char *)memchr(p, '=', length);
        char key[FIELD_TEXT_SIZE], value[FILE_NAME_SIZE];
        if (!equals || !Decode(p, (int)(equals - p), key, sizeof key) ||
            !Decode(equals + 1, length - (int)(equals + 1 - p), value, sizeof value) ||
            !ReadPair(&read, seen, &streamsSeen, key, value))
            return false;
        if (!end)
            break;
        p = end + 1;
    }
    for (bool s : seen)
        if (!s)
            return false;
    if (!StreamsComplete(read.streams, streamsSeen))
        return false;
    for (int g = 0; g < 2; ++g)
        if (PageSelection(read, GroupFieldId(g, IDC_A_FORMAT)) >= OfferedFormats(read.streams.choice))
            return false;
    for (int i = 0; i < FIELD_COUNT; ++i)
        if (FIELD_TABLE[i].kind == FIELD_RADIO &&
            read.fields[i].checked == PageChecked(read, RadioPartner(FIELD_TABLE[i].id)))
            return false;
    *page = read;
    FindGroupRows(page);
    page->touched = true;
    return true;
}
