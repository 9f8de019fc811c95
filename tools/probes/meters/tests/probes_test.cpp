// The meter probes against scripted meters.
#include <gmock/gmock.h>

#include <map>

#include "drivers/devices/energometer/tests/ce303_frames.h"
#include "tests/support/child_process.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using testing::Not;

testing::AssertionResult Shows(const ChildProcess& probe, std::string_view keys, std::string_view text) {
    probe.WriteInput(keys);
    if (probe.WaitForOutput(text)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no \"" << text << "\" in\n" << probe.Output() << probe.Errors();
}

// Opens the pty with short time-outs.
void OpenLine(const ChildProcess& probe, const ScriptedPty& meter) {
    ASSERT_TRUE(Shows(probe, meter.Path() + "\n\n", "Line " + meter.Path() + " is opened\n"));
    ASSERT_TRUE(Shows(probe, "t150\n20\n1\n10\n", "timeouts changed\n"));
}

// Repeats the keys until the text shows, since the driver's line fills the block in the background.
testing::AssertionResult Eventually(const ChildProcess& probe, std::string_view keys, std::string_view text) {
    if (WaitUntil([&] {
            probe.WriteInput(keys);
            return probe.WaitForOutput(text, std::chrono::milliseconds{200});
        })) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "no \"" << text << "\" in\n" << probe.Output();
}

// Answers the frames it knows; refuses every other read with "X(E)", and keeps silent to the rest. A frame of the
// CE303 ends one byte after its ETX, or with CR LF.
ScriptedPty::Responder Ce303(std::map<ScriptedPty::Frame, ScriptedPty::Frame> known) {
    return [known = std::move(known)](ScriptedPty::Frame& input) {
        const auto end = [&]() -> std::size_t {
            for (std::size_t at = 0; at < input.size(); ++at) {
                if (input[at] == std::byte{0x03} && at + 1 < input.size()) return at + 2;
                if (input[at] == std::byte{0x0A}) return at + 1;
            }
            return 0;
        }();
        if (end == 0) return ScriptedPty::Frame{};
        const ScriptedPty::Frame request{input.begin(), input.begin() + static_cast<std::ptrdiff_t>(end)};
        input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(end));
        if (const auto found = known.find(request); found != known.end()) return found->second;
        if (request.size() > 1 && request[0] == std::byte{0x01} && request[1] == std::byte{'R'}) {
            return Hex("02 58 28 45 29 0D 0A 03 08");
        }
        return ScriptedPty::Frame{};
    };
}

TEST(MeterProbes, EnergometerprobeReadsAMeterWithItsPasswordAndNeverShowsIt) {
    using namespace ce303_frames;
    ScriptedPty meter{Ce303({{Hex(kSignOn), Hex(kIdentity)},
                             {Hex(kProgramming), Hex(kProgrammingAnswer)},
                             {Hex(kPassword), Hex(kAck)},
                             {Hex(kTime), Hex(kTimeAnswer)},
                             {Hex(kDate), Hex(kDateAnswer)},
                             {Hex(kVolta), Hex(kVoltaAnswer)}})};
    const ChildProcess probe{{"energometerprobe"}};
    OpenLine(probe, meter);

    EXPECT_TRUE(Shows(probe, "u-1\n", "Enter device address (0..999999999) [0]: -1 is ivalid device address\n"));
    EXPECT_TRUE(Shows(probe, "d25\n", "Device 25 does not exists\n"));
    EXPECT_TRUE(Shows(probe, "P777777\n", "Enter meter password: "));
    EXPECT_TRUE(Shows(probe, "u25\n", "Device 25 is added\n"));
    EXPECT_TRUE(Shows(probe, "u25\n", "Device 25 already exists\n"));
    EXPECT_TRUE(Eventually(probe, "d25\n", "VOLTA         220.5/221.5/222.5\t\tGOOD\n"));
    EXPECT_TRUE(Shows(probe, "", "TIME_         123045\t\tGOOD\nDATE_         10320\t\tGOOD\n"));
    EXPECT_TRUE(Shows(probe, "", "CURRE         0/0/0\t\tBAD\n"));
    EXPECT_TRUE(Shows(probe, "U25\n", "Device 25 is deleted\n"));
    EXPECT_TRUE(Shows(probe, "u1000000000\n", "Device 1000000000 is added\n"));
    probe.WriteInput("q");
    EXPECT_EQ(probe.Wait(), 0);
    EXPECT_THAT(probe.Output(), Not(HasSubstr("777777")));
    EXPECT_THAT(probe.Output(), Not(HasSubstr("402913")));
}

}  // namespace
}  // namespace velmora
