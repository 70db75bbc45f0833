// The register window "Журнал актов" in the whole program, driven by the keyboard
// only: a real SQLite register in a temporary directory, the real dialogs, file
// dialogs and progress window, prints onto a file queue of a private CUPS daemon,
// and the files the window writes read back (PDF through pdftotext).
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "act/act_image.h"
#include "act/register_hooks.h"
#include "common/memory_register.h"
#include "platform/save_file.h"
#include "print/print_test_env.h"
#include "qt/register_window_qt.h"
#include "qt/register_worker_qt.h"
#include "register/register_cli.h"
#include "register/register_fixture.h"
#include "render/preview.h"
#include "resources/ids.h"
#include "shell/harness.h"
#include "shell/register_actions.h"

namespace {

using testutil::RunCommand;

using regtest::RawDb;
using regtest::Row;

using testutil::Count;
using testutil::PdfText;

struct KeptAct {
    std::uint32_t number;
    int monthsBack;  // 0: this month
    int day;
    const char* supplier;
    const char* contract;
    const char* vehicle;
    std::vector<Row> rows;
};

// clang-format off
// Contamination 0 throughout: each row's net weight is gross - tare.
const KeptAct kActs[] = {
    {90,  1, 20, "ООО «Вторчермет»", "Д-15/2026", "А123ВС 77", {{"3А", 9000, 4000, 0}}},
    {101, 0, 1,  "ООО «Вторчермет»", "Д-15/2026", "А123ВС 77", {{"3А", 15400, 5200, 0}}},
    {102, 0, 2,  "ВТОРМЕТ-ЮГ",       nullptr,     "B777OP",    {{"5А", 8000, 3000, 0}, {"3А", 4000, 1000, 0}}},
    {103, 0, 3,  "Металлобаза",      "K-7",       "a123bc",    {{"12А", 6000, 2000, 0}}},
};
// clang-format on

LocalDateTime MonthsBack(LocalDateTime t, int back, int day) {
    t.month -= back;
    while (t.month < 1) {
        t.month += 12;
        --t.year;
    }
    t.day = day;
    t.hour = 8;
    t.minute = 0;
    return t;
}

// A program directory with a register of the acts above (act 101 printed once), each
// recorded with `recipient` (UTF-8), and the queue `queue` chosen, with a learned
// timeout of 300 ms.
struct Session {
    testutil::TempDir dir;
    shelltest::Harness h;
    LocalDateTime now = SystemClock().Now();
    std::map<std::uint32_t, ActImage> images;

    explicit Session(const std::string& queue = "RegSheet", const std::string& recipient = "") {
        h.p.shell.useRegister = true;
        testutil::WriteFile(dir.file("skravel.prm"),
                            "[Common]\r\nGCnt=0\r\nExec=0\r\nDst=\xCE\xCE\xCE \"\xD2\xE0\xEB\xFC\xE2\xE8\xF0\xE0\"\r\n"
                            "Nmb=500\r\nMode=4\r\n[Print]\r\nPrinter=" +
                                queue + "\r\nUsed=0\r\nTime=300\r\n");
        ProfileStore store;
        IniAccess ini;
        ini.store = &store;
        RegisterSealStore seal;
        seal.ini = &ini;
        seal.settingsPath = dir.file("skravel.prm");
        RegisterOpen result;
        std::string error;
        auto reg = SqliteRegister::Open(dir.file("skravel.db"), RegisterCreate::Now, seal, &result, &error);
        if (!reg) ADD_FAILURE() << error;
        for (const KeptAct& a : kActs) {
            const LocalDateTime at = MonthsBack(now, a.monthsBack, a.day);
            const ActImage image = testutil::MakeActImage(a.number, Utf8From1251(ActDateText(at)).c_str(), a.supplier,
                                                          a.contract, a.vehicle, a.rows);
            images[a.number] = image;
            EXPECT_TRUE(reg->RecordAct(RegisterEntryKind::Prepared, image, recipient, at, ""));
            if (a.number == 101) {
                EXPECT_TRUE(reg->RecordEvent(RegisterEntryKind::Printed, image, at, queue));
            }
        }
        // Files chosen in the file dialogs are typed into their name field, over the
        // name the dialog proposes.
        h.services.fileChooser.onDialogShown = [this](QFileDialog& d) {
            h.shown.emplace_back("FileDialog");
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!edit || nextFile.empty()) {
                d.reject();
                return;
            }
            proposed.push_back(edit->text().toStdString());
            // Several names are picked in the dialog's list, which is read in the
            // background: the folder's files are listed first.
            if (nextFile.find('"') != std::string::npos) {
                auto* view = d.findChild<QAbstractItemView*>(QStringLiteral("listView"));
                EXPECT_TRUE(view && QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) > 0; }));
            }
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, QString::fromStdString(nextFile));
            QTest::keyClick(edit, Qt::Key_Return);
            if (d.isVisible()) {
                ADD_FAILURE() << "the file dialog is still open";
                d.reject();
            }
        };
    }

    // The names the file dialogs proposed.
    std::vector<std::string> proposed;
    // What the next file dialog is answered with (empty: cancelled).
    std::string nextFile;

    // Runs fn in the program's window; the program then ends by F10 (also after a
    // failed assertion in fn).
    void Run(const std::function<void(MainWindow&)>& fn) {
        h.Run(dir.path(), [&fn](MainWindow& w) {
            fn(w);
            if (w.Destroyed()) return;
            if (w.Register()) w.Register()->Close();
            shelltest::PressF10(w);
        });
    }

    // The register as the program left it.
    std::unique_ptr<SqliteRegister> Reopen() {
        return SqliteRegister::Open(dir.file("skravel.db"), RegisterCreate::Never, {}, nullptr, nullptr);
    }
};

QWidget* Focus() { return QApplication::focusWidget(); }

using shelltest::Type;

// F4 in the main window; the register window, active.
RegisterView* OpenRegister(MainWindow& w) {
    shelltest::PressKey(w, Qt::Key_F4);
    RegisterView* d = w.Register() ? w.Register()->View() : nullptr;
    shelltest::Activate(d);
    return d;
}

// Moves the keyboard focus with Tab until it is on control `id`.
bool TabTo(RegisterView& d, int id) {
    if (!Focus() || Focus()->window() != &d) shelltest::Activate(&d);
    for (int i = 0; i < 40 && Focus() != d.Control(id); ++i) QTest::keyClick(Focus() ? Focus() : &d, Qt::Key_Tab);
    return Focus() == d.Control(id);
}

// Presses a push button of the window from the keyboard: Tab to it, Enter.
void Press(RegisterView& d, int id) {
    ASSERT_TRUE(TabTo(d, id)) << id;
    QTest::keyClick(Focus(), Qt::Key_Return);
}

// Waits until the list's answers have arrived.
void Settle(MainWindow& w) {
    RegisterListModel* m = w.Register()->Model();
    EXPECT_TRUE(QTest::qWaitFor([m] { return m->Idle(); }, 10000));
}

// A cell once its page has been read.
std::string Cell(MainWindow& w, int row, int column) {
    const QModelIndex index = w.Register()->Model()->index(row, column);
    index.data();
    Settle(w);
    return index.data().toString().toStdString();
}

// The act numbers the window lists, top to bottom.
std::vector<std::uint32_t> Listed(MainWindow& w) {
    Settle(w);
    std::vector<std::uint32_t> out;
    RegisterListModel* m = w.Register()->Model();
    for (int r = 0; r < m->rowCount(); ++r) {
        // Appended, not "0" + Cell(...): GCC 12 at -O3 takes that for an overlapping
        // copy (a false -Wrestrict). The leading 0 reads an empty cell as 0.
        std::string cell = "0";
        cell += Cell(w, r, 0);
        out.push_back(std::stoul(cell));
    }
    return out;
}

// Types the first of the month before into the period's first field; what was typed.
std::string TypeFromMonthBefore(RegisterView& d, const LocalDateTime& now) {
    EXPECT_TRUE(TabTo(d, kRegFromDate));
    const LocalDateTime before = MonthsBack(now, 1, 1);
    char from[32];
    std::snprintf(from, sizeof from, "%02d.%02d.%04d", before.day, before.month, before.year);
    QTest::keyClick(Focus(), Qt::Key_Home);
    QTest::keyClicks(Focus(), QString::fromLatin1(from));
    return from;
}

void TypeSearch(RegisterView& d, const QString& text) {
    ASSERT_TRUE(TabTo(d, kRegSearchField));
    auto* edit = qobject_cast<QLineEdit*>(d.Control(kRegSearchField));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    Type(edit, text);
}

// A register that answers the list's questions (count, page, summary) only after a
// while, and notes every search it was asked and whether any call came from the
// user-interface thread.
class SlowRegister final : public ActRegister {
public:
    explicit SlowRegister(ActRegister& inner) : inner_(inner) {}

