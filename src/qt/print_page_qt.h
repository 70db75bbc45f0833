#pragma once
// The printed page on Qt: the printer device drawing into a PDF document in memory.
#include "print/print_page.h"

class PrintPageMakerQt final : public PrintPageMaker {
public:
    std::unique_ptr<PrintPage> Begin(const PrintPageSetup& setup) override;
};
