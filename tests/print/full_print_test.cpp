// A whole print on the Qt dialogs and the Qt progress window, onto a file queue of
// the private daemon: the sheet is rasterised and measured, its texts extracted.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "act/act_image.h"
#include "common/long_texts.h"
#include "platform/clock.h"
#include "print/print.h"
#include "print/print_fixture.h"
#include "print/print_test_env.h"
#include "qt/codepage_qt.h"
#include "qt/print_page_qt.h"
#include "qt/progress_qt.h"
#include "qt/spooler_cups.h"
#include "qt/text_judge_qt.h"
#include "qt/ui_qt.h"
#include "resources/ids.h"

namespace {

using testutil::RunCommand;

// A binary PGM (P5, maxval 255) as rows of grey bytes.
struct Grey {
    int width = 0, height = 0;
    std::string pixels;
    bool Dark(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]) < 128;
    }
    // Share of dark pixels of row y over columns [x0, x1).
    double RowDark(int y, int x0, int x1) const {
        int n = 0;
        for (int x = x0; x < x1; ++x) n += Dark(x, y);
        return x1 > x0 ? static_cast<double>(n) / (x1 - x0) : 0;
    }
};

Grey ReadPgm(const std::string& path) {
    const std::string data = testutil::ReadFile(path);
    Grey g;
    std::istringstream in(data);
    std::string magic;
    int maxval = 0;
    in >> magic >> g.width >> g.height >> maxval;
    in.get();
    g.pixels = data.substr(static_cast<std::size_t>(in.tellg()));
    if (magic != "P5" || g.pixels.size() < static_cast<std::size_t>(g.width) * g.height) g = Grey{};
    return g;
}

// The row among y-1 .. y+1 that is darkest over [x0, x1).
int DarkestRowNear(const Grey& g, int y, int x0, int x1) {
    int best = y;
    for (int r = y - 1; r <= y + 1; ++r) {
        if (g.RowDark(r, x0, x1) > g.RowDark(best, x0, x1)) best = r;
    }
    return best;
}

using testutil::Count;

// The sheet a queue printed, copied out of its output file (the next job writes
// over it) into dir: its text as pdftotext lays it out, and its grey raster at dpi
// without antialiasing.
struct Sheet {
    std::string pdf, text;
    Grey grey;
};

void ReadSheet(const std::string& queue, const testutil::TempDir& dir, int dpi, Sheet& sheet) {
    sheet.pdf = dir.file("sheet.pdf");
    ASSERT_EQ(RunCommand("cp '" + TestCups()->OutputOf(queue) + "' '" + sheet.pdf + "'"), 0);
    ASSERT_EQ(testutil::PdfText(sheet.pdf, &sheet.text), 0);
    ASSERT_EQ(RunCommand("pdftoppm -r " + std::to_string(dpi) + " -gray -aa no -aaVector no -singlefile '" + sheet.pdf +
                         "' '" + dir.file("sheet") + "'"),
              0);
    sheet.grey = ReadPgm(dir.file("sheet.pgm"));
}

// The length of the shortest supplier name of W's that the judge on the chosen
// printer finds too long to print legibly; 0 when every name that fits the act is
// legible.
std::uint32_t ShortestIllegibleSupplier(Program& p) {
    ActImage image = FixedActImage();
    const std::uint32_t at = ReadU32(image, ImageRowField(1, kRowGrade)) + 4;  // past the last text, "12A"
    const std::uint32_t room = kActImageSize - at - 1;
    WriteU32(image, kImageSupplier, at);
    TextJudgeQt judge;
    auto illegible = [&](std::uint32_t n) {
        std::memset(image.bytes + at, 'W', n);
        image.bytes[at + n] = 0;
        return judge.Judge(p, image, "X").label != nullptr;
    };
    if (!illegible(room)) return 0;
    std::uint32_t lo = 1, hi = room;  // illegible(hi)
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (illegible(mid)) hi = mid;
        else lo = mid + 1;
    }
    return hi;
}

}  // namespace

