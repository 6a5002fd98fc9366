// The size of a file from its directory entry, on Windows. Wide throughout: an
// ANSI path turns letters outside the code page into "?", which the lookup
// would then read as a wildcard. The file is never opened.
#pragma once

#include <wchar.h>

// False when the path names no entry; attributes: its FILE_ATTRIBUTE_* bits,
// which tell a directory or a device.
bool DirectoryEntrySize(const wchar_t *path, unsigned long long *bytes, unsigned long *attributes);
