// The main window, its menu and shortcuts, the shell's dialogs, the help window, the
// failed-write notice and the termination signals, all on real widgets.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBrowser>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "act/act_image.h"
#include "common/scale_sim.h"
#include "harness.h"
#include "print/progress.h"
#include "program/act_register.h"
#include "qt/help_qt.h"
#include "qt/scale_dialog_qt.h"
#include "qt/scale_link_qt.h"
#include "render/preview.h"
#include "resources/ids.h"
#include "resources/system_error_texts.h"

using shelltest::Click;
using shelltest::Harness;
using shelltest::Key;
using shelltest::PressF10;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

namespace {

// Has each of these four keys with a valid value, so a run that changes nothing ends with exactly
// these bytes. Many tests compare against it.
const char kPrm[] = "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=7\r\nMode=0\r\n";

// Prm("7", "0") is the same text as kPrm. Other values give what a test expects after the number
// or the options changed.
std::string Prm(const char* nmb, const char* mode) {
    return std::string("[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=") + nmb + "\r\nMode=" + mode + "\r\n";
}

bool Enabled(MainWindow& w, int command) { return w.Action(command)->isEnabled(); }
bool Checked(MainWindow& w, int command) { return w.Action(command)->isChecked(); }

// A started run in its own directory with the given settings file.
struct Session {
    // dir stands before h, so it is destroyed after it and the files outlast the harness.
    TempDir dir;
    Harness h;
    // No lists file is written, so start-up meets a missing one, unless a test adds it before Run.
    explicit Session(const std::string& prm = kPrm) { WriteFile(dir.file("skravel.prm"), prm); }
    int Run(std::function<void(MainWindow&)> inWindow) { return h.Run(dir.path(), std::move(inWindow)); }
    std::string Settings() const { return ReadFile(dir.file("skravel.prm")); }
};

}  // namespace

TEST(MainWindow, TitleClassIconsAndClientArea) {
    Session s;
    s.Run([&](MainWindow& w) {
        EXPECT_EQ(w.objectName(), QStringLiteral("Vardelin"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Подготовка акта сдачи-приема металлолома"));
        EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
        const QList<QSize> sizes = w.windowIcon().availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(16, 16)));
        EXPECT_TRUE(sizes.contains(QSize(32, 32)));
        // RGB32 has no transparency, so a pixel equals the opaque value that QColor::rgb gives.
        // The centre is well away from frames and edges.
        const QImage client = w.centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(client.pixel(client.width() / 2, client.height() / 2), QColor(Qt::darkGray).rgb());
        EXPECT_FALSE(QPixmap(QStringLiteral(":/icons/BigIcon.png")).isNull());
        EXPECT_EQ(QPixmap(QStringLiteral(":/icons/BigIcon.png")).size(), QSize(48, 48));
        EXPECT_EQ(QPixmap(QStringLiteral(":/icons/LARGEIC.png")).size(), QSize(32, 32));
        EXPECT_EQ(QPixmap(QStringLiteral(":/icons/SMALLIC.png")).size(), QSize(16, 16));
        PressF10(w);
    });
}

// The input dialog has no caption bar; the window system and its task switcher show
// its title, which is its menu entry's wording.
TEST(MainWindow, InputDialogTitleIsItsMenuEntry) {
    Session s;
    QString title;
    // Notes the title and returns false, so the harness ends the dialog in its own way.
    s.h.answer = [&](QDialog& d, std::string_view name) {
        if (name == "INPUTBOX") title = d.windowTitle();
        return false;
    };
    QString entry;
    s.Run([&](MainWindow& w) {
        entry = w.Action(kCmdPrepare)->text();
        shelltest::PressKey(w, Qt::Key_F2);
        PressF10(w);
    });
    // Takes off what belongs to the menu alone: "Подготовка &документа\tF2" loses the tab and the
    // key after it, then the "&" of the mnemonic.
    entry = entry.left(entry.indexOf(QLatin1Char('\t'))).remove(QLatin1Char('&'));
    EXPECT_EQ(entry, QStringLiteral("Подготовка документа"));
    EXPECT_EQ(title, entry);
}

