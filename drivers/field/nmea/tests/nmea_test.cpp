// Sentences as literal bytes: the reader and the parsers by tables, and a line on a pty that goes offline.
#include <gmock/gmock.h>
#include <time.h>

#include <chrono>
#include <thread>

#include "drivers/field/nmea/nmea.h"
#include "drivers/field/nmea/sentences.h"
#include "platform/os/bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_pty.h"

namespace velmora::nmea {
namespace {

// Feeds the text; gives what ended the last sentence.
Framing Feed(SentenceReader& reader, std::string_view text) {
    Framing last = Framing::Pending;
    for (const char c : text) {
        const Framing framing = reader.Take(c);
        if (framing != Framing::Pending) last = framing;
    }
    return last;
}

NmeaLineData Parsed(std::string_view stream) {
    NmeaLineData data{};
    SentenceReader reader;
    for (const char c : stream) {
        if (reader.Take(c) == Framing::Accepted) ApplySentence(data, reader.Address(), reader.Data());
    }
    return data;
}

TEST(NmeaReader, ChecksOptionalUpperCaseChecksums) {
    SentenceReader reader;
    EXPECT_EQ(Feed(reader, "$GPGLL,4916.45,N,12311.12,W,225444,A*31\r\n"), Framing::Accepted);
    EXPECT_EQ(Feed(reader, "$GPGLL,4916.45,N,12311.12,W,225444,A*30\r\n"), Framing::BadChecksum);
    EXPECT_EQ(Feed(reader, "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n"), Framing::Accepted);
    EXPECT_EQ(reader.Address(), "GPGGA");
    EXPECT_EQ(Feed(reader, "$GPXTE,A,A,0.67,L,N*6f\r\n"), Framing::BadChecksum) << "lower-case digits";
    EXPECT_EQ(Feed(reader, "$GPXTE,A,A,0.67,L,N*6F\r\n"), Framing::Accepted);
    EXPECT_EQ(Feed(reader, "$GPRMCXXX,1*00"), Framing::AddressTooLong);
    EXPECT_EQ(Feed(reader, "$GPRMC," + std::string(96, '1')), Framing::DataTooLong);
}

TEST(NmeaParsers, StoreTheFieldsThatCameWithTheirBits) {
    const NmeaLineData data = Parsed(
        "$GPRMC,123519.5,A,4807.038,S,01131.000,W,022.4,084.4,230394,003.1,W,A\r\n"
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,F,46.9,M,,\r\n"
        "$GPGSA,A,3,04,05,,09,,,,,,,,,2.5,1.3,2.1\r\n"
        "$GPGSV,3,3,11,09,07,200,38,05,70,310,41,,,,,,,,\r\n"
        "$GPVTG,054.7,T,034.4,M,005.5,N,,K,A\r\n"
        "$GLZDA,201530.00,04,07,2002,00,00\r\n"
        "$GNGNS,014035.00,4332.69262,S,17235.48549,E,RRNX,13,0.9,25.63,11.24,,\r\n"
        "$BDGSV,1,1,00\r\n");
    EXPECT_EQ(data.talkers, (1U << kNmeaGp) | (1U << kNmeaGl) | (1U << kNmeaGn));
    const NmeaTalkerData& gp = data.talker[kNmeaGp];
    EXPECT_EQ(gp.rmc.time, 123519500);
    EXPECT_FLOAT_EQ(gp.rmc.latitude, -4807.038f);
    EXPECT_FLOAT_EQ(gp.rmc.longitude, -1131.0f);
    EXPECT_FLOAT_EQ(gp.rmc.magneticVariation, -3.1f);
    EXPECT_EQ(gp.rmc.date, 230394);
    EXPECT_EQ(gp.rmc.flags, 0x1FF);
    EXPECT_EQ(gp.gga.flags & 0x40, 0) << "an altitude in feet";
    EXPECT_EQ(gp.gga.flags & 0x80, 0x80);
    EXPECT_EQ(gp.gga.satellites, 8);
    EXPECT_EQ(gp.gsa.satellites[3], 9);
    EXPECT_EQ(gp.gsv.inView, 11);
    EXPECT_EQ(gp.gsv.satellites[8].number, 9) << "sentence 3 fills entries 9 to 12";
    EXPECT_EQ(gp.gsv.satellites[8].flags, 0x4F) << "in the GSA list";
    EXPECT_EQ(gp.gsv.satellites[9].flags, 0x4F);
    EXPECT_EQ(gp.gsv.satellites[10].flags, 0);
    EXPECT_EQ(gp.vtg.flags, 0x17) << "no km/h";
    EXPECT_EQ(data.talker[kNmeaGl].zda.year, 2002);
    EXPECT_EQ(std::string(data.talker[kNmeaGn].gns.modes, 3), "RRN") << "the rest is cut";
    EXPECT_EQ(data.talker[kNmeaGn].gns.flags & 0x38, 0x38);
}

TEST(NmeaParsers, ASatelliteIsInUseOnlyByAListThatIsStillValid) {
    NmeaLineData data{};
    ApplySentence(data, "GPGSA", "A,3,09,,,,,,,,,,,,2.5,1.3,2.1");
    ApplySentence(data, "GPGSV", "1,1,01,09,20,100,40");
    ASSERT_EQ(data.talker[kNmeaGp].gsv.satellites[0].flags & 0x40, 0x40);
    data.talker[kNmeaGp].gsa.flags = 0;  // as the silence leaves it
    ApplySentence(data, "GPGSV", "1,1,01,09,20,100,40");
    EXPECT_EQ(data.talker[kNmeaGp].gsv.satellites[0].flags & 0x40, 0) << "the list of before the silence";
}

TEST(NmeaParsers, AGsvSentenceOutOfRangeOnlyClearsItsFlags) {
    const NmeaLineData data = Parsed("$GPGSV,1,1,04,01,02,003,04\r\n$GPGSV,10,1,04,01,02,003,04\r\n");
    EXPECT_EQ(data.talker[kNmeaGp].gsv.flags, 0);
    EXPECT_EQ(data.talker[kNmeaGp].gsv.satellites[0].number, 1);
}

TEST(NmeaLine, DeliversSentencesAndForgetsThemAfterTheSilence) {
    setenv("VELMORA_RETRY_MS", "50", 1);
    const Pty receiver;
    NmeaLineOptions options{.serial = {.firstByteTimeout = 500}};
    NmeaCheckLineOptions({}, options);
    const int line = NmeaCreateLine(1, receiver.Path(), options);
    ASSERT_GE(line, 0);
    ASSERT_TRUE(WaitUntil([&] { return NmeaGetLineState(line) == 1; }));
    NmeaLineData data{};
    receiver.Write("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    ASSERT_TRUE(WaitUntil([&] {
        NmeaGetLineData(line, WritableBytesOf(data));
        return data.talkers == 1;
    }));
    EXPECT_EQ(data.talker[kNmeaGp].gga.flags, 0xFF);
    EXPECT_EQ(NmeaGetLineData(line, WritableBytesOf(data).first(4)), 4);
    EXPECT_TRUE(WaitUntil([&] {
        NmeaGetLineData(line, WritableBytesOf(data));
        return data.talkers == 0 && data.talker[kNmeaGp].gga.flags == 0;
    }));
    NmeaDeleteLine(line);
}

