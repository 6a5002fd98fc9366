// Today's limits of a file's size, which the page offers beside the dialog's
// presets: each as the list shows it, and the text the size field takes for
// it, with its unit.
#pragma once

struct SizeLimit {
    const char *label, *size;
};
const int SIZE_LIMIT_COUNT = 15;
extern const SizeLimit SIZE_LIMITS[SIZE_LIMIT_COUNT];
