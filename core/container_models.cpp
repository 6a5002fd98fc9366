/*
 * Maps a container and muxer pair to its overhead model; AVI and MP4 give 0 for any muxer but
 * ffmpeg.
 */
#include "core/container_models.h"

const ContainerModel *FindContainerModel(ContainerKind container, MuxerKind muxer)
{
    switch (container) {
    case CONTAINER_AVI:
        return muxer == MUXER_FFMPEG ? &AVI_FFMPEG : 0;
    case CONTAINER_MKV:
        return muxer == MUXER_FFMPEG ? &MKV_FFMPEG : &MKV_MKVMERGE;
    case CONTAINER_MP4:
        return muxer == MUXER_FFMPEG ? &MP4_FFMPEG : 0;
    }
    return 0;
}
