// The page's address natively: the biggest state the page can hold written
// whole and read back, a buffer too small for it never given a pair cut
// short, values longer than their holders refused, and names cut at the
// start of a character.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "web/page_state.h"

namespace {

// bytes of "\u00e9" (two bytes each, percent-encoded to six) and one "x"
// where bytes is odd: the longest text for its size.
std::string Wide(int bytes)
{
    std::string text;
    for (int i = 0; i < bytes / 2; ++i)
        text += "\xc3\xa9";
    return bytes % 2 ? text + "x" : text;
}

int AttachingChoice()
{
    for (int c = 1; c < ContainerChoices(); ++c)
        if (ChoiceRecord(c)->takesAttachments)
            return c;
    return 0;
}

// Every row the page takes, every text and name as long as it holds.
void FillBiggest(PageState *page)
{
    StartPage(page);
    ChooseContainer(page, AttachingChoice());
    const std::string text = Wide(FIELD_TEXT_SIZE - 1);
    for (int i = 0; i < FIELD_COUNT; ++i)
        if (FIELD_TABLE[i].kind == FIELD_EDIT || FIELD_TABLE[i].kind == FIELD_COMBO)
            strcpy(page->fields[i].text, text.c_str());
    PageStreams &streams = page->streams;
    for (auto &setting : streams.setting)
        strcpy(setting, text.c_str());
    streams.scaled = true;
    for (int g = 0; g < 2; ++g)
        strcpy(streams.fileName[g], text.c_str());
    strcpy(streams.firstPassName, text.c_str());
    while (AddTrack(&streams))
        for (auto &part : streams.track[streams.tracks - 1].text)
            strcpy(part, text.c_str());
    // Each of another name, since a name already in a row takes that row:
    // its first character one of 64 others of two bytes.
    SubtitleReading reading = {};
    std::string name = text;
    for (int i = 0; i < 64 && AddSubtitles(&streams.subtitles, reading, name.c_str()); ++i)
        name[1] = (char)(0x80 + i);
    for (int i = 0; AddAttachment(&streams.attachments, Wide(FILE_NAME_SIZE - 1).c_str(), 1e14 + i);
         ++i) {
    }
}

std::string Address(const PageState &page, int size = PAGE_ADDRESS_SIZE)
{
    std::vector<char> text(size);
    WritePageAddress(page, text.data(), size);
    return text.data();
}

TEST(PageAddress, HoldsTheBiggestStateWhole)
{
    static PageState page, read;
    FillBiggest(&page);
    ASSERT_EQ(page.streams.tracks, MAX_STREAMS);
    ASSERT_EQ(page.streams.subtitles.count, MAX_PAGE_SUBTITLES);
    ASSERT_EQ(page.streams.attachments.count, MAX_STREAMS);
    const std::string address = Address(page);
    EXPECT_LT(address.size(), (size_t)PAGE_ADDRESS_SIZE - 1);
    StartPage(&read);
    ASSERT_TRUE(ReadPageAddress(&read, address.c_str()));
    EXPECT_EQ(Address(read), address);
    EXPECT_STREQ(read.streams.attachments.row[MAX_STREAMS - 1].name, Wide(FILE_NAME_SIZE - 1).c_str());
    EXPECT_EQ(read.streams.attachments.row[MAX_STREAMS - 1].bytes, 1e14 + MAX_STREAMS - 1);
}

// The size offered taken where none is offered (a script's call) leaves an
// address that opens again.
TEST(PageAddress, OpensAgainAfterAnOfferOfNoSizeTaken)
{
    static PageState page, read;
    StartPage(&page);
    ScalePicture(&page, "");
    const std::string address = Address(page);
    StartPage(&read);
    EXPECT_TRUE(ReadPageAddress(&read, address.c_str())) << address;
}

// However small the room, what is written is the whole address up to a
// pair's end: no pair cut short into another value.
TEST(PageAddress, LeavesOutAPairThatDoesNotFit)
{
    static PageState page;
    StartPage(&page);
    ChooseContainer(&page, AttachingChoice());
    ASSERT_TRUE(AddPageAttachment(&page, "x.ttf", 123456));
    ASSERT_TRUE(AddPageAttachment(&page, Wide(100).c_str(), 7));
    const std::string whole = Address(page);
    ASSERT_NE(whole.find("&attach1-bytes=123456&"), std::string::npos);
    for (int size = 1; size <= (int)whole.size() + 1; ++size) {
        const std::string cut = Address(page, size);
        ASSERT_EQ(whole.compare(0, cut.size(), cut), 0) << size;
        EXPECT_TRUE(cut.empty() || cut.size() == whole.size() || whole[cut.size()] == '&')
            << size << ": " << cut;
    }
}

// Values appended to the start-up address of a muxer: whether it loads.
TEST(PageAddress, RefusesAValueLongerThanItsHolder)
{
    static PageState page;
    StartPage(&page);
    ChooseContainer(&page, AttachingChoice());
    const std::string base = Address(page);
    const std::string name = std::string(FILE_NAME_SIZE - 5, 'n') + ".ttf", text(FIELD_TEXT_SIZE - 1, 't');
    const struct {
        std::string pairs;
        bool loads;
    } cases[] = {
        {"&attach1=" + name + "&attach1-bytes=10", true},
        {"&attach1=n" + name + "&attach1-bytes=10", false},
        {"&firstpass=" + text, true},
        {"&firstpass=" + text + "t", false},
        {"&a-file=%C3%A9" + text.substr(2), true},
        {"&a-file=%C3%A9" + text.substr(1), false},
        {"&subtitle1=" + text + "t", false},
    };
    for (const auto &c : cases) {
        static PageState read;
        read = page;
        EXPECT_EQ(ReadPageAddress(&read, (base + c.pairs).c_str()), c.loads) << c.pairs;
    }
    static PageState read;
    read = page;
    ASSERT_TRUE(ReadPageAddress(&read, (base + cases[0].pairs).c_str()));
    EXPECT_EQ(std::string(read.streams.attachments.row[0].name), name);
}

// A name longer than its row's display holds: cut before the character that
// does not fit whole.
TEST(PageAddress, CutsADisplayedNameAtACharacter)
{
    static PageState page;
    StartPage(&page);
    ChooseContainer(&page, AttachingChoice());
    const std::string fits(FIELD_TEXT_SIZE - 2, 'a');
    const std::string name = fits + "\xc3\xa9.srt";
    FirstPassFrame frame = {};
    FirstPass log = {};
    log.frames = 1;
    log.frame = &frame;
    TakeFirstPass(&page, &log, name.c_str());
    EXPECT_EQ(std::string(page.streams.firstPassName), fits);
    SubtitleReading reading = {};
    ASSERT_TRUE(TakePageSubtitles(&page, reading, name.c_str()));
    EXPECT_EQ(std::string(page.streams.subtitles.name[0]), fits);
    ASSERT_TRUE(TakePageSubtitles(&page, reading, (fits + "b").c_str()));
    EXPECT_EQ(std::string(page.streams.subtitles.name[1]), fits + "b");
}

} // namespace
