// The files the command line reads: a regular file's size from its directory
// entry, and an audio file's bytes. On Windows the UTF-8 path goes through
// the wide functions, so any name is found.
#include "cli/cli.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/file_size.h"

// The path in UTF-16, on the process heap; 0 when it is not UTF-8.
static wchar_t *WidePath(const char *path)
{
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, 0, 0);
    if (length <= 0)
        return 0;
    wchar_t *wide = (wchar_t *)HeapAlloc(GetProcessHeap(), 0, length * sizeof(wchar_t));
    if (wide)
        MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, length);
    return wide;
}

bool RegularFileSize(const char *path, unsigned long long *bytes)
{
    wchar_t *wide = WidePath(path);
    if (!wide)
        return false;
    bool regular = false;
    bool found = DirectoryEntrySize(wide, bytes, &regular);
    HeapFree(GetProcessHeap(), 0, wide);
    return found && regular;
}

FILE *OpenFile(const char *path)
{
    wchar_t *wide = WidePath(path);
    if (!wide)
        return 0;
    FILE *file = _wfopen(wide, L"rb");
    HeapFree(GetProcessHeap(), 0, wide);
    return file;
}

long ReadFileAt(void *file, unsigned long long offset, unsigned char *buffer, long count)
{
    if (fseeko64((FILE *)file, (long long)offset, SEEK_SET) != 0)
        return 0;
    return (long)fread(buffer, 1, (size_t)count, (FILE *)file);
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

FILE *OpenFile(const char *path)
{
    return fopen(path, "rb");
}

long ReadFileAt(void *file, unsigned long long offset, unsigned char *buffer, long count)
{
    if (fseeko((FILE *)file, (off_t)offset, SEEK_SET) != 0)
        return 0;
    return (long)fread(buffer, 1, (size_t)count, (FILE *)file);
}
#endif
