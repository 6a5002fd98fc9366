#include "web/size_limits.h"

// Uploads' limits, a mail's, a CD, the two DVDs and the two Blu-ray layers,
// as their makers count them: in powers of 1000. A mail carries its
// attachment in base64, 4 bytes for every 3, in lines of 76 characters and a
// line break: 25 MB hold 25 x 3/4 x 76/78 = 18.3 MB of file, less the mail's
// own text.
const SizeLimit SIZE_LIMITS[SIZE_LIMIT_COUNT] = {
    {"8 MB", "8 MB"},
    {"10 MB", "10 MB"},
    {"25 MB", "25 MB"},
    {"50 MB", "50 MB"},
    {"100 MB", "100 MB"},
    {"500 MB", "500 MB"},
    {"1 GB", "1 GB"},
    {"2 GB", "2 GB"},
    {"4 GB", "4 GB"},
    {"e-mail, 25 MB (about 18 MB of file: base64 takes 4 bytes for 3, and line breaks)", "18 MB"},
    {"CD, 700 MB", "700 MB"},
    {"DVD, 4.7 GB", "4.7 GB"},
    {"DVD, two layers, 8.5 GB", "8.5 GB"},
    {"Blu-ray, 25 GB", "25 GB"},
    {"Blu-ray, two layers, 50 GB", "50 GB"},
};
