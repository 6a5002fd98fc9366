// ondrel-fit's entry.
#include <stdio.h>

#include "fit/fit.h"

int main(int argc, char **argv)
{
    int status = RunFit(argc, argv);
    // Buffered output may fail only now, and that overrides the run's status.
    if (fflush(stdout) != 0)
        return FIT_FILE_TROUBLE;
    return status;
}
