// The inputs with a muxer's model in place of the dialog's frame and chunk
// overheads, and the video's settings.
#pragma once

#include "core/calculation.h"
#include "core/containers/container_registry.h"

// video: a VideoFormat; firstPass may be 0.
void UseContainerModel(const ContainerRecord &record, int video, double keyint, double bframes,
                       const FirstPass *firstPass, Inputs *in);
