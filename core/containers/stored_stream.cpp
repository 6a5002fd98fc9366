/*
 * Derives what a container keeps of a source stream by subtracting what its storage row drops from
 * the stream's totals.
 */
#include "core/containers/stored_stream.h"

double StoredPayloadBytes(const AudioStreamInfo &stream, const FormatStorage &storage)
{
    double bytes = stream.frameBytes;
    if (!storage.keepsAdts)
        bytes -= stream.adtsBytes;
    if (storage.dropsLeadingPacket)
        bytes -= stream.leadingBytes;
    return bytes;
}

double StoredFrames(const AudioStreamInfo &stream, const FormatStorage &storage)
{
    // Without leading bytes no packet is lost: 100 frames stay 100, otherwise 99.
    bool dropped = storage.dropsLeadingPacket && stream.leadingBytes > 0;
    return stream.frames - (dropped ? 1 : 0);
}
