/*
 * Keeps the page's list of attached files and carries it through the page's address. Each row is
 * written as a name pair and a byte count pair. Reading accepts the pairs in either order and
 * marks them in the caller's seen table, so completeness can be judged only after the last pair.
 */
#include "web/page_attachments.h"

#include <stdio.h>
#include <string.h>

#include "core/field_text.h"
#include "core/typed_values.h"
#include "web/address_keys.h"

// A byte count the address takes: below 2^53, so exact as a double.
static const int MAX_COUNT_DIGITS = 15;
static const char BYTES_KEY[] = "-bytes";

bool AddAttachment(PageAttachments *attachments, const char *name, double bytes)
{
    size_t length = strlen(name);
    // A name of 255 bytes still fits with its terminator; a longer one is refused, not cut.
    if (!length || length >= FILE_NAME_SIZE || attachments->count >= MAX_PAGE_ATTACHMENTS)
        return false;
    PageAttachment &row = attachments->row[attachments->count++];
    memcpy(row.name, name, length + 1);
    row.bytes = bytes;
    return true;
}

void RemoveAttachment(PageAttachments *attachments, int i)
{
    if (i < 0 || i >= attachments->count)
        return;
    --attachments->count;
    // The count is already lowered: removing row 1 of 4 moves 3 - 1 = 2 rows down.
    memmove(&attachments->row[i], &attachments->row[i + 1],
            (attachments->count - i) * sizeof attachments->row[0]);
}

void AttachmentLabel(const PageAttachments &attachments, int i, char *text, int size)
{
    snprintf(text, size, "%s, %.0f bytes", attachments.row[i].name, attachments.row[i].bytes);
}

void AppendAttachmentsAddress(const PageAttachments &attachments, AppendPair append, void *context)
{
    char key[FIELD_TEXT_SIZE], count[FIELD_TEXT_SIZE];
    for (int i = 0; i < attachments.count; ++i) {
        int length = snprintf(key, sizeof key, "attach%d", i + 1);
        append(context, key, attachments.row[i].name);
        // Overwrites the terminator, so "attach1" becomes "attach1-bytes" once the name's pair is
        // handed over.
        snprintf(key + length, sizeof key - length, "%s", BYTES_KEY);
        snprintf(count, sizeof count, "%.0f", attachments.row[i].bytes);
        append(context, key, count);
    }
}

// Returns -1 for a key that is not an attachment's, 0 for a repeated pair or a bad value, 1 when
// taken.
int ReadAttachmentsPair(PageAttachments *attachments, AttachmentsSeen seen, const char *key,
                        const char *value)
{
    const char *rest;
    int n = NumberedKey(key, "attach", MAX_PAGE_ATTACHMENTS, &rest);
    bool bytes = n && strcmp(rest, BYTES_KEY) == 0;
    if (!n || (rest[0] && !bytes))
        return -1;
    int length = (int)strlen(value);
    if (seen[n - 1][bytes] ||
        (bytes ? !IsDigits(value, length) || length > MAX_COUNT_DIGITS
               : !length || length >= FILE_NAME_SIZE))
        return false;
    seen[n - 1][bytes] = true;
    // The highest number sets the count: "attach3" alone makes it 3, and AttachmentsComplete then
    // fails on row 1.
    if (n > attachments->count)
        attachments->count = n;
    PageAttachment &row = attachments->row[n - 1];
    if (bytes)
        row.bytes = ReadNumber(value);
    else
        memcpy(row.name, value, length + 1);
    return true;
}

// Whatever follows the number is ignored, so "attach1-bytes" matches too.
bool AttachmentNameKey(const char *key)
{
    return NumberedKey(key, "attach", MAX_PAGE_ATTACHMENTS, 0) != 0;
}

bool AttachmentsComplete(const PageAttachments &attachments, const AttachmentsSeen seen)
{
    for (int i = 0; i < attachments.count; ++i)
        if (!seen[i][0] || !seen[i][1])
            return false;
    return true;
}
