#include "qt/text_judge_qt.h"

#include <QBuffer>
#include <QByteArray>
#include <QMarginsF>
#include <memory>
#include <string>

#include "print/spooler.h"
#include "program/program.h"
#include "qt/printer_device_qt.h"
#include "render/draw_act.h"
#include "render/geometry.h"

namespace {

constexpr std::uint32_t kJudgeDpi = 600;  // without a printer: an A4 page at 600 dpi

}  // namespace

IllegibleText TextJudgeQt::Judge(Program& p, const ActImage& image, std::string_view recipient) {
    std::uint32_t dpi = kJudgeDpi;
    QMarginsF margins;
    const std::uint32_t index = p.print.settings.printerIndex;
    if (index != 0 && index <= p.print.queueNames.size() && p.platform.spooler) {
        std::string error;
        const std::unique_ptr<SpoolerPrinter> printer = p.platform.spooler->Open(p.print.queueNames[index - 1], error);
        if (printer) {
            // The page the print job makes: the queue's resolution and printable area.
            const QueueDefaults d = printer->Defaults();
            if (d.dpiY != 0) dpi = d.dpiY;
            margins =
                QMarginsF(d.marginLeft / 100.0, d.marginTop / 100.0, d.marginRight / 100.0, d.marginBottom / 100.0);
        }
    }

    // At the resolution the sheet is drawn at: the queue's own, halved while both copies
    // do not fit, as printing does.
    for (;;) {
        QByteArray scratch;
        QBuffer buffer(&scratch);
        buffer.open(QIODevice::WriteOnly);
        PrinterDeviceQt device(&buffer, dpi, margins);
        PrinterPage page;
        ComputePrinterPage(page, dpi, dpi, device.HorzRes(), device.VertRes());
        if (dpi / 2 < kLowestSheetDpi || BothCopiesFit(page)) {
            return FindIllegibleText(device, image, recipient, page.layout, page.fonts);
        }
        dpi /= 2;
    }
}
