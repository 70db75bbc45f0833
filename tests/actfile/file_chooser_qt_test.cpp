// The act file commands on Qt's own file dialog, driven on the offscreen platform:
// titles, start folder, proposed name, the added extension, the overwrite
// question, existing files only for restoring, cancelling, and the messages.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "act/act_image.h"
#include "actfile/actfile.h"
#include "common/test_util.h"
#include "program/program.h"
#include "qt/file_chooser_qt.h"
#include "qt/translations_qt.h"
#include "qt/ui_qt.h"
#include "resources/system_error_texts.h"

namespace {

using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

std::string Golden(const std::string& name) { return testutil::TestData("tests/data/actfile/" + name); }

QLineEdit* NameEdit(QFileDialog& d) { return d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// The dialog lists its folder in the background; for choosing existing files a
// name is known to it only then.
void WaitListed(QFileDialog& d) {
    auto* view = d.findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) > 0; }, 5000));
}

// Ends a hook: a dialog it failed to close is cancelled, so that the test goes on.
void ExpectClosed(QFileDialog& d) {
    if (!d.isVisible()) return;
    ADD_FAILURE() << "the dialog is still open";
    d.reject();
}

void TypeName(QFileDialog& d, const QString& name) {
    QLineEdit* edit = NameEdit(d);
    ASSERT_NE(edit, nullptr);
    // As for an operator: the dialog is active and the name field has the focus
    // (the dialog drops the proposed file from its selection only then).
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, name);
}

// The dialog's Save or Open button.
QAbstractButton* AcceptButton(QFileDialog& d) {
    auto* box = d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!box) return nullptr;
    for (QAbstractButton* b : box->buttons()) {
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) return b;
    }
    return nullptr;
}

void Accept(QFileDialog& d) {
    QAbstractButton* b = AcceptButton(d);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled());
    b->click();
}

// Answers the message box that the next modal step opens.
void AnswerNextMessageBox(QMessageBox::StandardButton answer, QString* text = nullptr) {
    QTimer::singleShot(0, [answer, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box";
            return;
        }
        if (text) *text = box->text();
        box->button(answer)->click();
    });
}

struct QtFixture {
    TempDir dir;
    Program p;
    QtUi ui;
    QtFileChooser chooser;
    std::vector<std::string> shown;  // names of the template dialogs and message boxes
    QString boxTitle, boxText;
    QtFixture() {
        p.shell.startDir = dir.path();
        p.platform.ui = &ui;
        p.platform.fileChooser = &chooser;
        ui.onDialogShown = [this](QDialog& d, std::string_view name) {
            shown.emplace_back(name);
            if (name == "MessageBox") {
                boxTitle = d.windowTitle();
                boxText = static_cast<QMessageBox&>(d).text();
                static_cast<QMessageBox&>(d).button(QMessageBox::Ok)->click();
            } else if (QWidget* ok = FindControl(d, 1)) {
                boxTitle = d.windowTitle();
                QTest::mouseClick(static_cast<QAbstractButton*>(ok), Qt::LeftButton);
            }
        };
        const std::string act = Golden("one_row.bin");  // act 57
        std::memcpy(p.act.image.bytes, act.data(), act.size() - 4);
    }
    QString Dir() const { return QString::fromStdString(dir.path()); }
};

}  // namespace

TEST(ActFileDialogs, SaveProposesTheNameAndAddsTheExtension) {
    QtFixture f;
    int calls = 0;
    f.chooser.onDialogShown = [&](QFileDialog& d) {
        ++calls;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("C") + QStringLiteral("охранение акта"));
        EXPECT_EQ(d.windowTitle().at(0).unicode(), 0x43);
        EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(d.directory().absolutePath(), f.Dir());
        EXPECT_EQ(d.nameFilters(), QStringList{QStringLiteral("Акты приема/сдачи (*._am)")});
        EXPECT_EQ(d.defaultSuffix(), QStringLiteral("_am"));
        ASSERT_NE(NameEdit(d), nullptr);
        EXPECT_EQ(NameEdit(d)->text(), QStringLiteral("akt57"));
        QTest::keyClick(NameEdit(d), Qt::Key_Return);
        ExpectClosed(d);
    };
    SaveActFile(f.p);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ReadFile(f.dir.file("akt57._am")), Golden("one_row.bin"));
    EXPECT_TRUE(f.shown.empty());

    // A name with an extension of its own keeps it; the dialog opens in the
    // start-up folder again although the last file went elsewhere.
    std::filesystem::create_directory(f.dir.file("sub"));
    f.chooser.onDialogShown = [&](QFileDialog& d) {
        EXPECT_EQ(d.directory().absolutePath(), f.Dir());
        TypeName(d, QStringLiteral("sub/copy.bin"));
        Accept(d);
        ExpectClosed(d);
    };
    const std::filesystem::path cwd = std::filesystem::current_path();
    SaveActFile(f.p);
    EXPECT_EQ(ReadFile(f.dir.file("sub/copy.bin")), Golden("one_row.bin"));
    EXPECT_EQ(std::filesystem::current_path(), cwd);  // the INI files' folder stays current
    f.chooser.onDialogShown = [&](QFileDialog& d) {
        EXPECT_EQ(d.directory().absolutePath(), f.Dir());
        d.reject();
    };
    SaveActFile(f.p);
}

