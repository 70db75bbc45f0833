// The indicator formats: single messages, streams split anywhere, noise, garbage,
// endless lines, recognition of the family, and the [Scale] settings.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/core_run.h"
#include "common/scale_sim.h"
#include "common/test_util.h"
#include "resources/ini_names.h"
#include "scale/decoder.h"
#include "scale/settings.h"
#include "scale/source.h"

namespace {

// Checks the decoding side with no device and no real clock: time is a number handed to the calls.
// Tables send single messages through ParseTextLine, ParseAnswerLine and ParseFrame. Streams built
// from Weights and SimMessage then go to a ScaleDecoder, mostly in pieces, and the readings that
// come out are compared with the weights sent. The last tests cover the verdict on a reading and
// the settings, the latter through a real settings file in a temporary directory. Expected weights
// are whole kilograms whatever unit was on the line.
struct Expect {
    bool ok;
    std::int64_t kg;
    bool stable, overload, net;
};

void ExpectReading(const ScaleReading& r, const Expect& e) {
    EXPECT_EQ(r.kg, e.kg);
    EXPECT_EQ(r.stable, e.stable);
    EXPECT_EQ(r.overload, e.overload);
    EXPECT_EQ(r.net, e.net);
}

// clang-format off
struct LineCase { const char* line; Expect e; };
// Fractions round to the nearest kilogram: 12340.4 gives 12340, while 12340.6 and 12340500 g
// (12340.5 kg) give 12341. OL counts as a reading even without a number, and the weight is then 0.
// A missing or unknown unit, a comma, a second point or eleven digits reject the whole line
// instead of giving a partial weight.
const LineCase kTextLines[] = {
    {"ST,GS,+0012340kg",      {true, 12340, true, false, false}},
    {"US,GS,+0012340kg",      {true, 12340, false, false, false}},
    {"ST,NT,-0000150kg",      {true, -150, true, false, true}},
    {"ST,GS,+ 12.340 t",      {true, 12340, true, false, false}},
    {"ST,GS,+  12.34t  ",     {true, 12340, true, false, false}},
    {"ST,GS,+12340.6 kg",     {true, 12341, true, false, false}},
    {"ST,GS,+12340.4 kg",     {true, 12340, true, false, false}},
    {"ST,GS,12340kg",         {true, 12340, true, false, false}},
    {"ST,GS,+12340500 g",     {true, 12341, true, false, false}},
    {"OL,GS,+OL    kg",       {true, 0, false, true, false}},
    {"OL,GS,+9999999kg",      {true, 9999999, false, true, false}},
    {"XX,GS,+0012340kg",      {false, 0, false, false, false}},
    {"ST,XX,+0012340kg",      {false, 0, false, false, false}},
    {"ST,GS,+0012340",        {false, 0, false, false, false}},
    {"ST,GS,+0012340oz",      {false, 0, false, false, false}},
    {"ST,GS,+00123,40kg",     {false, 0, false, false, false}},
    {"ST,GS,+1.2.3kg",        {false, 0, false, false, false}},
    {"ST,GS,+12345678901kg",  {false, 0, false, false, false}},
    {"ST,GS,",                {false, 0, false, false, false}},
    {"",                      {false, 0, false, false, false}},
};
// "S +" and "S -" carry no number: the first reads as overload with 0 kg, the second as a stable
// -1 kg, which is enough for Judge to call it negative. The net flag stays false even for -150 kg,
// unlike the NT text lines.
const LineCase kAnswers[] = {
    {"S S     12340 kg",      {true, 12340, true, false, false}},
    {"S D     12340 kg",      {true, 12340, false, false, false}},
    {"S S    12.345 t",       {true, 12345, true, false, false}},
    {"S S      -150 kg",      {true, -150, true, false, false}},
    {"SI S     12340 kg",     {true, 12340, true, false, false}},
    {"S +",                   {true, 0, false, true, false}},
    {"S -",                   {true, -1, true, false, false}},
    {"S I",                   {false, 0, false, false, false}},
    {"ES",                    {false, 0, false, false, false}},
    {"S X     12340 kg",      {false, 0, false, false, false}},
    {"S S",                   {false, 0, false, false, false}},
    {"S S 12340",             {false, 0, false, false, false}},
};
// clang-format on

TEST(ScaleMessages, TextLines) {
    for (const LineCase& c : kTextLines) {
        SCOPED_TRACE(c.line);
        ScaleReading r;
        // The fields of r mean something only after a successful parse, so a wrong result ends the
        // test here. The rows after it are then not tried; the trace names the row that failed.
        ASSERT_EQ(ParseTextLine(c.line, r), c.e.ok);
        if (c.e.ok) ExpectReading(r, c.e);
    }
}

TEST(ScaleMessages, Answers) {
    for (const LineCase& c : kAnswers) {
        SCOPED_TRACE(c.line);
        ScaleReading r;
        bool alive = false;
        ASSERT_EQ(ParseAnswerLine(c.line, r, &alive), c.e.ok);
        if (c.e.ok) ExpectReading(r, c.e);
    }
    bool alive = false;
    ScaleReading r;
    // "S I" holds no weight, yet it sets alive: an indicator that answers without a weight can be
    // told from one that is silent. The flag starts as false here, so only this call can have set
    // it.
    EXPECT_FALSE(ParseAnswerLine("S I", r, &alive));
    EXPECT_TRUE(alive);
}

// Builds a frame without a checksum: the start byte, three status bytes, weight, tare and a
// carriage return. With six characters each for weight and tare that makes 1 + 3 + 6 + 6 + 1 = 17
// bytes. Nothing is padded here, so the caller must pass full-width fields.
std::string Frame(unsigned char a, unsigned char b, unsigned char c, const char* weight, const char* tare) {
    // The round brackets matter: with braces the string would hold two characters, 1 and 2.
    std::string f(1, '\x02');
    f += static_cast<char>(a);
    f += static_cast<char>(b);
    f += static_cast<char>(c);
    f += weight;
    f += tare;
    f += '\r';
    return f;
}

TEST(ScaleMessages, Frames) {
    // clang-format off
    struct Case { std::string frame; Expect e; std::int64_t tare; };
    // The low three bits of the first status byte place the decimal point: 0x2A leaves the number
    // as it is, 0x2B divides by 10, 0x2D by 1000, 0x29 multiplies by 10. So 123405 with 0x2B is
    // 12340.5, rounded to 12341. With 0x20 as the second byte the weight is in pounds: 1000 lb is
    // 453.6 kg, read as 454. An overloaded frame may still be stable, which the OL text lines are
    // not.
    const Case cases[] = {
        {Frame(0x2A, 0x30, 0x20, " 12340", "000500"), {true, 12340, true, false, false}, 500},
        {Frame(0x2A, 0x38, 0x20, " 12340", "000000"), {true, 12340, false, false, false}, 0},
        {Frame(0x2A, 0x33, 0x20, "   150", "000000"), {true, -150, true, false, true}, 0},
        {Frame(0x2A, 0x34, 0x20, "999999", "000000"), {true, 999999, true, true, false}, 0},
        {Frame(0x2D, 0x30, 0x22, " 12340", "000000"), {true, 12340, true, false, false}, 0},   // 12.340 t
        {Frame(0x2B, 0x30, 0x20, "123405", "000000"), {true, 12341, true, false, false}, 0},   // 12340.5 kg
        {Frame(0x29, 0x30, 0x20, "  1234", "000000"), {true, 12340, true, false, false}, 0},   // x10
        {Frame(0x28, 0x30, 0x20, "   123", "000000"), {true, 12300, true, false, false}, 0},   // x100
        {Frame(0x2A, 0x20, 0x20, "  1000", "000000"), {true, 454, true, false, false}, 0},     // pounds
        {Frame(0x2A, 0x30, 0x21, "123400", "000000"), {true, 123, true, false, false}, 0},     // grams
        {Frame(0x2A, 0x30, 0x23, " 12340", "000000"), {false, 0, false, false, false}, 0},     // unknown unit
        {Frame(0x4A, 0x30, 0x20, " 12340", "000000"), {false, 0, false, false, false}, 0},     // bad status A
        {Frame(0x2A, 0xB0, 0x20, " 12340", "000000"), {false, 0, false, false, false}, 0},     // bit 7
        {Frame(0x2A, 0x30, 0x20, " 12 40", "000000"), {false, 0, false, false, false}, 0},     // blank inside
        {Frame(0x2A, 0x30, 0x20, "      ", "000000"), {false, 0, false, false, false}, 0},     // no digit
        {Frame(0x2A, 0x30, 0x20, " 1234x", "000000"), {false, 0, false, false, false}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Frames contain control bytes; PrintToString escapes them so that the trace stays
        // readable.
        SCOPED_TRACE(testing::PrintToString(c.frame));
        ScaleReading r;
        ASSERT_EQ(ParseFrame(c.frame, r), c.e.ok);
        if (!c.e.ok) continue;
        ExpectReading(r, c.e);
        EXPECT_EQ(r.tareKg, c.tare);
    }
}

// The decoder has no family of its own for FrameChecksum: such a stream is recognized as
// ScaleProtocol::Frame. The tests therefore compare with SimProtocol(format), not with the format
// itself.
constexpr SimFormat kFormats[] = {SimFormat::Text, SimFormat::Frame, SimFormat::FrameChecksum, SimFormat::Answer};

// A truck driving on: moving weights, then a stable one, in kilograms or tonnes.
std::vector<SimWeight> Weights(int count, bool tonnes) {
    std::vector<SimWeight> out;
    for (int i = 0; i < count; ++i) {
        SimWeight w;
        // Each weight differs from the others, so a reading can be matched to its message by kg
        // alone: 1000, 1137, 1274 and so on. With 200 messages the last is 28263, which still fits
        // six digits.
        w.kg = 1000 + 137 * i;
        w.stable = i % 4 == 3;
        w.tonnes = tonnes;
        // The tare is set on messages 0, 7, 14 and so on, so a tare carried over from one frame to
        // the next would show.
        w.tareKg = i % 7 == 0 ? 250 : 0;
        out.push_back(w);
    }
    return out;
}

// Feeds the stream in pieces of random sizes (0 to 40 bytes), 20 ms apart.
std::vector<ScaleReading> FeedSplit(ScaleDecoder& d, const std::string& stream, unsigned seed) {
    // A fixed seed cuts the stream in the same places on every run, so a failure can be repeated.
    std::mt19937 rng(seed);
    // Zero is a possible size, so the decoder also gets empty pieces and must neither lose nor
    // repeat anything on them.
    std::uniform_int_distribution<std::size_t> size(0, 40);
    std::vector<ScaleReading> all;
    std::int64_t now = 0;
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t n = std::min(size(rng), stream.size() - at);
        for (const ScaleReading& r : d.Feed(std::string_view(stream).substr(at, n), now)) all.push_back(r);
        at += n;
        now += 20;
    }
    return all;
}

TEST(ScaleStreams, EveryFormatSplitAnywhereInAutoAndAsConfigured) {
    for (const SimFormat format : kFormats) {
        for (const bool tonnes : {false, true}) {
            for (const bool automatic : {false, true}) {
                SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(format) << " tonnes " << tonnes
                                                << " auto " << automatic);
                const std::vector<SimWeight> weights = Weights(60, tonnes);
                std::string stream;
                for (const SimWeight& w : weights) stream += SimMessage(format, w);
                for (unsigned seed = 1; seed <= 5; ++seed) {
                    // A new decoder for each seed: recognition starts from nothing each time, and
                    // no half message is left from the run before.
                    ScaleDecoder d(automatic ? ScaleProtocol::Auto : SimProtocol(format));
                    const std::vector<ScaleReading> got = FeedSplit(d, stream, seed);
                    // Auto takes a family after its second reading.
                    const std::size_t skipped = automatic ? ScaleDecoder::kRecognizeCount - 1 : 0;
                    // Of 60 messages a configured decoder must return 60 readings, and one in Auto
                    // 59, since the first is used up by recognition. The exact count also makes
                    // the index into weights below valid.
                    ASSERT_EQ(got.size(), weights.size() - skipped);
                    for (std::size_t i = 0; i < got.size(); ++i) {
                        // In Auto got[0] belongs to weights[1], hence the shift.
                        const SimWeight& w = weights[i + skipped];
                        EXPECT_EQ(got[i].kg, w.kg);
                        EXPECT_EQ(got[i].stable, w.stable);
                        // The tare is compared only for the frame formats, which have a field for
                        // it.
                        if (format == SimFormat::Frame || format == SimFormat::FrameChecksum) {
                            EXPECT_EQ(got[i].tareKg, w.tareKg);
                        }
                    }
                    EXPECT_EQ(d.Recognized(), SimProtocol(format));
                }
            }
        }
    }
}

