// Target sizes as people type them, each with what the size grammar makes of
// it: the KB it stands for (worked by hand), or the reason it is refused as
// every front end says it. The core's reader, ondrel-cli as a process and
// the page in the browser are each held to it.
#pragma once

#include <limits>

#define SIZE_UNITS "KB, kB, MB, GB, KiB, MiB or GiB"
#define NOT_A_SIZE                                                                             \
    "not a size: a number of KB, a number and a unit (" SIZE_UNITS ") or a preset (1 CD, 2 CD, " \
    "D5, D5/2, D5/3, D5/4, D5/5 or D5/6)"

struct TypedSize {
    const char *text;
    double kb;          // taken: the KB; refused: NaN
    const char *reason; // refused: why; taken: ""
};

const double REFUSED = std::numeric_limits<double>::quiet_NaN();

const TypedSize TYPED_SIZES[] = {
    {"10MB", 1e7 / 1024, ""},           // 9765.625
    {"10 MB", 1e7 / 1024, ""},
    {"10MiB", 10 * 1024, ""},
    {"10 mib", 10 * 1024, ""},          // the binary units in any case
    {"4.7GB", 4.7e9 / 1024, ""},
    {"4.7 GiB", 4.7 * 1048576, ""},
    {"700kB", 700e3 / 1024, ""},
    {"700KB", 700, ""},                 // the dialog's KB, of 1024 bytes
    {"716800", 716800, ""},
    {"1 CD", 716800, ""},               // a preset by its label
    {"d5/3", 1529947.9, ""},
    {"-5", -5, ""},                     // taken: the result says what is wrong
    {"-5 MB", -5e6 / 1024, ""},
    {"1e400", std::numeric_limits<double>::infinity(), ""},
    {"10mb", REFUSED,
     "mb is no unit (units: " SIZE_UNITS "; b is a bit): write 10MB (10^6 bytes) or 10MiB (2^20 bytes)"},
    {"10 Mb", REFUSED,
     "Mb is no unit (units: " SIZE_UNITS "; b is a bit): write 10 MB (10^6 bytes) or 10 MiB (2^20 "
     "bytes)"},
    {"10M", REFUSED, "M is no unit (units: " SIZE_UNITS "): write 10MB (10^6 bytes) or 10MiB (2^20 bytes)"},
    {"700Kb", REFUSED,
     "Kb is no unit (units: " SIZE_UNITS "; b is a bit): write 700kB (10^3 bytes) or 700KiB (2^10 bytes)"},
    {"4.7 gb", REFUSED,
     "gb is no unit (units: " SIZE_UNITS "; b is a bit): write 4.7 GB (10^9 bytes) or 4.7 GiB (2^30 "
     "bytes)"},
    {"4.7 G", REFUSED,
     "G is no unit (units: " SIZE_UNITS "): write 4.7 GB (10^9 bytes) or 4.7 GiB (2^30 bytes)"},
    {"4,7 GB", REFUSED, "a decimal comma: write 4.7 GB"},
    {"10000000B", REFUSED, "B is no unit (units: " SIZE_UNITS "): 10000000 bytes are 9765.625 KB"},
    {"1 DVD", REFUSED, NOT_A_SIZE}, // no preset is named so
    {"", REFUSED, NOT_A_SIZE},
    {"10 TB", REFUSED, NOT_A_SIZE},
    {"1e308 GiB", REFUSED, "a size that is not finite"},
};
