// Why a result is out of range, in the words every front end prints: the
// command lines after their name, the page in its problem line.
#pragma once

#include "core/plan/plan.h"

// "the length is zero", "the audio and overhead (126562.500 KB) exceed the
// target (700.000 KB)": the result's finding (ResultFinding) into text.
void WriteResultReason(const Finding &finding, char *text, int size);