TEST(ScaleStreams, NoiseLosesOnlyTheMessagesItTouches) {
    for (const SimFormat format : kFormats) {
        SCOPED_TRACE(static_cast<int>(format));
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> byte(0, 255);
        const std::vector<SimWeight> weights = Weights(200, false);
        std::string stream;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            std::string m = SimMessage(format, weights[i]);
            // Hits messages 5, 15, 25 and so on, 20 of the 200.
            if (i % 10 == 5) {
                // A burst of noise in the middle of the message.
                std::string noise;
                for (int k = 0; k < 6; ++k) noise += static_cast<char>(byte(rng));
                // The noise is inserted, not written over the message, so both halves of the
                // message are still there and must not be joined into a false weight.
                m.insert(m.size() / 2, noise);
            }
            stream += m;
        }
        ScaleDecoder d;
        const std::vector<ScaleReading> got = FeedSplit(d, stream, 3);
        // Every reading is one of the weights sent, in their order, and most get through.
        std::size_t next = 0;
        // next only moves forward. A reading that was never sent, comes twice or comes out of
        // order finds no match and runs to the end of weights, where the assertion stops the test.
        // This relies on the weights being distinct.
        for (const ScaleReading& r : got) {
            while (next < weights.size() && weights[next].kg != r.kg) ++next;
            ASSERT_LT(next, weights.size()) << "a reading that was never sent: " << r.kg;
            EXPECT_EQ(r.stable, weights[next].stable);
            ++next;
        }
        // If each burst cost only its own message, 200 - 1 - 20 = 179 readings would come through.
        // The limit of 160 leaves room for noise that also spoils a neighbour, for example by
        // looking like a line end or a frame start.
        EXPECT_GE(got.size(), weights.size() * 8 / 10);
    }
}

