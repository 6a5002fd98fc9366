// Bits per pixel and frame: how much of each picture the video's rate keeps.
#pragma once

#include "core/containers/container_registry.h"

// At videoKbps over width x height pixels and fps frames a second.
inline double BitsPerPixel(double videoKbps, int width, int height, double fps)
{
    return videoKbps * 1000 / ((double)width * height * fps);
}

// The least bits per pixel at which the encoder's picture holds up: under
// it blocks show (HEVC holds a picture with fewer bits than H.264 does).
inline double LeastBitsPerPixel(int video) { return video == VIDEO_HEVC ? 0.035 : 0.05; }