TEST(ActFileDialogs, SaveOverAnExistingFileAsksFirst) {
    QtFixture f;
    const std::string path = f.dir.file("akt57._am");
    WriteFile(path, "older act");
    QString question;
    f.chooser.onDialogShown = [&](QFileDialog& d) {
        AnswerNextMessageBox(QMessageBox::No, &question);
        Accept(d);
        EXPECT_TRUE(d.isVisible());  // "No": the dialog stays, nothing is written
        EXPECT_EQ(ReadFile(path), "older act");
        AnswerNextMessageBox(QMessageBox::Yes);
        Accept(d);
        ExpectClosed(d);
        EXPECT_FALSE(d.isVisible());
    };
    SaveActFile(f.p);
    EXPECT_TRUE(question.contains(QStringLiteral("akt57._am"))) << question.toStdString();
    EXPECT_EQ(ReadFile(path), Golden("one_row.bin"));
}

TEST(ActFileDialogs, CancelShowsNoMessage) {
    QtFixture f;
    f.chooser.onDialogShown = [](QFileDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); };
    SaveActFile(f.p);
    f.p.shell.nextActNumber = 3;
    EXPECT_EQ(RestoreActFile(f.p), 0);
    EXPECT_TRUE(f.shown.empty());
    EXPECT_EQ(testutil::FileExists(f.dir.file("akt57._am")), false);
    EXPECT_EQ(f.p.shell.nextActNumber, 3u);
}

