// The inputs with a muxer's model in place of the dialog's frame and chunk
// overheads, and the video's settings as their fields hold them.
#pragma once

#include "core/calculation.h"
#include "core/containers/container_registry.h"

// video: a VideoFormat; keyint and bframes read as numbers; firstPass may be 0.
void UseContainerModel(const ContainerRecord &record, int video, const char *keyint,
                       const char *bframes, const FirstPass *firstPass, Inputs *in);
