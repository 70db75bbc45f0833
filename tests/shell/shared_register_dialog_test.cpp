// "Общий журнал" in "Настройки", opened from the menu of a running program and driven
// by the keyboard: the connection tested against a private PostgreSQL server beside
// the window, each failure told in Russian, and both keys written to skravel.prm in
// Windows-1251 only when the settings can be kept.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "act/act_image.h"
#include "common/act_images.h"
#include "common/core_run.h"
#include "common/fixed_clock.h"
#include "common/pg_server.h"
#include "common/shared_register_db.h"
#include "harness.h"
#include "platform/cp1251_utf8.h"
#include "print/silent_server.h"
#include "qt/register_window_qt.h"
#include "qt/register_worker_qt.h"
#include "qt/shared_register_dialog_qt.h"
#include "register/open_register.h"
#include "register/pg_conn.h"
#include "register/pg_register.h"
#include "register/pg_schema.h"
#include "register/sqlite_register.h"
#include "resources/ids.h"
#include "resources/server_texts.h"

using shelltest::Harness;
using shelltest::PressF10;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

namespace {

const char kSettings[] = "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=7\r\nMode=0\r\n";

// Spins the event loop until `done` holds or `ms` pass; whether it held.
bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

SharedRegisterDialog* OpenDialog() { return dynamic_cast<SharedRegisterDialog*>(QApplication::activeModalWidget()); }

// Alt and a letter, as the operator presses them (Cyrillic letters by their Qt key).
void Alt(QWidget* w, char32_t letter) {
    // As QTest delivers a key, which cannot name a Cyrillic one: the shortcuts first.
    const QString text = QString(QChar(static_cast<char16_t>(letter))).toLower();
    const int key = static_cast<int>(letter);
    const bool taken = qt_sendShortcutOverrideEvent(w, 0, key, Qt::AltModifier, text);
    if (taken) return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::AltModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::AltModifier, text);
    QApplication::sendEvent(w, &release);
}

void Retype(SharedRegisterDialog* d, char32_t mnemonic, const QString& text) {
    Alt(d, mnemonic);
    QWidget* field = QApplication::focusWidget();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    shelltest::Type(field, text);
}

}  // namespace

TEST(SharedRegisterDialog, TestsTheConnectionBesideTheWindowAndKeepsOnlyWhatCanBeKept) {
    PgServer* server = nullptr;
    std::string why;
    const std::string db = NewSharedRegisterOnTestServer(&server, &why);
    ASSERT_FALSE(db.empty()) << why;
    TempDir dir;
    SilentServer silent;
    ASSERT_TRUE(silent.Start(dir.file(".s.PGSQL.5999")));
    WriteFile(dir.file("skravel.prm"), kSettings);
    const std::string station = server->ConnInfo(db, kPgDefaultStationRole);

    Harness h;
    std::vector<std::string> messages;
    bool drove = false;
    int timerTicks = 0, ticksWhileSilent = 0;
    const auto drive = [&] {
        SharedRegisterDialog* d = OpenDialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Общий журнал"));
        EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == d->ServerField(); }, 2000));
        const auto message = [&] { return d->Message()->text().toStdString(); };
        const auto test = [&] {
            // The button's mnemonic clicks it as the mouse would, a moment later.
            Alt(d, U'П');
            EXPECT_TRUE(WaitUntil([&] { return d->Testing(); }, 1000));
            EXPECT_TRUE(WaitUntil([&] { return !d->Testing(); }, 5000));
            return message();
        };
        // A password in the string is refused, and so is a server without a station's name.
        Retype(d, U'С', QString::fromStdString(station + " password=secret"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(message(), kSharedPasswordInSettings);
        EXPECT_EQ(OpenDialog(), d);
        Retype(d, U'С', QString::fromStdString(station));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(message(), kSharedNoStation);
        EXPECT_EQ(ReadFile(dir.file("skravel.prm")).find("Server"), std::string::npos);

        // Each failure in its words; a server that never answers does not hold the window.
        Retype(d, U'Н', QString::fromUtf8("Весы 1"));
        Retype(d, U'С', QString::fromStdString(server->ConnInfo("no_such_db", kPgDefaultStationRole)));
        messages.push_back(test());
        Retype(d, U'С', QString::fromStdString("host=" + dir.path() + " port=5999 dbname=x user=y"));
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++timerTicks; });
        ticker.start(50);
        Alt(d, U'П');
        EXPECT_TRUE(WaitUntil([&] { return d->Testing(); }, 1000));
        EXPECT_EQ(d->Message()->text(), QString::fromUtf8(kSharedTesting));
        const int ticksBefore = timerTicks;
        EXPECT_TRUE(WaitUntil([&] { return !d->Testing(); }, 5000));
        ticksWhileSilent = timerTicks - ticksBefore;
        ticker.stop();
        messages.push_back(message());
        Retype(d, U'С', QString::fromStdString(station));
        messages.push_back(test());

        // The block: 10 numbers unless set; Alt+З and a new value.
        EXPECT_EQ(d->BlockField()->value(), 10);
        Retype(d, U'З', QStringLiteral("25"));
        EXPECT_EQ(d->BlockField()->value(), 25);
        // Enter keeps them, Esc in the next opening keeps the file as it is.
        QTest::keyClick(d->StationField(), Qt::Key_Return);
        EXPECT_TRUE(WaitUntil([&] { return OpenDialog() == nullptr; }, 2000));
        drove = true;
    };
    h.Run(dir.path(), [&](MainWindow& w) {
        QTimer::singleShot(0, drive);
        w.Action(kCmdSharedRegister)->trigger();
        EXPECT_TRUE(drove);
        const std::string saved = ReadFile(dir.file("skravel.prm"));
        EXPECT_NE(saved.find("[Register]\r\nServer=" + station + "\r\nStation=\xC2\xE5\xF1\xFB 1\r\nBlockSize=25\r\n"),
                  std::string::npos)
            << saved;
        QString shownServer, shownStation;
        QTimer::singleShot(0, [&] {
            SharedRegisterDialog* d = OpenDialog();
            ASSERT_NE(d, nullptr);
            shownServer = d->ServerField()->text();
            shownStation = d->StationField()->text();
            d->ServerField()->clear();
            QTest::keyClick(d->ServerField(), Qt::Key_Escape);
        });
        w.Action(kCmdSharedRegister)->trigger();
        EXPECT_EQ(shownServer.toStdString(), station);
        EXPECT_EQ(shownStation, QString::fromUtf8("Весы 1"));
        EXPECT_EQ(ReadFile(dir.file("skravel.prm")), saved);
        PressF10(w);
    });
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], kSharedNoDatabase);
    EXPECT_EQ(messages[1], kSharedNotAnswering);
    EXPECT_EQ(messages[2], "Подключение к общему журналу установлено; записей в нём: 0.");
    // About a second of waiting for the silent server, with the window's timer running all along.
    EXPECT_GE(ticksWhileSilent, 12);
}

