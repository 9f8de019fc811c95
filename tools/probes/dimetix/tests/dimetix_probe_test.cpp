// dimetixprobe against a scripted sensor whose frames are written out.
#include <gmock/gmock.h>

#include "platform/os/bytes.h"
#include "tests/support/probe_steps.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

TEST(DimetixProbe, ReadsTracksAndCommandsItsSensor) {
    ScriptedPty sensor;
    sensor.On("s0q\r\n", "g0q+00012345\r\n");
    sensor.On("s0f+0\r\n", "g0f\r\n");
    sensor.On("s0c\r\n", "g0c\r\n");
    sensor.On("s3o\r\n", "g3o\r\n");
    sensor.On("s3p\r\n", "g3@E255\r\n");
    const ChildProcess probe{{"dimetixprobe"}};
    OpenLine(probe, sensor);

    EXPECT_TRUE(Shows(probe, "u10\n", "Enter device address (0..9) [0]: 10 is ivalid device address\n"));
    EXPECT_TRUE(Shows(probe, "d\n", "Enter device address (0..9) [0]: Device 0 does not exists\n"));
    EXPECT_TRUE(Shows(probe, "u\n", "Device 0 is added\n"));
    EXPECT_TRUE(Eventually(probe, "d\n", "Distance      1234.5\t\tGOOD\n"));
    EXPECT_TRUE(Shows(probe, "", "TrackingMode  1\t\tGOOD\n"));

    EXPECT_TRUE(Shows(probe, "p3\n", "Enter device address (0..9) [0]: E255\n"));
    EXPECT_EQ(sensor.TimesReceived(AsBytes("s3p\r\n")), 1U);
    probe.WriteInput("O\n");
    EXPECT_TRUE(WaitUntil([&] { return sensor.TimesReceived(AsBytes("s3o\r\n")) == 1; }));

    EXPECT_TRUE(Shows(probe, "f0\n", "Tracking device 0 distance, press ESC to cancel...\n"));
    EXPECT_TRUE(Shows(probe, "", "\r1234.5          "));
    EXPECT_TRUE(Shows(probe, "\x1b", "\rTracking canceled\n"));
    EXPECT_TRUE(WaitUntil([&] { return sensor.TimesReceived(AsBytes("s0c\r\n")) == 1; }));
    EXPECT_EQ(sensor.TimesReceived(AsBytes("s0f+0\r\n")), 1U);

    EXPECT_TRUE(Shows(probe, "U0\n", "Device 0 is deleted\n"));
    probe.WriteInput("q");
    EXPECT_EQ(probe.Wait(), 0);
}

}  // namespace
}  // namespace velmora