// The window side of printing for real: a main window, the dialogs, the progress
// window, CUPS and the PDF page, wired into the fixture's program (with the system
// clock unless the fixture's own is to stay).
struct QtPrintRig {
    QMainWindow main;
    QtUi ui;
    ProgressQt progress{ui};
    SystemClock clock;
    CupsSpooler spooler;
    PrintPageMakerQt pages;

    explicit QtPrintRig(PrintFixture& f, bool realClock = true) {
        main.show();
        ui.SetOwner(&main);
        f.p.platform.ui = &ui;
        f.p.platform.progress = &progress;
        if (realClock) f.p.platform.clock = &clock;
        f.p.platform.spooler = &spooler;
        f.p.platform.pageMaker = &pages;
    }
};

TEST(FullPrint, TwoCopiesAndCutLineOnA4SubmittedWhileTheWindowIsOpen) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"Sheet"}));
    // "ООО "Тальвира"" as the recipient.
    PrintFixture f(
        "[Common]\r\nDst=\xCE\xCE\xCE \"\xD2\xE0\xEB\xFC\xE2\xE8\xF0\xE0\"\r\n"
        "[Print]\r\nPrinter=Sheet\r\nUsed=30\r\nTime=600000\r\n");
    QtPrintRig rig(f);
    rig.main.resize(400, 300);
    QMainWindow& main = rig.main;
    QtUi& ui = rig.ui;
    ProgressQt& progress = rig.progress;
    LoadPrinterList(f.p);
    ASSERT_EQ(f.p.print.settings.printerIndex, 1u);

    std::vector<std::string> shown;
    ui.onDialogShown = [&](QDialog& d, std::string_view name) {
        shown.emplace_back(name);
        if (name == "SETPRINTER") QTest::keyClick(&d, Qt::Key_Return);  // "Готово"
    };
    bool mainDisabled = false, windowEnabled = false, submittedWhileOpen = false;
    std::string caption;
    progress.onShown = [&](TemplateDialog& w) {
        caption = w.windowTitle().toStdString();
        auto* poll = new QTimer(&w);
        QObject::connect(poll, &QTimer::timeout, &w, [&, poll] {
            cups_job_t* jobs = nullptr;
            const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "Sheet", 0, CUPS_WHICHJOBS_ALL);
            cupsFreeJobs(n, jobs);
            if (n < 1) return;
            poll->stop();
            submittedWhileOpen = true;
            mainDisabled = !main.isEnabled();
            windowEnabled = w.isEnabled() && w.isVisible();
            QTest::keyClick(w.windowHandle(), Qt::Key_Return);  // "Готово" while learning
        });
        poll->start(5);
    };

    PrintAct(f.p);

    EXPECT_EQ(shown, std::vector<std::string>{"SETPRINTER"});
    EXPECT_EQ(caption, "     Идет распечатка акта ...");
    EXPECT_TRUE(submittedWhileOpen);
    EXPECT_TRUE(mainDisabled);
    EXPECT_TRUE(windowEnabled);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(progress.Window(), nullptr);
    EXPECT_FALSE(f.p.print.printing);
    EXPECT_EQ(f.p.print.progressResult, 1);
    EXPECT_EQ(f.p.print.settings.learnCount, 29);
    EXPECT_EQ(f.p.print.settings.timeoutMs, (f.p.print.elapsedMs + 600000u) / 2);
    printf("progress window answered after %u ms\n", f.p.print.elapsedMs);

    // The stored default is portrait A4 now.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, "Sheet", nullptr);
    ASSERT_TRUE(dest);
    EXPECT_STREQ(cupsGetOption("media", dest->num_options, dest->options), "A4");
    EXPECT_STREQ(cupsGetOption("orientation-requested", dest->num_options, dest->options), "3");
    cupsFreeDests(1, dest);

    ASSERT_TRUE(TestCups()->WaitForOutput("Sheet", 20000));
    testutil::TempDir out;
    // Rasterised at the queue's 300 dpi, without antialiasing: device pixels of the
    // printable area start at 18 pt (75 px) from the sheet's left and top edges.
    Sheet sheet;
    ASSERT_NO_FATAL_FAILURE(ReadSheet("Sheet", out, 300, sheet));
    const std::string& pdf = sheet.pdf;
    const std::string& text = sheet.text;
    std::string info;
    ASSERT_EQ(RunCommand("pdfinfo '" + pdf + "'", &info), 0) << info;
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;

    EXPECT_EQ(Count(text, "ПРИЕМО-СДАТОЧНЫЙ АКТ № 17"), 2u) << text;
    EXPECT_EQ(Count(text, "Втормет"), 2u) << text;
    EXPECT_EQ(Count(text, "Тальвира"), 2u) << text;
    EXPECT_EQ(Count(text, "A123BC"), 2u) << text;
    EXPECT_EQ(Count(text, "15400"), 2u) << text;

    const Grey& g = sheet.grey;
    // On failure the sheet is kept beside the tests for a person to look at.
    struct Keep {
        std::string from;
        ~Keep() {
            if (::testing::Test::HasFailure() || std::getenv("SKRAVEL_KEEP_SHEET"))
                RunCommand("cp '" + from + "' '" + testutil::BinaryPath("tests/print_sheet.pdf") + "'");
        }
    } keep{pdf};
    ASSERT_EQ(g.width, 2480);
    ASSERT_GE(g.height, 3508);  // 842 pt at 300 dpi: 3508.3 rows
    ASSERT_LE(g.height, 3509);
    const PrinterPage& page = f.p.render.printer;
    const PageLayout& l = page.layout;
    // The printable area, 559 x 806 pt, in pixels of 300 dpi.
    EXPECT_NEAR(page.pageWidth, 559 * 300 / 72, 1);
    EXPECT_NEAR(page.pageHeight, 806 * 300 / 72, 1);
    EXPECT_EQ(page.secondCopyTop, page.cutLineY + 1);
    constexpr int kOrigin = 75;
    const int left = kOrigin + l.tableLeft, right = kOrigin + l.tableRight;

    // The cut line: one thin row from tableLeft to tableRight, nothing beyond.
    const int cut = DarkestRowNear(g, kOrigin + static_cast<int>(page.cutLineY), left, right);
    EXPECT_GT(g.RowDark(cut, left + 1, right - 1), 0.99);
    EXPECT_LT(g.RowDark(cut - 2, left + 1, right - 1), 0.5);
    EXPECT_LT(g.RowDark(cut + 2, left + 1, right - 1), 0.5);
    EXPECT_FALSE(g.Dark(left - 3, cut));
    EXPECT_FALSE(g.Dark(right + 2, cut));

    // Two copies, one under the other: the table frame's top edge of each copy, the
    // second one secondCopyTop lower.
    const int mid0 = left + 10, mid1 = right - 10;
    const int top1 = DarkestRowNear(g, kOrigin + l.tableTop, mid0, mid1);
    const int top2 = DarkestRowNear(g, kOrigin + l.tableTop + static_cast<int>(page.secondCopyTop), mid0, mid1);
    EXPECT_GT(g.RowDark(top1, mid0, mid1), 0.99);
    EXPECT_GT(g.RowDark(top2, mid0, mid1), 0.99);
    EXPECT_NEAR(top2 - top1, static_cast<int>(page.secondCopyTop), 1);
    const int bottom2 = DarkestRowNear(g, kOrigin + l.tableBottom + static_cast<int>(page.secondCopyTop), mid0, mid1);
    EXPECT_GT(g.RowDark(bottom2, mid0, mid1), 0.99);
    // Nothing of the act below the second copy.
    const int below = kOrigin + static_cast<int>(page.secondCopyTop + page.cutLineY) + 5;
    EXPECT_EQ(g.RowDark(below, kOrigin + 5, kOrigin + page.pageWidth - 5), 0.0);
}

