// ffmpeg's framecrc output (-f framecrc): a "#tb N: NUM/DEN" line for each
// stream, then one line for each packet, "N, dts, pts, duration, size,
// checksum[, side data]", in the order the muxer gets them. A first pass
// writes it beside its statistics at no cost worth the name: the times of
// the frames the encoder was given. Pure: the text comes in, the times out.
#pragma once

struct FrameList {
    long frames;   // stream 0's packets
    double tick;   // its time base in seconds; 0 where the text gives none
};

// Stream 0's packets' presentation times in seconds, ascending, into room
// for up to capacity (the lines of the text are enough); frames 0 where the
// text is no such list. The text's numbers are read up to the first byte
// that is none: a NUL must follow its length bytes, as a file read whole
// has.
FrameList ReadFrameList(const char *text, long length, double *times, long capacity);

// The packet lines a text holds at most: room enough for ReadFrameList.
long FrameListRoom(const char *text, long length);