// Compares the whole menu tree in order, so an added, moved or missing item fails. The run has
// Mode=0 and no act, which is why restore, save, PDF, printer and print are expected grayed.
TEST(MainWindow, MenuAsTheResourceLaysItOut) {
    struct Item {
        int command;  // 0: separator
        const char* text;
        bool enabled;
        const char* shortcut;
    };
    // clang-format off
    const std::vector<std::pair<const char*, std::vector<Item>>> menu = {
        {"&Основные операции", {
            {100, "Подготовка &документа\tF2", true, "F2"}, {0, "", false, ""},
            {101, "&Восстановление документа\tF7", false, "F7"},
            {102, "&Сохранение документа\tF8", false, "F8"},
            {106, "Сохранение акта в P&DF", false, ""}, {0, "", false, ""},
            {107, "&Журнал актов\tF4", true, "F4"}, {108, "На &территории", true, ""}, {0, "", false, ""},
            {103, "Вы&бор принтера", false, ""}, {104, "&Печать документа\tF5", false, "F5"},
            {0, "", false, ""}, {105, "В&ыход\tF10", true, "F10"}}},
        {"&Настройки", {
            {200, "&Установка номера акта\tF3", true, "F3"}, {0, "", false, ""},
            {201, "Автоматический переход на подготовку документа после загрузки", true, ""},
            {202, "Автоматическая очистка информации перед подготовкой документа", true, ""},
            {203, "Использование возможности сохранения/восстановления документов", true, ""},
            {204, "Вывод напоминания, если подготовка информации не была завершена", true, ""},
            {205, "Запрет на сохранение изменений в списке поставщиков", true, ""},
            {206, "Запрет на сохранение изменений в списке номеров автомашин", true, ""},
            {211, "Печать номера записи журнала и &контрольного кода под актом", true, ""}, {0, "", false, ""},
            {207, "&Ломополучатель", true, ""}, {208, "&Редактирование списков", true, ""},
            {209, "&Общий журнал", true, ""},
            {210, "&Весы", true, ""}}},
        {"&Справка", {
            {300, "&Вызов справки\tF1", true, "F1"}, {0, "", false, ""}, {301, "&О программе", true, ""}}},
    };
    // clang-format on
    Session s;
    s.Run([&](MainWindow& w) {
        const QList<QAction*> popups = w.menuBar()->actions();
        ASSERT_EQ(popups.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(popups[i]->text(), QString::fromUtf8(menu[i].first));
            const QList<QAction*> items = popups[i]->menu()->actions();
            ASSERT_EQ(items.size(), static_cast<qsizetype>(menu[i].second.size()));
            for (std::size_t k = 0; k < menu[i].second.size(); ++k) {
                const Item& it = menu[i].second[k];
                QAction* a = items[static_cast<qsizetype>(k)];
                SCOPED_TRACE(it.text);
                if (it.command == 0) {
                    EXPECT_TRUE(a->isSeparator());
                    continue;
                }
                // The same object, not just the same text: enabling or checking a command by its
                // number then acts on this very menu item.
                EXPECT_EQ(a, w.Action(it.command));
                EXPECT_EQ(a->text(), QString::fromUtf8(it.text));
                EXPECT_EQ(a->isEnabled(), it.enabled);
                EXPECT_FALSE(a->isChecked());
                // The key after the tab is mere text, so this checks that the shortcut is bound
                // too. An empty string gives an empty sequence, so items without a key must have
                // no shortcut.
                EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(it.shortcut)));
            }
        }
        PressF10(w);
    });
}

TEST(MainWindow, OptionsStartChecked) {
    // 5 is 1 + 4, the bits of the first and the third option, so 201 and 203 are checked.
    Session s(Prm("7", "5"));  // AutoPrepare and SaveRestore
    s.Run([&](MainWindow& w) {
        EXPECT_TRUE(Checked(w, 201));
        EXPECT_FALSE(Checked(w, 202));
        EXPECT_TRUE(Checked(w, 203));
        for (int c : {204, 205, 206}) EXPECT_FALSE(Checked(w, c)) << c;
        // Restoring needs just the SaveRestore option, while the next three commands need an act
        // on the screen.
        EXPECT_TRUE(Enabled(w, kCmdRestore));
        for (int c : {102, 103, 104}) EXPECT_FALSE(Enabled(w, c)) << c;
        EXPECT_EQ(s.h.Count("INPUTBOX"), 1);
        PressF10(w);
    });
    EXPECT_EQ(s.Settings(), Prm("7", "5"));
}

// The option that prints each copy's register entry: off without its key, checked
// when [Register] PrintCode=1, and toggled with its key written at once (Mode as it was).
TEST(MainWindow, EntryCodeOptionFollowsItsOwnKey) {
    Session s(std::string(kPrm) + "[Register]\r\nPrintCode=1\r\n");
    std::string afterToggle;
    s.Run([&](MainWindow& w) {
        EXPECT_TRUE(Checked(w, kCmdPrintEntryCode));
        EXPECT_TRUE(s.h.p.shell.printEntryCode);
        w.Action(kCmdPrintEntryCode)->trigger();
        EXPECT_FALSE(Checked(w, kCmdPrintEntryCode));
        // Read before F10, because after the exit it could not be told whether the key was written
        // at once or by the shutdown.
        afterToggle = s.Settings();
        PressF10(w);
    });
    EXPECT_NE(afterToggle.find("[Register]\r\nPrintCode=0\r\n"), std::string::npos) << afterToggle;
    EXPECT_NE(afterToggle.find("Mode=0\r\n"), std::string::npos) << afterToggle;
}

TEST(MainWindow, TogglesFlipTheirBitCheckAndModeChanged) {
    Session s;
    s.Run([&](MainWindow& w) {
        for (int c = kCmdOptionFirst; c <= kCmdOptionLast; ++c) {
            SCOPED_TRACE(c);
            // The position among the options gives the bit: the first is 1, the second 2, the
            // third 4. 0x80 is taken by the mark that Mode has to be written, so this byte has
            // room for seven options.
            const std::uint8_t bit = static_cast<std::uint8_t>(1 << (c - kCmdOptionFirst));
            // Clears the mark of the pass before. The check marks need no reset, because each pass
            // leaves its option switched off.
            s.h.p.shell.optionFlags = 0;
            w.Action(c)->trigger();
            EXPECT_EQ(s.h.p.shell.optionFlags, 0x80 | bit);
            EXPECT_TRUE(Checked(w, c));
            w.Action(c)->trigger();
            EXPECT_EQ(s.h.p.shell.optionFlags, 0x80);  // toggled back, still written
            EXPECT_FALSE(Checked(w, c));
        }
        PressF10(w);
    });
    EXPECT_EQ(s.Settings(), kPrm);  // Mode=0 written again, the same bytes
}