TEST(FullPrint, ProgressWindowKeysAndDeadline) {
    QMainWindow main;
    main.show();
    QtUi ui;
    ui.SetOwner(&main);
    ProgressQt progress(ui);
    struct Case {
        Qt::Key key;
        int answer;
    } cases[] = {{Qt::Key_Return, kProgressDone}, {Qt::Key_Escape, kProgressCancelled}};
    for (const Case& c : cases) {
        progress.Open();
        ASSERT_TRUE(progress.Window());
        EXPECT_FALSE(main.isEnabled());
        EXPECT_EQ(progress.Wait(0), kProgressNone);
        EXPECT_EQ(progress.Wait(20), kProgressNone);  // the deadline passes
        // Keys go to the window's focus widget, as the operator's would.
        QTimer::singleShot(0, progress.Window(), [&] { QTest::keyClick(progress.Window()->windowHandle(), c.key); });
        EXPECT_EQ(progress.Wait(kWaitForever), c.answer);
        progress.Close();
        EXPECT_TRUE(main.isEnabled());
        EXPECT_EQ(progress.Window(), nullptr);
    }
    // The program is asked to end while the window waits: it ends as by "Отмена".
    progress.Open();
    QTimer::singleShot(0, &main, [&] { progress.Cancel(); });
    EXPECT_EQ(progress.Wait(kWaitForever), kProgressCancelled);
    progress.Close();
    EXPECT_TRUE(main.isEnabled());

    // The buttons: "Отмена" upper, "Готово" lower.
    progress.Open();
    auto* cancel = qobject_cast<QPushButton*>(progress.Window()->Control(2));
    auto* done = qobject_cast<QPushButton*>(progress.Window()->Control(1));
    ASSERT_TRUE(cancel && done);
    EXPECT_LT(cancel->y(), done->y());
    QTimer::singleShot(0, cancel, [&] { QTest::mouseClick(cancel, Qt::LeftButton); });
    EXPECT_EQ(progress.Wait(kWaitForever), kProgressCancelled);
    progress.Close();
}