    // Every question waits this long; a search named here waits its own time.
    std::atomic<int> delayMs{0};
    void DelaySearch(const std::string& utf8, int ms) {
        const std::lock_guard<std::mutex> lock(mutex_);
        searchDelay_[utf8] = ms;
    }
    std::set<std::string> Asked() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return asked_;
    }
    bool CalledOnUiThread() const { return onUiThread_; }

    bool RecordAct(RegisterEntryKind kind, const ActImage& image, const std::string& recipient,
                   const LocalDateTime& moment, const std::string& detail) override {
        Note();
        return inner_.RecordAct(kind, image, recipient, moment, detail);
    }
    bool RecordEvent(RegisterEntryKind kind, const ActImage& image, const LocalDateTime& moment,
                     const std::string& detail) override {
        Note();
        return inner_.RecordEvent(kind, image, moment, detail);
    }
    bool FindNumber(std::uint32_t number, int year, RegisterAct* found) override {
        Note();
        return inner_.FindNumber(number, year, found);
    }
    bool ContainsImage(const ActImage& image) override {
        Note();
        return inner_.ContainsImage(image);
    }
    bool AnnulAct(std::int64_t entry, const std::string& reason, const LocalDateTime& moment) override {
        Note();
        return inner_.AnnulAct(entry, reason, moment);
    }
    std::vector<RegisterAct> Query(const RegisterFilter& filter, std::uint32_t offset, std::uint32_t limit) override {
        Wait(filter);
        return inner_.Query(filter, offset, limit);
    }
    std::uint64_t Count(const RegisterFilter& filter) override {
        Wait(filter);
        return inner_.Count(filter);
    }
    bool Fetch(std::int64_t entry, RegisterAct* act, ActImage* image) override {
        Note();
        return inner_.Fetch(entry, act, image);
    }
    bool ForEach(const RegisterFilter& filter, const std::function<bool(const RegisterAct&)>& each) override {
        Note();
        return inner_.ForEach(filter, each);
    }
    RegisterSummary Summarize(const RegisterFilter& filter) override {
        Wait(filter);
        return inner_.Summarize(filter);
    }
    RegisterCheck Verify() override {
        Note();
        return inner_.Verify();
    }
    std::int64_t EntryCount() override {
        Note();
        return inner_.EntryCount();
    }
    std::uint32_t UnsealedPreparedNumber() override {
        Note();
        return inner_.UnsealedPreparedNumber();
    }
    std::string LastError() const override { return inner_.LastError(); }

private:
    void Note() {
        if (std::this_thread::get_id() == ui_) onUiThread_ = true;
    }
    void Wait(const RegisterFilter& filter) {
        Note();
        int ms = delayMs;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            asked_.insert(filter.search);
            if (auto it = searchDelay_.find(filter.search); it != searchDelay_.end()) ms = it->second;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

    ActRegister& inner_;
    const std::thread::id ui_ = std::this_thread::get_id();
    std::atomic<bool> onUiThread_{false};
    std::mutex mutex_;
    std::map<std::string, int> searchDelay_;
    std::set<std::string> asked_;
};

}  // namespace

TEST(RegisterWindow, F4OpensTheMonthNewestFirstAndFiltersAsOneTypes) {
    Session s;
    s.Run([&](MainWindow& w) {
        RegisterView* d = OpenRegister(w);
        ASSERT_TRUE(d) << ::testing::PrintToString(s.h.shown);
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(d->isModal());
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Журнал актов"));
        EXPECT_EQ(Focus(), d->Control(kRegSearchField));
        // The current month, newest first; act 90 of the month before is not shown.
        EXPECT_EQ(Listed(w), (std::vector<std::uint32_t>{103, 102, 101}));
        const char* headings[] = {"№",       "Дата",       "Время",      "Поставщик",
                                  "Договор", "Автомашина", "Нетто (кг)", "Напечатан"};
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(w.Register()->Model()->headerData(c, Qt::Horizontal).toString().toStdString(), headings[c]);
        }
        char day[32];
        std::snprintf(day, sizeof day, "01.%02d.%04d", s.now.month, s.now.year);
        const std::vector<std::string> row101 = {"101",       day,         "08:00", "ООО «Вторчермет»",
                                                 "Д-15/2026", "А123ВС 77", "10200", "да"};
        for (int c = 0; c < 8; ++c) EXPECT_EQ(Cell(w, 2, c), row101[static_cast<std::size_t>(c)]) << c;
        EXPECT_EQ(Cell(w, 0, 7), "нет");
        EXPECT_EQ(Cell(w, 1, 4), "");
        EXPECT_EQ(d->Text(kRegCountText), "Актов: 3");

        // Each keystroke filters; Cyrillic and Latin letters in either case, a Latin
        // letter finding the Cyrillic one it looks like and the other way round.
        struct Case {
            const char* typed;
            std::vector<std::uint32_t> listed;
        };
        const Case cases[] = {
            {"втор", {102, 101}},   {"ВТОР", {102, 101}},   {"вТоРмЕт-юг", {102}},   {"д-15", {101}},
            {"A123BC", {103, 101}}, {"а123вс", {103, 101}}, {"10", {103, 102, 101}}, {"102", {102}},
            {"k-7", {103}},         {"нет такого", {}},     {"", {103, 102, 101}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            TypeSearch(*d, QString::fromUtf8(c.typed));
            EXPECT_EQ(Listed(w), c.listed);
        }
        // Letter by letter: the list follows every key.
        TypeSearch(*d, QString());
        auto* edit = qobject_cast<QLineEdit*>(d->Control(kRegSearchField));
        for (const auto& [typed, listed] :
             std::vector<std::pair<QString, std::vector<std::uint32_t>>>{{QStringLiteral("в"), {103, 102, 101}},
                                                                         {QStringLiteral("т"), {102, 101}},
                                                                         {QStringLiteral("о"), {102, 101}},
                                                                         {QStringLiteral("р"), {102, 101}},
                                                                         {QStringLiteral("м"), {102}}}) {
            Type(edit, typed);
            EXPECT_EQ(Listed(w), listed) << edit->text().toStdString();
        }

        // Letters typed in the list go on in the search field.
        TypeSearch(*d, QString());
        ASSERT_TRUE(TabTo(*d, kRegActList));
        Type(Focus(), QStringLiteral("МЕТА"));
        EXPECT_EQ(Focus(), d->Control(kRegSearchField));
        EXPECT_EQ(Listed(w), (std::vector<std::uint32_t>{103}));

        // The period: from the first of the month before, act 90 appears (last, oldest).
        TypeSearch(*d, QString());
        const std::string from = TypeFromMonthBefore(*d, s.now);
        EXPECT_EQ(d->Text(kRegFromDate), from);
        EXPECT_EQ(Listed(w), (std::vector<std::uint32_t>{103, 102, 101, 90}));
        EXPECT_EQ(d->Text(kRegCountText), "Актов: 4");

        // An act recorded meanwhile (here by another connection) shows after the next
        // command of the main window, the selected row kept.
        {
            auto other = s.Reopen();
            const LocalDateTime at = MonthsBack(s.now, 0, 10);
            ASSERT_TRUE(other->RecordAct(RegisterEntryKind::Imported,
                                         testutil::MakeActImage(104, Utf8From1251(ActDateText(at)).c_str(), "Новый",
                                                                nullptr, nullptr, {{"3А", 2000, 500, 0}}),
                                         "", at, ""));
        }
        w.Register()->List()->selectRow(1);
        shelltest::PressKey(w, Qt::Key_F3);  // NEWNUMBER, answered
        EXPECT_EQ(Listed(w), (std::vector<std::uint32_t>{104, 103, 102, 101, 90}));
        EXPECT_EQ(w.Register()->List()->currentIndex().row(), 1);
        shelltest::Activate(d);

        // Esc closes the window; F4 opens it again as it was left.
        QTest::keyClick(Focus(), Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        d = OpenRegister(w);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(Listed(w), (std::vector<std::uint32_t>{104, 103, 102, 101, 90}));
        QTest::keyClick(Focus(), Qt::Key_Escape);
    });
    EXPECT_TRUE(s.h.windowShown);
}

// Enter on an act makes it the current act as restoring its file would: the preview
// shows it, F5 prints it (a reprint: the act's second print) and F8 saves it.
TEST(RegisterWindow, EnterMakesTheActCurrentAndF5PrintsItAgain) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"RegSheet"}));
    Session s;
    std::string printed, summaryPrinted;
    s.Run([&](MainWindow& w) {
        RegisterView* d = OpenRegister(w);
        ASSERT_TRUE(d);
        TypeSearch(*d, QStringLiteral("вторч"));
        EXPECT_EQ(Listed(w), (std::vector<std::uint32_t>{101}));
        QTest::keyClick(Focus(), Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
        EXPECT_TRUE(s.h.p.shell.stateFlags & kActShown);
        EXPECT_EQ(std::memcmp(s.h.p.act.image.bytes, s.images[101].bytes, sizeof(ActImage)), 0);
        EXPECT_EQ(s.h.p.shell.nextActNumber, 500u);
        for (int c : {kCmdSave, kCmdSavePdf, kCmdChoosePrinter, kCmdPrint}) EXPECT_TRUE(w.Action(c)->isEnabled()) << c;
        EXPECT_NE(s.h.p.render.preview.bits, nullptr);

        shelltest::PressKey(w, Qt::Key_F5);
        EXPECT_EQ(s.h.p.print.progressResult, 1);
        if (TestCups()->WaitForOutput("RegSheet", 20000)) PdfText(TestCups()->OutputOf("RegSheet"), &printed);
        testutil::WriteFile(TestCups()->OutputOf("RegSheet"), "");

        // The summary of the month on the same printer, through the same steps.
        d = OpenRegister(w);
        TypeSearch(*d, QString());
        Press(*d, kRegPrintSummaryButton);
        if (TestCups()->WaitForOutput("RegSheet", 20000)) PdfText(TestCups()->OutputOf("RegSheet"), &summaryPrinted);
        shelltest::Activate(d);
        QTest::keyClick(Focus(), Qt::Key_Escape);
    });
    EXPECT_EQ(Count(printed, "ПРИЕМО-СДАТОЧНЫЙ АКТ № 101"), 2u) << printed;
    EXPECT_EQ(Count(printed, "Вторчермет"), 2u) << printed;
    EXPECT_NE(summaryPrinted.find("Актов: 3, нетто: 22200 кг"), std::string::npos) << summaryPrinted;
    EXPECT_EQ(s.h.Count("SETPRINTER"), 1);

    // Recorded as a print of the act already kept: still four acts, act 101 printed twice.
    auto reg = s.Reopen();
    ASSERT_TRUE(reg);
    RegisterFilter all;
    EXPECT_EQ(reg->Count(all), 4u);
    all.search = "101";
    const std::vector<RegisterAct> acts = reg->Query(all, 0, 10);
    ASSERT_EQ(acts.size(), 1u);
    EXPECT_EQ(acts[0].printCount, 2u);
    EXPECT_EQ(reg->Verify().result, RegisterCheck::Result::Intact);
}