TEST(MainWindow, SaveRestoreTogglesTheFileCommands) {
    struct Step {
        bool actShown;
        bool on101, on102;  // after switching the option on
    };
    for (const Step& st : {Step{false, true, false}, Step{true, true, true}}) {
        SCOPED_TRACE(st.actShown);
        Session s;
        s.Run([&](MainWindow& w) {
            // Sets just the flag, with no act behind it, which is enough for the command to judge
            // whether saving is possible.
            if (st.actShown) s.h.p.shell.stateFlags |= kActShown;
            w.Action(kCmdSaveRestore)->trigger();
            EXPECT_EQ(Enabled(w, kCmdRestore), st.on101);
            EXPECT_EQ(Enabled(w, kCmdSave), st.on102);
            w.Action(kCmdSaveRestore)->trigger();
            // Switching the option off grays both commands, even with an act shown.
            EXPECT_FALSE(Enabled(w, kCmdRestore));
            EXPECT_FALSE(Enabled(w, kCmdSave));
            // A third toggle leaves the option on, which is why Mode ends as 4.
            w.Action(kCmdSaveRestore)->trigger();
            EXPECT_EQ(Enabled(w, kCmdSave), st.on102);
            // Takes the flag back before the exit, because no act was ever built in this run.
            s.h.p.shell.stateFlags &= static_cast<std::uint8_t>(~kActShown);
            PressF10(w);
        });
        EXPECT_EQ(s.Settings(), Prm("7", "4"));
    }
}

// A shortcut whose item is grayed does nothing; once enabled it runs its command.
TEST(MainWindow, ShortcutsOfGrayedItemsDoNothing) {
    Session s;
    s.Run([&](MainWindow& w) {
        std::vector<int> ran;
        // Records each command that is really carried out, so a key that did nothing leaves no
        // trace here.
        w.onCommand = [&ran](int c) { ran.push_back(c); };
        QWindow* win = w.windowHandle();
        for (Qt::Key k : {Qt::Key_F7, Qt::Key_F8, Qt::Key_F5, Qt::Key_F6, Qt::Key_F9}) {
            QTest::keyClick(win, k);
        }
        EXPECT_TRUE(ran.empty());
        for (int c : {101, 102, 104}) s.h.ui.EnableCommand(c);
        for (Qt::Key k : {Qt::Key_F7, Qt::Key_F8, Qt::Key_F5, Qt::Key_F3, Qt::Key_F2}) shelltest::PressKey(w, k);
        // The numbers come in the order of the keys: F7, F8, F5, F3, F2. F3 and F2 were never
        // grayed.
        EXPECT_EQ(ran, (std::vector<int>{101, 102, 104, 200, 100}));
        // The restore and save ask for a file (cancelled here), the print for a printer.
        EXPECT_EQ(s.h.Count("FileDialog"), 2);
        EXPECT_EQ(s.h.Count("NOPSELECTED"), 1);
        EXPECT_EQ(s.h.Count("NEWNUMBER"), 1);
        EXPECT_EQ(s.h.Count("INPUTBOX"), 1);
        // ran ends with this lambda while the window lives on, so the hook that refers to it must
        // be removed before F10 runs another command.
        w.onCommand = nullptr;
        PressF10(w);
    });
}

TEST(MainWindow, NothingWhilePrinting) {
    Session s;
    s.Run([&](MainWindow& w) {
        std::vector<int> ran;
        w.onCommand = [&ran](int c) { ran.push_back(c); };
        // The flag alone makes the shell believe that a print is running. F10, the close box and a
        // menu command must all be ignored while it is set.
        s.h.p.print.printing = true;
        PressF10(w);
        w.windowHandle()->close();
        w.Action(kCmdAutoPrepare)->trigger();
        EXPECT_TRUE(ran.empty());
        EXPECT_FALSE(w.Destroyed());
        EXPECT_FALSE(Checked(w, 201));
        EXPECT_EQ(s.h.p.shell.optionFlags, 0);
        // Cleared again, because F10 is ignored until then and could not end the run.
        s.h.p.print.printing = false;
        w.onCommand = nullptr;
        PressF10(w);
    });
    EXPECT_EQ(s.Settings(), kPrm);
}

// Types into the dialog, ends it with a key and checks the number in memory and in the file,
// starting from 7 each time. Accepted are 1 to 4294967295, the largest 32-bit value. One more
// would wrap to 0 and 99999999999 to 1215752191, so both must be refused rather than cut. An empty
// field and 0 keep the old number.
TEST(NewNumber, KeepsTheNumberForUnusableInput) {
    struct Case {
        const char* typed;
        Qt::Key key;  // the key that ends the dialog
        int focus;    // the control that has the focus then
        std::uint32_t number;
        const char* nmb;  // written at exit
    };
    // clang-format off
    const Case cases[] = {
        {"57", Qt::Key_Return, 101, 57, "57"},
        {"57", Qt::Key_Enter, 101, 57, "57"},
        {"0", Qt::Key_Return, 101, 7, "7"},
        {"", Qt::Key_Return, 101, 7, "7"},
        {"4294967295", Qt::Key_Return, 101, 4294967295u, "4294967295"},
        {"4294967296", Qt::Key_Return, 101, 7, "7"},
        {"99999999999", Qt::Key_Return, 101, 7, "7"},
        {"00012", Qt::Key_Return, 101, 12, "12"},
        {"57", Qt::Key_Escape, 101, 7, "7"},
        {"57", Qt::Key_Return, 2, 7, "7"},   // Enter on "Отмена" presses it
        {"57", Qt::Key_Return, 1, 57, "57"}, // and on "Готово" that one
        {"5x7", Qt::Key_Return, 101, 57, "57"},  // digits only: the letter cannot be typed
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.focus));
        Session s;
        std::string current;
        bool readOnly = false;
        s.h.answer = [&](QDialog& d, std::string_view name) {
            if (name != "NEWNUMBER") return false;
            auto* shownNumber = qobject_cast<QLineEdit*>(FindControl(d, kCurrentNumberField));
            auto* newNumber = qobject_cast<QLineEdit*>(FindControl(d, kNewNumberField));
            // If either control is missing or is no line edit, the dialog is left to the harness,
            // and the checks after the run fail.
            if (!shownNumber || !newNumber) return false;
            current = shownNumber->text().toStdString();
            readOnly = shownNumber->isReadOnly();
            newNumber->setFocus();
            // Real key presses, not setText, because the rule that lets just digits in works on
            // typed input. "5x7" becomes 57.
            QTest::keyClicks(newNumber, QString::fromLatin1(c.typed));
            // Moves the focus after typing: Return acts on the control that has it, so on button 2
            // it cancels although 57 is in the field.
            FindControl(d, c.focus)->setFocus();
            Key(d, c.key);
            return true;
        };
        s.Run([&](MainWindow& w) {
            shelltest::PressKey(w, Qt::Key_F3);
            EXPECT_EQ(s.h.Count("NEWNUMBER"), 1);
            EXPECT_EQ(s.h.ui.OpenDialogCount(), 0);
            EXPECT_EQ(s.h.p.shell.nextActNumber, c.number);
            PressF10(w);
        });
        EXPECT_EQ(current, "7");
        EXPECT_TRUE(readOnly);
        EXPECT_EQ(s.Settings(), Prm(c.nmb, "0"));
    }
}

