#include "core/containers/packet_count.h"

#include "core/containers/ebml_widths.h"

// A SimpleBlock's size counts its track number, timecode and flags too.
static const double BLOCK_HEADER_BYTES = 4;

void CountPacket(StreamPackets *p, unsigned long long bytes)
{
    // All of one size so far: the mean of the earlier sizes is this one.
    p->oneSize = p->count == 0 || (p->oneSize && p->bytes == (double)bytes * p->count);
    p->count += 1;
    p->bytes += (double)bytes;
    p->odd += (double)(bytes & 1);
    int width = (int)EbmlSizeBytes((double)bytes + BLOCK_HEADER_BYTES);
    p->sizeWidths[width < EBML_SIZE_WIDTHS ? width - 1 : EBML_SIZE_WIDTHS - 1] += 1;
}
