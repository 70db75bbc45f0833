#include "qt/text_judge_qt.h"

#include <memory>
#include <string>

#include "print/print.h"
#include "print/spooler.h"
#include "program/program.h"
#include "qt/print_page_qt.h"
#include "render/draw_act.h"
#include "render/geometry.h"

namespace {

constexpr std::uint32_t kJudgeDpi = 600;  // without a printer: an A4 page at 600 dpi

}  // namespace

IllegibleText TextJudgeQt::Judge(Program& p, const ActImage& image, std::string_view recipient) {
    PrintPageSetup setup;
    setup.dpi = kJudgeDpi;
    const std::uint32_t index = p.print.settings.printerIndex;
    if (index != 0 && index <= p.print.queueNames.size() && p.platform.spooler) {
        std::string error;
        const std::unique_ptr<SpoolerPrinter> printer = p.platform.spooler->Open(p.print.queueNames[index - 1], error);
        if (printer) {
            // The page the print job makes: the queue's resolution and printable area.
            setup = PageSetupOf(printer->Defaults());
            if (setup.dpi == 0) setup.dpi = kJudgeDpi;
        }
    }

    // Measured on the sheet's own page, at the resolution printing draws it at.
    PrintPageMakerQt maker;
    const std::unique_ptr<PrintPage> doc = BeginSheetPage(maker, setup);
    if (!doc) return {};
    PrinterPage page;
    ComputePrinterPage(page, doc->Dpi(), doc->Dpi(), doc->HorzRes(), doc->VertRes());
    return FindIllegibleText(doc->Surface(), DecodeAct(image), recipient, page.layout, page.fonts);
}