TEST(AboutBox, IconTextsAndKeys) {
    Session s;
    bool stayedOpen = false;
    QSize icon;
    QStringList texts;
    s.h.answer = [&](QDialog& d, std::string_view name) {
        if (name != "ABOUTBOX") return false;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("    О программе "));
        if (auto* l = qobject_cast<QLabel*>(FindControl(d, kAboutIcon))) icon = l->pixmap().size();
        for (QLabel* l : d.findChildren<QLabel*>()) {
            if (!l->text().isEmpty()) texts << l->text();
        }
        EXPECT_EQ(qobject_cast<QPushButton*>(FindControl(d, kIdOk))->text(), QStringLiteral("Все ясно"));
        Key(d, Qt::Key_Escape);  // a notice ignores the cancel key
        // Noted between the two keys, so it tells whether Escape alone closed the box.
        stayedOpen = d.isVisible();
        Key(d, Qt::Key_Return);
        return true;
    };
    s.Run([&](MainWindow& w) {
        w.Action(kCmdAbout)->trigger();
        EXPECT_EQ(s.h.ui.OpenDialogCount(), 0);
        PressF10(w);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(icon, QSize(48, 48));
    EXPECT_TRUE(texts.contains(QStringLiteral("Программа подготовки акта")));
    EXPECT_TRUE(texts.contains(QStringLiteral("приема-сдачи металлолома")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Версия 2.00.")));
}

TEST(DoubleRun, EnterContinuesEscapeCancels) {
    const std::string prm = "[Common]\r\nGCnt=0\r\nExec=1\r\nNmb=7\r\nMode=0\r\n";
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        Session s(prm);
        QString caption;
        s.h.answer = [&](QDialog& d, std::string_view name) {
            if (name != "DOUBLERUN") return false;
            caption = d.windowTitle();
            Key(d, key);
            return true;
        };
        s.Run([](MainWindow& w) { PressF10(w); });
        EXPECT_EQ(caption, QStringLiteral("Попытка повторного запуска программы"));
        EXPECT_EQ(s.h.windowShown, key == Qt::Key_Return);
        // Return goes on, and the exit sets Exec to 0, which makes the file equal to kPrm. Escape
        // leaves it with Exec=1.
        EXPECT_EQ(s.Settings(), key == Qt::Key_Return ? kPrm : prm);
    }
}

TEST(Help, ContentsIndexBackAndClosedAtExit) {
    Session s;
    // A QPointer turns null when its object is deleted, so the check after the run shows that the
    // exit destroyed the help window and did not merely hide it.
    QPointer<QWidget> help;
    s.Run([&](MainWindow& w) {
        shelltest::PressKey(w, Qt::Key_F1);
        ASSERT_NE(w.Help(), nullptr);
        help = w.Help();
        EXPECT_TRUE(help->isVisible());
        QTextBrowser* b = w.Help()->Browser();
        EXPECT_TRUE(b->source().toString().endsWith(QStringLiteral("index.html")));
        EXPECT_FALSE(b->documentTitle().isEmpty());
        help->findChild<QPushButton*>(QStringLiteral("index"))->click();
        EXPECT_TRUE(b->source().toString().endsWith(QStringLiteral("keywords.html")));
        help->findChild<QPushButton*>(QStringLiteral("back"))->click();
        EXPECT_TRUE(b->source().toString().endsWith(QStringLiteral("index.html")));
        PressF10(w);
    });
    EXPECT_TRUE(help.isNull());
}

// The help opens below the main window's menu (which stays reachable), with the
// keyboard in the page: Tab goes to the first link, Enter follows it; on a fresh
// contents page two Tabs and Enter follow the second link; Esc closes the window.
TEST(Help, KeyboardLinksEscAndPlaceBesideTheMenu) {
    Session s;
    s.Run([&](MainWindow& w) {
        shelltest::PressKey(w, Qt::Key_F1);
        HelpWindow* help = w.Help();
        ASSERT_NE(help, nullptr);
        // Keys reach the focused widget of the active window, so the test waits for the activation
        // before it presses Tab.
        ASSERT_TRUE(QTest::qWaitForWindowActive(help));
        const QRect menu(w.menuBar()->mapToGlobal(QPoint(0, 0)), w.menuBar()->size());
        // frameGeometry includes the title bar and borders, which must not cover the menu either.
        EXPECT_FALSE(help->frameGeometry().intersects(menu))
            << "help " << help->frameGeometry().y() << ", menu bottom " << menu.bottom();
        EXPECT_TRUE(help->screen()->availableGeometry().contains(help->geometry()))
            << help->geometry().x() << "," << help->geometry().y() << " " << help->width() << "x" << help->height()
            << " in " << help->screen()->availableGeometry().width() << "x"
            << help->screen()->availableGeometry().height();
        QTextBrowser* b = help->Browser();
        EXPECT_EQ(QApplication::focusWidget(), b);
        QTest::keyClick(help->windowHandle(), Qt::Key_Tab);
        QTest::keyClick(help->windowHandle(), Qt::Key_Return);
        EXPECT_TRUE(b->source().toString().endsWith(QStringLiteral("work.html")))
            << b->source().toString().toStdString();
        help->findChild<QPushButton*>(QStringLiteral("contents"))->click();
        // Gives the keyboard back to the page, since the two Tabs must count its links and not the
        // buttons of the window.
        b->setFocus();
        QTest::keyClick(help->windowHandle(), Qt::Key_Tab);
        QTest::keyClick(help->windowHandle(), Qt::Key_Tab);
        QTest::keyClick(help->windowHandle(), Qt::Key_Enter);
        EXPECT_TRUE(b->source().toString().endsWith(QStringLiteral("commands.html")))
            << b->source().toString().toStdString();
        QTest::keyClick(help->windowHandle(), Qt::Key_Escape);
        // The window is hidden, not deleted: the same pointer is used again below, for the place
        // and the second opening.
        EXPECT_FALSE(help->isVisible());
        // Opened again, it is in the same place.
        const QPoint place = help->pos();
        shelltest::PressKey(w, Qt::Key_F1);
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(help->pos(), place);
        PressF10(w);
    });
}

// Every page is reachable from the contents and every link inside the help leads to
// a page that exists.
TEST(Help, PagesAndLinks) {
    // No run is started in this test, so the resources are set up here before the help is read.
    InitShellResources();
    const QString dir = HelpDirectory();
    const QStringList pages = QDir(dir).entryList({QStringLiteral("*.html")});
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html")));
    ASSERT_TRUE(pages.contains(QStringLiteral("keywords.html")));
    // Group 1 is the page, group 2 the anchor after "#". href="work.html#x" gives "work.html" and
    // "x", while href="#x" gives an empty page, which means the page that holds the link. An
    // outside address or another kind of file would be taken for a page name and fail.
    const QRegularExpression href(QStringLiteral("href=\"([^\"#]*)(?:#([^\"]*))?\""));
    const QRegularExpression anchor(QStringLiteral("<a name=\"([^\"]+)\""));
    QMap<QString, QString> html;
    for (const QString& page : pages) {
        QFile f(dir + QLatin1Char('/') + page);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        html[page] = QString::fromUtf8(f.readAll());
    }
    QSet<QString> linked;
    QSet<QString> anchors;
    // All anchors are gathered first, because a link may lead to a page that comes later in the
    // list. Keys such as "work.html#x" keep equal names on different pages apart.
    for (const QString& page : pages) {
        for (auto m = anchor.globalMatch(html[page]); m.hasNext();) {
            anchors.insert(page + QLatin1Char('#') + m.next().captured(1));
        }
    }
    for (const QString& page : pages) {
        for (auto m = href.globalMatch(html[page]); m.hasNext();) {
            const auto match = m.next();
            const QString target = match.captured(1).isEmpty() ? page : match.captured(1);
            EXPECT_TRUE(pages.contains(target)) << page.toStdString() << " -> " << target.toStdString();
            if (!match.captured(2).isEmpty()) {
                EXPECT_TRUE(anchors.contains(target + QLatin1Char('#') + match.captured(2)))
                    << page.toStdString() << " -> " << match.captured(0).toStdString();
            }
            linked.insert(target);
        }
    }
    // A page counts as linked when a link on some page names it, the page itself included.
    for (const QString& page : pages) EXPECT_TRUE(linked.contains(page)) << page.toStdString();
    // The built-in copy is the source tree's.
    const QStringList sources =
        QDir(QString::fromStdString(testutil::SourcePath("src/resources/help"))).entryList({QStringLiteral("*.html")});
    // Finds a page that was added to the source tree but not to the resources, or the reverse.
    EXPECT_EQ(QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")}), sources);
}

// A failed write of the settings or lists file is told once per run, with the
// system's text and the file's name; the run goes on.
TEST(WriteFailure, ToldOnce) {
    struct Case {
        const char* name;
        // The system error the write must fail with. It also selects how the failure is brought
        // about.
        int error;
        const char* file;
    };
    for (const Case& c :
         {Case{"settings file is a directory", EISDIR, "skravel.prm"}, Case{"file size limit", EFBIG, "skravel.prm"},
          Case{"lists file is a directory", EISDIR, "skravel.l"}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string start = dir.path();
        const std::string prm = kPrm;
        const std::string lists = "[Common]\r\npCount=0\r\n";
        // Two rows expect EISDIR, so the file name has to tell them apart.
        const bool settingsIsDirectory = c.error == EISDIR && std::string(c.file) == "skravel.prm";
        if (settingsIsDirectory) {
            // A directory under the file's name makes the write fail with EISDIR, whatever rights
            // the user has.
            ASSERT_EQ(::mkdir(dir.file("skravel.prm").c_str(), 0755), 0);
            WriteFile(dir.file("skravel.l"), lists);
        } else {
            WriteFile(dir.file("skravel.prm"), prm);
            if (c.error == EISDIR) ASSERT_EQ(::mkdir(dir.file("skravel.l").c_str(), 0755), 0);
            else WriteFile(dir.file("skravel.l"), lists);
        }
        Harness h;
        QStringList boxes;
        h.answer = [&](QDialog& d, std::string_view name) {
            if (name != "MessageBox") return false;
            auto& box = static_cast<QMessageBox&>(d);
            boxes << box.windowTitle() + QStringLiteral(" | ") + box.text();
            d.done(0);
            return true;
        };
        struct rlimit old = {};
        void (*oldXfsz)(int) = SIG_DFL;
        if (c.error == EFBIG) {
            // Writing past the limit raises SIGXFSZ, which by default ends the process. With the
            // signal ignored the write fails with EFBIG instead.
            oldXfsz = std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &old);
            struct rlimit none = old;
            // Just the soft limit goes to 0. The hard limit stays, so the old value can be set
            // again without special rights.
            none.rlim_cur = 0;
            // Set after the test's own files were written, since from here on no data can be
            // written to a regular file.
            setrlimit(RLIMIT_FSIZE, &none);
        }
        h.Run(start, [&](MainWindow& w) {
            // The lists file is not written for unchanged lists, so this row adds a name to reach
            // the failing write.
            if (c.error == EISDIR && !settingsIsDirectory) {
                Append(h.p.heap, h.p.shell.supplierList, "N");
                h.p.shell.stateFlags |= kSuppliersAdded;
            }
            PressF10(w);
        });
        if (c.error == EFBIG) {
            // Restored before the first ASSERT after the run, because a failed one leaves the
            // function and the limit would stay for the tests that follow.
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldXfsz);
        }
        // One box, although the settings file is written at the start for the marker and again at
        // the exit.
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0], QStringLiteral("Не удалось записать файл ") + QString::fromLatin1(c.file) +
                                QStringLiteral(" | ") + QString::fromStdString(SystemErrorText(c.error)));
        if (!settingsIsDirectory) {
            // With the size limit the old text must survive the failed writes whole. In the other
            // row just the lists file failed, and the settings were still saved.
            EXPECT_EQ(ReadFile(dir.file("skravel.prm")), c.error == EFBIG ? prm : kPrm);
        }
        if (c.error == EFBIG) {
            EXPECT_EQ(ReadFile(dir.file("skravel.l")), lists);
        }
    }
}

