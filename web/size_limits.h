// Today's limits of a file's size, which the page offers beside the dialog's
// presets: each a text the size field takes, with its unit.
#pragma once

const int SIZE_LIMIT_COUNT = 11;
extern const char *const SIZE_LIMITS[SIZE_LIMIT_COUNT];
