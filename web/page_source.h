// A video chosen on the page, as the browser's demuxing library read it, in
// the structure the command line reads a source file into: its streams with
// their packets and bytes, and its first video stream's rate and size.
#pragma once

#include "source/probe.h"
#include "web/page_state.h"

// A new source of no stream.
void StartSource(SourceInfo *source);
// Adds a stream (its codec and language as ffmpeg names them); false once the
// rows are full.
bool AddSourceStream(SourceInfo *source, SourceStreamKind kind, const char *codec,
                     const char *language, double packets, double bytes, double seconds);
// The source's length, frame rate and resolution into the page's fields, as
// --source gives the options left out: the length as the video's frames, or
// its seconds where it has none.
void TakeSource(PageState *page, const SourceInfo &source);
// A length in seconds: the duration chosen, its hours, minutes and seconds
// (to the millisecond) typed into their fields.
void TakeVideoSeconds(PageState *page, double seconds);
