// The meter probes against scripted meters.
#include <gmock/gmock.h>

#include <map>

#include "drivers/devices/energometer/tests/ce303_frames.h"
#include "drivers/devices/mercury/tests/mrc_frames.h"
#include "drivers/devices/pschmeter/tests/psch_frames.h"
#include "drivers/devices/superflo21/tests/superflo21_frames.h"
#include "drivers/devices/superflo2e/tests/superflo2e_frames.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/probe_steps.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using testing::Not;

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

// Answers the frames it knows and refuses the others with exception 2, so that the computer stays online. A request
// is `length(frame)` bytes long once its head has come.
ScriptedPty::Responder FlowComputer(std::map<ScriptedPty::Frame, ScriptedPty::Frame> known,
                                    std::size_t (*length)(const ScriptedPty::Frame&),
                                    ScriptedPty::Frame (*refusal)(const ScriptedPty::Frame&)) {
    return [known = std::move(known), length, refusal](ScriptedPty::Frame& input) {
        const std::size_t size = length(input);
        if (size == 0 || input.size() < size) return ScriptedPty::Frame{};
        const ScriptedPty::Frame request{input.begin(), input.begin() + static_cast<std::ptrdiff_t>(size)};
        input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(size));
        const auto found = known.find(request);
        return found != known.end() ? found->second : refusal(request);
    };
}

TEST(MeterProbes, Superflo21probeReadsTheSystemTimeAndARunsRecords) {
    using namespace superflo21_frames;
    const auto length = [](const ScriptedPty::Frame& input) -> std::size_t {
        return input.size() < 8 ? 0 : 10 + std::to_integer<std::size_t>(input[7]);
    };
    const auto refusal = [](const ScriptedPty::Frame& request) {
        switch (std::to_integer<int>(request[5])) {
            case 0x2A: return Hex("FF FF FF AA 05 2A 02 00 1C 7C");
            case 0x27: return Hex("FF FF FF AA 05 27 02 00 8D BF");
            case 0x25: return Hex("FF FF FF AA 05 25 02 00 2C 7F");
            case 0x23: return Hex("FF FF FF AA 05 23 02 00 CC 7E");
            default: return Hex("FF FF FF AA 05 91 02 00 6C 59");
        }
    };
    ScriptedPty computer{FlowComputer({{Hex(kSystemTime), Hex(kSystemTimeReply)},
                                       {Hex(kFlowData2), Hex(kFlowData2Reply)},
                                       {Hex(kPrevHour2), Hex(kPrevHour2Reply)}},
                                      length, refusal)};
    const ChildProcess probe{{"superflo21probe"}};
    OpenLine(probe, computer);

    EXPECT_TRUE(Shows(probe, "u255\n", "Enter device address (0..254) [1]: 255 is invalid device address\n"));
    EXPECT_TRUE(Shows(probe, "u", "Enter device address (0..254) [1]: "));
    EXPECT_TRUE(Shows(probe, "5\n", "Device 5 is added\n"));
    EXPECT_TRUE(Eventually(probe, "s\n", "TimeZone       10800\t\tGOOD\n"));
    EXPECT_TRUE(Shows(probe, "", "Checkcode      4660\t\tGOOD\nQuality        1\t\tGOOD\n"));
    EXPECT_TRUE(Eventually(probe, "f\n2\n", "DiffPress      12.500000\t\tGOOD\n"));
    EXPECT_TRUE(Eventually(probe, "h\n2\n", "Volume         1000.500000\t\tGOOD\n"));
    EXPECT_TRUE(Shows(probe, "g\n3\n", "Quality        0\t\tBAD\n"));
    EXPECT_TRUE(Shows(probe, "f\n5\n", "5 is invalid run number\n"));
    EXPECT_TRUE(Shows(probe, "U\n", "Device 5 is deleted\n"));
    probe.WriteInput("q");
    EXPECT_EQ(probe.Wait(), 0);
}