// The register window's list on a shared register: every station's acts, with a
// station column after the others.
TEST(SharedRegisterList, NamesTheStationOfEachAct) {
    PgServer* server = nullptr;
    std::string why;
    const std::string db = NewSharedRegisterOnTestServer(&server, &why);
    ASSERT_FALSE(db.empty()) << why;
    std::vector<std::unique_ptr<PgRegister>> stations;
    for (const char* name : {"Весы 1", "Весы 2"}) {
        PgError failure;
        stations.push_back(
            PgRegister::Open(server->ConnInfo(db, kPgDefaultStationRole), name, RegisterSealStore{}, &failure, &why));
        ASSERT_TRUE(stations.back()) << why;
        ActImage image =
            testutil::MakeActImage(0, "5 марта 2026 г. (10:00)", name, nullptr, nullptr, {{"3А", 1000, 100, 0}});
        ASSERT_TRUE(stations.back()->PrepareAct(&image, "", testutil::At(2026, 3, 5), ""));
    }
    RegisterWorker worker(*stations[0]);
    RegisterListModel model(&worker);
    bool shown = false;
    model.SetFilter(RegisterFilter{}, [&] { shown = true; });
    ASSERT_TRUE(WaitUntil([&] { return shown && model.Idle(); }, 5000));
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 10);  // the marks last
    EXPECT_EQ(model.headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8("Станция"));
    EXPECT_EQ(model.data(model.index(0, 8), Qt::DisplayRole).toString(), QString::fromUtf8("Весы 2"));
    EXPECT_EQ(model.data(model.index(1, 8), Qt::DisplayRole).toString(), QString::fromUtf8("Весы 1"));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("2"));
}