// "Сводка" in the window, as PDF; the act as PDF (both copies); CSV of the acts shown.
TEST(RegisterWindow, SummaryActPdfAndCsvOfTheActsShown) {
    // A recipient so long that the act draws it condensed to little more than half,
    // recorded with the acts (an act of the register is drawn with its own) and in Dst.
    Session s("RegSheet",
              "ООО \"Тальвира\" Уральский комбинат вторичных ресурсов и переработки металлолома, филиал № 2 "
              "города Екатеринбурга, отделение по приему лома");
    {
        std::string prm = testutil::ReadFile(s.dir.file("skravel.prm"));
        const std::size_t from = prm.find("Dst="), to = prm.find("\r\n", from);
        prm.replace(from, to - from,
                    "Dst=\xCE\xCE\xCE \"\xD2\xE0\xEB\xFC\xE2\xE8\xF0\xE0\" \xD3\xF0\xE0\xEB\xFC\xF1\xEA\xE8\xE9 "
                    "\xEA\xEE\xEC\xE1\xE8\xED\xE0\xF2 \xE2\xF2\xEE\xF0\xE8\xF7\xED\xFB\xF5 "
                    "\xF0\xE5\xF1\xF3\xF0\xF1\xEE\xE2 \xE8 \xEF\xE5\xF0\xE5\xF0\xE0\xE1\xEE\xF2\xEA\xE8 "
                    "\xEC\xE5\xF2\xE0\xEB\xEB\xEE\xEB\xEE\xEC\xE0, \xF4\xE8\xEB\xE8\xE0\xEB \xB9 2 "
                    "\xE3\xEE\xF0\xEE\xE4\xE0 \xC5\xEA\xE0\xF2\xE5\xF0\xE8\xED\xE1\xF3\xF0\xE3\xE0, "
                    "\xEE\xF2\xE4\xE5\xEB\xE5\xED\xE8\xE5 \xEF\xEE \xEF\xF0\xE8\xE5\xEC\xF3 \xEB\xEE\xEC\xE0");
        testutil::WriteFile(s.dir.file("skravel.prm"), prm);
    }
    std::string summary, searched;
    s.Run([&](MainWindow& w) {
        RegisterView* d = OpenRegister(w);
        ASSERT_TRUE(d);
        Press(*d, kRegSummaryButton);
        summary = qobject_cast<QPlainTextEdit*>(d->Control(kRegSummaryText))->toPlainText().toStdString();

        s.nextFile = "svodka.pdf";
        Press(*d, kRegSummaryPdfButton);
        shelltest::Activate(d);

        // Act 102 (second row) as PDF.
        ASSERT_TRUE(TabTo(*d, kRegActList));
        QTest::keyClick(Focus(), Qt::Key_Down);
        s.nextFile = "akt102";                                           // the dialog adds .pdf
        QTest::keyClick(d->windowHandle(), Qt::Key_P, Qt::AltModifier);  // "Акт в &PDF" from the list
        // A button's access key presses it as a click does, a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&s] { return s.proposed.size() == 2; }, 2000));
        shelltest::Activate(d);

        // The acts shown: those of "втор", oldest first, one line per table row.
        TypeSearch(*d, QStringLiteral("ВТОР"));
        Press(*d, kRegSummaryButton);
        searched = qobject_cast<QPlainTextEdit*>(d->Control(kRegSummaryText))->toPlainText().toStdString();
        s.nextFile = "akty.csv";
        Press(*d, kRegExportButton);
        shelltest::Activate(d);
        QTest::keyClick(Focus(), Qt::Key_Escape);
    });
    for (const char* line : {"Актов: 3, нетто: 22200 кг", "По маркам:", "  12А — актов: 1, нетто: 4000 кг",
                             "  3А — актов: 2, нетто: 13200 кг", "  5А — актов: 1, нетто: 5000 кг", "По поставщикам:",
                             "  ВТОРМЕТ-ЮГ — актов: 1, нетто: 8000 кг", "  Металлобаза — актов: 1, нетто: 4000 кг",
                             "  ООО «Вторчермет» — актов: 1, нетто: 10200 кг"}) {
        EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;
    }
    EXPECT_EQ(summary.find("Поиск"), std::string::npos) << summary;
    EXPECT_NE(searched.find("\nПоиск: «ВТОР»\nАктов: 2, нетто: 18200 кг\n"), std::string::npos) << searched;
    char period[64];
    std::snprintf(period, sizeof period, "%04d-%02d-01_%04d-%02d-", s.now.year, s.now.month, s.now.year, s.now.month);
    ASSERT_EQ(s.proposed.size(), 3u);
    EXPECT_EQ(s.proposed[0].rfind(std::string("svodka_") + period, 0), 0u) << s.proposed[0];
    EXPECT_EQ(s.proposed[1], "akt102");
    EXPECT_EQ(s.proposed[2].rfind(std::string("akty_") + period, 0), 0u) << s.proposed[2];
    std::string summaryPdf;
    PdfText(s.dir.file("svodka.pdf"), &summaryPdf);
    EXPECT_NE(summaryPdf.find("Актов: 3, нетто: 22200 кг"), std::string::npos) << summaryPdf;
    EXPECT_NE(summaryPdf.find("ВТОРМЕТ-ЮГ"), std::string::npos) << summaryPdf;
    // Shown, printed or saved, a summary ends with the register's state.
    for (const std::string* text : {&summary, &summaryPdf}) {
        EXPECT_NE(text->find("Состояние журнала актов: записей 5, контрольный код " + s.Reopen()->ControlCodeOf(5)),
                  std::string::npos)
            << *text;
    }

    std::string act;
    PdfText(s.dir.file("akt102.pdf"), &act);
    EXPECT_EQ(Count(act, "ПРИЕМО-СДАТОЧНЫЙ АКТ № 102"), 2u) << act;
    EXPECT_EQ(Count(act, "ВТОРМЕТ-ЮГ"), 2u) << act;
    EXPECT_EQ(Count(act, "Тальвира"), 2u) << act;
    std::string info;
    RunCommand("pdfinfo '" + s.dir.file("akt102.pdf") + "'", &info);
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
    // Both documents are PDF/A-1b with their title and producer, and their text,
    // the condensed recipient too, reads back with its word spaces in content order.
    for (const auto& [file, title] : {std::pair{"akt102.pdf", "Приемо-сдаточный акт № 102 от "},
                                      std::pair{"svodka.pdf", "Сводка журнала актов за период с "}}) {
        SCOPED_TRACE(file);
        RunCommand("pdfinfo -meta '" + s.dir.file(file) + "'", &info);
        EXPECT_NE(info.find("pdfaid:part=\"1\""), std::string::npos) << info;
        EXPECT_NE(info.find("pdfaid:conformance=\"B\""), std::string::npos) << info;
        RunCommand("pdfinfo '" + s.dir.file(file) + "'", &info);
        EXPECT_NE(info.find(std::string("Title:           ") + title), std::string::npos) << info;
        EXPECT_NE(info.find("Producer:        Qt"), std::string::npos) << info;
        EXPECT_NE(info.find("Creator:         skravel"), std::string::npos) << info;
    }
    std::string raw;
    RunCommand("pdftotext -raw '" + s.dir.file("akt102.pdf") + "' -", &raw);
    EXPECT_EQ(Count(raw,
                    "ООО \"Тальвира\" Уральский комбинат вторичных ресурсов и переработки металлолома, филиал № 2 "
                    "города Екатеринбурга, отделение по приему лома"),
              2u)
        << raw;

    char day[32];
    std::snprintf(day, sizeof day, "%02d.%04d", s.now.month, s.now.year);
    const std::string d = day;
    EXPECT_EQ(testutil::ReadFile(s.dir.file("akty.csv")),
              "\xEF\xBB\xBF"
              "Номер;Дата;Время;Поставщик;Договор;Автомашина;Марка;Брутто, кг;Тара, кг;Засор, %;Нетто, кг;Состояние\r\n"
              "101;01." +
                  d +
                  ";08:00;ООО «Вторчермет»;Д-15/2026;А123ВС 77;3А;15400;5200;0;10200;действует\r\n"
                  "102;02." +
                  d +
                  ";08:00;ВТОРМЕТ-ЮГ;;B777OP;5А;8000;3000;0;5000;действует\r\n"
                  "102;02." +
                  d + ";08:00;ВТОРМЕТ-ЮГ;;B777OP;3А;4000;1000;0;3000;действует\r\n");
}