TEST(FullPrint, PrinterChoiceAndFailureNoticeOnTheQtDialogs) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"A", "BB", "Shut"}));
    ASSERT_TRUE(TestCups()->Reject("Shut"));
    PrintFixture f;
    QtPrintRig rig(f, /*realClock=*/false);
    QMainWindow& main = rig.main;
    QtUi& ui = rig.ui;
    ProgressQt& progress = rig.progress;
    LoadPrinterList(f.p);
    ASSERT_EQ(f.p.shell.printerList.count, 3u);
    std::uint32_t shut = 0;
    Find(f.p.shell.printerList, "Shut", shut);
    ASSERT_GT(shut, 0u);

    // PSELECT: every queue listed in list order, the first line preselected; the
    // operator picks the refusing queue.
    std::vector<std::string> items;
    int preselected = -2;
    std::string failQueue, failReason;
    ui.onDialogShown = [&](QDialog& d, std::string_view name) {
        if (name == "PSELECT") {
            auto* list = qobject_cast<QListWidget*>(FindControl(d, kPrinterListBox));
            ASSERT_TRUE(list);
            for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
            preselected = list->currentRow();
            EXPECT_EQ(d.focusWidget(), list);
            // Down to the refusing queue with the arrow keys, Enter chooses it.
            for (std::uint32_t i = 1; i < shut; ++i) QTest::keyClick(d.windowHandle(), Qt::Key_Down);
            QTest::keyClick(d.windowHandle(), Qt::Key_Return);
        } else if (name == "SETPRINTER") {
            QTest::keyClick(&d, Qt::Key_Return);
        } else if (name == "PRINTFAIL") {
            failQueue = qobject_cast<QLabel*>(FindControl(d, kFailQueueText))->text().toStdString();
            failReason = qobject_cast<QLabel*>(FindControl(d, kFailErrorText))->text().toStdString();
            QTest::keyClick(&d, Qt::Key_Return);
        }
    };
    ChoosePrinter(f.p);
    ASSERT_EQ(items.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(items[i], f.p.shell.printerList.At(i));
    EXPECT_EQ(preselected, 0);
    EXPECT_EQ(f.p.print.settings.printerIndex, shut);
    EXPECT_EQ(f.p.print.settings.learnCount, 30);

    PrintAct(f.p);
    EXPECT_EQ(failQueue, "Shut");
    EXPECT_NE(failReason.find("not accepting"), std::string::npos) << failReason;
    EXPECT_EQ(progress.Window(), nullptr);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(f.p.print.settings.learnCount, 30);
    EXPECT_EQ(f.p.print.settings.timeoutMs, 600000u);
}

