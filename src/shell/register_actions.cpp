#include "shell/register_actions.h"

#include "shell/act_annulment.h"

#include <cerrno>
#include <functional>
#include <sstream>
#include <vector>

#include "act/act_image.h"
#include "act/register_hooks.h"
#include "actfile/actfile.h"
#include "actfile/file_chooser.h"
#include "platform/clock.h"
#include "platform/folder.h"
#include "platform/profile.h"
#include "platform/save_file.h"
#include "platform/ui.h"
#include "print/print.h"
#include "print/print_page.h"
#include "program/program.h"
#include "register/act_import.h"
#include "register/register_cli.h"
#include "register/register_entry.h"
#include "register/text_utf8.h"
#include "render/draw_lines.h"
#include "render/geometry.h"
#include "render/preview.h"
#include "resources/actfile_texts.h"
#include "resources/ids.h"
#include "resources/register_texts.h"
#include "resources/window_texts.h"
#include "scale/source.h"

namespace {

// The PDF page: A4 at 300 dpi with the unprintable margins of a common office
// printer, a quarter inch on every side, so that it looks as the printed sheet; a
// document kept, with its title.
PrintPageSetup PdfSetup(const std::string& title) {
    PrintPageSetup setup;
    setup.title = title;
    setup.marginLeft = setup.marginTop = setup.marginRight = setup.marginBottom = 635;
    return setup;
}

// A summary page keeps 15 mm free around its text (within the printable area).
constexpr std::uint32_t kSummaryMarginHmm = 1500;

// Runs the save dialog for a file of the register window; the chosen path, or empty.
struct SaveChoice {
    std::string path, shown;  // native path; Windows-1251 for messages
};

// False means no chooser or a cancelled dialog, and `out` is then unchanged. The proposed name
// comes without an extension, which is passed apart as `ext`.
bool ChooseSave(Program& p, const char* titleUtf8, const char* filterNameUtf8, const char* pattern, const char* ext,
                const std::string& proposed, SaveChoice& out) {
    FileChooser* chooser = p.platform.fileChooser;
    if (!chooser) return false;
    // Named locals keep the c_str() pointers below valid until the chooser has returned.
    const std::string title = Cp1251FromUtf8(titleUtf8), filterName = Cp1251FromUtf8(filterNameUtf8);
    FileDialogRecord record;
    record.title = title.c_str();
    record.filterName = filterName.c_str();
    record.filterPattern = pattern;
    record.defaultExt = ext;
    record.initialDir = p.shell.startDir;
    record.flags = kFdHideReadOnly | kFdPathMustExist | kFdNoNetworkButton | kFdOverwritePrompt;
    record.fileName = proposed;
    if (!chooser->ChooseSaveFile(record)) return false;
    out.path = record.fileName;
    out.shown = ShownName(record);
    return true;
}

SaveOptions SaveOptionsOf(Program& p) { return p.ini.store ? p.ini.store->saveOptions() : SaveOptions{}; }

// A chosen file that is one of the program's own (its settings, lists, register or
// lock) is refused with a notice: nothing is written.
bool RefuseProgramFile(Program& p, const SaveChoice& choice) {
    if (!IsProgramFile(p.shell.startDir, choice.path)) return false;
    if (p.platform.ui)
        ShowDialogWithText(*p.platform.ui, "REGOWNFILE", kRegisterReasonText,
                           Cp1251FromUtf8(FillText(kCliOwnFile, {Utf8From1251(choice.shown)})), NoticeDialogProc);
    return true;
}

// Writes the bytes through the one save facility; a failure is told with the system's text.
void WriteChosen(Program& p, const SaveChoice& choice, const std::string& bytes) {
    if (RefuseProgramFile(p, choice)) return;
    const int err = SaveFile(choice.path, bytes, SaveOptionsOf(p));
    if (err != 0 && p.platform.ui) p.platform.ui->ShowSystemError(err, choice.shown);
}

// A document that could not be made leaves no system error code of its own, so EIO stands in for
// one.
void TellNoDocument(Program& p, const std::string& shown) {
    if (p.platform.ui) p.platform.ui->ShowSystemError(EIO, shown);
}

// Asks where to save a PDF, then writes the document `make` gives; one that cannot
// be made is told as an input/output error of the chosen file.
void SavePdf(Program& p, const char* titleUtf8, const std::string& proposed,
             const std::function<bool(std::string& pdf)>& make) {
    SaveChoice choice;
    if (!ChooseSave(p, titleUtf8, kPdfFilterName, kPdfFilterPattern, kPdfDefaultExt, proposed, choice)) return;
    std::string pdf;
    // `make` runs only after a file is chosen, and before SavePdf returns, so callers may capture
    // their locals by reference.
    if (!make(pdf)) {
        TellNoDocument(p, choice.shown);
        return;
    }
    WriteChosen(p, choice, pdf);
}

// The summary's lines in Windows-1251, for drawing.
std::vector<std::string> SummaryLines(Program& p, const RegisterFilter& filter) {
    std::vector<std::string> lines;
    // Split at each line feed; a final one adds no empty line, so "a\nb\n" gives two lines.
    std::istringstream in(RegisterSummaryText(p, filter));
    for (std::string line; std::getline(in, line);) lines.push_back(Cp1251FromUtf8(line));
    return lines;
}

// Sizes come from the page itself, so the same lines suit a printer and a PDF of another
// resolution. The two callbacks start a further page and give the text for sheet n. Zero pages
// counts as failure.
bool DrawSummary(PrintPage& doc, const std::vector<std::string>& lines) {
    TextPageSetup setup;
    setup.dpi = doc.Dpi();
    setup.width = doc.HorzRes();
    setup.height = doc.VertRes();
    setup.marginHmm = kSummaryMarginHmm;
    const std::uint32_t pages = DrawTextPages(
        doc.Surface(), lines, setup, [&doc] { return doc.NewPage(); },
        [](std::uint32_t n) { return Cp1251FromUtf8(FillText(kSummarySheet, {std::to_string(n)})); });
    return pages != 0;
}

}  // namespace

