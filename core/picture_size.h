// The picture size an encode's rate can hold: the largest of the usual
// heights, never above the source's, at which each pixel of each frame
// keeps at least the bits per pixel asked for.
#pragma once

struct PictureSize {
    int width, height;
};

// The source's size scaled to lines, its width by the aspect ratio, even.
PictureSize ScaledTo(int width, int height, int lines);

// The largest of the source's own height and 1080, 720, 540, 480, 360 and
// 240 lines, never above the source's, at which videoKbps over fps frames a
// second keeps at least minBpp; {0, 0} when even the least keeps less.
PictureSize ChoosePictureSize(int width, int height, double videoKbps, double fps, double minBpp);

// The least of those sizes.
PictureSize SmallestPictureSize(int width, int height);
