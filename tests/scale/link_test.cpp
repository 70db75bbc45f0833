// The scale's line on Qt against a simulated indicator: a pseudo-terminal for the
// serial port, a TCP server for the network, each format at 5 and 50 frames a second,
// a pulled cable, a switched-off indicator, garbage, an endless line, and the line
// coming back.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSerialPortInfo>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>

#include "common/core_run.h"
#include "common/event_wait.h"
#include "common/scale_sim.h"
#include "common/test_util.h"
#include "qt/scale_dialog_qt.h"
#include "qt/scale_link_qt.h"
#include "scale/source.h"

namespace {

// Runs a real ScaleLink against SimIndicator under the Qt event loop. PortOf opens the simulator's
// line, On turns its name into settings, and Configure starts the link; from then on a test
// changes what the simulator sends and waits, with events running, for the verdict to follow.
// LinkWatch listens as a user of the link would, keeping the latest text and the moment the
// connection was reported lost. The dialog tests put ScaleDialog on top, which reconfigures the
// same link while the user types.
constexpr SimFormat kFormats[] = {SimFormat::Text, SimFormat::Frame, SimFormat::FrameChecksum, SimFormat::Answer};

// Not a plain getter: it opens the simulator's line and returns the name to reach it by, so call
// it once for each line wanted.
std::string PortOf(SimIndicator& sim, bool tcp) {
    return tcp ? "tcp://127.0.0.1:" + std::to_string(sim.Listen()) : sim.OpenPty();
}

ScaleSettings On(const std::string& port, ScaleProtocol protocol = ScaleProtocol::Auto) {
    ScaleSettings s;
    s.port = port;
    s.protocol = protocol;
    return s;
}

template <typename Pred>
bool Until(Pred pred, int ms) {
    return testutil::RunEventsUntil(pred, ms);
}

// Verdict and weight must match at the same moment. After a change from one stable weight to
// another the verdict alone would already be true for the old reading.
bool Shows(const ScaleLink& link, ScaleVerdict verdict, std::int64_t kg, int ms) {
    return Until([&] { return JudgeNow(link) == verdict && link.Current().kg == kg; }, ms);
}

// Records when the watchers were told of no connection.
struct LinkWatch {
    // Held by reference and used again in the destructor, so the watch must be declared after its
    // link and destroyed before it.
    ScaleLink& link;
    int id;
    QElapsedTimer since;
    // -1 means not told yet; 0 would not do, since it is a possible elapsed time.
    qint64 noLinkAt = -1;
    std::string lastLine;
    explicit LinkWatch(ScaleLink& l) : link(l) {
        since.start();
        // The callback keeps a pointer to this object, so a LinkWatch must not be copied or moved.
        // The timer is started first, so it is valid whenever the callback runs.
        id = link.Watch([this] {
            lastLine = ReadingLine(link);
            // Only the first report counts; later ones must not move the time.
            if (JudgeNow(link) == ScaleVerdict::NoLink && noLinkAt < 0) noLinkAt = since.elapsed();
        });
    }
    ~LinkWatch() { link.Unwatch(id); }
    // Call it right before causing the fault. A NoLink reported while the link was still
    // connecting would otherwise be taken for the answer.
    void Restart() {
        since.restart();
        noLinkAt = -1;
    }
    bool NoLinkWithin(int ms) {
        // Waits 500 ms longer than allowed so that a late report is still recorded. With a limit
        // of 2000, a report at 2300 fails the test but prints 2300 instead of -1.
        return Until([&] { return noLinkAt >= 0; }, ms + 500) && noLinkAt <= ms;
    }
};

TEST(ScaleLinkTest, EveryFormatOverBothLinesAtFiveAndFiftyFramesASecond) {
    for (const SimFormat format : kFormats) {
        for (const bool tcp : {false, true}) {
            for (const int rate : {5, 50}) {
                SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(format) << (tcp ? " tcp" : " pty")
                                                << " rate " << rate);
                SimIndicator sim(format, rate);
                sim.Set({12340});
                ScaleLink link;
                LinkWatch watch(link);
                link.Configure(On(PortOf(sim, tcp)));
                // At 5 frames a second the messages are 200 ms apart and Auto needs two of them,
                // so the limit leaves ample time for opening the line.
                ASSERT_TRUE(Shows(link, ScaleVerdict::Stable, 12340, 4000)) << watch.lastLine;
                EXPECT_EQ(link.Recognized(), SimProtocol(format));
                // lastLine is written only in the callback, so this also proves that the watchers
                // were told of the change.
                EXPECT_EQ(watch.lastLine, "Весы: 12 340 кг, стабильно");
                sim.Set({12500, false});
                EXPECT_TRUE(Shows(link, ScaleVerdict::Moving, 12500, 1500));
                EXPECT_EQ(watch.lastLine, "Весы: 12 500 кг, движение");
                sim.Set({14000, true, true});
                // Waits for the verdict alone: an overload message need not carry a weight, as
                // with the answer "S +", which reads as 0 kg.
                EXPECT_TRUE(Until([&] { return JudgeNow(link) == ScaleVerdict::Overload; }, 1500));
                EXPECT_EQ(watch.lastLine, "Весы: перегрузка");
                sim.Set({-40});
                EXPECT_TRUE(Shows(link, ScaleVerdict::Negative, -40, 1500));
                // Sent in tonnes, the weight must still arrive as 8000 kg.
                sim.Set({8000, true, false, /*tonnes=*/true});
                EXPECT_TRUE(Shows(link, ScaleVerdict::Stable, 8000, 1500));
            }
        }
    }
}

