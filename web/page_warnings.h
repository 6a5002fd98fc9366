// The plan's warnings in the page's words, as the command line warns of the
// same plan: a format the muxer copies wastefully, a stream or a typed length
// that does not last as long as the video, a rate over the players' limit.
#pragma once

#include "web/page_state.h"

// Each warning a sentence, one a line; "" for none. The reason of a red
// result is the problem line's.
void PageWarnings(const PageState &page, char *text, int size);