// Once shown, the summary follows the list: a new search, a new period, an import and
// an act recorded meanwhile each make it again for the acts the list then shows, and
// its PDF is the summary shown.
TEST(RegisterWindow, TheSummaryFollowsTheList) {
    Session s;
    const LocalDateTime at = MonthsBack(s.now, 0, 4);
    testutil::WriteFile(s.dir.file("new._am"), regtest::ActFileBytes(testutil::MakeActImage(
                                                   201, Utf8From1251(ActDateText(at)).c_str(), "Новый поставщик",
                                                   nullptr, nullptr, {{"3А", 2000, 500, 1}})));
    const std::string newNet = std::to_string(NetWeight(2000, 500, 1));
    std::string pdf;
    s.Run([&](MainWindow& w) {
        RegisterView* d = OpenRegister(w);
        ASSERT_TRUE(d);
        auto* box = qobject_cast<QPlainTextEdit*>(d->Control(kRegSummaryText));
        const auto shows = [&](const std::string& text) {
            return QTest::qWaitFor(
                [&] {
                    return box->toPlainText().toStdString().find(text) != std::string::npos &&
                           w.Register()->Model()->Idle();
                },
                10000);
        };
        // Not asked for yet: nothing is made.
        TypeSearch(*d, QStringLiteral("втор"));
        Settle(w);
        EXPECT_EQ(box->toPlainText(), QString());
        Press(*d, kRegSummaryButton);
        EXPECT_TRUE(shows("Поиск: «втор»\nАктов: 2, нетто: 18200 кг\n")) << box->toPlainText().toStdString();
        TypeSearch(*d, QStringLiteral("мета"));
        EXPECT_TRUE(shows("Поиск: «мета»\nАктов: 1, нетто: 4000 кг\n")) << box->toPlainText().toStdString();
        TypeSearch(*d, QString());
        EXPECT_TRUE(shows("\nАктов: 3, нетто: 22200 кг\n")) << box->toPlainText().toStdString();
        // The period from the first of the month before: act 90 too.
        const std::string from = TypeFromMonthBefore(*d, s.now);
        EXPECT_TRUE(shows("\nАктов: 4, нетто: 27200 кг\n")) << box->toPlainText().toStdString();
        EXPECT_NE(box->toPlainText().toStdString().find("за период с " + from), std::string::npos);
        // An import.
        s.nextFile = "new._am";
        Press(*d, kRegImportButton);
        shelltest::Activate(d);
        EXPECT_TRUE(shows("\nАктов: 5, нетто: " + std::to_string(27200 + NetWeight(2000, 500, 1)) + " кг\n"))
            << box->toPlainText().toStdString();
        // An act recorded meanwhile, shown after the main window's next command.
        {
            auto other = s.Reopen();
            ASSERT_TRUE(other->RecordAct(RegisterEntryKind::Imported,
                                         testutil::MakeActImage(202, Utf8From1251(ActDateText(at)).c_str(), "Другой",
                                                                nullptr, nullptr, {{"5А", 1000, 0, 0}}),
                                         "", at, ""));
        }
        shelltest::PressKey(w, Qt::Key_F3);  // NEWNUMBER, answered
        shelltest::Activate(d);
        EXPECT_TRUE(shows("\nАктов: 6, нетто: " + std::to_string(28200 + NetWeight(2000, 500, 1)) + " кг\n"))
            << box->toPlainText().toStdString();
        EXPECT_NE(box->toPlainText().toStdString().find("Состояние журнала актов: записей 7,"), std::string::npos);
        // The PDF is of the acts shown.
        TypeSearch(*d, QStringLiteral("нов"));
        EXPECT_TRUE(shows("Поиск: «нов»\nАктов: 1, нетто: " + newNet + " кг\n")) << box->toPlainText().toStdString();
        s.nextFile = "svodka.pdf";
        Press(*d, kRegSummaryPdfButton);
        shelltest::Activate(d);
        QTest::keyClick(Focus(), Qt::Key_Escape);
    });
    PdfText(s.dir.file("svodka.pdf"), &pdf);
    EXPECT_NE(pdf.find("Поиск: «нов»"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("Актов: 1, нетто: " + newNet + " кг"), std::string::npos) << pdf;
}

// A register that takes seconds to answer never holds the window: the window opens at
// once and goes on handling events, says after about a second that it is waiting,
// and shows the acts when they arrive. No call is made on the user-interface thread.
TEST(RegisterWindow, ASlowRegisterNeverHoldsTheWindow) {
    Session s;
    std::unique_ptr<SlowRegister> slow;
    s.Run([&](MainWindow& w) {
        ASSERT_TRUE(s.h.p.platform.actRegister);
        slow = std::make_unique<SlowRegister>(*s.h.p.platform.actRegister);
        s.h.p.platform.actRegister = slow.get();
        slow->delayMs = 1500;
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(20);
        RegisterView* d = OpenRegister(w);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(w.Register()->Model()->Idle());
        EXPECT_EQ(w.Register()->Model()->rowCount(), 0);
        QLabel* waiting = d->WaitingLine();
        ASSERT_TRUE(waiting);
        EXPECT_TRUE(QTest::qWaitFor([waiting] { return waiting->isVisible(); }, 5000));
        EXPECT_EQ(waiting->text().toStdString(), "Журнал актов: ожидание ответа…");
        // Meanwhile the timer kept firing: the window was never held.
        EXPECT_GT(ticks, 10);
        EXPECT_EQ(Listed(w), (std::vector<std::uint32_t>{103, 102, 101}));
        EXPECT_EQ(d->Text(kRegCountText), "Актов: 3");
        EXPECT_FALSE(waiting->isVisible());

        // The summary, asked from the window, is awaited off the user-interface thread too.
        const int before = ticks;
        Press(*d, kRegSummaryButton);
        EXPECT_GT(ticks, before + 10);
        const std::string summary =
            qobject_cast<QPlainTextEdit*>(d->Control(kRegSummaryText))->toPlainText().toStdString();
        EXPECT_NE(summary.find("Актов: 3, нетто: 22200 кг"), std::string::npos) << summary;
        EXPECT_FALSE(slow->CalledOnUiThread());
        slow->delayMs = 0;
        shelltest::Activate(d);
        QTest::keyClick(Focus(), Qt::Key_Escape);
    });
    // The program's register is its own again once the window has gone.
    EXPECT_EQ(s.h.p.platform.actRegister, slow.get());
    s.h.p.platform.actRegister = s.h.p.ownRegister.get();
}

// A newer keystroke supersedes an older query: the slow answer to "втор" never
// replaces the list of "мета" typed after it, and the searches typed while it was
// awaited are not asked at all, only the last one.
TEST(RegisterWindow, AnOlderQuerysAnswerNeverOverwritesANewerOne) {
    Session s;
    std::unique_ptr<SlowRegister> slow;
    s.Run([&](MainWindow& w) {
        slow = std::make_unique<SlowRegister>(*s.h.p.platform.actRegister);
        s.h.p.platform.actRegister = slow.get();
        RegisterView* d = OpenRegister(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(Listed(w), (std::vector<std::uint32_t>{103, 102, 101}));
        slow->DelaySearch("втор", 1200);
        TypeSearch(*d, QStringLiteral("втор"));
        // The slow answer is being worked on before the next search is typed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return slow->Asked().count("втор") > 0; }, 5000));
        // Every list the window shows from here on.
        std::vector<std::vector<std::uint32_t>> shown;
        RegisterListModel* m = w.Register()->Model();
        const QMetaObject::Connection watch = QObject::connect(m, &QAbstractItemModel::modelReset, [&] {
            std::vector<std::uint32_t> rows;
            for (int r = 0; r < m->rowCount(); ++r) rows.push_back(m->ActAt(r).number);
            shown.push_back(rows);
        });
        TypeSearch(*d, QStringLiteral("мета"));
        EXPECT_EQ(Listed(w), (std::vector<std::uint32_t>{103}));
        QObject::disconnect(watch);
        EXPECT_EQ(shown, (std::vector<std::vector<std::uint32_t>>{{103}}));
        const std::set<std::string> asked = slow->Asked();
        EXPECT_TRUE(asked.count("мета"));
        EXPECT_FALSE(asked.count("мет"));
        QTest::keyClick(Focus(), Qt::Key_Escape);
    });
    s.h.p.platform.actRegister = s.h.p.ownRegister.get();
}

// The window is laid out by Qt: on a 1280x1024 screen, resized or maximized, its list
// and summary grow with it.
TEST(RegisterWindow, TheWindowResizesAndItsListAndSummaryGrowWithIt) {
    Session s;
    s.Run([&](MainWindow& w) {
        RegisterView* d = OpenRegister(w);
        ASSERT_TRUE(d);
        QTableView* list = w.Register()->List();
        auto* summary = qobject_cast<QPlainTextEdit*>(d->Control(kRegSummaryText));
        ASSERT_TRUE(list && summary);
        EXPECT_LT(d->minimumSizeHint().width(), d->width());
        EXPECT_EQ(d->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        const int rowHeight = list->verticalHeader()->defaultSectionSize();
        const int lineHeight = summary->fontMetrics().lineSpacing();
        const int rowsBefore = list->viewport()->height() / rowHeight;
        d->resize(1280, 1024);
        QApplication::processEvents();
        EXPECT_EQ(d->size(), QSize(1280, 1024));
        const int rows = list->viewport()->height() / rowHeight;
        EXPECT_GE(rows, 28) << rowsBefore;
        EXPECT_GT(rows, rowsBefore);
        EXPECT_GE(summary->viewport()->height() / lineHeight, 10);
        d->showMaximized();
        EXPECT_TRUE(QTest::qWaitFor([d] { return d->isMaximized(); }, 2000));
        QTest::keyClick(Focus(), Qt::Key_Escape);
    });
}

// Without a register this run, F4 says so and opens nothing.
TEST(RegisterWindow, WithoutARegisterF4SaysSo) {
    Session s;
    s.h.p.shell.useRegister = false;
    std::string reason;
    s.h.answer = [&](QDialog& dlg, std::string_view name) {
        if (name == "REGOPEN")
            reason = qobject_cast<QLabel*>(FindControl(dlg, kRegisterReasonText))->text().toStdString();
        return false;
    };
    s.Run([&](MainWindow& w) {
        shelltest::PressKey(w, Qt::Key_F4);
        EXPECT_EQ(w.Register(), nullptr);
    });
    EXPECT_EQ(s.h.shown, std::vector<std::string>{"REGOPEN"});
    EXPECT_EQ(reason, "Журнал актов не открыт.");
}

// A file the window cannot write is reported with the system's reason, and nothing of
// it stays: the disk full while the CSV is written.
TEST(RegisterWindow, AFailedWriteIsReportedAndLeavesNoFile) {
    Session s;
    std::string caption, reason;
    s.h.answer = [&](QDialog& dlg, std::string_view name) {
        if (name != "MessageBox") return false;
        caption = dlg.windowTitle().toStdString();
        if (auto* box = qobject_cast<QMessageBox*>(&dlg)) reason = box->text().toStdString();
        return false;
    };
    s.Run([&](MainWindow& w) {
        RegisterView* d = OpenRegister(w);
        ASSERT_TRUE(d);
        s.nextFile = "akty.csv";
        s.h.store.SetFaultHook([](SaveStage stage) { return stage == SaveStage::kWrite ? ENOSPC : 0; });
        Press(*d, kRegExportButton);
        s.h.store.SetFaultHook(nullptr);
    });
    EXPECT_EQ(s.h.Count("MessageBox"), 1);
    EXPECT_NE(caption.find("akty.csv"), std::string::npos) << caption;
    EXPECT_EQ(reason, "На диске нет места");
    EXPECT_FALSE(testutil::FileExists(s.dir.file("akty.csv")));
}

// Several act files at once: a new one is added, a damaged one named and skipped, one
// already kept is not added twice, one with a value the input dialog refuses is named
// with it; for each act of a number already kept this year the window asks, "Нет"
// being what Enter answers.
TEST(RegisterWindow, ImportOfSeveralActFiles) {
    Session s;
    const LocalDateTime at = MonthsBack(s.now, 0, 4);
    const std::string date = Utf8From1251(ActDateText(at));
    const auto file = [&](const char* name, std::uint32_t number, const char* supplier, std::vector<Row> rows) {
        testutil::WriteFile(s.dir.file(name), regtest::ActFileBytes(testutil::MakeActImage(
                                                  number, date.c_str(), supplier, nullptr, nullptr, std::move(rows))));
    };
    file("new._am", 201, "Новый поставщик", {{"3А", 2000, 500, 1}});
    file("tare._am", 202, "Новый поставщик", {{"3А", 2000, 2500, 1}});
    file("n102a._am", 102, "Другой", {{"3А", 2000, 500, 1}});
    file("n102b._am", 102, "Третий", {{"3А", 2100, 500, 1}});
    testutil::WriteFile(s.dir.file("bad._am"), "not an act");
    testutil::WriteFile(s.dir.file("old._am"), regtest::ActFileBytes(s.images[103]));
    std::string report;
    std::vector<std::string> questions;
    s.h.answer = [&](QDialog& dlg, std::string_view name) {
        if (name == "REGIMPORTNUMBER") {
            questions.push_back(qobject_cast<QLabel*>(FindControl(dlg, kRegisterNumberText))->text().toStdString());
            // Enter for the first file (the default, "Нет"); "Да" for the second.
            if (questions.size() == 1) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            } else {
                shelltest::Click(dlg, kIdOk);
            }
            return true;
        }
        if (name != "REGIMPORT") return false;
        auto* box = qobject_cast<QPlainTextEdit*>(FindControl(dlg, kRegImportReport));
        report = box->toPlainText().toStdString();
        // Nothing of the report is cut off at the box's right edge: long lines wrap.
        EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);
        return false;
    };
    std::vector<std::uint32_t> listed;
    s.Run([&](MainWindow& w) {
        RegisterView* d = OpenRegister(w);
        ASSERT_TRUE(d);
        s.nextFile = "\"new._am\" \"bad._am\" \"old._am\" \"tare._am\" \"n102a._am\" \"n102b._am\"";
        Press(*d, kRegImportButton);
        shelltest::Activate(d);
        listed = Listed(w);
        QTest::keyClick(Focus(), Qt::Key_Escape);
    });
    EXPECT_NE(report.find("new._am: акт № 201 добавлен в журнал актов."), std::string::npos) << report;
    EXPECT_NE(report.find("bad._am: пропущен, это не файл акта"), std::string::npos) << report;
    EXPECT_NE(report.find("old._am: акт № 103 уже есть в журнале актов."), std::string::npos) << report;
    EXPECT_NE(report.find("tare._am: пропущен, в строке 1 тара 2500 кг не меньше брутто 2000 кг."), std::string::npos)
        << report;
    EXPECT_NE(report.find("n102a._am: пропущен, в журнале актов уже есть акт № 102 от "), std::string::npos) << report;
    EXPECT_NE(report.find("n102b._am: акт № 102 добавлен в журнал актов."), std::string::npos) << report;
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_NE(questions[0].find("n102a._am: акт № 102 от "), std::string::npos) << questions[0];
    EXPECT_NE(questions[0].find("n102a._am: акт № 102 от " + Utf8From1251(ActDateText(MonthsBack(s.now, 0, 2))) +
                                " уже есть в журнале актов."),
              std::string::npos)
        << questions[0];
    EXPECT_EQ(listed, (std::vector<std::uint32_t>{102, 201, 103, 102, 101}));
    auto reg = s.Reopen();
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->Count(RegisterFilter{}), 6u);
}