// SIGTERM, SIGHUP and SIGINT end the run by the normal shutdown: open dialogs end by
// their cancel answer, then command 105 runs.
TEST(Signals, EndTheRunByTheNormalShutdown) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        // Starts with Exec=1 and without Nmb, so the expected file shows the work of a full
        // shutdown: Exec back to 0 and the number 9 appended.
        Session s("[Common]\r\nGCnt=0\r\nExec=1\r\nMode=0\r\n");
        s.Run([&](MainWindow&) {
            s.h.p.shell.nextActNumber = 9;
            std::raise(sig);
        });
        EXPECT_EQ(s.Settings(), "[Common]\r\nGCnt=0\r\nExec=0\r\nMode=0\r\nNmb=9\r\n");
    }
}

TEST(Signals, OpenDialogEndsByItsCancelAnswer) {
    Session s;
    s.h.answer = [&](QDialog& d, std::string_view name) {
        if (name != "NEWNUMBER") return false;
        QTest::keyClicks(FindControl(d, kNewNumberField), QStringLiteral("57"));
        std::raise(SIGTERM);
        return true;  // left open: the signal ends it
    };
    s.Run([&](MainWindow& w) { w.Action(kCmdNewNumber)->trigger(); });
    EXPECT_EQ(s.h.Count("NEWNUMBER"), 1);
    // 57 was typed but not confirmed, so neither the file nor the number may show it.
    EXPECT_EQ(s.Settings(), kPrm);
    EXPECT_EQ(s.h.p.shell.nextActNumber, 7u);
}

