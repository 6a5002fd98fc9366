// The attached files of the stream list (a font for styled subtitles): each
// counted as ondrel-cli's --attach counts a file of its name and size. Nothing
// of a file is read but these two, so the address holds the row whole.
#pragma once

#include "core/containers/container_registry.h"
#include "core/containers/container_settings.h"
#include "web/address_keys.h"
#include "web/file_names.h"

// As many rows as a file holds streams: the stream list's own limit is what
// refuses them, as --attach's does.
const int MAX_PAGE_ATTACHMENTS = MAX_STREAMS;

struct PageAttachment {
    double bytes;
    char name[FILE_NAME_SIZE];
};

struct PageAttachments {
    int count;
    PageAttachment row[MAX_PAGE_ATTACHMENTS];
};

// A file as the next row; false for a file of no name, of one longer than a
// system gives, or when the list is full.
bool AddAttachment(PageAttachments *attachments, const char *name, double bytes);
void RemoveAttachment(PageAttachments *attachments, int i);

// "x.ttf, 4096 bytes": row i as the page shows it.
void AttachmentLabel(const PageAttachments &attachments, int i, char *text, int size);

// The address's pairs "attach1=NAME&attach1-bytes=COUNT", ...
void AppendAttachmentsAddress(const PageAttachments &attachments, AppendPair append, void *context);
// Which of row i's two pairs, its name and its bytes, an address has given.
typedef bool AttachmentsSeen[MAX_PAGE_ATTACHMENTS][2];
// One pair: -1 when the key is none of theirs, else whether it is one taken
// (a name, or a count of bytes, not seen before). Complete when the rows
// named are 1 to count, each with both pairs.
int ReadAttachmentsPair(PageAttachments *attachments, AttachmentsSeen seen, const char *key,
                        const char *value);
// Whether the key is a row's name: its value may be longer than a field's text.
bool AttachmentNameKey(const char *key);
bool AttachmentsComplete(const PageAttachments &attachments, const AttachmentsSeen seen);