// The window's saves never write over the program's own files: the CSV named
// SKRAVEL.PRM, the summary's PDF named skravel.db. Each is refused with a notice and
// the files stay as they were.
TEST(RegisterWindow, SavesRefuseTheProgramsOwnFiles) {
    Session s;
    const std::string prm = testutil::ReadFile(s.dir.file("skravel.prm"));
    std::vector<std::string> refused;
    s.h.answer = [&](QDialog& dlg, std::string_view name) {
        if (name == "REGOWNFILE")
            refused.push_back(qobject_cast<QLabel*>(FindControl(dlg, kRegisterReasonText))->text().toStdString());
        return false;
    };
    std::string db;
    s.Run([&](MainWindow& w) {
        RegisterView* d = OpenRegister(w);
        ASSERT_TRUE(d);
        db = testutil::ReadFile(s.dir.file("skravel.db"));
        s.nextFile = "SKRAVEL.PRM";
        Press(*d, kRegExportButton);
        shelltest::Activate(d);
        s.nextFile = "Skravel.DB-journal";
        Press(*d, kRegSummaryPdfButton);
        shelltest::Activate(d);
        EXPECT_EQ(testutil::ReadFile(s.dir.file("skravel.db")), db);
        QTest::keyClick(Focus(), Qt::Key_Escape);
    });
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_NE(refused[0].find("SKRAVEL.PRM — файл самой программы"), std::string::npos) << refused[0];
    EXPECT_NE(refused[1].find("Skravel.DB-journal — файл самой программы"), std::string::npos) << refused[1];
    EXPECT_FALSE(testutil::FileExists(s.dir.file("SKRAVEL.PRM")));
    auto reg = s.Reopen();
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->Verify().result, RegisterCheck::Result::Intact);
}

