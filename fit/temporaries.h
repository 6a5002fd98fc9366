// The files and the folder a run makes on its way: removed when it ends,
// however it ends, unless they were kept.
#pragma once

// Notes a file, or a folder that is removed with what it holds; false when
// no more can be noted.
bool NoteTemporaryFile(const char *path);
bool NoteTemporaryFolder(const char *path);

// The path is no temporary any more (renamed, or kept); it stays.
void KeepTemporary(const char *path);

// Removes a noted file now.
void RemoveTemporary(const char *path);

// Removes every noted file and folder.
void RemoveTemporaries();
