/*
 * Keeps a fixed table of the paths a run has made, so that one call can delete them all. A slot is
 * taken while its noted flag is set, and free again once its path is kept or removed.
 */
#include "fit/temporaries.h"

#include <dirent.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

const int TEMPORARIES_MAX = 16;

struct Temporary {
    char path[PATH_MAX];
    bool folder;
    bool noted;
};

static Temporary g_temporaries[TEMPORARIES_MAX];

static bool Note(const char *path, bool folder)
{
    // Freed slots are used again, so the 16 bounds the paths noted at one time, not over the run.
    for (Temporary &t : g_temporaries)
        if (!t.noted) {
            snprintf(t.path, sizeof t.path, "%s", path);
            t.folder = folder;
            t.noted = true;
            return true;
        }
    return false;
}

bool NoteTemporaryFile(const char *path) { return Note(path, false); }
bool NoteTemporaryFolder(const char *path) { return Note(path, true); }

void KeepTemporary(const char *path)
{
    for (Temporary &t : g_temporaries)
        if (t.noted && strcmp(t.path, path) == 0)
            t.noted = false;
}

// A folder of the run's own holds only files.
static void RemoveFolder(const char *path)
{
    if (DIR *folder = opendir(path)) {
        while (struct dirent *entry = readdir(folder)) {
            if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
                continue;
            char file[PATH_MAX];
            snprintf(file, sizeof file, "%s/%s", path, entry->d_name);
            unlink(file);
        }
        closedir(folder);
    }
    // rmdir takes only an empty directory, so the entries go first.
    rmdir(path);
}

void RemoveTemporary(const char *path)
{
    unlink(path);
    KeepTemporary(path);
}

// Clears each flag as it goes, so a second call, as from EndBySignal after RunFit's own, finds
// nothing left to do.
void RemoveTemporaries()
{
    // Files first: a file may lie in a noted folder.
    for (Temporary &t : g_temporaries)
        if (t.noted && !t.folder)
            unlink(t.path), t.noted = false;
    for (Temporary &t : g_temporaries)
        if (t.noted)
            RemoveFolder(t.path), t.noted = false;
}
