// The ffmpeg command lines of a two-pass encode at the page's rate, as
// ondrel-fit --dry-run prints them for the same plan: pass 1 (statistics
// only) and pass 2 (the file), one a line.
#pragma once

#include "web/page_state.h"

// The lines for the video file named source, into output "output.EXT" after
// the container, with the statistics in the folder they are run in. "" when
// ondrel-fit writes no such file: a muxer other than ffmpeg's, a video format
// it has no encoder of, inputs the muxer refuses, or no rate an encoder takes.
// Beside them, into fit, the one ondrel-fit line that runs them; "" also
// where ondrel-fit takes no such plan.
void PageCommands(const PageState &page, const char *source, char *text, int size, char *fit,
                  int fitSize);
