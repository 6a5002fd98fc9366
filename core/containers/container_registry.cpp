/*
 * Finds the record for a pair of container and muxer, and lists the containers that a muxer writes
 * or that have a given flag set. Both listings walk the containers in enum order, ask
 * FindContainer about each pair and pass the names to ListNames with the caller's buffer. The name
 * tables are indexed by enum value, so rows must keep the enums' order: the asserts check only
 * their number.
 */
#include "core/containers/container_registry.h"

#include "core/name_lists.h"

const char *const CONTAINER_NAMES[] = {"avi", "mkv", "mp4", "webm"};
static_assert(RowCount(CONTAINER_NAMES) == CONTAINER_KINDS, "a name per container");
const char *const MUXER_NAMES[] = {"ffmpeg", "mkvmerge"};
static_assert(RowCount(MUXER_NAMES) == MUXER_KINDS, "a name per muxer");
const char *const FORMAT_NAMES[] = {"mp3-cbr", "mp3-vbr", "ac3", "aac", "eac3", "opus", "flac"};
static_assert(RowCount(FORMAT_NAMES) == CONTAINER_FORMAT_COUNT, "a name per format");
const char *const VIDEO_FORMAT_NAMES[] = {"h264", "hevc", "vp9", "av1"};
static_assert(RowCount(VIDEO_FORMAT_NAMES) == VIDEO_FORMAT_COUNT, "a name per video format");
// ffmpeg 5.1's AVI, Matroska and MP4 muxers and mkvmerge take every video
// format the models know.
const char *const EVERY_VIDEO_FORMAT[] = {0, 0, 0, 0};
static_assert(RowCount(EVERY_VIDEO_FORMAT) == VIDEO_FORMAT_COUNT, "a row per video format");
// A 0 row means the format is taken; a record that refuses one points to a table with the reason
// there, as AVI's does.
const char *const EVERY_SUBTITLE_FORMAT[] = {0, 0, 0, 0};
static_assert(RowCount(EVERY_SUBTITLE_FORMAT) == SUBTITLE_FORMATS, "a row per subtitle format");

static const ContainerRecord *const RECORDS[] = {&AVI_FFMPEG, &MKV_FFMPEG, &MKV_MKVMERGE,
                                                 &MP4_FFMPEG, &WEBM_FFMPEG};

const ContainerRecord *FindContainer(ContainerKind container, MuxerKind muxer)
{
    for (const ContainerRecord *record : RECORDS)
        if (record->container == container && record->muxer == muxer)
            return record;
    return 0;
}

const char *WrittenContainers(MuxerKind muxer, char *text, int size)
{
    const char *written[CONTAINER_KINDS];
    int count = 0;
    for (int c = 0; c < CONTAINER_KINDS; ++c)
        if (FindContainer((ContainerKind)c, muxer))
            written[count++] = CONTAINER_NAMES[c];
    return ListNames(written, 0, count, text, size);
}

const char *ContainersTaking(bool ContainerRecord::*takes, char *text, int size)
{
    const char *taking[CONTAINER_KINDS];
    int count = 0;
    for (int c = 0; c < CONTAINER_KINDS; ++c)
        for (int m = 0; m < MUXER_KINDS; ++m) {
            const ContainerRecord *record = FindContainer((ContainerKind)c, (MuxerKind)m);
            if (record && record->*takes) {
                taking[count++] = CONTAINER_NAMES[c];
                // One muxer with the flag is enough. Going on could list a container twice and
                // overrun the array, which has one slot per container.
                break;
            }
        }
    return ListNames(taking, 0, count, text, size);
}
