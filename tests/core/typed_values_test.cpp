// The size grammar the command lines and the page share, over the table of
// typed sizes: each text's KB, or its refusal word for word.
#include <cmath>

#include <gtest/gtest.h>

#include "core/field_text.h"
#include "core/typed_values.h"
#include "typed_sizes.h"

TEST(ReadSizeValue, GivesEachTypedSizeItsKbOrItsReason)
{
    for (const TypedSize &t : TYPED_SIZES) {
        SCOPED_TRACE(std::string("'") + t.text + "'");
        char text[FIELD_TEXT_SIZE] = "", reason[VALUE_REASON_SIZE] = "";
        const char *refusal = ReadSizeValue(t.text, text, reason);
        if (std::isnan(t.kb)) {
            ASSERT_NE(refusal, nullptr) << "taken as " << text;
            EXPECT_STREQ(refusal, t.reason);
        } else {
            EXPECT_EQ(refusal, nullptr) << refusal;
            EXPECT_DOUBLE_EQ(ReadNumber(text), t.kb) << text;
        }
    }
}
