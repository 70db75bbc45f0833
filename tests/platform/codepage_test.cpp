/*
 * Checks the conversions between code page 1251 bytes and QString: the round trip, the replacement
 * or removal of characters the code page lacks, and case folding.
 */
#include "qt/codepage_qt.h"

#include <gtest/gtest.h>

#include "platform/cp1251.h"

TEST(Codepage, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    bool lossless = false;
    EXPECT_EQ(FromUnicode(ToUnicode(all), &lossless), all);
    EXPECT_TRUE(lossless);
}

TEST(Codepage, KnownLettersAndUnrepresentableCharacters) {
    struct Case {
        const char* utf8;
        const char* cp1251;
        bool lossless;
    };
    const Case cases[] = {
        {"ООО \"Тальвира\"", "\xCE\xCE\xCE \"\xD2\xE0\xEB\xFC\xE2\xE8\xF0\xE0\"", true},
        {"Ёё№€", "\xA8\xB8\xB9\x88", true},
        {"Лом 中😀é", "\xCB\xEE\xEC ???", false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so a conversion that leaves the flag
        // untouched fails. The emoji is two QChars but gives one "?".
        bool lossless = !c.lossless;
        EXPECT_EQ(FromUnicode(QString::fromUtf8(c.utf8), &lossless), c.cp1251) << c.utf8;
        EXPECT_EQ(lossless, c.lossless) << c.utf8;
    }
    EXPECT_EQ(ToUnicode("\xE0\xFF"), QString::fromUtf8("ая"));
    // Such characters are dropped here, where FromUnicode puts a question mark.
    EXPECT_EQ(KeepRepresentable(QString::fromUtf8("a中b😀")), QStringLiteral("ab"));
}

// The combo's searches fold letter case by the code page's table; for every pair of
// characters of the code page that is what QString's case-insensitive comparison does.
TEST(Codepage, TableFoldAgreesWithQtCaseInsensitiveComparison) {
    for (int a = 1; a < 256; ++a) {
        for (int b = 1; b < 256; ++b) {
            const std::string x(1, static_cast<char>(a)), y(1, static_cast<char>(b));
            // Covers all 255 x 255 ordered pairs; ASSERT stops at the first that differs.
            ASSERT_EQ(EqualIgnoringCase1251(x, y), ToUnicode(x).compare(ToUnicode(y), Qt::CaseInsensitive) == 0)
                << a << " " << b;
        }
    }
}
