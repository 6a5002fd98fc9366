#include "web/size_limits.h"

// Uploads' limits, a CD, the two DVDs and the two Blu-ray layers, as their
// makers count them: in powers of 1000.
const char *const SIZE_LIMITS[SIZE_LIMIT_COUNT] = {
    "8 MB", "10 MB", "25 MB", "50 MB", "100 MB", "500 MB", "700 MB", "4.7 GB", "8.5 GB",
    "25 GB", "50 GB",
};
