// The scale's line on Qt against a simulated indicator: a pseudo-terminal for the
// serial port, a TCP server for the network, each format at 5 and 50 frames a second,
// a pulled cable, a switched-off indicator, garbage, an endless line, and the line
// coming back.
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>

#include "common/scale_sim.h"
#include "common/test_util.h"
#include "qt/scale_link_qt.h"
#include "scale/source.h"

namespace {

constexpr SimFormat kFormats[] = {SimFormat::Text, SimFormat::Frame, SimFormat::FrameChecksum, SimFormat::Answer};

ScaleProtocol FamilyOf(SimFormat f) {
    switch (f) {
    case SimFormat::Text: return ScaleProtocol::Text;
    case SimFormat::Answer: return ScaleProtocol::Request;
    default: return ScaleProtocol::Frame;
    }
}

std::string PortOf(SimIndicator& sim, bool tcp) {
    return tcp ? "tcp://127.0.0.1:" + std::to_string(sim.Listen()) : sim.OpenPty();
}

ScaleSettings On(const std::string& port, ScaleProtocol protocol = ScaleProtocol::Auto) {
    ScaleSettings s;
    s.port = port;
    s.protocol = protocol;
    return s;
}

// Runs the event loop as the program's does (no pauses between events) until pred holds.
template <typename Pred>
bool Until(Pred pred, int ms) {
    QElapsedTimer t;
    t.start();
    QTimer tick;
    tick.start(10);
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool Shows(const ScaleLink& link, ScaleVerdict verdict, std::int64_t kg, int ms) {
    return Until([&] { return JudgeNow(link) == verdict && link.Current().kg == kg; }, ms);
}

// Records when the watchers were told of no connection.
struct LinkWatch {
    ScaleLink& link;
    int id;
    QElapsedTimer since;
    qint64 noLinkAt = -1;
    std::string lastLine;
    explicit LinkWatch(ScaleLink& l) : link(l) {
        since.start();
        id = link.Watch([this] {
            lastLine = ReadingLine(link);
            if (JudgeNow(link) == ScaleVerdict::NoLink && noLinkAt < 0) noLinkAt = since.elapsed();
        });
    }
    ~LinkWatch() { link.Unwatch(id); }
    void Restart() {
        since.restart();
        noLinkAt = -1;
    }
    bool NoLinkWithin(int ms) {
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
                ASSERT_TRUE(Shows(link, ScaleVerdict::Stable, 12340, 4000)) << watch.lastLine;
                EXPECT_EQ(link.Recognized(), FamilyOf(format));
                EXPECT_EQ(watch.lastLine, "Весы: 12 340 кг, стабильно");
                sim.Set({12500, false});
                EXPECT_TRUE(Shows(link, ScaleVerdict::Moving, 12500, 1500));
                EXPECT_EQ(watch.lastLine, "Весы: 12 500 кг, движение");
                sim.Set({14000, true, true});
                EXPECT_TRUE(Until([&] { return JudgeNow(link) == ScaleVerdict::Overload; }, 1500));
                EXPECT_EQ(watch.lastLine, "Весы: перегрузка");
                sim.Set({-40});
                EXPECT_TRUE(Shows(link, ScaleVerdict::Negative, -40, 1500));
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
    std::filesystem::remove(port);
    std::filesystem::create_symlink(again, port);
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
    ASSERT_EQ(sim.Listen(port), port);
    EXPECT_TRUE(Shows(link, ScaleVerdict::Stable, 900, 4000));
}

TEST(ScaleLinkTest, GarbageAndAnEndlessLineGiveNoWeight) {
    SimIndicator sim(SimFormat::Text, 50);
    sim.Set({1500});
    sim.Garbage(true);  // a wrong baud rate
    ScaleLink link;
    link.Configure(On(sim.OpenPty()));
    QTest::qWait(1000);
    EXPECT_GT(link.BytesRead(), 500);
    EXPECT_FALSE(link.Current().valid);
    EXPECT_EQ(JudgeNow(link), ScaleVerdict::NoLink);
    sim.Garbage(false);
    ASSERT_TRUE(Shows(link, ScaleVerdict::Stable, 1500, 3000));
    // 10 MB without a line end, then the messages again.
    sim.Set({1600});
    sim.Inject(std::string(10 * 1024 * 1024, '7'));
    EXPECT_TRUE(Shows(link, ScaleVerdict::Stable, 1600, 20000));
    EXPECT_GT(link.BytesRead(), 10 * 1024 * 1024);
}

TEST(ScaleLinkTest, UnusableSettingsOpenNothing) {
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

}  // namespace
