/*
 * Finds a file's size and reads its bytes, with one set of functions for Windows and one for
 * POSIX, chosen by _WIN32. ReadFileAt seeks before each read and leaves the rest to the shared
 * ReadAt. ReadWholeFile relies on a size measured beforehand: it opens the file, repeats
 * ReadFileAt until that many bytes are in, and closes it. Errors travel as an errno value in
 * OpenedFile or as a text.
 */
#include "console/files.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

// Reads at offset; a failure keeps the system's error number.
static long ReadAt(OpenedFile *opened, bool sought, unsigned char *buffer, long count)
{
    // The caller has just done the seek as an argument of this call, so errno is still the seek's
    // own.
    if (!sought) {
        opened->error = errno;
        return -1;
    }
    size_t got = fread(buffer, 1, (size_t)count, opened->file);
    // No bytes without ferror is the end of the file and returns 0. A read that fails after some
    // bytes returns those bytes.
    if (got == 0 && ferror(opened->file)) {
        opened->error = errno;
        return -1;
    }
    return (long)got;
}

#ifdef _WIN32
#include <windows.h>

#include "platform/file_size.h"

// The path in UTF-16, on the process heap; 0 when it is not UTF-8.
static wchar_t *WidePath(const char *path)
{
    // With no output buffer this call only counts, including the closing 0: "a.avi" gives 6 units,
    // 12 bytes. The flag makes malformed UTF-8 return 0 instead of being replaced.
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, 0, 0);
    if (length <= 0)
        return 0;
    wchar_t *wide = (wchar_t *)HeapAlloc(GetProcessHeap(), 0, length * sizeof(wchar_t));
    if (wide)
        MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, length);
    return wide;
}

const char *RegularFileSize(const char *path, unsigned long long *bytes)
{
    // The directory lookup reads these as wildcards, and no Windows name
    // holds them: the entry found could be another file's.
    if (strpbrk(path, "*?"))
        return "a path may not contain * or ?";
    wchar_t *wide = WidePath(path);
    if (!wide)
        return strerror(ENOENT);
    unsigned long attributes = 0;
    bool found = DirectoryEntrySize(wide, bytes, &attributes);
    HeapFree(GetProcessHeap(), 0, wide);
    if (!found)
        return strerror(ENOENT);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return "is a directory";
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return "not a regular file";
    return 0;
}

bool OpenFile(const char *path, OpenedFile *opened)
{
    wchar_t *wide = WidePath(path);
    opened->file = wide ? _wfopen(wide, L"rb") : 0;
    // Without a wide path _wfopen was not called and errno would be stale, so ENOENT stands in.
    opened->error = opened->file ? 0 : wide ? errno : ENOENT;
    if (wide)
        HeapFree(GetProcessHeap(), 0, wide);
    return opened->file != 0;
}

// The untyped first parameter lets this serve as a reader callback, such as the one
// ReadAudioStream calls with its context.
long ReadFileAt(void *opened, unsigned long long offset, unsigned char *buffer, long count)
{
    OpenedFile *file = (OpenedFile *)opened;
    return ReadAt(file, fseeko64(file->file, (long long)offset, SEEK_SET) == 0, buffer, count);
}
#else
#include <sys/stat.h>

const char *RegularFileSize(const char *path, unsigned long long *bytes)
{
    struct stat entry;
    // stat follows symbolic links, so a link to a regular file is accepted with its target's size.
    if (stat(path, &entry) != 0)
        return strerror(errno);
    if (S_ISDIR(entry.st_mode))
        return "is a directory";
    if (!S_ISREG(entry.st_mode))
        return "not a regular file"; // a device or a FIFO, which has no size to count
    *bytes = (unsigned long long)entry.st_size;
    return 0;
}

bool OpenFile(const char *path, OpenedFile *opened)
{
    opened->file = fopen(path, "rb");
    opened->error = opened->file ? 0 : errno;
    return opened->file != 0;
}

long ReadFileAt(void *opened, unsigned long long offset, unsigned char *buffer, long count)
{
    OpenedFile *file = (OpenedFile *)opened;
    return ReadAt(file, fseeko(file->file, (off_t)offset, SEEK_SET) == 0, buffer, count);
}
#endif

char *ReadWholeFile(const char *path, unsigned long long bytes, char *reason, int size)
{
    OpenedFile file;
    if (!OpenFile(path, &file)) {
        snprintf(reason, size, "%s", strerror(file.error));
        return 0;
    }
    // The limit keeps the size plus its closing 0, and the counts in got, within a 32-bit long. A
    // failed malloc takes the same path as a file over the limit.
    char *text = bytes < 0x7fffffffULL ? (char *)malloc((size_t)bytes + 1) : 0;
    long got = 0, n = 1;
    // Starting n at 1 lets the loop begin; 0 (end of file) or -1 (error) stops it. If 100 bytes
    // were expected and 60 remain, got stops at 60 and the mismatch is reported below.
    while (text && (unsigned long long)got < bytes && n > 0) {
        n = ReadFileAt(&file, (unsigned long long)got, (unsigned char *)text + got,
                       (long)(bytes - got));
        got += n > 0 ? n : 0;
    }
    fclose(file.file);
    if (!text || (unsigned long long)got != bytes) {
        if (!text)
            snprintf(reason, size, "too large to read");
        else if (n < 0)
            snprintf(reason, size, "a read error at byte %ld: %s", got, strerror(file.error));
        else // it shrank since its size was taken
            snprintf(reason, size, "ends at byte %ld, short of its size of %llu bytes", got, bytes);
        free(text);
        return 0;
    }
    // Uses the extra byte allocated above, so an empty file yields an empty string. The caller
    // frees the buffer.
    text[got] = '\0';
    return text;
}
