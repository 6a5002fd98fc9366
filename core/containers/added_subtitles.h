// A subtitle file added to the file (ondrel-cli's --add-file, the page's
// subtitle rows): whether the container takes its format, and the stream the
// models count of it.
#pragma once

#include "core/containers/container_registry.h"
#include "core/containers/container_settings.h"

// Why this container, as ffmpeg or mkvmerge writes it, takes no subtitles of
// this SubtitleFormat; 0 when it does.
const char *SubtitleContainerRefusal(ContainerKind container, int format);

// The track's events as the container stores them: mov_text's samples in
// MP4, Matroska's blocks in the muxer's form.
StreamSettings AddedSubtitleStream(const SubtitleTrack &track, ContainerKind container,
                                   MuxerKind muxer);
