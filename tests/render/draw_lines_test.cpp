// Lines of text set on pages (the register's summary): page breaks, the foot of each
// sheet, the bold first line, a line condensed to the page's width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/draw_lines.h"
#include "render/recording_device.h"

namespace {

struct Drawn {
    std::vector<std::pair<int, std::string>> texts;  // page, text in order
    std::vector<std::int32_t> ys;
    std::uint32_t pages = 0;
    int newPages = 0;
    std::vector<std::int32_t> stretches;
    std::vector<std::string> fonts;
};

Drawn Draw(std::size_t lines, bool pagesAllowed, std::size_t wideLine = SIZE_MAX) {
    RecordingDevice dev;
    std::vector<std::string> text;
    for (std::size_t i = 0; i < lines; ++i)
        text.push_back(i == wideLine ? std::string(400, 'W') : "line " + std::to_string(i));
    TextPageSetup setup;
    setup.dpi = 300;
    setup.width = 2330;
    setup.height = 3360;
    setup.marginHmm = 1500;  // 187 pixels of 8 hundredths of a mm
    Drawn d;
    int page = 1;
    // What the device recorded, as drawn on page `on`.
    const auto take = [&](int on) {
        for (const RecordedCall& c : dev.Calls()) {
            if (c.op == RecordedCall::Op::TextOut) d.texts.emplace_back(on, c.text);
            if (c.op == RecordedCall::Op::TextOut) d.ys.push_back(c.points[0].y);
            if (c.op == RecordedCall::Op::SetTextStretch) d.stretches.push_back(c.value);
            if (c.op == RecordedCall::Op::SelectFont) d.fonts.push_back(c.text);
        }
    };
    d.pages = DrawTextPages(
        dev, text, setup,
        [&] {
            ++d.newPages;
            take(page);  // the page just ended
            if (pagesAllowed) ++page;
            dev.Clear();
            return pagesAllowed;
        },
        [](std::uint32_t n) { return "sheet " + std::to_string(n); });
    take(page);
    return d;
}

}  // namespace

TEST(DrawTextPages, OnePageWithoutFoot) {
    const Drawn d = Draw(5, true);
    EXPECT_EQ(d.pages, 1u);
    EXPECT_EQ(d.newPages, 0);
    ASSERT_EQ(d.texts.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(d.texts[i].second, "line " + std::to_string(i));
    EXPECT_EQ(d.ys[0], 187);  // the top margin
    EXPECT_GT(d.ys[1], d.ys[0]);
    // The first line bold, the others plain, in Courier New.
    ASSERT_GE(d.fonts.size(), 3u);
    EXPECT_NE(d.fonts[1].find("Courier New"), std::string::npos) << d.fonts[1];
    EXPECT_NE(d.fonts[1].find("700"), std::string::npos) << d.fonts[1];
    EXPECT_NE(d.fonts[2].find("400"), std::string::npos) << d.fonts[2];
}

TEST(DrawTextPages, PagesBreakAndEachSheetIsNamedAtItsFoot) {
    const Drawn one = Draw(1000, false);
    const Drawn d = Draw(100, true);
    ASSERT_GE(d.pages, 2u);
    EXPECT_EQ(d.newPages, static_cast<int>(d.pages) - 1);
    // Every line once, in order, then a foot per sheet.
    std::vector<std::string> lines;
    std::vector<std::string> feet;
    for (const auto& [page, text] : d.texts) (text.rfind("sheet ", 0) == 0 ? feet : lines).push_back(text);
    ASSERT_EQ(lines.size(), 100u);
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], "line " + std::to_string(i));
    ASSERT_EQ(feet.size(), d.pages);
    for (std::uint32_t n = 1; n <= d.pages; ++n) EXPECT_EQ(feet[n - 1], "sheet " + std::to_string(n));
    // A page stops where the next begins: the first line of page 2 at the top margin.
    std::size_t second = 0;
    while (second < d.texts.size() && d.texts[second].first != 2) ++second;
    ASSERT_LT(second, d.texts.size());
    EXPECT_EQ(d.texts[second].second, lines[second - 1]);  // after page 1's lines and its foot
    EXPECT_EQ(d.ys[second], 187);
    EXPECT_GT(second - 1, 30u);  // lines of 10 points on an A4 page
    // A refused new page ends the drawing after the first page.
    EXPECT_EQ(one.pages, 1u);
    EXPECT_EQ(one.newPages, 1);
}

TEST(DrawTextPages, AWideLineIsCondensedToThePage) {
    const Drawn d = Draw(3, true, 1);
    ASSERT_FALSE(d.stretches.empty());
    std::int32_t least = 100;
    for (std::int32_t s : d.stretches) least = std::min(least, s);
    EXPECT_LT(least, 100);
    EXPECT_EQ(d.stretches.back(), 100);  // set back for the lines after it
}