TEST(Signals, DuringTheSecondStartQuestionNothingIsWritten) {
    const std::string prm = "[Common]\r\nGCnt=0\r\nExec=1\r\nNmb=7\r\nMode=0\r\n";
    Session s(prm);
    WriteFile(s.dir.file("skravel.l"), "[Common]\r\npCount=0\r\n");
    s.h.answer = [&](QDialog&, std::string_view name) {
        if (name != "DOUBLERUN") return false;
        std::raise(SIGTERM);
        return true;
    };
    EXPECT_EQ(s.Run([](MainWindow& w) { PressF10(w); }), 0);
    EXPECT_FALSE(s.h.windowShown);
    EXPECT_EQ(s.Settings(), prm);
    EXPECT_EQ(ReadFile(s.dir.file("skravel.l")), "[Common]\r\npCount=0\r\n");
}

// With 57 set, the next act prepared is number 57 and the one after it 58.
TEST(NewNumber, TheNextActGetsIt) {
    Session s;
    s.h.answer = [&](QDialog& d, std::string_view name) {
        if (name != "NEWNUMBER") return false;
        QTest::keyClicks(FindControl(d, kNewNumberField), QStringLiteral("57"));
        Click(d, 1);
        return true;
    };
    s.Run([&](MainWindow& w) {
        w.Action(kCmdNewNumber)->trigger();
        ActDraft& draft = s.h.p.act.draft;
        // The draft gets the pointer that Append returns for the new list entry, so the supplier
        // and the grade are entered in their lists first.
        draft.supplier = Append(s.h.p.heap, s.h.p.shell.supplierList, "P");
        draft.rowCount = 1;
        draft.rows[0] = ActRow{Append(s.h.p.heap, s.h.p.shell.gostList, "3A"), 1000, 100, 5};
        // Assembling takes the number and moves the counter on, so the image has 57 and the next
        // act would get 58. The exit then stores 58.
        ASSERT_TRUE(AssembleImage(s.h.p));
        EXPECT_EQ(ReadU32(s.h.p.act.image, kImageActNumber), 57u);
        EXPECT_EQ(s.h.p.shell.nextActNumber, 58u);
        PressF10(w);
    });
    EXPECT_EQ(s.Settings(), Prm("58", "0"));
}

