// The chapters the models lay out for a count of them: as a chapter file
// made by hand gives them, their starts spread evenly over the video and
// each of its own length, titled as mkvmerge names the chapters it
// generates: "Chapter 01", "Chapter 02", ... (two digits at least).
#pragma once

const int MAX_CHAPTERS = 9999;

// The title's bytes of chapter i, from 0: "Chapter 01" is 10.
double ChapterTitleBytes(int i);

// Where chapter i of count starts in a video of this many seconds.
double ChapterStartSeconds(int i, int count, double seconds);