TEST(NmeaLine, ANegativeSilenceTimeForgetsTheDataButLeavesTheProcessorAlone) {
    const Pty receiver;
    NmeaLineOptions options{.serial = {.firstByteTimeout = -1000}};
    NmeaCheckLineOptions({}, options);
    const int line = NmeaCreateLine(1, receiver.Path(), options);
    ASSERT_GE(line, 0);
    ASSERT_TRUE(WaitUntil([&] { return NmeaGetLineState(line) == 1; }));
    const auto processorTime = [] {
        timespec now{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return std::chrono::seconds{now.tv_sec} + std::chrono::nanoseconds{now.tv_nsec};
    };
    const auto before = processorTime();
    std::this_thread::sleep_for(std::chrono::milliseconds{500});
    EXPECT_LT(processorTime() - before, std::chrono::milliseconds{100}) << "the line thread waits its steps";

    // A receiver that keeps talking keeps its data.
    NmeaLineData data{};
    EXPECT_TRUE(WaitUntil([&] {
        receiver.Write("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds{20});
        return NmeaGetLineData(line, WritableBytesOf(data)) > 0 && data.talkers == 1;
    }));
    NmeaDeleteLine(line);
}

TEST(NmeaLine, AReceiverThatHangsUpIsAReadErrorAndItsDataGoWithTheSilence) {
    setenv("VELMORA_RETRY_MS", "50", 1);
    const LogCapture log;
    std::optional<Pty> receiver{std::in_place};
    NmeaLineOptions options{.serial = {.firstByteTimeout = 500}};
    NmeaCheckLineOptions({}, options);
    const int line = NmeaCreateLine(1, receiver->Path(), options);
    ASSERT_GE(line, 0);
    ASSERT_TRUE(WaitUntil([&] { return NmeaGetLineState(line) == 1; }));
    NmeaLineData data{};
    receiver->Write("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    ASSERT_TRUE(WaitUntil([&] { return NmeaGetLineData(line, WritableBytesOf(data)) > 0 && data.talkers == 1; }));
    receiver.reset();
    EXPECT_TRUE(log.WaitFor("Unexpected read error")) << log.Text();
    EXPECT_TRUE(WaitUntil([&] { return NmeaGetLineState(line) == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return NmeaGetLineData(line, WritableBytesOf(data)) > 0 && data.talkers == 0; }))
        << "a port that cannot be opened again is silence too";
    EXPECT_TRUE(log.WaitFor("GPS is offline"));
    NmeaDeleteLine(line);
}

}  // namespace
}  // namespace velmora::nmea