TEST(FullPrint, SteadyWindowClosesByItselfAfterTheTimeout) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"Steady"}));
    PrintFixture f("[Print]\r\nPrinter=Steady\r\nUsed=0\r\nTime=40\r\n");
    QtPrintRig rig(f);
    QMainWindow& main = rig.main;
    QtUi& ui = rig.ui;
    ProgressQt& progress = rig.progress;
    LoadPrinterList(f.p);
    ui.onDialogShown = [](QDialog& d, std::string_view) { QTest::keyClick(&d, Qt::Key_Return); };
    bool shown = false;
    progress.onShown = [&](TemplateDialog&) { shown = true; };
    PrintAct(f.p);  // nobody answers the window
    EXPECT_TRUE(shown);
    EXPECT_EQ(f.p.print.progressResult, 1);
    EXPECT_GE(f.p.print.elapsedMs, 40u);
    EXPECT_EQ(f.p.print.settings.timeoutMs, 40u);  // closed by itself: nothing changes
    EXPECT_EQ(f.p.print.settings.printFlags & 0x07, 0);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(TestCups()->WaitForOutput("Steady", 20000));
}

// A supplier's full legal name, wider than its place on the act: preparing an act with
// it on the chosen printer's page is refused (it would need condensing below half its
// width), and an act that holds it all the same, as an act file can, prints it whole
// and condensed on both copies.
TEST(FullPrint, LongLegalNamePrintedWholeOnBothCopies) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"Long"}));
    PrintFixture f("[Print]\r\nPrinter=Long\r\nUsed=0\r\nTime=40\r\n");
    QtPrintRig rig(f);
    TextJudgeQt judge;
    f.p.platform.textJudge = &judge;
    LoadPrinterList(f.p);
    ASSERT_EQ(f.p.print.settings.printerIndex, 1u);
    std::vector<std::string> shown;
    std::string field;
    rig.ui.onDialogShown = [&](QDialog& d, std::string_view name) {
        shown.emplace_back(name);
        if (name == "TOOLONG") field = qobject_cast<QLabel*>(FindControl(d, kTooLongField))->text().toStdString();
        QTest::mouseClick(FindControl(d, 1), Qt::LeftButton);
    };

    const std::string name = FromUnicode(QString::fromUtf8(longtexts::kLegalName));
    f.p.act.draft.supplier = Append(f.p.heap, f.p.shell.supplierList, name.c_str());
    f.p.act.draft.rowCount = 1;
    f.p.act.draft.rows[0] = {Append(f.p.heap, f.p.shell.gostList, "3A"), 15400, 7300, 3};
    f.p.shell.nextActNumber = 17;
    EXPECT_FALSE(AssembleImage(f.p));
    EXPECT_EQ(shown, std::vector<std::string>{"TOOLONG"});
    EXPECT_EQ(field, "Поставщик");
    EXPECT_EQ(f.p.shell.nextActNumber, 17u);

    // The act as an act file gives it: the fixed act with the long name as supplier.
    ActImage& image = f.p.act.image;
    const std::uint32_t at = ReadU32(image, kImageFreePos);
    ASSERT_LT(at + name.size() + 1 + kImageTrailerSize, kActImageSize);
    std::memcpy(image.bytes + at, name.c_str(), name.size() + 1);
    WriteU32(image, kImageSupplier, at);
    WriteU32(image, kImageFreePos, at + static_cast<std::uint32_t>(name.size()) + 1);
    shown.clear();
    PrintAct(f.p);
    EXPECT_EQ(shown, std::vector<std::string>{"SETPRINTER"});
    ASSERT_TRUE(TestCups()->WaitForOutput("Long", 20000));
    testutil::TempDir out;
    Sheet sheet;
    ASSERT_NO_FATAL_FAILURE(ReadSheet("Long", out, 300, sheet));
    const std::string& text = sheet.text;
    EXPECT_EQ(Count(text, longtexts::kLegalName), 2u) << text;
    EXPECT_EQ(Count(text, "ПРИЕМО-СДАТОЧНЫЙ АКТ № 17"), 2u) << text;

    // On the sheet (at the queue's 300 dpi, the printable area 75 px from the edges)
    // the name's ink stays left of the act's right edge on both copies, and fills its
    // room: condensed, not cut (pdftotext would give a text running off the page too).
    const Grey& g = sheet.grey;
    ASSERT_EQ(g.width, 2480);
    const PageLayout& l = f.p.render.printer.layout;
    constexpr int kOrigin = 75;
    for (const std::uint32_t copyTop : {f.p.render.printer.firstCopyTop, f.p.render.printer.secondCopyTop}) {
        SCOPED_TRACE(copyTop);
        int rightmost = -1;
        const int top = kOrigin + static_cast<int>(copyTop) + l.supplierTop;
        for (int y = top; y < top + (l.contractTop - l.supplierTop); ++y)
            for (int x = kOrigin + l.valueLeft; x < kOrigin + f.p.render.printer.pageWidth - 5; ++x)
                if (g.Dark(x, y) && x > rightmost) rightmost = x;
        EXPECT_LT(rightmost, kOrigin + l.tableRight);
        EXPECT_GT(rightmost, kOrigin + l.tableRight - (l.tableRight - l.valueLeft) / 20);
    }
}