TEST(ActFileDialogs, RestoreTakesExistingFilesOnly) {
    QtFixture f;
    WriteFile(f.dir.file("akt1234._am"), Golden("five_rows.bin"));
    QString warning;
    f.chooser.onDialogShown = [&](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Восстановление акта"));
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(d.directory().absolutePath(), f.Dir());
        EXPECT_EQ(NameEdit(d)->text(), QString());
        WaitListed(d);
        // A name that does not exist cannot be chosen: the button is off, and
        // Enter gets a warning.
        TypeName(d, QStringLiteral("missing._am"));
        ASSERT_NE(AcceptButton(d), nullptr);
        EXPECT_FALSE(AcceptButton(d)->isEnabled());
        AnswerNextMessageBox(QMessageBox::Ok, &warning);
        QTest::keyClick(NameEdit(d), Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(warning.contains(QStringLiteral("missing._am"))) << warning.toStdString();
        TypeName(d, QStringLiteral("akt1234"));  // the default extension completes it
        QTest::keyClick(NameEdit(d), Qt::Key_Return);
        ExpectClosed(d);
    };
    f.p.shell.nextActNumber = 3;
    ASSERT_EQ(RestoreActFile(f.p), 1);
    EXPECT_EQ(ReadU32(f.p.act.image, kImageActNumber), 1234u);
    EXPECT_EQ(f.p.shell.nextActNumber, 3u);
    EXPECT_TRUE(f.shown.empty());
}

TEST(ActFileDialogs, DamagedFileGetsTheNotice) {
    QtFixture f;
    std::string damaged = Golden("one_row.bin");
    damaged.back() = '!';
    WriteFile(f.dir.file("bad._am"), damaged);
    f.chooser.onDialogShown = [](QFileDialog& d) {
        WaitListed(d);
        TypeName(d, QStringLiteral("bad._am"));
        Accept(d);
        ExpectClosed(d);
    };
    EXPECT_EQ(RestoreActFile(f.p), 0);
    EXPECT_EQ(f.shown, std::vector<std::string>{"NORESTORE"});
    EXPECT_EQ(f.boxTitle, QStringLiteral("    Восстановление отменяется"));
}

// The folder of a save name must exist: the dialog says why not and stays open.
TEST(ActFileDialogs, SaveNeedsAnExistingFolder) {
    QtFixture f;
    WriteFile(f.dir.file("plain"), "a file, not a folder");
    QString missing, notFolder;
    f.chooser.onDialogShown = [&](QFileDialog& d) {
        TypeName(d, QStringLiteral("nowhere/akt57"));
        AnswerNextMessageBox(QMessageBox::Ok, &missing);
        Accept(d);
        EXPECT_TRUE(d.isVisible());
        TypeName(d, QStringLiteral("plain/akt57"));
        AnswerNextMessageBox(QMessageBox::Ok, &notFolder);
        Accept(d);
        EXPECT_TRUE(d.isVisible());
        d.reject();
    };
    SaveActFile(f.p);
    EXPECT_EQ(missing, f.Dir() + QStringLiteral("/nowhere\n") + QString::fromStdString(SystemErrorText(ENOENT)));
    EXPECT_EQ(notFolder, f.Dir() + QStringLiteral("/plain\n") + QString::fromStdString(SystemErrorText(ENOTDIR)));
    EXPECT_TRUE(f.shown.empty());
    EXPECT_EQ(ReadFile(f.dir.file("plain")), "a file, not a folder");
}

// A save that cannot be written (here: past the file size limit, with SIGXFSZ
// ignored) shows the system's text with the file's name and keeps the old file.
TEST(ActFileDialogs, FailedSaveShowsTheSystemErrorWithTheName) {
    QtFixture f;
    const std::string path = f.dir.file("akt57._am");
    WriteFile(path, "older act");
    f.chooser.onDialogShown = [](QFileDialog& d) {
        AnswerNextMessageBox(QMessageBox::Yes);
        QTest::keyClick(NameEdit(d), Qt::Key_Return);
        ExpectClosed(d);
    };
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 10;
    const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    SaveActFile(f.p);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(f.shown, std::vector<std::string>{"MessageBox"});
    EXPECT_EQ(f.boxTitle, f.Dir() + QStringLiteral("/akt57._am"));
    EXPECT_EQ(f.boxText, QStringLiteral("Файл больше допустимого размера"));
    EXPECT_EQ(ReadFile(path), "older act");
    EXPECT_EQ(QDir(f.Dir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("akt57._am")});
}

// Qt's own texts in the dialog are Russian once the program's start-up has loaded
// Qt's catalogue: the labels, the buttons, the columns, the overwrite and "not
// found" questions and their answers (the wording is the installed catalogue's).
TEST(ActFileDialogs, QtTextsAreRussian) {
    ASSERT_TRUE(InstallQtTranslations()) << "qt6-translations-l10n is not installed";
    EXPECT_TRUE(InstallQtTranslations());  // once per application
    QtFixture f;
    WriteFile(f.dir.file("akt57._am"), "older act");
    auto label = [](QFileDialog& d, const char* name) {
        auto* l = d.findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("(none)");
    };
    auto buttons = [](QDialogButtonBox* box) {
        QStringList texts;
        if (box) {
            for (QAbstractButton* b : box->buttons()) texts << b->text();
        }
        texts.sort();
        return texts.join(QLatin1Char('|'));
    };
    auto columns = [](QFileDialog& d) {
        QStringList names;
        if (auto* tree = d.findChild<QTreeView*>(QStringLiteral("treeView"))) {
            for (int i = 0; i < tree->model()->columnCount(); ++i)
                names << tree->model()->headerData(i, Qt::Horizontal).toString();
        }
        return names.join(QLatin1Char('|'));
    };
    // The question the next step opens: its text and buttons, answered by `answer`.
    QString question;
    auto answerNext = [&](QMessageBox::StandardButton answer) {
        QTimer::singleShot(0, [&, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                ADD_FAILURE() << "no message box";
                return;
            }
            question = box->text() + QLatin1Char('/') + buttons(box->findChild<QDialogButtonBox*>());
            box->button(answer)->click();
        });
    };
    struct Case {
        bool save;
        QString buttons;
        QString question;
    };
    const Case cases[] = {
        {true, QStringLiteral("&Сохранить|Отмена"),
         QStringLiteral("akt57._am уже существует.\nЗаменить его?/&Да|&Нет")},
        {false, QStringLiteral("&Открыть|Отмена"),
         QStringLiteral("missing._am\nФайл не найден.\nПроверьте правильность указанного имени файла./OK")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save ? "save" : "open");
        question.clear();
        f.chooser.onDialogShown = [&](QFileDialog& d) {
            EXPECT_EQ(label(d, "lookInLabel"), QStringLiteral("Перейти к:"));
            EXPECT_EQ(label(d, "fileNameLabel"), QStringLiteral("&Имя файла:"));
            EXPECT_EQ(label(d, "fileTypeLabel"), QStringLiteral("Типы файлов:"));
            EXPECT_EQ(buttons(d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))), c.buttons);
            EXPECT_EQ(columns(d), QStringLiteral("Имя|Размер|Тип|Дата изменения"));
            if (c.save) {
                answerNext(QMessageBox::No);
                Accept(d);
            } else {
                WaitListed(d);
                TypeName(d, QStringLiteral("missing._am"));
                answerNext(QMessageBox::Ok);
                QTest::keyClick(NameEdit(d), Qt::Key_Return);
            }
            EXPECT_TRUE(d.isVisible());
            d.reject();
        };
        if (c.save) SaveActFile(f.p);
        else EXPECT_EQ(RestoreActFile(f.p), 0);
        EXPECT_EQ(question, c.question);
    }
    EXPECT_EQ(ReadFile(f.dir.file("akt57._am")), "older act");
}
