#include "print/print.h"

#include <string>
#include <vector>

#include "act/register_hooks.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "print/print_page.h"
#include "print/progress.h"
#include "print/spooler.h"
#include "program/program.h"
#include "program/program_writes.h"
#include "render/device.h"
#include "render/draw_act.h"
#include "render/geometry.h"
#include "resources/ids.h"
#include "resources/ini_names.h"
#include "resources/settings.h"
#include "storage/ini_access.h"

namespace {

PrintSettings& Settings(Program& p) { return p.print.settings; }

// Tells the operator that the print did not happen: the queue's name and the
// spooler's own reason.
void ShowPrintFailure(Program& p, const std::string& error) {
    if (!p.platform.ui) return;
    const std::string queue = Settings(p).printerName ? Settings(p).printerName : "";
    p.platform.ui->ShowDialog("PRINTFAIL", [&](DialogHost& host, const DialogEvent& ev) {
        if (ev.kind == DialogEventKind::Init) {
            host.SetText(kFailQueueText, queue);
            if (!error.empty()) host.SetText(kFailErrorText, error);
            return true;
        }
        return NoticeDialogProc(host, ev);
    });
}

// The chosen printer's name for the register.
std::string QueueText(Program& p) { return Settings(p).printerName ? Settings(p).printerName : ""; }

// A print that did not reach its queue, for the register: the queue and the reason.
void RecordPrintFailure(Program& p, const std::string& error) {
    std::string detail = QueueText(p);
    if (!error.empty()) detail += ": " + error;
    RecordActEvent(p, RegisterEntryKind::PrintFailed, detail);
}

// The CUPS name of the chosen printer.
const std::string* ChosenQueue(Program& p) {
    const std::uint32_t i = Settings(p).printerIndex;
    if (i == 0 || i > p.print.queueNames.size()) return nullptr;
    return &p.print.queueNames[i - 1];
}

// Driver step: the queue's make and model is kept, portrait A4 stored as its default.
// A failure is recorded in the register when the document is the act (`act`).
bool PrepareDriver(Program& p, const std::string& queue, bool act) {
    std::string error;
    std::unique_ptr<SpoolerPrinter> printer = p.platform.spooler->Open(queue, error);
    if (!printer) {
        ShowPrintFailure(p, error);
        if (act) RecordPrintFailure(p, error);
        return false;
    }
    const std::string driver = printer->DriverName();
    PrintSettings& s = Settings(p);
    p.heap.FreeBlock(s.driverName);
    s.driverName = static_cast<char*>(p.heap.AllocZeroed(driver.size() + 1));
    if (s.driverName) MoveBytes(s.driverName, driver.c_str(), driver.size());
    printer->StoreA4Portrait();  // a queue that keeps its own defaults prints with them
    return true;
}

}  // namespace

PrintPageSetup PageSetupOf(const QueueDefaults& defaults) {
    PrintPageSetup setup;
    setup.dpi = defaults.dpiY;  // one resolution for both axes; the fonts follow the vertical one
    setup.marginLeft = defaults.marginLeft;
    setup.marginTop = defaults.marginTop;
    setup.marginRight = defaults.marginRight;
    setup.marginBottom = defaults.marginBottom;
    return setup;
}

std::unique_ptr<PrintPage> BeginSheetPage(PrintPageMaker& maker, PrintPageSetup setup) {
    for (;;) {
        std::unique_ptr<PrintPage> doc = maker.Begin(setup);
        if (!doc || setup.dpi / 2 < kLowestSheetDpi) return doc;
        PrinterPage probe;
        ComputePrinterPage(probe, doc->Dpi(), doc->Dpi(), doc->HorzRes(), doc->VertRes());
        if (BothCopiesFit(probe)) return doc;
        setup.dpi /= 2;
    }
}

void LoadPrinterList(Program& p) {
    PrintSettings& s = Settings(p);
    s.printerName = nullptr;
    s.driverName = nullptr;
    s.printerIndex = 0;
    s.printFlags = 0;
    p.print.queueNames.clear();

    // A server that cannot be reached says nothing about the queues: the stored
    // choice and its learned timeout are kept as they are.
    std::vector<SpoolerQueue> queues;
    if (!p.platform.spooler) return;
    const ListStatus status = p.platform.spooler->ListQueues(queues);
    FillPrinterList(p, status, queues);
}

