/*
 * Tries the source's own size first, then steps down a list of line counts until the bits per
 * pixel reach the minimum.
 */
#include "core/picture_size.h"

#include <math.h>

#include "core/bits_per_pixel.h"

static const int USUAL_LINES[] = {1080, 720, 540, 480, 360, 240};

PictureSize ScaledTo(int width, int height, int lines)
{
    if (lines >= height)
        return {width, height};
    // Halved, rounded and doubled, so that the width is even: 1920x1080 at 480 lines gives 426.67,
    // then 427, then 854.
    int scaled = 2 * (int)lround((double)width * lines / height / 2);
    return {scaled > 2 ? scaled : 2, lines};
}

PictureSize ChoosePictureSize(int width, int height, double videoKbps, double fps, double minBpp)
{
    PictureSize own = {width, height};
    if (BitsPerPixel(videoKbps, width, height, fps) >= minBpp)
        return own;
    for (int lines : USUAL_LINES) {
        if (lines >= height)
            continue;
        PictureSize size = ScaledTo(width, height, lines);
        if (BitsPerPixel(videoKbps, size.width, size.height, fps) >= minBpp)
            return size;
    }
    return {0, 0};
}

PictureSize SmallestPictureSize(int width, int height)
{
    // The last entry is the least only while the table stays in descending order.
    const int least = USUAL_LINES[sizeof USUAL_LINES / sizeof USUAL_LINES[0] - 1];
    return ScaledTo(width, height, least);
}
