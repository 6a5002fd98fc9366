// A stream's packets counted one by one, as a source file holds them.
#pragma once

#include "core/containers/container_settings.h"

// Adds one packet of this many bytes to the counts.
void CountPacket(StreamPackets *packets, unsigned long long bytes);
