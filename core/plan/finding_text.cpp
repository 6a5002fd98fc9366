#include "core/plan/finding_text.h"

#include <math.h>
#include <stdio.h>

// In doubles, for lengths of any size.
void WriteLength(double seconds, char *text, int size, int decimals)
{
    double per = 1;
    for (int i = 0; i < decimals; ++i)
        per *= 10;
    double units = floor(seconds * per + 0.5), whole = floor(units / per);
    int used = snprintf(text, size, "%.0f:%02.0f:%02.0f", floor(whole / 3600),
                        fmod(floor(whole / 60), 60), fmod(whole, 60));
    if (decimals > 0 && used >= 0 && used < size)
        snprintf(text + used, size - used, ".%0*.0f", decimals, fmod(units, per));
}

void WritePlayerLimit(const Finding &f, char *text, int size)
{
    snprintf(text, size, "%s of %.0f kbps is over the %.0f kbps of %s",
             f.kind == FIND_VIDEO_OVER_PLAYERS ? "the video's rate" : "the whole file's rate",
             f.number[0], f.number[1], f.text);
}