TEST(ScaleStreams, GarbageGivesNothingAndHoldsLittle) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string garbage;
    for (int i = 0; i < 2'000'000; ++i) garbage += static_cast<char>(byte(rng));
    // A 7E1 line read as 8 data bits: the parity bit lands in bit 7.
    std::string sevenE1;
    for (int i = 0; i < 200; ++i) {
        for (const char c : SimMessage(i % 2 ? SimFormat::Text : SimFormat::FrameChecksum, {12347 + i})) {
            const auto u = static_cast<unsigned char>(c);
            // __builtin_parity gives 1 for an odd number of set bits, and bit 7 then makes the
            // count even. '1' is 0x31 with three bits set and becomes 0xB1; '0' is 0x30 with two
            // and stays. Only part of the characters change, so a message still looks half right.
            sevenE1 += static_cast<char>(__builtin_parity(u) ? (u | 0x80) : u);
        }
    }
    for (const std::string* stream : {&garbage, &sevenE1}) {
        ScaleDecoder d;
        std::size_t most = 0;
        for (std::size_t at = 0; at < stream->size(); at += 997) {
            EXPECT_TRUE(d.Feed(std::string_view(*stream).substr(at, 997), 0).empty());
            most = std::max(most, d.Pending());
        }
        // In Auto the limit is two frames above kMaxPending; with the Text protocol configured,
        // the endless line test below allows kMaxPending alone.
        EXPECT_LE(most, ScaleDecoder::kMaxPending + 2 * ScaleDecoder::kFrameSize);
        EXPECT_EQ(d.Recognized(), ScaleProtocol::Auto);
        // A good stream after it reads at once.
        std::string good;
        for (int i = 0; i < 3; ++i) good += SimMessage(SimFormat::Text, {500});
        // The leading line end closes whatever unfinished line the garbage left; otherwise the
        // first good message would be glued to it. Three messages give two readings because
        // recognition takes the first.
        EXPECT_EQ(d.Feed("\r\n" + good, 0).size(), 2u);
    }
}