bool TakeActFromRegister(Program& p, std::int64_t entry) {
    ActRegister* reg = p.platform.actRegister;
    if (!reg || RefuseAnnulledAct(p, entry)) return false;
    ActImage image;
    RegisterAct act;
    if (!reg->Fetch(entry, &act, &image)) return false;
    DiscardPreview(p);
    p.act.image = image;
    SetReprint(p, act, image);
    BuildPreview(p);
    return true;
}

bool MakeActPdf(Program& p, const ActImage& image, const ActSheet& sheet, std::string& pdf) {
    if (!p.platform.pageMaker) return false;
    const std::string title =
        FillText(kActDocumentTitle, {std::to_string(ReadU32(image, kImageActNumber)),
                                     Utf8From1251(TextOrEmpty(image, ReadU32(image, kImageDateText)))});
    std::unique_ptr<PrintPage> doc = p.platform.pageMaker->Begin(PdfSetup(title));
    if (!doc) return false;
    PrinterPage page;
    ComputePrinterPage(page, doc->Dpi(), doc->Dpi(), doc->HorzRes(), doc->VertRes());
    DrawPrintedSheet(image, sheet, doc->Surface(), page);
    return doc->Finish(pdf);
}

namespace {

void SaveSheetPdf(Program& p, const ActImage& image, const std::function<ActSheet()>& sheet) {
    const std::string proposed = std::string(kActFileNamePrefix) + std::to_string(DecodeAct(image).number);
    SavePdf(p, kActPdfTitle, proposed, [&](std::string& pdf) { return MakeActPdf(p, image, sheet(), pdf); });
}

}  // namespace

void SaveActPdf(Program& p, const ActImage& image) {
    SaveSheetPdf(p, image, [&] { return SheetOf(p, image); });
}

void SaveRegisterActPdf(Program& p, std::int64_t entry) {
    ActRegister* reg = p.platform.actRegister;
    ActImage image;
    RegisterAct act;
    if (!reg || RefuseAnnulledAct(p, entry) || !reg->Fetch(entry, &act, &image)) return;
    SaveSheetPdf(p, image, [&] { return RegisterSheetOf(p, act); });
}

std::string RegisterSummaryText(Program& p, const RegisterFilter& filter) {
    ActRegister* reg = p.platform.actRegister;
    return reg ? RegisterSummaryText(*reg, filter, ScaleConfigured(p.platform.scale)) : std::string();
}

