/*
 * Joins names with commas and a last "or"; once snprintf's full count reaches size, the loop ends,
 * the text cut short.
 */
#include "core/name_lists.h"

#include <stdio.h>

const char *ListNames(const char *const names[], int first, int end, char *text, int size)
{
    int length = 0;
    text[0] = '\0';
    for (int i = first; i < end && length < size; ++i) {
        const char *separator = i == first ? "" : i == end - 1 ? " or " : ", ";
        length += snprintf(text + length, size - length, "%s%s", separator, names[i]);
    }
    return text;
}