TEST(ScaleStreams, AnEndlessLineKeepsTheMemoryBounded) {
    ScaleDecoder d(ScaleProtocol::Text);
    const std::string chunk(64 * 1024, '7');
    for (int i = 0; i < 160; ++i) {  // 10 MB without a line end
        // Checked after each of the 160 pieces, so growth is caught at once and not only at the
        // end.
        ASSERT_TRUE(d.Feed(chunk, 0).empty());
        ASSERT_LE(d.Pending(), ScaleDecoder::kMaxPending);
    }
    // The rest of the endless line is skipped to its end; the next line is read.
    const std::vector<ScaleReading> r = d.Feed("ST,GS,+0012340kg\r\nST,GS,+0012340kg\r\n", 5);
    // Two messages were fed but one reading comes: the first is the tail of the endless line and
    // is dropped with it.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kg, 12340);
    // A reading carries the time that was passed to Feed.
    EXPECT_EQ(r[0].timeMs, 5);
}

TEST(ScaleStreams, AutoLooksAgainWhenTheIndicatorChanges) {
    ScaleDecoder d;
    std::string text, frames;
    for (int i = 0; i < 10; ++i) text += SimMessage(SimFormat::Text, {100});
    EXPECT_EQ(d.Feed(text, 0).size(), 9u);
    EXPECT_EQ(d.Recognized(), ScaleProtocol::Text);
    // The decoder has settled on Text and must first give that up, which costs some frames. How
    // many is left open: only the family and the last reading are checked.
    for (int i = 0; i < 400; ++i) frames += SimMessage(SimFormat::FrameChecksum, {200});
    const std::vector<ScaleReading> r = d.Feed(frames, 0);
    EXPECT_EQ(d.Recognized(), ScaleProtocol::Frame);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.back().kg, 200);
}

