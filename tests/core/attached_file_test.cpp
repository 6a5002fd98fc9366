// An attached file as the muxers store it: its base name, the MIME type by
// its name as mkvmerge 74 finds it, and the stream the models count.
#include <gtest/gtest.h>

#include <string.h>

#include "core/containers/attached_file.h"

TEST(AttachedFile, TheTypeByTheNameInAnyCase)
{
    const struct {
        const char *name, *type;
    } cases[] = {
        {"x.ttf", "font/ttf"},           {"X.TTF", "font/ttf"},
        {"a.b.otf", "font/otf"},         {"fonts.ttc", "font/collection"},
        {"f.woff", "font/woff"},         {"f.Woff2", "font/woff2"},
        {"cover.png", "image/png"},      {"cover.jpg", "image/jpeg"},
        {"cover.JPEG", "image/jpeg"},    {"notes.txt", "text/plain"},
        {"ttf", "application/octet-stream"},
        {"x.ttf.bin", "application/octet-stream"},
        {"x.", "application/octet-stream"},
        {"x.tt", "application/octet-stream"},
        {"", "application/octet-stream"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(AttachmentMimeType(c.name), c.type) << c.name;
}

TEST(AttachedFile, TheNameAfterTheLastSlash)
{
    EXPECT_STREQ(AttachedFileName("/fonts/x.ttf"), "x.ttf");
    EXPECT_STREQ(AttachedFileName("x.ttf"), "x.ttf");
    EXPECT_STREQ(AttachedFileName("fonts/"), "");
}

TEST(AttachedFile, TheStreamOfItsBytesNameAndType)
{
    // "Schrift-ü.otf": 14 bytes in UTF-8; "font/otf": 8.
    StreamSettings stream = AttachedFileStream("Schrift-\xc3\xbc.otf", 70001);
    EXPECT_EQ(stream.kind, STREAM_ATTACHMENT);
    EXPECT_EQ(stream.format, -1);
    EXPECT_EQ(stream.payloadBytes, 70001);
    EXPECT_EQ(stream.nameBytes, 14);
    EXPECT_EQ(stream.mimeBytes, 8);
    EXPECT_EQ(stream.kbps, 0);
    EXPECT_EQ(stream.copiedCodec, nullptr);
}
