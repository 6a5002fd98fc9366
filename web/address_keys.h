// The numbered keys of the page's address: "track2-kbps", "subtitle1".
#pragma once

// n when key is prefix, then n in 1..max as the address writes it (no sign,
// no leading zero), then what it ends with; else 0. rest, when given, is left
// at what follows the number.
int NumberedKey(const char *key, const char *prefix, int max, const char **rest);

// Hands one pair of the address, its value not yet encoded, to what writes it.
typedef void (*AppendPair)(void *context, const char *key, const char *value);