TEST(ScaleStreams, AWrongChecksumDropsTheFrame) {
    ScaleDecoder d(ScaleProtocol::Frame);
    std::string good = SimMessage(SimFormat::FrameChecksum, {300});
    std::string bad = good;
    // In the layout Frame builds, bytes 4 to 9 are the weight, so index 7 lies inside it. The new
    // character is again a digit and the frame stays well formed; only the checksum can tell.
    bad[7] = bad[7] == '9' ? '8' : '9';  // a digit changed on the line
    const std::vector<ScaleReading> r = d.Feed(good + bad + good, 0);
    // The protocol is configured, so no frame is spent on recognition: both good ones are read,
    // including the one right after the bad frame.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kg, 300);
    EXPECT_EQ(r[1].kg, 300);
}

TEST(ScaleJudge, Verdicts) {
    ScaleReading r;
    // A reading that was never filled in is no link, even with the line open.
    EXPECT_EQ(Judge(r, true, 0), ScaleVerdict::NoLink);
    r.valid = true;
    r.stable = true;
    r.kg = 12340;
    r.timeMs = 1000;
    EXPECT_EQ(Judge(r, false, 1000), ScaleVerdict::NoLink);
    // A reading may be up to 1000 ms old: taken at 1000 it still counts at 2000 and is stale at
    // 2001.
    EXPECT_EQ(Judge(r, true, 2000), ScaleVerdict::Stable);
    EXPECT_EQ(Judge(r, true, 2001), ScaleVerdict::Stale);
    // From here the changes pile up, which fixes the order of the verdicts: moving wins over
    // negative, and overload over both, while kg stays -5.
    r.kg = -5;
    EXPECT_EQ(Judge(r, true, 1000), ScaleVerdict::Negative);
    r.stable = false;
    EXPECT_EQ(Judge(r, true, 1000), ScaleVerdict::Moving);
    r.overload = true;
    EXPECT_EQ(Judge(r, true, 1000), ScaleVerdict::Overload);
    EXPECT_EQ(GroupedKg(12340), "12 340");
    EXPECT_EQ(GroupedKg(1234567), "1 234 567");
    EXPECT_EQ(GroupedKg(-150), "-150");
    EXPECT_EQ(GroupedKg(0), "0");
}

