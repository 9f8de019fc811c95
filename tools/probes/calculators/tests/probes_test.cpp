// Both probes against scripted calculators.
#include <gmock/gmock.h>

#include "drivers/devices/gascalc/tests/spg_frames.h"
#include "drivers/devices/heatcalc/tests/spt_frames.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/probe_steps.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

TEST(CalcProbes, HeatcalcprobeReadsTheGateAndRefusesWhatIsOutOfRange) {
    using namespace spt_frames;
    ScriptedPty calculator;
    calculator.On(Hex(kGateValue), Hex(kGateValueAnswer));
    calculator.On(Hex(kGateType), Hex(kGateTypeAnswer));
    const ChildProcess probe{{"heatcalcprobe"}};
    OpenLine(probe, calculator);

    EXPECT_TRUE(Shows(probe, "u30\n", "Enter device address (0..29, 255) [1]: 30 is invalid device address\n"));
    EXPECT_TRUE(Shows(probe, "u5\n3\n", "3 is ivalid SPNet interface\n"));
    EXPECT_THAT(probe.Output(), testing::Not(testing::HasSubstr("Enter device type")));
    EXPECT_TRUE(Shows(probe, "d\n", "Device 5 does not exists\n"));
    EXPECT_TRUE(Shows(probe, "u5\n1\n3\n", "Device 5 is added\n"));
    EXPECT_TRUE(Eventually(probe, "g\n", "Specification  003    12345\t\tGOOD\nNetAddr        003    12\t\tGOOD\n"));
    EXPECT_TRUE(Shows(probe, "", "DeviceID       099   SPNET\t\tGOOD\n"));
    EXPECT_TRUE(Shows(probe, "d\n", "Tcw Const       035       0.000000\t\tBAD\n"));
    EXPECT_TRUE(Shows(probe, "p\n0\n", "0 is invalid pipe number\n"));
    EXPECT_TRUE(Shows(probe, "p\n9\n", "MTotal          160t09     0.000000\t\tBAD\n"));
    EXPECT_TRUE(Shows(probe, "m\n6\n", "Schema          301t06     0\t\tBAD\n"));
    EXPECT_TRUE(Shows(probe, "U\n", "Device 5 is deleted\n"));
    probe.WriteInput("q");
    EXPECT_EQ(probe.Wait(), 0);
}

TEST(CalcProbes, GascalcprobeReadsTheSecondGate) {
    using namespace spg_frames;
    ScriptedPty calculator;
    calculator.On(Hex(kGateValue), Hex(kGateValueAnswer));
    calculator.On(Hex(kGateType), Hex(kGateTypeAnswer));
    const ChildProcess probe{{"gascalcprobe"}};
    OpenLine(probe, calculator);

    EXPECT_TRUE(Shows(probe, "u3\n2\n", "Device 3 is added\n"));
    EXPECT_TRUE(Eventually(probe, "g\n", "Specification  004    45678\t\tGOOD\nNetAddr        004    45\t\tGOOD\n"));
    EXPECT_TRUE(Shows(probe, "p\n9\n", "9 is invalid pipe number\n"));
    EXPECT_TRUE(Shows(probe, "p\n1\n", "DiffPress          150t01     0.000000\t\tBAD\n"));
    EXPECT_THAT(probe.Output(), testing::Not(testing::HasSubstr("m. Print magistral data")));
    probe.WriteInput("\x03");
    EXPECT_EQ(probe.Wait(), 1);
}

}  // namespace
}  // namespace velmora
