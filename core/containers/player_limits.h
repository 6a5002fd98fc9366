// The rates that the players of a container take at most, as a plan is
// warned of them: M2TS's are Blu-ray's players'.
#pragma once

#include "core/containers/container_registry.h"

struct PlayerLimits {
    const char *players; // whose limits, as a warning names them
    double videoKbps;    // the video's rate
    double muxKbps;      // the whole file's rate
};

// The limits of this container's players; 0 for a container without them.
const PlayerLimits *PlayerLimitsOf(ContainerKind container);
