#pragma once
// The act's texts judged at prepare time on Qt: measured with the printer device on
// a scratch page of the chosen printer's resolution and printable area (A4 at 600 dpi
// when no printer is chosen or its queue cannot be opened).
#include "program/text_judge.h"

class TextJudgeQt final : public TextJudge {
public:
    IllegibleText Judge(Program& p, const ActImage& image, std::string_view recipient) override;
};