TEST(ScaleSettingsTest, FramesAddressesAndProblems) {
    SerialFrame f;
    EXPECT_TRUE(ParseSerialFrame("7e1", f));
    EXPECT_EQ(f.dataBits, 7);
    EXPECT_EQ(f.parity, 'E');
    EXPECT_EQ(f.stopBits, 1);
    // Wrong data bits, parity and stop bits, then too short, too long and empty. Only the return
    // value is looked at, as f still holds the earlier result.
    for (const char* bad : {"9N1", "8X1", "8N3", "8N", "8N11", ""}) EXPECT_FALSE(ParseSerialFrame(bad, f)) << bad;

    // clang-format off
    struct Case { const char* port; bool ok; const char* host; int tcpPort; };
    // Ports run from 1 to 65535 and must be given. An IPv6 host is written in brackets and stored
    // without them.
    const Case cases[] = {
        {"tcp://192.168.1.20:4001", true,  "192.168.1.20", 4001},
        {"TCP://scale-1.local:23",  true,  "scale-1.local", 23},
        {"tcp://[::1]:5000",        true,  "::1", 5000},
        {"tcp://host:0",            false, "", 0},
        {"tcp://host:65536",        false, "", 0},
        {"tcp://host",              false, "", 0},
        {"tcp://:4001",             false, "", 0},
        {"tcp://ho st:4001",        false, "", 0},
        {"tcp://host;rm:4001",      false, "", 0},
        {"tcp://host:40a1",         false, "", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        TcpAddress a;
        // True for the bad addresses too: IsTcpPort only decides which kind of port is meant, and
        // ParseTcpAddress decides whether it can be used.
        EXPECT_TRUE(IsTcpPort(c.port));
        ASSERT_EQ(ParseTcpAddress(c.port, a), c.ok);
        if (c.ok) {
            EXPECT_EQ(a.host, c.host);
            EXPECT_EQ(a.port, c.tcpPort);
        }
        ScaleSettings s;
        s.port = c.port;
        EXPECT_EQ(ScaleSettingsProblem(s).empty(), c.ok);
    }
    ScaleSettings s;
    EXPECT_TRUE(ScaleSettingsProblem(s).empty());  // no scale
    s.port = "/dev/ttyUSB0";
    EXPECT_TRUE(ScaleSettingsProblem(s).empty());
    for (const char* bad : {"ttyUSB0", "/dev/tty USB0", "/dev/tty\nx"}) {
        s.port = bad;
        EXPECT_FALSE(ScaleSettingsProblem(s).empty()) << bad;
    }
    // A good port is put back first, so that the baud rate is the only thing wrong; the same goes
    // for resetting the baud rate before the frame is spoiled.
    s.port = "/dev/ttyS0";
    s.baud = 1234;
    EXPECT_FALSE(ScaleSettingsProblem(s).empty());
    s.baud = 9600;
    s.frame = "8Q1";
    EXPECT_FALSE(ScaleSettingsProblem(s).empty());
}

TEST(ScaleSettingsTest, SavedAndLoadedFromTheSettingsFile) {
    testutil::TempDir dir;
    {
        // This run ends with the block, before the file is edited, so the second run has to take
        // its values from the file.
        CoreRun run;
        ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
        EXPECT_FALSE(LoadScaleSettings(run.p).Configured());
        ScaleSettings s;
        s.port = "/dev/ttyUSB1";
        s.baud = 4800;
        s.frame = "7E1";
        s.protocol = ScaleProtocol::Frame;
        s.onlyFromScale = true;
        ASSERT_EQ(SaveScaleSettings(run.p, s), 0);
        EXPECT_EQ(LoadScaleSettings(run.p), s);
    }
    const std::string prm = testutil::ReadFile(dir.file("skravel.prm"));
    // Compares the exact text: the order of the keys, the CR LF line ends, the protocol as a word
    // and the flag as 1.
    EXPECT_NE(prm.find("[Scale]\r\nPort=/dev/ttyUSB1\r\nBaud=4800\r\nFrame=7E1\r\nProtocol=frame\r\nOnlyFromScale=1\r\n"),
              std::string::npos)
        << prm;
    // Unusable values take their defaults.
    std::string edited = prm;
    // The counts 9, 9 and 14 are the lengths of the old texts; the new ones may be shorter. If a
    // key were missing, find would return npos and replace would throw.
    edited.replace(edited.find("Baud=4800"), 9, "Baud=77");
    edited.replace(edited.find("Frame=7E1"), 9, "Frame=xx");
    edited.replace(edited.find("Protocol=frame"), 14, "Protocol=what");
    testutil::WriteFile(dir.file("skravel.prm"), edited);
    CoreRun run;
    ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
    const ScaleSettings s = LoadScaleSettings(run.p);
    EXPECT_EQ(s.baud, 9600u);
    EXPECT_EQ(s.frame, "8N1");
    EXPECT_EQ(s.protocol, ScaleProtocol::Auto);
}

}  // namespace