std::string RegisterSummaryText(ActRegister& reg, const RegisterFilter& filter, bool weights) {
    // The register's state closes it, so that the paper anchors the register.
    std::string text = SummaryText(filter, reg.Summarize(filter), weights, RegisterAnchor(reg));
    // The acts shown may be those of a search too: it is named under the period.
    if (!filter.search.empty()) {
        const std::size_t end = text.find('\n');
        if (end != std::string::npos) text.insert(end + 1, FillText(kSummarySearch, {filter.search}) + "\n");
    }
    return text;
}

void PrintRegisterSummary(Program& p, const RegisterFilter& filter) {
    if (!p.platform.actRegister) return;
    const std::vector<std::string> lines = SummaryLines(p, filter);
    // The callback borrows `lines`, so it may run only while this call lasts.
    PrintDocument(p, [&lines](PrintPage& doc) { return DrawSummary(doc, lines); });
}

bool MakeSummaryPdf(Program& p, const RegisterFilter& filter, std::string& pdf) {
    if (!p.platform.pageMaker || !p.platform.actRegister) return false;
    const std::vector<std::string> lines = SummaryLines(p, filter);
    // Its first line names the period.
    std::unique_ptr<PrintPage> doc =
        p.platform.pageMaker->Begin(PdfSetup(lines.empty() ? std::string() : Utf8From1251(lines[0])));
    if (!doc || !DrawSummary(*doc, lines)) return false;
    return doc->Finish(pdf);
}

void SaveSummaryPdf(Program& p, const RegisterFilter& filter) {
    if (!p.platform.actRegister) return;
    const std::string proposed = kSummaryFilePrefix + IsoDayText(filter.fromDay) + "_" + IsoDayText(filter.toDay);
    SavePdf(p, kSummaryPdfTitle, proposed, [&](std::string& pdf) { return MakeSummaryPdf(p, filter, pdf); });
}

void ExportRegisterCsv(Program& p, const RegisterFilter& filter) {
    ActRegister* reg = p.platform.actRegister;
    if (!reg) return;
    SaveChoice choice;
    const std::string proposed = kExportFilePrefix + IsoDayText(filter.fromDay) + "_" + IsoDayText(filter.toDay);
    if (!ChooseSave(p, kCsvTitle, kCsvFilterName, kCsvFilterPattern, kCsvDefaultExt, proposed, choice)) return;
    if (RefuseProgramFile(p, choice)) return;
    bool readFailed = false;
    const int err = SaveRegisterCsv(*reg, filter, choice.path, SaveOptionsOf(p), &readFailed,
                                    ScaleConfigured(p.platform.scale));
    if (!p.platform.ui) return;
    if (readFailed) {
        // Read only in part: nothing is written, and the register says why.
        ShowDialogWithText(*p.platform.ui, "REGREAD", kRegisterReasonText, Cp1251FromUtf8(reg->LastError()),
                           NoticeDialogProc);
    } else if (err != 0) {
        p.platform.ui->ShowSystemError(err, choice.shown);
    }
}

std::string ImportActFiles(Program& p) {
    ActRegister* reg = p.platform.actRegister;
    FileChooser* chooser = p.platform.fileChooser;
    if (!reg || !chooser) return {};
    const std::string title = Cp1251FromUtf8(kImportTitle);
    FileDialogRecord record;
    FillFileDialog(p, record);  // as the act file dialogs, several files at once
    record.title = title.c_str();
    record.flags |= kFdFileMustExist | kFdAllowMultiSelect;
    if (!chooser->ChooseOpenFile(record)) return {};
    if (record.fileNames.empty()) {
        record.fileNames.push_back(record.fileName);
        record.displayNames.push_back(record.displayName);
    }
    const LocalDateTime now = p.platform.clock ? p.platform.clock->Now() : LocalDateTime{};
    std::string report;
    for (std::size_t i = 0; i < record.fileNames.size(); ++i) {
        const std::string& path = record.fileNames[i];
        const std::string shown = Utf8From1251(
            i < record.displayNames.size() && !record.displayNames[i].empty() ? record.displayNames[i] : path);
        std::string line;
        ImportActFile(*reg, path, shown, now, &line, [&](const RegisterAct& earlier) {
            const std::string question =
                FillText(kImportNumberQuestion, {shown, std::to_string(earlier.number), earlier.dateText});
            return p.platform.ui && ShowDialogWithText(*p.platform.ui, "REGIMPORTNUMBER", kRegisterNumberText,
                                                       Cp1251FromUtf8(question), ChoiceDialogProc) == 0;
        });
        report += Cp1251FromUtf8(line) + "\n";
    }
    return report;
}