TEST(ScaleLinkTest, APulledCableShowsWithinTwoSecondsAndThePortComingBackIsReadAgain) {
    testutil::TempDir dir;
    const std::string port = dir.file("ttyScale");  // as a udev link names the adapter
    SimIndicator sim(SimFormat::Text, 10);
    sim.Set({5000});
    // Each OpenPty may give another terminal name, so the link is configured with a name that
    // stays the same.
    std::filesystem::create_symlink(sim.OpenPty(), port);
    ScaleLink link;
    LinkWatch watch(link);
    ScaleSettings s = On(port);
    s.baud = 4800;
    s.frame = "7E1";
    link.Configure(s);
    ASSERT_TRUE(Shows(link, ScaleVerdict::Stable, 5000, 3000)) << link.LastError().toStdString();
    watch.Restart();
    sim.ClosePty();
    EXPECT_TRUE(watch.NoLinkWithin(2000)) << watch.noLinkAt;
    EXPECT_EQ(watch.lastLine, "Весы: нет связи");
    // The adapter plugged in again: a new terminal behind the same name.
    sim.Set({5100});
    const std::string again = sim.OpenPty();
    // The old link has to go first, because create_symlink fails when the name exists.
    std::filesystem::remove(port);
    std::filesystem::create_symlink(again, port);
    // Configure is not called again, so the link has to reopen the port by itself. The weight is
    // 5100 and not 5000, so an old reading cannot pass for a new one.
    EXPECT_TRUE(Shows(link, ScaleVerdict::Stable, 5100, 4000));
}

TEST(ScaleLinkTest, ASwitchedOffIndicatorShowsWithinTwoSecondsOnBothLines) {
    for (const SimFormat format : {SimFormat::Text, SimFormat::Answer}) {
        for (const bool tcp : {false, true}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(format) << tcp);
            SimIndicator sim(format, 20);
            sim.Set({700});
            ScaleLink link;
            LinkWatch watch(link);
            link.Configure(On(PortOf(sim, tcp)));
            ASSERT_TRUE(Shows(link, ScaleVerdict::Stable, 700, 3000));
            watch.Restart();
            sim.Silence(true);
            EXPECT_TRUE(watch.NoLinkWithin(2000)) << watch.noLinkAt;
            // The line itself is still open, so the lost connection was concluded from the silence
            // and not from an error on the port.
            EXPECT_TRUE(link.LineOpen());
            sim.Silence(false);
            EXPECT_TRUE(Shows(link, ScaleVerdict::Stable, 700, 3000));
        }
    }
}

TEST(ScaleLinkTest, TheNetworkGoneAndBack) {
    SimIndicator sim(SimFormat::FrameChecksum, 20);
    sim.Set({900});
    const int port = sim.Listen();
    ScaleLink link;
    LinkWatch watch(link);
    link.Configure(On("tcp://127.0.0.1:" + std::to_string(port)));
    ASSERT_TRUE(Shows(link, ScaleVerdict::Stable, 900, 3000));
    watch.Restart();
    sim.StopNetwork();
    EXPECT_TRUE(watch.NoLinkWithin(2000)) << watch.noLinkAt;
    // The same port number is needed, since the link still has the address it was configured with.
    ASSERT_EQ(sim.Listen(port), port);
    EXPECT_TRUE(Shows(link, ScaleVerdict::Stable, 900, 4000));
}

TEST(ScaleLinkTest, GarbageAndAnEndlessLineGiveNoWeight) {
    SimIndicator sim(SimFormat::Text, 50);
    sim.Set({1500});
    sim.Garbage(true);  // a wrong baud rate
    ScaleLink link;
    link.Configure(On(sim.OpenPty()));
    // A fixed wait, as there is no event to wait for: the test is that nothing gets shown.
    QTest::qWait(1000);
    // Shows that bytes did arrive; without this, a line that never opened would pass the checks
    // below as well.
    EXPECT_GT(link.BytesRead(), 500);
    EXPECT_FALSE(link.Current().valid);
    EXPECT_EQ(JudgeNow(link), ScaleVerdict::NoLink);
    sim.Garbage(false);
    ASSERT_TRUE(Shows(link, ScaleVerdict::Stable, 1500, 3000));
    // 10 MB without a line end, then the messages again.
    sim.Set({1600});
    sim.Inject(std::string(10 * 1024 * 1024, '7'));
    // The new weight lies behind the 10 MB, and 1600 differs from the 1500 shown before, so it can
    // only come from a message after the change.
    EXPECT_TRUE(Shows(link, ScaleVerdict::Stable, 1600, 20000));
    EXPECT_GT(link.BytesRead(), 10 * 1024 * 1024);
}