// The window system closes the main window while a dialog is open: the dialog ends
// by its cancel answer and the run ends by the normal shutdown.
TEST(Signals, WindowSystemCloseWhileADialogIsOpen) {
    Session s;
    MainWindow* main = nullptr;
    s.h.answer = [&](QDialog& d, std::string_view name) {
        if (name != "NEWNUMBER") return false;
        QTest::keyClicks(FindControl(d, kNewNumberField), QStringLiteral("57"));
        // A timer of 0 fires from the dialog's event loop, after this handler has returned, so the
        // close arrives while the dialog is really waiting.
        QTimer::singleShot(0, main, [&] {
            // sendEvent delivers at once and does not take the event over, so it can live on the
            // stack.
            QCloseEvent e;
            QApplication::sendEvent(main, &e);
        });
        return true;
    };
    s.Run([&](MainWindow& w) {
        main = &w;
        w.Action(kCmdNewNumber)->trigger();
    });
    EXPECT_EQ(s.h.p.shell.nextActNumber, 7u);
    EXPECT_EQ(s.Settings(), kPrm);
}

// A signal while the act file chooser is open: it ends as by "Отмена", then the run ends.
TEST(Signals, FileChooserEndsByItsCancelAnswer) {
    // Mode=4 switches SaveRestore on; without it the restore command would be grayed and trigger
    // nothing.
    Session s("[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=7\r\nMode=4\r\n");
    bool rejected = false;
    s.h.services.fileChooser.onDialogShown = [&](QFileDialog& d) {
        QObject::connect(&d, &QDialog::rejected, [&rejected] { rejected = true; });
        std::raise(SIGTERM);
    };
    s.Run([&](MainWindow& w) { w.Action(kCmdRestore)->trigger(); });
    EXPECT_TRUE(rejected);
    EXPECT_EQ(s.Settings(), "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=7\r\nMode=4\r\n");
}

// A termination request while a print runs answers its progress window as by "Отмена".
TEST(Signals, RunningPrintIsCancelled) {
    // Shows nothing, answers kProgressNone from Wait and counts the calls of Cancel. It is
    // declared before the session, so it outlives the harness that holds its address.
    struct Recorder final : ProgressWindow {
        int cancels = 0;
        void Open() override {}
        int Wait(std::uint32_t) override { return kProgressNone; }
        void Close() override {}
        void Cancel() override { ++cancels; }
    } progress;
    Session s;
    s.h.p.platform.progress = &progress;
    s.Run([&](MainWindow& w) {
        s.h.p.print.printing = true;
        w.RequestTermination();
        // Cleared before the lambda returns, so that the request can now end the run. There is no
        // F10 here.
        s.h.p.print.printing = false;
    });
    EXPECT_EQ(progress.cancels, 1);
    EXPECT_EQ(s.Settings(), kPrm);
}

// F2 while an act is shown: the act leaves the screen before the input dialog
// opens; cancelling it leaves the window empty and the act's commands grayed.
TEST(MainWindow, PrepareDiscardsTheShownAct) {
    Session s("[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=7\r\nMode=4\r\n");
    // Starts as true, so the test also fails if the input dialog never opens.
    bool shownAtInput = true;
    s.h.answer = [&](QDialog& d, std::string_view name) {
        if (name != "INPUTBOX") return false;
        shownAtInput = (s.h.p.shell.stateFlags & kActShown) != 0;
        Key(d, Qt::Key_Escape);
        return true;
    };
    s.Run([&](MainWindow& w) {
        ActDraft& draft = s.h.p.act.draft;
        draft.supplier = Append(s.h.p.heap, s.h.p.shell.supplierList, "P");
        draft.rowCount = 1;
        draft.rows[0] = ActRow{Append(s.h.p.heap, s.h.p.shell.gostList, "3A"), 1000, 100, 5};
        ASSERT_TRUE(AssembleImage(s.h.p));
        // After these two calls the act counts as shown, as the next lines check. The flag is not
        // set by hand here.
        BuildPreview(s.h.p);
        ASSERT_TRUE(s.h.p.shell.stateFlags & kActShown);
        EXPECT_TRUE(Enabled(w, kCmdSave));  // SaveRestore is on
        const QRgb gray = QColor(Qt::darkGray).rgb();
        auto centre = [&w] {
            const QImage img = w.centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            return img.pixel(img.width() / 2, img.height() / 2);
        };
        QImage withAct = w.centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int notGray = 0;
        // Every fourth pixel in both directions, one in sixteen, is enough to find something that
        // is not background.
        for (int y = 0; y < withAct.height(); y += 4)
            for (int x = 0; x < withAct.width(); x += 4) notGray += withAct.pixel(x, y) != gray;
        EXPECT_GT(notGray, 0);  // the act is on the screen
        shelltest::PressKey(w, Qt::Key_F2);
        EXPECT_EQ(s.h.Count("INPUTBOX"), 1);
        EXPECT_FALSE(s.h.p.shell.stateFlags & kActShown);
        for (int c : {102, 103, 104}) EXPECT_FALSE(Enabled(w, c)) << c;
        EXPECT_TRUE(Enabled(w, kCmdRestore));
        EXPECT_EQ(centre(), gray);
        PressF10(w);
    });
    EXPECT_FALSE(shownAtInput);
}

// F10 is the exit key also while the menu bar has the keyboard (after Alt): the
// window system does not take it for menu activation.
TEST(MainWindow, F10ExitsAlsoFromTheMenuBar) {
    // There is no Nmb in the file, so the Nmb=1 at the end shows that the shutdown ran.
    Session s("[Common]\r\nGCnt=0\r\nExec=0\r\nMode=0\r\n");
    s.Run([&](MainWindow& w) {
        QTest::keyClick(w.windowHandle(), Qt::Key_Alt);
        PressF10(w);
        EXPECT_TRUE(w.Destroyed());
    });
    EXPECT_EQ(s.Settings(), "[Common]\r\nGCnt=0\r\nExec=0\r\nMode=0\r\nNmb=1\r\n");
}

