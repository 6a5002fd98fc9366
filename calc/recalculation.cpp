/*
 * Runs the calculation over the dialog's fields: Recalculate reads the inputs, settles the length,
 * has ComputeAudioGroup cost both audio groups, and takes audio and frame overhead off the target
 * size to get the video bit rate. The order matters, since the groups and the overhead need the
 * seconds and frames from ComputeLength. g_sizeSource persists between passes and decides whether
 * the target size is computed or read. SizeForBitrate inverts the last step from a finished pass's
 * values.
 */
#include "calc/recalculation.h"

#include "calc/field_conversions.h"

SizeSource g_sizeSource = SIZE_FROM_PRESETS;
// Set here only while WriteGuarded fills a field, so that code running during the write can see
// which field it is.
HWND g_writeGuard;
COLORREF g_bitrateColour = COLOUR_OK;
COLORREF g_sizeColour = COLOUR_OK;

// Overheads are single-precision constants; each is widened to double before
// it meets any other operand.
static const float FRAME_OVERHEAD_KB = 0.0234375f;                             // 24 bytes per frame
// Indexed by the format list's selection; entry 1, MP3 VBR, is 36 bytes (0.03515625 * 1024).
static const float CHUNK_OVERHEAD_KB[3] = {0.0234375f, 0.03515625f, 0.0234375f}; // per chunk and track
static const float KBPS_TO_KB_PER_SECOND = 0.1220703125f;                      // 1000 / 8 / 1024
static const float KB_PER_SECOND_TO_KBPS = 8.192f;

static const double BITRATE_MIN = 0.0;
static const double BITRATE_MAX = 64000.0;

static const short SECONDS_PER_HOUR = 3600;
static const short SECONDS_PER_MINUTE = 60;
static const short MILLISECONDS_PER_SECOND = 1000;

const int FORMAT_MP3_VBR = 1;

double ComputeAudioGroup(AudioGroup group, double T, double N, double F)
{
    int format = (int)SendMessageA(group[AG_FORMAT].handle, CB_GETCURSEL, 0, 0);
    HWND interleave = group[AG_IL_FRAMES].handle;
    // Written before ReadCount below, so this same pass already counts with an interleave of 1.
    if (format == FORMAT_MP3_VBR)
        SetWindowTextA(interleave, "1");
    EnableWindow(interleave, format != FORMAT_MP3_VBR);

    int I = ReadCount(interleave);
    WriteDelay((I * (double)MILLISECONDS_PER_SECOND) / F, group[AG_IL_DELAY].handle);

    int n = ReadCount(group[AG_TRACKS].handle);
    double overhead = 0.0;
    // Without tracks the division is skipped, so an interleave of 0 cannot make an empty group's
    // overhead NaN. Format 0 with 2 tracks, interleave 24 and 24000 frames gives 46.875 KB.
    if (n != 0)
        overhead = (((double)CHUNK_OVERHEAD_KB[format] * n) / I) * N;

    double size;
    // Rate and size belong to one track; whichever is not the input is written back. 128 kbps over
    // 60 s is 128 * 60 * 0.1220703125 = 937.5 KB.
    if (IsDlgButtonChecked(g_dialog, group[AG_BY_SIZE].id) != BST_CHECKED) {
        double rate = ReadNumber(group[AG_RATE].handle);
        size = (rate * T) * (double)KBPS_TO_KB_PER_SECOND;
        WriteNumber(size, 3, group[AG_SIZE].handle);
    } else {
        size = ReadNumber(group[AG_SIZE].handle);
        WriteNumber((size * (double)KB_PER_SECOND_TO_KBPS) / T, 3, group[AG_RATE].handle);
    }
    double result = overhead + size * n;
    ClearFloatFlags();
    return result;
}

static void UpdateSizeSource(HWND trigger)
{
    if (trigger == 0)
        return;
    // Any other trigger leaves the source alone, so a changed frame rate does not discard a typed
    // size.
    if (trigger == Control(CI_SIZE_PRESET) || trigger == Control(CI_SIZE_MUL) ||
        trigger == Control(CI_SIZE_DIV))
        g_sizeSource = SIZE_FROM_PRESETS;
    else if (trigger == Control(CI_SIZE_KB))
        g_sizeSource = SIZE_TYPED;
}

