#include "web/file_names.h"

#include <string.h>

void KeepName(char *text, int size, const char *name)
{
    int length = (int)strlen(name);
    if (length > size - 1) {
        length = size - 1;
        // A byte 10xxxxxx continues the character before it.
        while (length > 0 && ((unsigned char)name[length] & 0xC0) == 0x80)
            --length;
    }
    memcpy(text, name, length);
    text[length] = '\0';
}