// With a scale configured the status line shows its reading as frames arrive, and
// its loss within 2 s; "Весы" opens the settings. Without one nothing of it shows.
TEST(MainWindow, TheScaleReadingInTheStatusLine) {
    // Declared before the session, so the simulated scale outlives the run that reads from it.
    SimIndicator sim(SimFormat::FrameChecksum, 25);
    sim.Set({3000});
    Session s(std::string(kPrm) + "[Scale]\r\nPort=" + sim.OpenPty() + "\r\n");
    s.Run([&](MainWindow& w) {
        ASSERT_NE(w.ScaleStatus(), nullptr);
        // Returns as soon as the text matches and gives up after ms, so the limits are deadlines
        // and not fixed waits.
        const auto shows = [&](const char* text, int ms) {
            return QTest::qWaitFor([&] { return w.ScaleStatus()->text() == QString::fromUtf8(text); }, ms);
        };
        EXPECT_TRUE(shows("Весы: 3 000 кг, стабильно", 3000)) << w.ScaleStatus()->text().toStdString();
        EXPECT_TRUE(w.ScaleStatus()->isVisible());
        EXPECT_TRUE(w.statusBar()->isVisible());
        // The false means a load still moving, which the status line must tell from a stable one.
        sim.Set({3200, false});
        EXPECT_TRUE(shows("Весы: 3 200 кг, движение", 1000));
        sim.ClosePty();
        EXPECT_TRUE(shows("Весы: нет связи", 2000));
        // "Весы" in "Настройки": the settings dialog, left with Esc.
        bool opened = false;
        // Set before the dispatch, because Dispatch does not return until the dialog is closed.
        // The cast gives null if something else is open, and opened then stays false.
        QTimer::singleShot(100, &w, [&] {
            auto* dialog = dynamic_cast<ScaleDialog*>(QApplication::activeModalWidget());
            opened = dialog != nullptr;
            if (dialog) dialog->reject();
        });
        w.Dispatch(kCmdScale);
        EXPECT_TRUE(opened);
        PressF10(w);
    });
    Session plain;
    plain.Run([&](MainWindow& w) {
        EXPECT_TRUE(w.ScaleStatus() == nullptr || !w.ScaleStatus()->isVisible());
        PressF10(w);
    });
    EXPECT_EQ(plain.Settings().find("[Scale]"), std::string::npos);
}

// "Первое взвешивание" stands in "Основные операции" only with a scale configured:
// it opens the input dialog with the keyboard in the vehicle field, and F8 there
// keeps the truck's gross on the territory.
TEST(MainWindow, FirstWeighingFromTheMenuWithAScale) {
    SimIndicator sim(SimFormat::FrameChecksum, 25);
    sim.Set({12340});
    Session s(std::string(kPrm) + "[Scale]\r\nPort=" + sim.OpenPty() + "\r\n");
    // Set before Run, so that a register is there once the window is up.
    s.h.p.shell.useRegister = true;
    bool vehicleFocused = false;
    s.h.answer = [&](QDialog& d, std::string_view name) {
        if (name != "INPUTSCALE") return false;
        QWidget* vehicle = FindControl(d, kVehicleCombo);
        QWidget* focus = QApplication::focusWidget();
        // An editable combo box passes the focus to its inner line edit, so a child with the focus
        // counts as well.
        vehicleFocused = vehicle != nullptr && (focus == vehicle || vehicle->isAncestorOf(focus));
        if (!vehicleFocused) return false;
        QTest::keyClicks(focus, QStringLiteral("K777MM 78"));  // a Latin layout
        QTest::keyClick(focus, Qt::Key_F8);
        return false;  // then left by "Прекратить подготовку"
    };
    s.Run([&](MainWindow& w) {
        const QList<QAction*> items = w.menuBar()->actions()[0]->menu()->actions();
        const qsizetype at = items.indexOf(w.Action(kCmdFirstWeighing));
        // Guards the index used in the next line; indexOf gives -1 for an item that is not there.
        ASSERT_GE(at, 0);
        EXPECT_EQ(items[at + 1], w.Action(kCmdOnTerritory));
        EXPECT_EQ(w.Action(kCmdFirstWeighing)->text(), QStringLiteral("П&ервое взвешивание"));
        // The gross comes from the scale, so F8 must not be pressed before a stable reading of
        // 12340 is there.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return w.ScaleStatus()->text() == QStringLiteral("Весы: 12 340 кг, стабильно"); }, 3000));
        // From the keyboard: Alt+О opens "Основные операции", Е chooses the item.
        QTest::sendKeyEvent(QTest::Click, w.windowHandle(), Qt::Key(0x41E), QStringLiteral("о"), Qt::AltModifier);
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_EQ(menu, w.menuBar()->actions()[0]->menu());
        // The event runs the command and with it the whole input dialog, so the register can be
        // read right after it.
        QTest::sendKeyEvent(QTest::Click, menu, Qt::Key(0x415), QStringLiteral("е"), Qt::NoModifier);
        ASSERT_NE(s.h.p.platform.actRegister, nullptr);
        const std::vector<RegisterWeighing> waiting = s.h.p.platform.actRegister->OnTerritory();
        ASSERT_EQ(waiting.size(), 1u);
        EXPECT_EQ(waiting[0].vehicle, "К777ММ 78");
        EXPECT_EQ(waiting[0].gross, 12340u);
        PressF10(w);
    });
    EXPECT_TRUE(vehicleFocused);
    EXPECT_EQ(s.h.Count("SCALENOTE"), 1);
    // Without a scale the menu has no such item (the menu's own test lists it whole).
    Session plain;
    plain.Run([&](MainWindow& w) {
        EXPECT_FALSE(w.menuBar()->actions()[0]->menu()->actions().contains(w.Action(kCmdFirstWeighing)));
        PressF10(w);
    });
}
