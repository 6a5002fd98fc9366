// Streams copied from a source file as they are: which codecs each
// container's muxer takes, and in what form. Codecs go by ffmpeg's names.
#pragma once

#include "core/containers/container_registry.h"
#include "core/containers/container_settings.h"

// A stream of a format the models know by its own frames has that format;
// any other copied stream has this one.
const int FORMAT_COPIED = -1;

enum CopyForm {
    COPY_AS_IS,       // its packets as the source holds them
    COPY_AS_MOV_TEXT, // a text subtitle, converted (ffmpeg's -c:s mov_text)
    COPY_REFUSED,
};

// How this container, as its muxer writes it, takes a stream of this kind
// and codec.
CopyForm CopiedForm(const ContainerRecord &record, StreamKind kind, const char *codec);

// The model's format of a codec: FORMAT_* for those it knows, else FORMAT_COPIED.
int CopiedFormat(const char *codec);
