// The texts of the plan's findings that every front end says alike: a length
// and a rate over the players' limit, within each front end's own sentence,
// and why a result is out of range (the command lines after their name, the
// page in its problem line).
#pragma once

#include "core/plan/plan.h"

// H:MM:SS.s, to a tenth of a second, or to these decimals (H:MM:SS.sss).
void WriteLength(double seconds, char *text, int size, int decimals = 1);

// "the video's rate of 45000 kbps is over the 40000 kbps of Blu-ray's
// players": a rate over what the container's players take.
void WritePlayerLimit(const Finding &finding, char *text, int size);

// "the length is zero", "the audio and overhead (126562.500 KB) exceed the
// target (700.000 KB)": the result's finding (ResultFinding) into text.
void WriteResultReason(const Finding &finding, char *text, int size);
