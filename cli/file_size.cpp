// The size of a regular file, from its directory entry. On Windows the UTF-8
// path is looked up through the wide functions, so any name is found.
#include "cli/cli.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/file_size.h"

bool RegularFileSize(const char *path, unsigned long long *bytes)
{
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, 0, 0);
    if (length <= 0)
        return false;
    wchar_t *wide = (wchar_t *)HeapAlloc(GetProcessHeap(), 0, length * sizeof(wchar_t));
    if (!wide)
        return false;
    MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, length);
    bool regular = false;
    bool found = DirectoryEntrySize(wide, bytes, &regular);
    HeapFree(GetProcessHeap(), 0, wide);
    return found && regular;
}
#else
#include <sys/stat.h>

bool RegularFileSize(const char *path, unsigned long long *bytes)
{
    struct stat entry;
    if (stat(path, &entry) != 0 || !S_ISREG(entry.st_mode))
        return false;
    *bytes = (unsigned long long)entry.st_size;
    return true;
}
#endif