TEST(MeterProbes, Superflo2eprobeReadsAnRu5AsItsTypeSays) {
    using namespace superflo2e_frames;
    const auto length = [](const ScriptedPty::Frame& input) -> std::size_t {
        return input.size() < 4 ? 0 : std::to_integer<std::size_t>(input[3]);
    };
    const auto refusal = [](const ScriptedPty::Frame&) { return Hex("55 05 07 FF 02 59 30"); };
    ScriptedPty computer{FlowComputer({{Hex(kIdentity), Hex(kIdentityReply)},
                                       {Hex(kStatic2), Hex(kStatic2Ru5Reply)},
                                       {Hex(kCalculated1), Hex(kCalculated1Ru5Reply)}},
                                      length, refusal)};
    const ChildProcess probe{{"superflo2eprobe"}};
    OpenLine(probe, computer);

    EXPECT_TRUE(Shows(probe, "u0\n", "Enter device address (1..255) [1]: 0 is invalid device address\n"));
    EXPECT_TRUE(Shows(probe, "u5\n3\n", "3 is invalid device type\n"));
    EXPECT_TRUE(Shows(probe, "u5\n2\n", "Device 5 is added\n"));
    EXPECT_TRUE(Eventually(probe, "d\n", "Number Of Runs   3\t\tGOOD\n"));
    EXPECT_THAT(probe.Output(), HasSubstr("SuperFlo Type    RU5\n"));
    EXPECT_TRUE(Shows(probe, "", "Run 2 Name       Run two\t\tGOOD\n"));
    EXPECT_TRUE(Shows(probe, "", "CRC16            0xFFFF9522\t\tGOOD\n"));
    EXPECT_TRUE(Eventually(probe, "s\n2\n", "Gas Density           0.680000\t\tGOOD\n"));
    EXPECT_TRUE(Shows(probe, "", "Scaling factor        3\t\tGOOD\n"));
    EXPECT_TRUE(Eventually(probe, "c\n1\n", "Today Flow Total         123456789.000000\t\tGOOD\n"));
    EXPECT_TRUE(Shows(probe, "c\n4\n", "4 is invalid run number\n"));
    probe.WriteInput("q");
    EXPECT_EQ(probe.Wait(), 0);
}

TEST(MeterProbes, PschmeterprobeReadsAMeterWithTheFactoryPassword) {
    using namespace psch_frames;
    ScriptedPty meter;
    meter.On(Hex(kDateTime), Hex(kDateTimeAnswer));
    meter.On(Hex(kTariff1), Hex(kTariff1Answer));
    const ChildProcess probe{{"pschmeterprobe"}};
    OpenLine(probe, meter);

    EXPECT_TRUE(Shows(probe, "u1000\n", "Enter device address (0..999) [1]: 1000 is invalid device address\n"));
    EXPECT_TRUE(Shows(probe, "u7\n", "Device 7 is added\n"));
    EXPECT_TRUE(Eventually(probe, "d7\n", "Tariff1       510\t\tGOOD\n"));
    EXPECT_TRUE(Shows(probe, "", "DstSwitch     ?\t\tBAD\n"));
    EXPECT_TRUE(Shows(probe, "U7\n", "Device 7 is deleted\n"));
    probe.WriteInput("q");
    EXPECT_EQ(probe.Wait(), 0);
    EXPECT_THAT(probe.Output(), Not(HasSubstr("93641")));
}

TEST(MeterProbes, MercuryprobeReadsTheEnergiesMonitorDataAndJournal) {
    using namespace mrc_frames;
    std::map<ScriptedPty::Frame, ScriptedPty::Frame> known{{Hex(kOpen), Hex(kOpenAnswer)},
                                                           {Hex(kCurrentTime), Hex(kCurrentTimeAnswer)},
                                                           {Hex(kVoltage), Hex(kVoltageAnswer)},
                                                           {Hex(kRow5), Hex(kRow5Answer)}};
    for (const std::string_view request : kMonth) known.emplace(Hex(request), Hex(kMonthAnswer));
    // A request's length follows from its command; what is not scripted gets a reply too short to be taken.
    const auto length = [](const ScriptedPty::Frame& input) -> std::size_t {
        if (input.size() < 3) return 0;
        switch (std::to_integer<int>(input[1])) {
            case 0x01: return 11;
            case 0x04: return input[2] == std::byte{0} ? 5 : 6;
            case 0x08: {
                const int code = std::to_integer<int>(input[2]);
                return code == 0x11 || code == 0x16 || code == 0x1A ? 6 : 5;
            }
            default: return 6;
        }
    };
    ScriptedPty meter{
        FlowComputer(std::move(known), length, [](const ScriptedPty::Frame&) { return Hex(kOpenAnswer); })};
    const ChildProcess probe{{"mercuryprobe"}};
    OpenLine(probe, meter);

    EXPECT_TRUE(Shows(probe, "u255\n", "Enter device address (0..254) [1]: 255 is invalid device address\n"));
    EXPECT_TRUE(Shows(probe, "P582936\n", "Meter password changed\n"));
    EXPECT_TRUE(Shows(probe, "u1\n", "Device 1 is added\n"));
    EXPECT_TRUE(Eventually(probe, "e1\n", "Cur Month A- Tarif 2  2.000000       \tGOOD\n"));
    EXPECT_TRUE(Eventually(probe, "m1\n", "U phase 1          23015\t\tGOOD\n"));
    EXPECT_TRUE(Shows(probe, "j1\n", "Close Time                 "));
    EXPECT_TRUE(Shows(probe, "U1\n", "Device 1 is deleted\n"));
    probe.WriteInput("q");
    EXPECT_EQ(probe.Wait(), 0);
    EXPECT_THAT(probe.Output(), Not(HasSubstr("582936")));
}

}  // namespace
}  // namespace velmora
