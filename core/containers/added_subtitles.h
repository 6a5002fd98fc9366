// A subtitle file added to the file (ondrel-cli's --add-file, the page's
// subtitle rows): the stream the models count of it.
#pragma once

#include "core/containers/container_registry.h"
#include "core/containers/container_settings.h"

// The track's events as the container stores them: mov_text's samples in
// MP4, Matroska's blocks in the muxer's form.
StreamSettings AddedSubtitleStream(const SubtitleTrack &track, ContainerKind container,
                                   MuxerKind muxer);
