// The plan's findings in ondrel-cli's words: each subject as the option (and
// the value or file) that gave it.
#pragma once

#include <stdio.h>

#include "cli/request.h"
#include "core/plan/plan.h"

// The warnings, then the fatal finding as a usage error, each a line on err.
void SayFindings(const Request &request, const Plan &plan, FILE *err);
