// ondrel-cli's values: each option's value read by the grammar of the field
// it fills, and the files it names looked at.
#pragma once

#include <stdio.h>

struct Request;

// Checks one option's value into the request; false after a usage error.
bool TakeValue(int option, const char *value, Request *request, FILE *err);
