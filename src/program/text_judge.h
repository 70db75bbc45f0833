#pragma once
// Whether the texts of an act can be printed legibly: judged when the act is
// prepared, by measuring each text on the page it will be printed on. The platform
// supplies the measuring.
#include <cstdint>
#include <string_view>

#include "program/act_state.h"

struct Program;

// A text of an act that would have to be condensed below half its width to fit.
struct IllegibleText {
    const char* label = nullptr;  // the field's label (Windows-1251); null: none
    std::uint32_t row = 0;        // 1..5 for a grade of the table, 0 for a labelled line
};

class TextJudge {
public:
    virtual ~TextJudge() = default;
    // Measures the recipient and every text of the image as the act drawing places
    // them on the printer page of the chosen printer, or on an A4 page at 600 dpi
    // when none is chosen, and gives the first that cannot be printed legibly.
    virtual IllegibleText Judge(Program& p, const ActImage& image, std::string_view recipient) = 0;
};
