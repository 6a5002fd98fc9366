// What a container stores of an audio file's stream as its muxer copies it:
// the frames' bytes without what FormatStorage says it drops (ADTS headers,
// the packet of bytes before the first frame), and the packets it keeps.
// Tags, Ogg pages and header packets are never payload.
#pragma once

#include "core/containers/container_registry.h"
#include "core/readers/audio_stream.h"

double StoredPayloadBytes(const AudioStreamInfo &stream, const FormatStorage &storage);
double StoredFrames(const AudioStreamInfo &stream, const FormatStorage &storage);