// Queues reporting resolutions whose device unit makes the act taller than half a
// sheet (1440 dpi: a unit of 1) are drawn at a resolution where both copies fit; the
// 1440 dpi sheet is rasterised: both copies and the cut line are on it.
TEST(FullPrint, BothCopiesOnTheSheetAtAnyResolution) {
    REQUIRE_CUPS();
    const std::string base = testutil::ReadFile(testutil::SourcePath("tests/data/print/file-pdf.ppd"));
    ASSERT_NE(base.find("*DefaultResolution: 300dpi"), std::string::npos);
    testutil::TempDir ppds;
    RunCommand("chmod 0755 '" + ppds.path() + "'");
    struct Case {
        std::uint32_t queueDpi, drawnDpi;
    } cases[] = {{300, 300}, {720, 720}, {1000, 500}, {1440, 720}, {2400, 2400}};
    std::map<std::uint32_t, std::uint32_t> boundary;  // queue dpi: shortest illegible supplier
    ASSERT_TRUE(TestCups()->SetQueues({}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queueDpi);
        const std::string dpi = std::to_string(c.queueDpi) + "dpi";
        std::string ppd = base;
        ppd.replace(ppd.find("*DefaultResolution: 300dpi"), 26, "*DefaultResolution: " + dpi);
        ppd.replace(ppd.find("*Resolution 300dpi/300 DPI: \"<</HWResolution[300 300]>>setpagedevice\""), 68,
                    "*Resolution " + dpi + "/" + std::to_string(c.queueDpi) + " DPI: \"<</HWResolution[" +
                        std::to_string(c.queueDpi) + " " + std::to_string(c.queueDpi) + "]>>setpagedevice\"");
        // Appended, not "R" + std::to_string(...): GCC 12 at -O3 takes that for an
        // overlapping copy (a false -Wrestrict).
        std::string queue = "R";
        queue += std::to_string(c.queueDpi);
        testutil::WriteFile(ppds.file(queue + ".ppd"), ppd);
        RunCommand("chmod 0644 '" + ppds.file(queue + ".ppd") + "'");
        ASSERT_TRUE(TestCups()->AddQueue(queue, ppds.file(queue + ".ppd")));

        CupsSpooler spooler;
        PrintPageMakerQt pages;
        std::string error;
        auto printer = spooler.Open(queue, error);
        ASSERT_TRUE(printer) << error;
        EXPECT_EQ(printer->Defaults().dpiY, c.queueDpi);
        printer.reset();

        PrintFixture f("[Print]\r\nPrinter=" + queue + "\r\nUsed=30\r\nTime=600000\r\n");
        f.p.platform.spooler = &spooler;
        f.p.platform.pageMaker = &pages;
        LoadPrinterList(f.p);
        ASSERT_GT(f.p.print.settings.printerIndex, 0u);
        // The texts are judged at prepare time on the sheet as it is drawn.
        boundary[c.queueDpi] = ShortestIllegibleSupplier(f.p);
        PrintAct(f.p);
        EXPECT_EQ(f.p.print.progressResult, 1);
        const PrinterPage& page = f.p.render.printer;
        // The act at the drawn resolution: 2540 / dpi hundredths of a millimetre a pixel.
        EXPECT_EQ(page.cutLineY, 11800u / std::max(2540u / c.drawnDpi, 1u));
        EXPECT_LE(static_cast<std::int64_t>(page.secondCopyTop + page.cutLineY), page.pageHeight);
        ASSERT_TRUE(TestCups()->WaitForOutput(queue, 20000));
        if (c.queueDpi != 1440) continue;

        // 1440 dpi, drawn at 720: rasterised at 180 dpi, a quarter of the drawn pixels;
        // the printable area starts 18 pt (45 px) from the sheet's edges.
        testutil::TempDir out;
        Sheet sheet;
        ASSERT_NO_FATAL_FAILURE(ReadSheet(queue, out, 180, sheet));
        EXPECT_EQ(Count(sheet.text, "ПРИЕМО-СДАТОЧНЫЙ АКТ № 17"), 2u) << sheet.text;
        EXPECT_EQ(Count(sheet.text, "Втормет"), 2u) << sheet.text;
        const Grey& g = sheet.grey;
        ASSERT_EQ(g.width, 1488);  // 595 pt at 180 dpi
        constexpr int kOrigin = 45;
        const PageLayout& l = page.layout;
        auto px = [](std::int64_t device) { return static_cast<int>(device / 4); };
        const int left = kOrigin + px(l.tableLeft), right = kOrigin + px(l.tableRight);
        const int cut = DarkestRowNear(g, kOrigin + px(page.cutLineY), left, right);
        EXPECT_GT(g.RowDark(cut, left + 1, right - 1), 0.99);
        const int mid0 = left + 5, mid1 = right - 5;
        const int top1 = DarkestRowNear(g, kOrigin + px(l.tableTop), mid0, mid1);
        const int top2 = DarkestRowNear(g, kOrigin + px(l.tableTop + page.secondCopyTop), mid0, mid1);
        const int bottom2 = DarkestRowNear(g, kOrigin + px(l.tableBottom + page.secondCopyTop), mid0, mid1);
        EXPECT_GT(g.RowDark(top1, mid0, mid1), 0.99);
        EXPECT_GT(g.RowDark(top2, mid0, mid1), 0.99);
        EXPECT_GT(g.RowDark(bottom2, mid0, mid1), 0.99);
        EXPECT_LT(bottom2, g.height - kOrigin);  // inside the printable area of the sheet
        EXPECT_LT(cut, top2);
    }
    // 1440 dpi is judged as the 720 dpi sheet it is printed on.
    EXPECT_GT(boundary[720], 0u);
    EXPECT_EQ(boundary[1440], boundary[720]);
}