// The list reads only the rows on the screen: a month of 5000 acts is counted, and
// one page of rows is read, at the top and again at the bottom.
TEST(RegisterWindow, TheListReadsOnlyTheRowsShown) {
    Session s;
    {
        auto reg = SqliteRegister::Open(s.dir.file("skravel.db"), RegisterCreate::Never, {}, nullptr, nullptr);
        ASSERT_TRUE(reg);
        const LocalDateTime at = MonthsBack(s.now, 0, 5);
        for (std::uint32_t n = 1000; n < 6000; ++n) {
            const ActImage image = testutil::MakeActImage(n, Utf8From1251(ActDateText(at)).c_str(), "Поставщик",
                                                          nullptr, nullptr, {{"3А", 2000, 500, 0}});
            ASSERT_TRUE(reg->RecordAct(RegisterEntryKind::Imported, image, "", at, ""));
        }
    }
    s.Run([&](MainWindow& w) {
        RegisterView* d = OpenRegister(w);
        ASSERT_TRUE(d);
        RegisterListModel* m = w.Register()->Model();
        Settle(w);
        EXPECT_EQ(m->rowCount(), 5003);
        EXPECT_LE(m->PagesRead(), 2u);
        ASSERT_TRUE(TabTo(*d, kRegActList));
        QTest::keyClick(Focus(), Qt::Key_End, Qt::ControlModifier);
        Settle(w);
        EXPECT_EQ(w.Register()->List()->currentIndex().row(), 5002);
        EXPECT_EQ(Cell(w, 5002, 0), "101");  // the oldest of the month
        EXPECT_LE(m->PagesRead(), 4u);
        QTest::keyClick(Focus(), Qt::Key_Escape);
    });
}

// Every row of a month of 43 acts, across the list's pages, in its order: newest
// first, none left blank at a page's edge.
TEST(RegisterWindow, EveryRowOfAMonthAcrossPages) {
    Session s;
    std::vector<std::uint32_t> expected;
    {
        auto reg = s.Reopen();
        ASSERT_TRUE(reg);
        for (std::uint32_t n = 200; n < 240; ++n) {
            const LocalDateTime at = MonthsBack(s.now, 0, 4 + static_cast<int>(n - 200) / 2);
            const ActImage image = testutil::MakeActImage(n, Utf8From1251(ActDateText(at)).c_str(), "Поставщик",
                                                          nullptr, nullptr, {{"3А", 2000, 500, 0}});
            ASSERT_TRUE(reg->RecordAct(RegisterEntryKind::Imported, image, "", at, ""));
            expected.insert(expected.begin(), n);
        }
    }
    expected.insert(expected.end(), {103, 102, 101});
    s.Run([&](MainWindow& w) {
        ASSERT_TRUE(OpenRegister(w));
        QApplication::processEvents();
        EXPECT_EQ(Listed(w), expected);
        QTest::keyClick(Focus(), Qt::Key_Escape);
    });
}

// With a scale configured the list has a last column "Вес": "весы" for an act whose
// weights all came from the scale, "вручную" for any other; without one it has none.
TEST(RegisterListModelTest, TheWeightColumnOnlyWithAScale) {
    MemoryRegister reg;
    const auto image = [](std::uint32_t n) {
        return testutil::MakeActImage(n, "3 марта 2006 г. (9:05)", "ИП Петров", nullptr, nullptr, {{"3А", 900, 100, 5}});
    };
    using regtest::At;
    ASSERT_TRUE(reg.RecordAct(RegisterEntryKind::Prepared, image(1), "", At(2006, 3, 3), "источник веса: весы/весы"));
    ASSERT_TRUE(reg.RecordAct(RegisterEntryKind::Prepared, image(2), "", At(2006, 3, 3), "источник веса: весы/вручную"));
    ASSERT_TRUE(reg.RecordAct(RegisterEntryKind::Imported, image(3), "", At(2006, 3, 3), "act3._am"));
    RegisterWorker worker(reg);
    RegisterListModel plain(&worker);
    plain.SetFilter({0, 99991231, "", ""});
    EXPECT_EQ(plain.columnCount(), 9);  // the marks last
    RegisterListModel scale(&worker, nullptr, true);
    scale.SetFilter({0, 99991231, "", ""});
    ASSERT_TRUE(QTest::qWaitFor([&] { return plain.Idle() && scale.Idle() && scale.rowCount() == 3; }, 5000));
    ASSERT_EQ(scale.columnCount(), 10);
    EXPECT_EQ(scale.headerData(8, Qt::Horizontal).toString(), QStringLiteral("Вес"));
    EXPECT_EQ(scale.headerData(9, Qt::Horizontal).toString(), QStringLiteral("Отметки"));
    std::map<std::uint32_t, QString> weight;
    for (int r = 0; r < scale.rowCount(); ++r) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !scale.index(r, 0).data().toString().isEmpty(); }, 5000));
        weight[scale.index(r, 0).data().toString().toUInt()] = scale.index(r, 8).data().toString();
    }
    EXPECT_EQ(weight[1], QStringLiteral("весы"));
    EXPECT_EQ(weight[2], QStringLiteral("вручную"));
    EXPECT_EQ(weight[3], QStringLiteral("вручную"));
}

namespace {

// A word of a PDF page as pdftotext -bbox places it (points, y downwards).
struct PlacedWord {
    std::string text;
    double x = 0, top = 0, bottom = 0;
};

std::vector<PlacedWord> PlacedWords(const std::string& pdf) {
    std::string html;
    RunCommand("pdftotext -bbox '" + pdf + "' -", &html);
    std::vector<PlacedWord> words;
    for (std::size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
        PlacedWord w;
        double x1 = 0;
        int used = 0;
        if (std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%n", &w.x, &w.top,
                        &x1, &w.bottom, &used) != 4 || used == 0)
            continue;
        const std::size_t from = at + static_cast<std::size_t>(used), to = html.find("</word>", from);
        w.text = html.substr(from, to - from);
        words.push_back(w);
    }
    return words;
}

// The tops of every word `text` on the page, top to bottom.
std::vector<double> TopsOf(const std::vector<PlacedWord>& words, const std::string& text) {
    std::vector<double> tops;
    for (const PlacedWord& w : words)
        if (w.text == text) tops.push_back(w.top);
    return tops;
}

// The sheet the queue printed last, copied aside; the queue's file emptied for the next.
std::string TakePrinted(const testutil::TempDir& dir, const std::string& name) {
    std::string copy;
    if (!TestCups()->WaitForOutput("RegSheet", 20000)) return copy;
    copy = dir.file(name);
    testutil::WriteFile(copy, testutil::ReadFile(TestCups()->OutputOf("RegSheet")));
    testutil::WriteFile(TestCups()->OutputOf("RegSheet"), "");
    return copy;
}

std::string TextOf(const std::string& pdf) {
    std::string text;
    if (!pdf.empty()) PdfText(pdf, &text);
    return text;
}

// A control's text as the dialog shows it (a combo's edit text, a field's, a label's).
std::string ControlText(QDialog& d, int id) {
    QWidget* w = FindControl(d, id);
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
    return {};
}

}  // namespace

