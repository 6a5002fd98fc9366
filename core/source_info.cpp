#include "core/source_info.h"

const char *const SOURCE_KIND_NAMES[SOURCE_KINDS] = {"video", "audio", "subtitle", "attachment",
                                                     "data"};
