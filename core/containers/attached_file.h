// An attached file (ondrel-cli's --attach, the page's attachment rows) as the
// muxers store it: under its base name, with the MIME type mkvmerge 74 finds
// for fonts and the common kinds of attached files (it looks at the content,
// and for these agrees with the name), the type to give ffmpeg too, which
// finds none itself (-metadata:s:t:N mimetype=TYPE).
#pragma once

#include "core/containers/container_settings.h"

// The name after the last slash (or, on Windows, backslash or colon).
const char *AttachedFileName(const char *path);

// The type for a file of this name; "application/octet-stream" for any
// other name.
const char *AttachmentMimeType(const char *fileName);

// The stream the models count of a file of this name and size: its bytes,
// its name's and its type's.
StreamSettings AttachedFileStream(const char *fileName, double bytes);
