/*
 * Describes an attachment as a stream whose size is the file's bytes plus the lengths of its name
 * and of the MIME type chosen by extension.
 */
#include "core/containers/attached_file.h"

#include <string.h>

#include "core/typed_values.h"

static const struct {
    const char *extension; // after the last dot, any case
    const char *mimeType;
} TYPES[] = {
    {"ttf", "font/ttf"},         {"otf", "font/otf"},   {"ttc", "font/collection"},
    {"woff", "font/woff"},       {"woff2", "font/woff2"}, {"png", "image/png"},
    {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"}, {"txt", "text/plain"},
};

const char *AttachedFileName(const char *path)
{
    const char *name = path;
    // Each separator moves the name past it, so the last one wins; a path ending in a slash gives
    // an empty name.
    for (const char *p = path; *p; ++p)
#ifdef _WIN32
        if (*p == '/' || *p == '\\' || *p == ':')
#else
        if (*p == '/')
#endif
            name = p + 1;
    return name;
}

const char *AttachmentMimeType(const char *fileName)
{
    const char *dot = strrchr(fileName, '.');
    // Only the text after the last dot counts: "a.ttf.txt" is text/plain.
    if (dot)
        for (const auto &type : TYPES)
            if (SameTextAnyCase(dot + 1, type.extension))
                return type.mimeType;
    return "application/octet-stream";
}

StreamSettings AttachedFileStream(const char *fileName, double bytes)
{
    StreamSettings stream = {};
    stream.kind = STREAM_ATTACHMENT;
    stream.format = -1;
    stream.payloadBytes = bytes;
    // Counted as given, so a path must go through AttachedFileName first.
    stream.nameBytes = (double)strlen(fileName);
    stream.mimeBytes = (double)strlen(AttachmentMimeType(fileName));
    return stream;
}