// Derives seconds from frames (writing hours, minutes, seconds) or frames from
// the duration (writing the frame count).
static void ComputeLength(double F, double *T, double *N)
{
    if (IsDlgButtonChecked(g_dialog, IDC_BY_FRAMES) == BST_CHECKED) {
        *N = ReadNumber(Control(CI_FRAMES));
        *T = *N / F;
        // Truncating keeps the rest from going negative: 3725.5 s gives 1 hour, rest 125.5, 2
        // minutes and 5.500 seconds.
        double hours = TruncateTowardZero(*T / SECONDS_PER_HOUR);
        WriteNumber(hours, 0, Control(CI_HOURS));
        double rest = *T - hours * SECONDS_PER_HOUR;
        double minutes = TruncateTowardZero(rest / SECONDS_PER_MINUTE);
        WriteNumber(minutes, 0, Control(CI_MINUTES));
        WriteNumber(rest - minutes * SECONDS_PER_MINUTE, 3, Control(CI_SECONDS));
    } else {
        double hours = ReadNumber(Control(CI_HOURS));
        double minutes = ReadNumber(Control(CI_MINUTES));
        double seconds = ReadNumber(Control(CI_SECONDS));
        *T = seconds + (minutes * SECONDS_PER_MINUTE + hours * SECONDS_PER_HOUR);
        *N = *T * F;
        // The field shows whole frames; the pass goes on with the unrounded count.
        WriteNumber(*N, 0, Control(CI_FRAMES));
    }
}

static void WriteGuarded(double value, int decimals, ControlIndex field)
{
    g_writeGuard = Control(field);
    WriteNumber(value, decimals, g_writeGuard);
    g_writeGuard = 0;
}

PassValues Recalculate(HWND trigger)
{
    PassValues v;
    ResetFloatEnvironment();
    UpdateSizeSource(trigger);

    double P = 0.0, M = 0.0, D = 0.0;
    if (g_sizeSource == SIZE_FROM_PRESETS) {
        P = ReadNumber(Control(CI_SIZE_PRESET));
        M = ReadNumber(Control(CI_SIZE_MUL));
        D = ReadNumber(Control(CI_SIZE_DIV));
    } else {
        v.S = ReadNumber(Control(CI_SIZE_KB));
    }
    double F = ReadNumber(Control(CI_FPS));
    ComputeLength(F, &v.T, &v.N);

    v.A = ComputeAudioGroup(AudioGroupA(), v.T, v.N, F);
    v.B = ComputeAudioGroup(AudioGroupB(), v.T, v.N, F);

    v.O = 0.0;
    if (SendMessageA(Control(CI_FRAME_OVERHEAD), BM_GETCHECK, 0, 0) == BST_CHECKED)
        v.O = (double)FRAME_OVERHEAD_KB * v.N;
    if (g_sizeSource == SIZE_FROM_PRESETS)
        v.S = (P * M) / D;

    v.V = ((((v.S - v.A) - v.B) - v.O) * (double)KB_PER_SECOND_TO_KBPS) / v.T;

    int decimals = 3;
    g_bitrateColour = COLOUR_OK;
    // Tested first, because NaN fails both range comparisons and would pass for a good rate.
    if (IsNonFinite(v.V)) {
        g_bitrateColour = COLOUR_BAD;
        decimals = 4;
    } else if (v.V < BITRATE_MIN || v.V > BITRATE_MAX) {
        g_bitrateColour = COLOUR_BAD;
        decimals = 0;
    }
    WriteGuarded(v.V, decimals, CI_BITRATE);

    bool sizeBad = IsNonFinite(v.S);
    g_sizeColour = sizeBad ? COLOUR_BAD : COLOUR_OK;
    if (g_sizeSource == SIZE_FROM_PRESETS)
        WriteGuarded(v.S, sizeBad ? 4 : 3, CI_SIZE_KB);
    ClearFloatFlags();
    return v;
}

double SizeForBitrate(double V, const PassValues &pass)
{
    ResetFloatEnvironment();
    double S = (((V * pass.T) / (double)KB_PER_SECOND_TO_KBPS + pass.A) + pass.B) + pass.O;
    ClearFloatFlags();
    return S;
}
