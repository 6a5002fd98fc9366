// The statistics file of an encoder's first pass: libx264's (ffmpeg's
// -passlogfile, by default ffmpeg2pass-0.log) or libx265's (its stats= file
// through -x265-params pass=1:stats=FILE). Each line after the options line
// is one frame, in coded order: its number in display order (in:), its
// place in coded order (out:), its type and the bits of its parts (tex:,
// mv:, misc:). Pure: the text comes in, what it holds comes out.
#pragma once

enum FirstPassEncoder { FIRST_PASS_X264, FIRST_PASS_X265 };

// Why a log is not taken.
enum FirstPassRefusal {
    FIRST_PASS_TAKEN,
    FIRST_PASS_EMPTY,       // no byte at all: what libx265 leaves for ffmpeg's -pass
    FIRST_PASS_OTHER_KIND,  // no options line of libx264 or libx265 first
    FIRST_PASS_NO_FRAME,    // an options line and no frame
    FIRST_PASS_MALFORMED,   // the frame line at `line` lacks a field or has a bad value
    FIRST_PASS_OUT_OF_ORDER, // the frame line at `line` is not the next in coded order
    FIRST_PASS_DISPLAY_NUMBER, // the frame at `line` has a display number out of range or twice
    FIRST_PASS_TOO_MANY,    // more frames than the caller's room
};

// One frame, at its place in coded order.
struct FirstPassFrame {
    double display;  // its number in display order
    double bits;     // tex + mv + misc: its size relative to the others
    char type;       // as the log writes it: I (IDR), i (other I), P, B (referenced), b
    bool keyframe;   // a keyframe in the container: a sync sample, a cluster's start
    bool shown;      // a frame of the log shows at this frame's display number
};

struct FirstPass {
    int refusal;     // FirstPassRefusal
    long line;       // the line (from 1) the refusal names
    int encoder;     // FirstPassEncoder
    double frames;
    double keyframes;
    // Frames the decoder holds before the first picture: 0 without B-frames,
    // 1 with them, 2 with a B-pyramid (as both encoders time their output).
    double delayFrames;
    // Runs of coded frames with one composition offset (display number less
    // coded place): the entries of an MP4's ctts.
    double offsetRuns;
    double bits;     // of all frames
    // The length the encoder's rate control spends its rate over, or 0 where
    // the log does not give it: libx264's the frames' durations (dur:, in
    // halves of the options line's timebase=N/D), libx265's its frames at
    // the frame rate it was given (fps=N/D), whatever their own times.
    double seconds;
    const FirstPassFrame *frame; // the caller's room, frames of them filled
};

// The frames a log of this text holds at most: room enough for ReadFirstPass.
long FirstPassRoom(const char *text, long length);

// Reads the log into room for up to capacity frames. Its first frame may be
// of any type (an encode starts at a keyframe, a log cut out of a longer one
// where the cut falls) as long as the numbering is whole: every display
// number and coded place from 0.
FirstPass ReadFirstPass(const char *text, long length, FirstPassFrame *room, long capacity);