void FillPrinterList(Program& p, ListStatus status, const std::vector<SpoolerQueue>& queues) {
    PrintSettings& s = Settings(p);
    if (status == ListStatus::Unreachable) return;
    if (queues.empty()) {
        s.printFlags |= kSavePrinter;
        return;
    }

    std::uint64_t size = 0;
    for (const SpoolerQueue& q : queues) size += q.name1251.size() + 1 + kStringListEntrySize;
    size = (size + 3) & ~std::uint64_t{3};
    StringList& list = p.shell.printerList;
    if (size > 0xFFFFFFFFu || !Reserve(p.heap, list, static_cast<std::uint32_t>(size))) return;
    for (const SpoolerQueue& q : queues) {
        if (!Append(p.heap, list, q.name1251.c_str())) return;
        p.print.queueNames.push_back(q.name);
    }

    if (ReadSetting(p.ini, kSetPrinter) == 0) return;
    std::uint32_t found = 0;
    const char* entry = Find(list, p.ini.TextBuffer, found);
    if (!entry) {
        s.printFlags |= kSavePrinter;
        return;
    }
    s.printerName = entry;
    s.printerIndex = found;
    // Missing, they read as 0.
    std::uint32_t used = 0;
    ReadSettingNumber(p.ini, kSetUsed, used);
    s.learnCount = static_cast<std::uint16_t>(used);
    ReadSettingNumber(p.ini, kSetTime, s.timeoutMs);
}

bool PrinterListWanted(const Program& p) { return p.shell.printerList.count == 0 && !p.print.printing; }

bool AdoptLateListing(Program& p, ListStatus status, const std::vector<SpoolerQueue>& queues) {
    if (!PrinterListWanted(p) || status != ListStatus::Listed || queues.empty()) return false;
    // As at start-up: the list, then the stored choice from the settings file, which
    // is made the current file for that and given back afterwards.
    PrintSettings& s = Settings(p);
    p.heap.FreeBlock(s.driverName);
    s = PrintSettings{};
    p.print.queueNames.clear();
    {
        const IniFileScope address(p.ini, p.shell.settingsPath);
        FillPrinterList(p, status, queues);
    }
    if (p.shell.printerList.count == 0) return false;
    if ((p.shell.stateFlags & kActShown) && p.platform.ui) {
        p.platform.ui->EnableCommand(kCmdChoosePrinter);
        p.platform.ui->EnableCommand(kCmdPrint);
    }
    return true;
}

bool PrinterSelectProc(Program& p, DialogHost& host, const DialogEvent& ev) {
    if (ev.kind == DialogEventKind::Init) {
        host.ClearItems(kPrinterListBox);
        const StringList& list = p.shell.printerList;
        for (std::uint32_t i = 0; i < list.count; ++i) host.AddItem(kPrinterListBox, list.At(i));
        const std::uint32_t index = Settings(p).printerIndex;
        host.SetCurrentItem(kPrinterListBox, index == 0 ? 0 : static_cast<int>(index - 1));
        return true;
    }
    if (ev.kind == DialogEventKind::Command && ev.code == Notify::Clicked) {
        if (ev.id == kIdOk) {
            host.End(host.CurrentItem(kPrinterListBox) + 1);  // -1 (none selected) gives 0
            return true;
        }
        if (ev.id == kIdCancel) {
            host.End(0);
            return true;
        }
    }
    return false;
}

void ChoosePrinter(Program& p) {
    if (!p.platform.ui) return;
    const int result = p.platform.ui->ShowDialog(
        "PSELECT", [&p](DialogHost& host, const DialogEvent& ev) { return PrinterSelectProc(p, host, ev); });
    PrintSettings& s = Settings(p);
    if (result <= 0 || static_cast<std::uint32_t>(result) > p.shell.printerList.count) return;
    const auto index = static_cast<std::uint32_t>(result);
    if (index == s.printerIndex) return;

    s.printerIndex = index;
    s.printerName = p.shell.printerList.At(index - 1);
    p.heap.FreeBlock(s.driverName);
    s.driverName = nullptr;
    s.printFlags = static_cast<std::uint8_t>((s.printFlags & 0x07) | kSavePrinter);
    if (s.timeoutMs != kInitialTimeoutMs) {
        s.timeoutMs = kInitialTimeoutMs;
        s.printFlags |= kSaveTime;
    }
    if (s.learnCount != kLearnPrints) {
        s.learnCount = kLearnPrints;
        s.printFlags |= kSaveUsed;
    }
    // Written at once in one replacement, as the recipient is, so that a crash keeps
    // the choice (the exit writes the print settings again, as before).
    if (p.shell.settingsPath.empty()) return;
    IniFileScope address(p.ini, p.shell.settingsPath);
    IniBatch batch(p.ini.store);
    WritePrintSettings(p);
    TellWriteError(p, batch.End());
}