// Acts kept in skravel.db while the shared register's server was out of reach are
// counted in the status line until they are sent.
TEST(SharedRegisterStatus, TheStatusLineCountsTheActsWaiting) {
    TempDir dir;
    {
        RegisterOpen result = RegisterOpen::Failed;
        std::string error;
        auto kept =
            SqliteRegister::Open(dir.file("skravel.db"), RegisterCreate::Now, RegisterSealStore{}, &result, &error);
        ASSERT_TRUE(kept) << error;
        for (std::uint32_t n : {5u, 6u}) {
            const ActImage image = testutil::MakeActImage(n, "5 марта 2026 г. (10:00)", "Supplier", nullptr, nullptr,
                                                          {{"3А", 1000, 100, 0}});
            ASSERT_TRUE(kept->RecordAct(RegisterEntryKind::Prepared, image, "", testutil::At(2026, 3, 5), ""));
        }
    }
    WriteFile(dir.file("skravel.prm"), std::string(kSettings) + "[Register]\r\nServer=host=" + dir.path() +
                                           " port=5432 dbname=x user=y\r\nStation=W1\r\nSent=0\r\nBlock=2026 7 11\r\n");
    Harness h;
    h.p.shell.useRegister = true;
    QString text;
    bool visible = false;
    h.Run(dir.path(), [&](MainWindow& w) {
        auto* label = w.findChild<QLabel*>(QStringLiteral("WaitingStatus"));
        ASSERT_NE(label, nullptr);
        WaitUntil([&] { return label->isVisible(); }, 2000);
        visible = label->isVisible();
        text = label->text();
        PressF10(w);
    });
    EXPECT_EQ(h.Count("REGSERVER"), 1);
    EXPECT_TRUE(visible);
    EXPECT_EQ(text, QString::fromUtf8("Актов ждут отправки в общий журнал: 2"));
}

namespace {

// A folder whose skravel.prm names the shared register, with what a one-row act needs.
void WriteStationFolder(const TempDir& dir, const std::string& server, const char* station) {
    WriteFile(dir.file("skravel.prm"),
              "[Common]\r\nGCnt=1\r\nExec=0\r\nNmb=57\r\nMode=0\r\n[GOST]\r\n1=3A\r\n"
              "[Register]\r\nServer=" +
                  server + "\r\nStation=" + Cp1251FromUtf8(station) + "\r\n");
    WriteFile(dir.file("skravel.l"), "[Common]\r\npCount=1\r\naCount=0\r\n[Postav]\r\n1=Supplier\r\n");
}

// "Подготовить для печати" on a one-row draft, as the input dialog makes it; the act's number, 0 none.
std::uint32_t PrepareOneRow(Program& p) {
    return PrepareOneRowAct(p) ? ReadU32(p.act.image, kImageActNumber) : 0;
}

// The server processes serving the station role in `db`.
std::vector<int> StationBackends(PgServer& server, const std::string& db) {
    const std::string list = server.One(
        "SELECT string_agg(pid::text, ' ') FROM pg_stat_activity WHERE usename = 'skravel_station' AND datname = '" +
            db + "'",
        db);
    std::vector<int> pids;
    std::istringstream in(list == "<error>" ? std::string() : list);
    for (int pid = 0; in >> pid;) pids.push_back(pid);
    return pids;
}

}  // namespace

// A server that keeps the connection and stops answering: "Подготовить для печати"
// returns within about a second with the act numbered from the station's block, the
// window's timer firing all along; once the server answers again the act kept is
// sent by the window's own timer, without another act or a register call.
TEST(SharedRegisterWindow, AServerThatNeverAnswersHoldsNeitherTheWindowNorTheAct) {
    PgServer* server = nullptr;
    std::string why;
    const std::string db = NewSharedRegisterOnTestServer(&server, &why);
    ASSERT_FALSE(db.empty()) << why;
    TempDir dir;
    WriteStationFolder(dir, server->ConnInfo(db, kPgDefaultStationRole), "Весы 1");
    Harness h;
    h.p.shell.useRegister = true;
    std::uint32_t first = 0, second = 0, offline = 0;
    double took = 0;
    int ticks = 0;
    std::int64_t waitingOffline = -1;
    bool sent = false;
    h.Run(dir.path(), [&](MainWindow& w) {
        first = PrepareOneRow(h.p);
        second = PrepareOneRow(h.p);  // after the block 2..11 was reserved
        const std::vector<int> backends = StationBackends(*server, db);
        ASSERT_FALSE(backends.empty());
        for (const int pid : backends) ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(20);
        QElapsedTimer clock;
        clock.start();
        offline = PrepareOneRow(h.p);
        took = static_cast<double>(clock.elapsed()) / 1000.0;
        ticker.stop();
        waitingOffline = h.p.platform.actRegister->Waiting();
        for (const int pid : backends) ::kill(pid, SIGCONT);
        sent = WaitUntil([&] { return server->One("SELECT count(*) FROM skravel.entries", db) == "3"; }, 15000);
        PressF10(w);
    });
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 12u);
    EXPECT_EQ(offline, 2u);
    EXPECT_LT(took, 1.5);
    // About a second at 20 ms a tick, with the window's event loop running all along.
    EXPECT_GE(ticks, 25) << took;
    EXPECT_EQ(waitingOffline, 1);
    EXPECT_TRUE(sent);
    EXPECT_EQ(server->One("SELECT string_agg(number::text, ',' ORDER BY seq) FROM skravel.entries", db), "1,12,2");
    EXPECT_EQ(h.Count("REGFAIL"), 0);
}
