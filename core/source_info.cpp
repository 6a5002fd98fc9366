/*
 * Gives the stream kinds their lower-case names, in the order of SourceStreamKind's values.
 */
#include "core/source_info.h"

#include "core/containers/container_registry.h"

const char *const SOURCE_KIND_NAMES[] = {"video", "audio", "subtitle", "attachment",
                                                     "data"};
static_assert(RowCount(SOURCE_KIND_NAMES) == SOURCE_KINDS, "a row each");
