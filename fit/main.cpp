// ondrel-fit's entry.
#include <stdio.h>

#include "fit/fit.h"

int main(int argc, char **argv)
{
    int status = RunFit(argc, argv);
    // A closed standard output loses the table, not OUTPUT: that stands.
    if (fflush(stdout) != 0 && status != FIT_FITS && status != FIT_MISSES)
        return FIT_FILE_TROUBLE;
    return status;
}