void WritePrintSettings(Program& p) {
    p.ini.currentFile = p.shell.settingsPath;
    const PrintSettings& s = Settings(p);
    if ((s.printFlags & (kSavePrinter | kSaveUsed | kSaveTime)) == 0) return;
    p.ini.currentSection = kSecPrint;
    if (s.printFlags & kSavePrinter) WriteSetting(p.ini, kSetPrinter, s.printerName);
    if (s.printFlags & kSaveUsed) WriteSetting(p.ini, kSetUsed, FormatDecimal(p.ini, s.learnCount));
    if (s.printFlags & kSaveTime) WriteSetting(p.ini, kSetTime, FormatDecimal(p.ini, s.timeoutMs));
}

void ApplyTiming(PrintSettings& s, std::uint32_t elapsedMs) {
    if (s.learnCount != 0) {
        s.timeoutMs = static_cast<std::uint32_t>(elapsedMs + s.timeoutMs) / 2;
        s.printFlags |= kSaveUsed | kSaveTime;
        --s.learnCount;
        if (s.learnCount == 0) s.timeoutMs += 400;
        return;
    }
    const std::uint32_t t = elapsedMs + 500;
    if (t < s.timeoutMs) {
        s.timeoutMs = static_cast<std::uint32_t>(t + s.timeoutMs) / 2;
        s.printFlags |= kSaveTime;
    }
}

void RunProgress(Program& p, std::uint32_t start) {
    ProgressWindow& window = *p.platform.progress;
    Clock& clock = *p.platform.clock;
    const PrintSettings& s = Settings(p);
    p.print.progressResult = 0;
    for (;;) {
        std::uint32_t wait = kWaitForever;
        if (s.learnCount == 0) {
            const std::uint32_t d = clock.TickMs() - start;
            wait = d < s.timeoutMs ? s.timeoutMs - d : 0;
            if (wait == kWaitForever) --wait;
        }
        const int answer = window.Wait(wait);
        if (answer == kProgressCancelled) {
            p.print.progressResult = -1;
            break;
        }
        if (answer == kProgressDone) {
            p.print.progressResult = 1;
            p.print.elapsedMs = clock.TickMs() - start;
            break;
        }
        if (s.learnCount != 0) continue;  // no automatic completion while learning
        const std::uint32_t d = clock.TickMs() - start;
        if (d < s.timeoutMs) continue;
        p.print.progressResult = 1;
        p.print.elapsedMs = d;
        break;
    }
    window.Close();
}

void DrawPrintedSheet(const ActImage& image, const ActSheet& sheet, Device& dev, const PrinterPage& page) {
    const auto width = static_cast<std::uint32_t>(page.pageWidth);
    dev.Rectangle(0, 0, page.pageWidth, page.pageHeight);
    // Both copies from one reading of the recipient, made just before drawing.
    const ActRecord act = DecodeAct(image);
    const std::string& recipient = sheet.recipient;
    const CopyMarks marks{sheet.duplicate, sheet.anchor};
    DrawAct(dev, act, recipient, page.firstCopyTop, page.layout, page.fonts, width, marks);
    const PenId pen = dev.CreatePen(0);
    const PenId previous = dev.SelectPen(pen);
    dev.MoveTo(page.layout.tableLeft, static_cast<std::int32_t>(page.cutLineY));
    dev.LineTo(page.layout.tableRight, static_cast<std::int32_t>(page.cutLineY));
    dev.SelectPen(previous);
    dev.DeletePen(pen);
    DrawAct(dev, act, recipient, page.secondCopyTop, page.layout, page.fonts, width, marks);
}