// An act taken from the register prints, and saves as PDF, with the recipient recorded
// with it although Dst now names another, and "ДУБЛИКАТ" beside the title of both
// copies; the register keeps each such print as a reprint. With the option on in
// "Настройки" (written at once as [Register] PrintCode) each copy of a new act and of
// a reprint names the act's entry and control code in small type under its signature
// lines; off, nothing is there.
TEST(RegisterWindow, AReprintCarriesItsRecordedRecipientDuplicateAndEntryCode) {
    REQUIRE_CUPS();
    ASSERT_TRUE(TestCups()->SetQueues({"RegSheet"}));
    Session s;
    {
        auto reg = s.Reopen();
        ASSERT_TRUE(reg);
        const LocalDateTime at = MonthsBack(s.now, 0, 5);
        ASSERT_TRUE(reg->RecordAct(RegisterEntryKind::Prepared,
                                   testutil::MakeActImage(104, Utf8From1251(ActDateText(at)).c_str(), "ИП Кузнецов",
                                                          nullptr, nullptr, {{"3А", 3000, 1000, 0}}),
                                   "АО «Прежний получатель»", at, ""));
    }
    const std::int64_t entry104 = 6;  // after the four acts and a print
    std::string prmOn, prmOff, fresh, reprint, reprintPdf, plain;
    std::uint32_t freshNumber = 0;
    s.Run([&](MainWindow& w) {
        // The option, from the menu: checked and written at once.
        EXPECT_FALSE(w.Action(kCmdPrintEntryCode)->isChecked());
        w.Action(kCmdPrintEntryCode)->trigger();
        EXPECT_TRUE(w.Action(kCmdPrintEntryCode)->isChecked());
        prmOn = testutil::ReadFile(s.dir.file("skravel.prm"));

        // A new act, prepared as the input dialog would and printed first.
        static const char kSupplier[] = "\xC8\xCF \xD1\xE8\xE4\xEE\xF0\xEE\xE2", kGrade[] = "5\xC0";  // "ИП Сидоров", "5А"
        Program& p = s.h.p;
        p.act.draft.supplier = kSupplier;
        p.act.draft.rowCount = 1;
        p.act.draft.rows[0] = {kGrade, 2000, 500, 1};
        ASSERT_TRUE(AssembleImage(p));
        BuildPreview(p);
        freshNumber = ReadU32(p.act.image, kImageActNumber);
        shelltest::PressKey(w, Qt::Key_F5);
        fresh = TakePrinted(s.dir, "fresh.pdf");

        // Act 104 from the register, printed again, then as PDF from the window.
        RegisterView* d = OpenRegister(w);
        ASSERT_TRUE(d);
        TypeSearch(*d, QStringLiteral("кузнец"));
        EXPECT_EQ(Listed(w), (std::vector<std::uint32_t>{104}));
        QTest::keyClick(Focus(), Qt::Key_Return);
        shelltest::PressKey(w, Qt::Key_F5);
        reprint = TakePrinted(s.dir, "reprint.pdf");
        d = OpenRegister(w);
        s.nextFile = "akt104.pdf";
        Press(*d, kRegPdfButton);
        shelltest::Activate(d);
        QTest::keyClick(Focus(), Qt::Key_Escape);

        // The option off again: the reprint without the entry's line.
        w.Action(kCmdPrintEntryCode)->trigger();
        EXPECT_FALSE(w.Action(kCmdPrintEntryCode)->isChecked());
        prmOff = testutil::ReadFile(s.dir.file("skravel.prm"));
        shelltest::PressKey(w, Qt::Key_F5);
        plain = TakePrinted(s.dir, "plain.pdf");
    });
    EXPECT_NE(prmOn.find("\r\nPrintCode=1\r\n"), std::string::npos) << prmOn;
    EXPECT_NE(prmOff.find("PrintCode=0\r\n"), std::string::npos) << prmOff;
    EXPECT_EQ(prmOff.find("PrintCode=1"), std::string::npos) << prmOff;

    auto reg = s.Reopen();
    ASSERT_TRUE(reg);
    const std::int64_t freshEntry = 7;
    const std::string freshCode = reg->ControlCodeOf(freshEntry), code104 = reg->ControlCodeOf(entry104);
    ASSERT_FALSE(freshCode.empty());
    ASSERT_FALSE(code104.empty());
    const std::string freshLine = "Запись журнала № 7, код " + freshCode,
                      line104 = "Запись журнала № 6, код " + code104;

    // The new act: the recipient of the settings, no "ДУБЛИКАТ", its own entry.
    const std::string freshText = TextOf(fresh);
    std::string freshTitle = "ПРИЕМО-СДАТОЧНЫЙ АКТ № ";
    freshTitle += std::to_string(freshNumber);
    EXPECT_EQ(Count(freshText, freshTitle), 2u) << freshText;
    EXPECT_EQ(Count(freshText, "Тальвира"), 2u) << freshText;
    EXPECT_EQ(Count(freshText, "ДУБЛИКАТ"), 0u) << freshText;
    EXPECT_EQ(Count(freshText, freshLine), 2u) << freshText;

    // The reprint, printed and as PDF: the recorded recipient, "ДУБЛИКАТ" on the
    // title's line of both copies, and the act's own entry.
    for (const std::string& pdf : {reprint, s.dir.file("akt104.pdf")}) {
        SCOPED_TRACE(pdf);
        const std::string text = TextOf(pdf);
        EXPECT_EQ(Count(text, "Прежний получатель"), 2u) << text;
        EXPECT_EQ(Count(text, "Тальвира"), 0u) << text;
        EXPECT_EQ(Count(text, "ДУБЛИКАТ"), 2u) << text;
        EXPECT_EQ(Count(text, line104), 2u) << text;
        const std::vector<PlacedWord> words = PlacedWords(pdf);
        const std::vector<double> titles = TopsOf(words, "ПРИЕМО-СДАТОЧНЫЙ"), marks = TopsOf(words, "ДУБЛИКАТ"),
                                  signs = TopsOf(words, "Сдал"), anchors = TopsOf(words, "Запись");
        ASSERT_EQ(titles.size(), 2u);
        ASSERT_EQ(marks.size(), 2u);
        ASSERT_EQ(signs.size(), 2u);
        ASSERT_EQ(anchors.size(), 2u);
        for (std::size_t c = 0; c < 2; ++c) {
            EXPECT_NEAR(marks[c], titles[c], 1.0) << c;
            // Under the copy's signature lines, above the next copy.
            EXPECT_GT(anchors[c], signs[c] + 5) << c;
        }
        EXPECT_LT(anchors[0], titles[1]);
    }
    const std::string plainText = TextOf(plain);
    EXPECT_EQ(Count(plainText, "ДУБЛИКАТ"), 2u) << plainText;
    EXPECT_EQ(Count(plainText, "Запись журнала"), 0u) << plainText;

    // Each print of the reprint is recorded as such, referring to its act; the new
    // act's as sent. The register stays intact.
    RawDb raw(s.dir.file("skravel.db"));
    EXPECT_EQ(raw.One("SELECT group_concat(e, ' ') FROM (SELECT kind || ':' || act || ':' || detail AS e FROM entries "
                      "WHERE kind IN (11, 14) ORDER BY seq)"),
              "11:7:RegSheet 14:6:RegSheet 14:6:RegSheet");
    EXPECT_EQ(reg->Verify().result, RegisterCheck::Result::Intact);
}

// The window's check: an entry and its control code typed as a paper gives them
// (Enter in the field) are told held or not, an entry the register does not have is
// named, and then the whole register is checked as verify checks it.
TEST(RegisterWindow, TheCheckTellsWhetherThePapersEntryAndCodeAreHeld) {
    Session s;
    const std::string code = s.Reopen()->ControlCodeOf(3);
    ASSERT_EQ(code.size(), 19u);
    std::string bare = code;
    bare.erase(std::remove(bare.begin(), bare.end(), '-'), bare.end());
    for (char& c : bare) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string intact = "Журнал актов в порядке: все записи (5) на месте.";
    struct Case {
        std::string typed, told;
    };
    const Case cases[] = {
        {"3:" + code, "Запись 3 с контрольным кодом " + code + " в журнале актов есть.\n" + intact},
        {" 3 " + bare + ".", "Запись 3 с контрольным кодом " + code + " в журнале актов есть.\n" + intact},
        {"3:0000-0000-0000-0000",
         "Записи 3 с контрольным кодом 0000-0000-0000-0000 в журнале актов нет: журнал заменён или изменён.\n" + intact},
        {"4:" + code, "Записи 4 с контрольным кодом " + code + " в журнале актов нет: журнал заменён или изменён.\n" +
                          intact},
        {"9:" + code, "Записи 9 в журнале актов нет (в нём записей: 5): журнал заменён или изменён.\n" + intact},
        {"", intact},
        {"3:12ab", "Код с бумаги не понят: введите номер записи и контрольный код, например 123:1a2b-3c4d-5e6f-7a8b."},
    };
    s.Run([&](MainWindow& w) {
        RegisterView* d = OpenRegister(w);
        ASSERT_TRUE(d);
        auto* field = qobject_cast<QLineEdit*>(d->Control(kRegCodeField));
        auto* told = qobject_cast<QLabel*>(d->Control(kRegCheckText));
        ASSERT_TRUE(field && told);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            ASSERT_TRUE(TabTo(*d, kRegCodeField));
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            Type(field, QString::fromStdString(c.typed));
            told->clear();
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !told->text().isEmpty() && told->text() != QStringLiteral("Журнал актов проверяется…"); },
                10000));
            EXPECT_EQ(told->text().toStdString(), c.told);
            EXPECT_TRUE(d->isVisible());
        }
        // From the button too, after a change made to the file from outside.
        {
            RawDb raw(s.dir.file("skravel.db"));
            raw.Exec("DROP TRIGGER entries_append_only_u; UPDATE entries SET supplier = 'Другой' WHERE seq = 4");
        }
        field->clear();
        Press(*d, kRegCheckButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return told->text().startsWith(QStringLiteral("Журнал актов нарушен")); },
                                    10000))
            << told->text().toStdString();
        QTest::keyClick(Focus(), Qt::Key_Escape);
    });
}

