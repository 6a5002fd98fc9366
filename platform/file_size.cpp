/*
 * Searches for the path, ends the search at its first match and joins the entry's two 32-bit size
 * halves into one 64-bit count.
 */
#include "platform/file_size.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

bool DirectoryEntrySize(const wchar_t *path, unsigned long long *bytes, unsigned long *attributes)
{
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(path, &entry);
    // On failure neither output is written.
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    *bytes = (unsigned long long)entry.nFileSizeHigh << 32 | entry.nFileSizeLow;
    *attributes = entry.dwFileAttributes;
    return true;
}
