// --keep: the source's streams that the new file copies as they are.
#include "cli/request.h"

#include <stdio.h>

#include "console/messages.h"
#include "core/plan/kept_streams.h"

// Resolves each --keep value, in the order typed, against the streams of a source that must be
// read before; matches gather in one list, and the first value that fails is reported and ends the
// work.
bool ResolveKeep(Request *request, FILE *err)
{
    if (request->keepCount > 0 && !request->source) {
        OptionError(err, OPT_KEEP, "needs --source", 0);
        return false;
    }
    for (int k = 0; k < request->keepCount; ++k) {
        KeepChoice failed;
        if (KeepStreams(request->keep[k], *request->source, request->kept, &request->keptCount,
                        &failed))
            continue;
        char reason[96];
        // A readable value that matched nothing gets a reason of its own.
        if (failed.readable)
            KeepNoMatchText(failed, reason, sizeof reason);
        OptionError(err, OPT_KEEP, failed.readable ? reason : KEEP_GRAMMAR, request->keep[k]);
        return false;
    }
    return true;
}
