// The texts of the plan's warnings that every front end says alike: a length
// and a rate over the players' limit, within each front end's own sentence.
#pragma once

#include "core/plan/plan.h"

// H:MM:SS.s, to a tenth of a second, or to these decimals (H:MM:SS.sss).
void WriteLength(double seconds, char *text, int size, int decimals = 1);

// "the video's rate of 45000 kbps is over the 40000 kbps of Blu-ray's
// players": a rate over what the container's players take.
void WritePlayerLimit(const Finding &finding, char *text, int size);
