#include <gmock/gmock.h>

#include "tests/support/child_process.h"
#include "tests/support/probe_dialogue.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

struct Probe : ChildProcess {
    Probe() : ChildProcess{{"nmeaprobe"}, {.environment = {"VELMORA_RETRY_MS=50"}}} {}
};

TEST(NmeaProbe, PrintsEachFieldWithItsQuality) {
    const Pty receiver;
    const Probe probe;
    ASSERT_TRUE(Shows(probe, receiver.Path() + "\n\n", "Line " + receiver.Path() + " is opened\n"));
    EXPECT_TRUE(Shows(probe, "r", "GPRMC::Time       000000.000\t\tBAD\n"));
    // The line's thread opens the port after the line is made, and drops what came before.
    ASSERT_TRUE(Shows(probe, "", "Port opened\n"));
    receiver.Write("$GPRMC,123519.5,A,,,3730.25,E,022.4,084.4,230394,003.1,W,A\r\n");
    receiver.Write("$GPGSV,9,1,99,01,02,003,04,05,06,007,08,,,,,,,,\r\n");
    EXPECT_TRUE(Shows(probe, "", "GPS is online"));
    // The line tells it is online at the first byte, before it has taken the sentences.
    EXPECT_TRUE(Eventually(probe, "r",
                           "GPRMC::Time       123519.500\t\tGOOD\nGPRMC::Status     A\t\tGOOD\n"
                           "GPRMC::Latitude   0.0000N\t\tBAD\nGPRMC::Longitude  3730.2500E\t\tGOOD\n"));
    EXPECT_TRUE(Eventually(probe, "v", "GPGSV::SatsInView      99\t\tGOOD\nGPGSV::SatPRN/SNR/Use  1/4/0 5/8/0 "));
    EXPECT_TRUE(Shows(probe, "q", "closed\n"));
    EXPECT_EQ(probe.Wait(), 0);
}

}  // namespace
}  // namespace velmora
