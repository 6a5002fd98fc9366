// Bits per pixel and frame: how much of each picture the video's rate keeps.
#pragma once

// At videoKbps over width x height pixels and fps frames a second.
inline double BitsPerPixel(double videoKbps, int width, int height, double fps)
{
    return videoKbps * 1000 / ((double)width * height * fps);
}
