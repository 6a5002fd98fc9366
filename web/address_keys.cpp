/*
 * Matches a key's prefix, then builds its number digit by digit.
 */
#include "web/address_keys.h"

#include <string.h>

int NumberedKey(const char *key, const char *prefix, int max, const char **rest)
{
    size_t length = strlen(prefix);
    if (strncmp(key, prefix, length) != 0)
        return 0;
    const char *digit = key + length;
    if (*digit < '1' || *digit > '9')
        return 0;
    int n = 0;
    // Testing max after each digit stops a long number early: with max 8, "12" ends at 12.
    for (; *digit >= '0' && *digit <= '9'; ++digit)
        if ((n = 10 * n + (*digit - '0')) > max)
            return 0;
    if (rest)
        *rest = digit;
    else if (*digit)
        return 0;
    return n;
}