namespace {

// Command 104's steps for any document; `act`: the document is the current act's
// sheet, whose print teaches the timeout and is recorded in the register (`sent`:
// how it is recorded once the print server has it).
void RunPrint(Program& p, const std::function<bool(PrintPage& doc)>& draw, bool act,
              RegisterEntryKind sent = RegisterEntryKind::PrintSent) {
    PrintSettings& s = Settings(p);
    Ui* ui = p.platform.ui;
    if (s.printerIndex == 0) {
        if (ui) ui->ShowDialog("NOPSELECTED", NoticeDialogProc);
        return;
    }
    const std::string* queue = ChosenQueue(p);
    if (!queue || !p.platform.spooler || !p.platform.progress || !p.platform.pageMaker || !p.platform.clock || !ui) {
        return;
    }

    if (!(s.printFlags & kDeviceReady) && !PrepareDriver(p, *queue, act)) return;

    if (!(s.printFlags & kPrinterConfirmed)) {
        if (ui->ShowDialog("SETPRINTER", ChoiceDialogProc) != 0) return;
        s.printFlags |= kPrinterConfirmed;
    }

    // The device: a PDF page at the queue's resolution whose surface is its A4
    // printable area; the queue stays open for the job.
    std::string error;
    std::unique_ptr<SpoolerPrinter> printer = p.platform.spooler->Open(*queue, error);
    if (!printer) {
        ShowPrintFailure(p, error);
        if (act) RecordPrintFailure(p, error);
        return;
    }
    const QueueDefaults defaults = printer->Defaults();
    std::unique_ptr<PrintPage> doc = BeginSheetPage(*p.platform.pageMaker, PageSetupOf(defaults));
    if (!doc) {
        ShowPrintFailure(p, error);
        if (act) RecordPrintFailure(p, error);
        return;
    }

    if (!(s.printFlags & kDeviceReady)) {
        ComputePrinterPage(p.render.printer, doc->Dpi(), doc->Dpi(), doc->HorzRes(), doc->VertRes());
        s.printFlags |= kDeviceReady;
    }

    p.print.printing = true;
    p.platform.progress->Open();
    const std::uint32_t start = p.platform.clock->TickMs();

    const bool drawn = draw(*doc);

    // End of the page: the sheet goes to the spooler now, while the window is open.
    std::string pdf;
    int jobId = 0;
    if (drawn && doc->Finish(pdf)) jobId = printer->SubmitPdf(pdf, error);
    if (jobId == 0) {
        // Not printed: nothing of the timing changes.
        p.platform.progress->Close();
        p.print.printing = false;
        p.print.progressResult = -1;
        ShowPrintFailure(p, error);
        if (act) RecordPrintFailure(p, error);
        return;
    }

    // Accepted by the print server: kept now, so that a sheet that goes out is in the
    // register even when the program ends while the print window is open.
    if (act) RecordActEvent(p, sent, QueueText(p));
    RunProgress(p, start);
    p.print.printing = false;
    if (p.print.progressResult < 0) {
        // Too late when the spooler has already finished the job: the operator is told
        // that the sheet went out, and the register keeps it as printed.
        if (printer->CancelJob(jobId) == CancelResult::AlreadyFinished) {
            ui->ShowDialog("PRINTSENT", NoticeDialogProc);
            if (act) RecordActEvent(p, RegisterEntryKind::Printed, QueueText(p));
        } else if (act) {
            RecordActEvent(p, RegisterEntryKind::PrintCancelled, QueueText(p));
        }
        return;
    }
    if (!act) return;
    ApplyTiming(s, p.print.elapsedMs);
    RecordActEvent(p, RegisterEntryKind::Printed, QueueText(p));
}

}  // namespace

void PrintAct(Program& p) {
    // An act taken from the register goes out as a duplicate, recorded as a reprint.
    RunPrint(
        p,
        [&p](PrintPage& doc) {
            DrawPrintedSheet(p.act.image, SheetOf(p, p.act.image), doc.Surface(), p.render.printer);
            return true;
        },
        true, IsReprint(p, p.act.image) ? RegisterEntryKind::Reprinted : RegisterEntryKind::PrintSent);
}

void PrintDocument(Program& p, const std::function<bool(PrintPage& doc)>& draw) { RunPrint(p, draw, false); }