TEST(ScaleLinkTest, UnusableSettingsOpenNothing) {
    // The first three are unusable as written. The last is a well-formed path with no device
    // behind it, so it gets as far as opening.
    for (const char* port : {"tcp://127.0.0.1:0", "tcp://bad host:1", "relative/tty", "/nonexistent/ttyX"}) {
        ScaleLink link;
        link.Configure(On(port));
        QTest::qWait(50);
        EXPECT_FALSE(link.LineOpen()) << port;
        EXPECT_EQ(JudgeNow(link), ScaleVerdict::NoLink);
    }
    ScaleLink none;
    none.Configure(ScaleSettings{});
    EXPECT_FALSE(none.Settings().Configured());
}

// "Весы": the ports present offered, a port typed is tried at once and its reading
// shown; "Записать" keeps the settings, Esc goes back to the ones before, and a bad
// address is named and not written.
TEST(ScaleDialogTest, TriedLiveWrittenOrLeft) {
    testutil::TempDir dir;
    CoreRun run;
    ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
    SimIndicator sim(SimFormat::Answer, 20);
    sim.Set({12340});
    const std::string pty = sim.OpenPty();
    ScaleLink link;
    {
        ScaleDialog d(run.p, link, nullptr);
        d.show();
        auto* port = d.findChild<QComboBox*>(QStringLiteral("ScalePort"));
        auto* reading = d.findChild<QLabel*>(QStringLiteral("ScaleReading"));
        auto* problem = d.findChild<QLabel*>(QStringLiteral("ScaleProblem"));
        ASSERT_TRUE(port && reading && problem);
        EXPECT_EQ(reading->text(), QStringLiteral("весы не подключены"));
        // Every serial port present is offered, after the empty entry (no scale).
        const QList<QSerialPortInfo> present = QSerialPortInfo::availablePorts();
        // Stops the test on a mismatch, as the loop below uses these counts as indexes.
        ASSERT_EQ(port->count(), present.size() + 1);
        for (qsizetype i = 0; i < present.size(); ++i)
            EXPECT_EQ(port->itemData(static_cast<int>(i + 1)).toString(), present[i].systemLocation());
        // The keyboard starts in the port field.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        // An editable combo box may hand the focus to its line edit, so either one is accepted.
        EXPECT_TRUE(QApplication::focusWidget() == port || QApplication::focusWidget() == port->lineEdit());
        QTest::keyClicks(port->lineEdit(), QString::fromStdString("tcp://bad host:1"));
        EXPECT_TRUE(problem->isVisible());
        EXPECT_TRUE(problem->text().contains(QStringLiteral("tcp://")));
        // Accepting with a bad address must do nothing: the dialog stays open and no [Scale]
        // section reaches the file.
        d.accept();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(testutil::ReadFile(dir.file("skravel.prm")).find("[Scale]"), std::string::npos);
        port->lineEdit()->clear();
        QTest::keyClicks(port->lineEdit(), QString::fromStdString(pty));
        EXPECT_FALSE(problem->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return reading->text() == QStringLiteral("Весы: 12 340 кг, стабильно"); }, 4000))
            << reading->text().toStdString();
        EXPECT_EQ(link.Settings().port, pty);
        d.findChild<QCheckBox*>(QStringLiteral("ScaleOnly"))->setChecked(true);
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // The fields that were not touched are written too, with their defaults.
    EXPECT_NE(testutil::ReadFile(dir.file("skravel.prm"))
                  .find("[Scale]\r\nPort=" + pty + "\r\nBaud=9600\r\nFrame=8N1\r\nProtocol=auto\r\nOnlyFromScale=1\r\n"),
              std::string::npos);
    // The link outlives the dialog and keeps the accepted settings, the check box included.
    EXPECT_TRUE(link.Settings().onlyFromScale);
    EXPECT_EQ(LoadScaleSettings(run.p), link.Settings());
    // Changed and tried, then left with Esc: the settings before, nothing written.
    const std::string prm = testutil::ReadFile(dir.file("skravel.prm"));
    {
        ScaleDialog d(run.p, link, nullptr);
        d.show();
        auto* port = d.findChild<QComboBox*>(QStringLiteral("ScalePort"));
        port->lineEdit()->clear();
        QTest::keyClicks(port->lineEdit(), QStringLiteral("tcp://127.0.0.1:9"));
        // The link must really have switched to the trial port before Esc, or the return to the
        // old settings would prove nothing. No connection is waited for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return link.Settings().port == "tcp://127.0.0.1:9"; }, 2000));
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    EXPECT_EQ(link.Settings().port, pty);
    EXPECT_EQ(testutil::ReadFile(dir.file("skravel.prm")), prm);
}

}  // namespace