// "Аннулировать акт" with a reason typed (none refused), from the keyboard: the act
// stays listed with its mark, the summary leaves it out and counts it on a line of
// its own, the CSV says it is annulled, it is refused as a valid act (opened to print,
// saved as PDF) and once annulled cannot be annulled again. "Исправить" takes its data
// into the input dialog; the act prepared there gets the next number and is recorded
// as replacing it. The register verifies intact after all of it, and the annulled
// number is still one the register holds.
TEST(RegisterWindow, AnnulWithAReasonAndCorrectIntoANewAct) {
    Session s;
    std::vector<std::string> notes;
    std::map<int, std::string> input;
    int annulDialogs = 0;
    s.h.answer = [&](QDialog& dlg, std::string_view name) {
        if (name == "REGNOTE") {
            notes.push_back(ControlText(dlg, kRegisterReasonText));
            return false;
        }
        if (name == "REGANNUL") {
            ++annulDialogs;
            EXPECT_EQ(dlg.focusWidget(), FindControl(dlg, kAnnulReasonField));
            const std::string act = ControlText(dlg, kAnnulActText);
            EXPECT_EQ(act.rfind("Акт № 102 от ", 0), 0u) << act;
            EXPECT_NE(act.find("ВТОРМЕТ-ЮГ"), std::string::npos) << act;
            // Enter without a reason is refused, then the reason typed and Enter.
            shelltest::Key(dlg, Qt::Key_Return);
            EXPECT_TRUE(dlg.isVisible());
            shelltest::Activate(&dlg);
            Type(FindControl(dlg, kAnnulReasonField), QStringLiteral("неверный вес тары"));
            QTest::keyClick(FindControl(dlg, kAnnulReasonField), Qt::Key_Return);
            return true;
        }
        if (name == "INPUTBOX") {
            for (int id : {int{kSupplierCombo}, int{kContractField}, int{kVehicleCombo}, CellId(1, 0), CellId(1, 1),
                           CellId(1, 2), CellId(2, 0), CellId(2, 1), CellId(2, 2), CellId(3, 0)})
                input[id] = ControlText(dlg, id);
            shelltest::Click(dlg, kIdOk);  // "Подготовить для печати"
            return true;
        }
        return false;
    };
    std::string summary, summaryPdf, markAfter, marksOfNew;
    std::vector<std::uint32_t> listedAfter;
    s.Run([&](MainWindow& w) {
        RegisterView* d = OpenRegister(w);
        ASSERT_TRUE(d);
        const int marks = w.Register()->Model()->MarksColumn();
        EXPECT_EQ(w.Register()->Model()->headerData(marks, Qt::Horizontal).toString(), QStringLiteral("Отметки"));
        TypeSearch(*d, QStringLiteral("102"));
        ASSERT_EQ(Listed(w), (std::vector<std::uint32_t>{102}));
        EXPECT_EQ(Cell(w, 0, marks), "");
        // Shown in the main window when it is annulled: it leaves the screen.
        QTest::keyClick(Focus(), Qt::Key_Return);
        ASSERT_TRUE(s.h.p.shell.stateFlags & kActShown);
        d = OpenRegister(w);
        Press(*d, kRegAnnulButton);
        EXPECT_EQ(annulDialogs, 1);
        EXPECT_FALSE(s.h.p.shell.stateFlags & kActShown);
        shelltest::Activate(d);
        // Still listed, marked with when and why.
        EXPECT_EQ(Listed(w), (std::vector<std::uint32_t>{102}));
        markAfter = Cell(w, 0, marks);
        // Once only.
        Press(*d, kRegAnnulButton);
        EXPECT_EQ(annulDialogs, 1);
        // Not opened to be printed again, nor saved as PDF: the window stays.
        shelltest::Activate(d);
        ASSERT_TRUE(TabTo(*d, kRegActList));
        QTest::keyClick(Focus(), Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(s.h.p.shell.stateFlags & kActShown);
        shelltest::Activate(d);
        s.nextFile = "akt102.pdf";
        Press(*d, kRegPdfButton);
        // Nor shown from its act file.
        testutil::WriteFile(s.dir.file("akt102._am"), regtest::ActFileBytes(s.images[102]));
        s.nextFile = "akt102._am";
        shelltest::PressKey(w, Qt::Key_F7);
        EXPECT_FALSE(s.h.p.shell.stateFlags & kActShown);
        shelltest::Activate(d);
        // The month: the summary without it, the CSV with its status.
        TypeSearch(*d, QString());
        Press(*d, kRegSummaryButton);
        summary = d->Text(kRegSummaryText);
        std::string pdf;
        EXPECT_TRUE(MakeSummaryPdf(s.h.p, w.Register()->CurrentFilter(), pdf));
        testutil::WriteFile(s.dir.file("svodka.pdf"), pdf);
        PdfText(s.dir.file("svodka.pdf"), &summaryPdf);
        s.nextFile = "akty.csv";
        Press(*d, kRegExportButton);
        shelltest::Activate(d);
        // "Исправить" on an act in force is refused; on the annulled one it opens the
        // input dialog with its data, the window closing.
        TypeSearch(*d, QStringLiteral("101"));
        ASSERT_EQ(Listed(w), (std::vector<std::uint32_t>{101}));
        Press(*d, kRegCorrectButton);
        EXPECT_EQ(s.h.Count("INPUTBOX"), 0);
        shelltest::Activate(d);
        TypeSearch(*d, QStringLiteral("102"));
        ASSERT_EQ(Listed(w), (std::vector<std::uint32_t>{102}));
        Press(*d, kRegCorrectButton);
        EXPECT_EQ(s.h.Count("INPUTBOX"), 1);
        EXPECT_FALSE(d->isVisible());
        EXPECT_TRUE(s.h.p.shell.stateFlags & kActShown);
        EXPECT_EQ(ReadU32(s.h.p.act.image, kImageActNumber), 500u);
        EXPECT_EQ(s.h.p.act.replaces, 0);
        d = OpenRegister(w);
        TypeSearch(*d, QString());
        listedAfter = Listed(w);
        for (std::size_t r = 0; r < listedAfter.size(); ++r) {
            if (listedAfter[r] == 500) marksOfNew = Cell(w, static_cast<int>(r), marks);
        }
        // A number set back to the annulled act's is asked about as any number kept.
        NumbersOf(s.h.p).Set(102);
        ConfirmNumberNotInRegister(s.h.p);
    });
    EXPECT_EQ(markAfter.rfind("аннулирован ", 0), 0u) << markAfter;
    EXPECT_NE(markAfter.find(": неверный вес тары"), std::string::npos) << markAfter;
    ASSERT_EQ(notes.size(), 6u) << ::testing::PrintToString(notes);
    EXPECT_EQ(notes[0], "Укажите причину аннулирования акта.");
    EXPECT_EQ(notes[1], "Акт № 102 уже аннулирован.");
    for (int i : {2, 3, 4}) {
        EXPECT_EQ(notes[static_cast<std::size_t>(i)].rfind("Акт № 102 аннулирован ", 0), 0u) << notes[i];
        EXPECT_NE(notes[static_cast<std::size_t>(i)].find(": неверный вес тары. Его нельзя напечатать"),
                  std::string::npos)
            << notes[i];
    }
    EXPECT_EQ(notes[5].rfind("Акт № 101 действует.", 0), 0u) << notes[5];
    EXPECT_EQ(s.h.Count("FileDialog"), 2);  // the act file's and the CSV's, no PDF's
    EXPECT_FALSE(testutil::FileExists(s.dir.file("akt102.pdf")));
    EXPECT_NE(summary.find("Актов: 2, нетто: 14200 кг\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Аннулировано актов: 1 (в итоги не входят)\n"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("ВТОРМЕТ-ЮГ"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("5А"), std::string::npos) << summary;
    EXPECT_NE(summaryPdf.find("Аннулировано актов: 1 (в итоги не входят)"), std::string::npos) << summaryPdf;
    const std::string csv = testutil::ReadFile(s.dir.file("akty.csv"));
    EXPECT_EQ(Count(csv, ";ВТОРМЕТ-ЮГ;;B777OP;"), 2u) << csv;
    EXPECT_EQ(Count(csv, ";аннулирован\r\n"), 2u) << csv;
    EXPECT_EQ(Count(csv, ";действует\r\n"), 2u) << csv;
    // The new act: the annulled one's data, number 500, replacing it.
    EXPECT_EQ(input[kSupplierCombo], "ВТОРМЕТ-ЮГ");
    EXPECT_EQ(input[kContractField], "");
    EXPECT_EQ(input[kVehicleCombo], "B777OP");
    EXPECT_EQ(input[CellId(1, 0)], "5А");
    EXPECT_EQ(input[CellId(1, 1)], "8000");
    EXPECT_EQ(input[CellId(1, 2)], "3000");
    EXPECT_EQ(input[CellId(2, 0)], "3А");
    EXPECT_EQ(input[CellId(2, 1)], "4000");
    EXPECT_EQ(input[CellId(2, 2)], "1000");
    EXPECT_EQ(input[CellId(3, 0)], "");
    std::sort(listedAfter.begin(), listedAfter.end());
    EXPECT_EQ(listedAfter, (std::vector<std::uint32_t>{101, 102, 103, 500}));
    EXPECT_EQ(marksOfNew, "взамен акта № 102");
    EXPECT_EQ(s.h.Count("REGNUMBER"), 1);
    auto reg = s.Reopen();
    ASSERT_TRUE(reg);
    RegisterAct found;
    ASSERT_TRUE(reg->FindNumber(500, s.now.year, &found));
    EXPECT_EQ(found.replacesNumber, 102u);
    EXPECT_EQ(found.supplier, "ВТОРМЕТ-ЮГ");
    EXPECT_EQ(found.totalNet, 8000u);
    ASSERT_TRUE(reg->FindNumber(102, s.now.year, &found));
    EXPECT_TRUE(found.annulled);
    EXPECT_EQ(found.annulReason, "неверный вес тары");
    std::ostringstream out, err;
    EXPECT_EQ(RunRegisterCommand({"verify"}, s.dir.path(), out, err), 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("в порядке"), std::string::npos) << out.str();
}
