// kmunitprobe against a bus unit scripted on a pty whose frames are written out: one card a group (CardsOnPipe=1).
#include <gmock/gmock.h>

#include "drivers/devices/kmunit/kmunit.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/probe_dialogue.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

// Unit 1: every slot asked for its card type; a KM-42 answers in slot 1 and a KM-40 in slot 2.
constexpr std::string_view kGetId =
    "1100 1154 1100 1100 1100 1100 1100 1100 1100"
    "1200 1254 1200 1200 1200 1200 1200 1200 1200"
    "1300 1354 1300 1300 1300 1300 1300 1300 1300"
    "1400 1454 1400 1400 1400 1400 1400 1400 1400"
    "1500 1554 1500 1500 1500 1500 1500 1500 1500"
    "1600 1654 1600 1600 1600 1600 1600 1600 1600"
    "1700 1754 1700 1700 1700 1700 1700 1700 1700"
    "1800 1854 1800 1800 1800 1800 1800 1800 1800"
    "1900 1954 1900 1900 1900 1900 1900 1900 1900"
    "1A00 1A54 1A00 1A00 1A00 1A00 1A00 1A00 1A00"
    "1B00 1B54 1B00 1B00 1B00 1B00 1B00 1B00 1B00"
    "1C00 1C54 1C00 1C00 1C00 1C00 1C00 1C00 1C00"
    "1D00 1D54 1D00 1D00 1D00 1D00 1D00 1D00 1D00"
    "1E00 1E54 1E00 1E00 1E00 1E00 1E00 1E00 1E00"
    "1F00 1F54 1F00 1F00 1F00 1F00 1F00 1F00 1F00";
constexpr std::string_view kCards =
    "01 00 54 55 55 42 42 00 00"
    "02 00 54 55 55 40 40 00 00"
    "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"
    "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"
    "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"
    "FF FF FF FF FF FF FF FF FF";
constexpr std::string_view kRead = "1100 1104 1100 1100 1100 1100 1100 1100 1100";
constexpr std::string_view kInputs = "01 00 04 55 55 00 00 05 05";
constexpr std::string_view kWriteThird = "1200 1218 1255 1255 1200 1200 1204 1204 1200";
constexpr std::string_view kWrittenThird = "02 00 18 55 55 00 00 04 04";

TEST(KmunitProbe, ShowsTheUnitItsCardsAndChannelsAndWritesAnOutput) {
    ScriptedPty unit;
    unit.On(Hex(kGetId), Hex(kCards));
    unit.On(Hex(kRead), Hex(kInputs));
    unit.On(Hex(kWriteThird), Hex(kWrittenThird));
    const ChildProcess probe{{"kmunitprobe"}};
    ASSERT_TRUE(Shows(probe, unit.Path() + "\n", "Line " + unit.Path() + " is opened\n"));
    // The line's thread reports the port's opening and its new options on its own, in the middle of any prompt, so
    // the prompts are read only after those.
    ASSERT_TRUE(Shows(probe, "", unit.Path() + ": Port opened\n"));
    ASSERT_TRUE(Shows(probe, "t1\n\n\n\n", "Enter cards on pipe (0/2/5) [0]: "));
    ASSERT_TRUE(Shows(probe, "", "timeouts changed\n"));
    ASSERT_TRUE(Shows(probe, "", unit.Path() + ": Updating port options, 115200/8-N-1\n"));

    EXPECT_TRUE(Shows(probe, "u16\n", "Enter device address (1..15) [1]: 16 is invalid device address\n"));
    EXPECT_TRUE(Shows(probe, "U\n", "Enter device address (1..15) [1]: Device 1 does not exists\n"));
    EXPECT_TRUE(Shows(probe, "u\n", "Device 1 is added\n"));
    EXPECT_TRUE(Eventually(probe, "d\n", "Card  2: KM-40     INITIAL:INITIAL\n"));
    EXPECT_TRUE(Eventually(probe, "v\n\n", "IN 1: 1\nIN 2: 0\nIN 3: 1\n"));
    EXPECT_TRUE(Shows(probe, "p", "Status:      WORKING\nBaudRate:    115200\nCardsOnPipe: 1\n"));
    EXPECT_TRUE(Shows(probe, "", "Device  1:   WORKING\nDevice  2:   No device\n"));
    EXPECT_TRUE(Shows(probe, "v\n3\n", "Card 0x0000 (0x0000) has no channels\n"));
    EXPECT_TRUE(Shows(probe, "c\n1\n", "RD Regs:   1\nWR Count:  0\n")) << "a card with nothing to write is not asked";

    EXPECT_TRUE(Shows(probe, "w\n2\n0\n", "0 is invalid channel number\n"));
    probe.WriteInput("w\n2\n3\n1\n");
    EXPECT_TRUE(WaitUntil([&] { return unit.TimesReceived(Hex(kWriteThird)) > 0; }));
    EXPECT_TRUE(Eventually(probe, "c\n2\n", "WR Status: WORKING\n"));

    // Another writer of the same port sets output 2 while the probe waits for the value of output 1: the probe's
    // write keeps it.
    KmunitPortHandle port;
    ASSERT_GE(KmunitOpenPort(1, unit.Path(), port), 0);
    ASSERT_TRUE(Shows(probe, "w\n2\n1\n", "Enter channel 1 value [0.000000]: "));
    {
        const NamedMutexGuard guard{port.mutex};
        KmunitDeviceRecord& record = port.Image()->devices[0];
        KmbusSetCardChannelValue(record.reads[1].type, 2, record.writes[1].data, 1);
    }
    probe.WriteInput("1\n");
    EXPECT_TRUE(Eventually(probe, "v\n2\n", "OUT 1: 1\nOUT 2: 1\nOUT 3: 1\n"));

    EXPECT_TRUE(Shows(probe, "U\n", "Device 1 is deleted\n"));
    probe.WriteInput("q");
    EXPECT_EQ(probe.Wait(), 0);
}

}  // namespace
}  // namespace velmora
