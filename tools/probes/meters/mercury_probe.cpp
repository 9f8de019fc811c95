// mercuryprobe: adds Mercury 230 meters to a line and prints their energies, monitor data and journal.
#include <array>

#include "drivers/devices/mercury/mercury.h"
#include "tools/probes/frame/line.h"
#include "tools/probes/meters/meter_password.h"
#include "tools/probes/meters/record_print.h"

namespace velmora::probe {
namespace {

constexpr SerialLineOptions kStartOptions{.baudRate = 9600,
                                          .dataBits = 8,
                                          .parity = 'N',
                                          .stopBits = 1,
                                          .firstByteTimeout = 500,
                                          .lastByteTimeout = 100,
                                          .retryCount = 3,
                                          .scanDelay = 250};
constexpr int kPasswordSize = 6;
using Block = std::array<std::byte, kMrcDataSize>;

// Second, minute, hour, day, month, year at `at`.
std::string TimeAt(ByteView data, int at) {
    const auto byte = [&](int index) { return LoadAt<std::uint8_t>(data, at + index); };
    return DeviceTimeText(
        {.year = byte(5), .month = byte(4), .day = byte(3), .hour = byte(2), .minute = byte(1), .second = byte(0)});
}

class MercuryProbe {
public:
    explicit MercuryProbe(const Line& line) : line_{line} {}

    std::vector<Command> Commands() {
        return {{'u', "Add device", [this] { Add(); }},
                {'U', "Delete device", [this] { Delete(); }},
                {'e', "Print energy data", [this] { PrintEnergy(); }},
                {'m', "Print monitor data", [this] { PrintMonitor(); }},
                {'j', "Print journal", [this] { PrintJournal(); }},
                password_.Change()};
    }

private:
    int AskAddress() { return address_.Ask("device address", 0, kMrcHighestAddress); }

    void Add() {
        const int address = AskAddress();
        const int handle = MrcCreateDevice(line_.Handle(), address, password_.Value().c_str());
        if (handle >= 0) {
            MrcSetDeviceQMask(line_.Handle(), handle, 0xFFFFFFFF);
            MrcSetDeviceTimeMask(line_.Handle(), handle, 0xFFFFFFFF);
            MrcSetDeviceParamMask(line_.Handle(), handle, 0xFFFFFFFF);
        }
        devices_.Add(address, handle);
    }

    void Delete() {
        devices_.Delete(AskAddress(), [this](int handle) { MrcDeleteDevice(line_.Handle(), handle); });
    }

    Block Read() {
        const int handle = devices_.HandleOf(AskAddress());
        Block data{};
        Checked(MrcGetDeviceData(line_.Handle(), handle, data), "Unable to get device data. Error code %d\n");
        Print("\n");
        return data;
    }

    void PrintEnergy() {
        const Block data = Read();
        const double multiplier = MrcMultiplier(LoadAt<std::uint8_t>(data, 2920));
        const auto valid = LoadAt<std::uint32_t>(data, 4);
        bool any = false;
        for (int record = 0; record < 160; ++record) {
            const int at = 316 + 16 * record;
            const auto period = LoadAt<std::int32_t>(data, at + 4);
            if (period == 0) continue;
            any = true;
            const auto kind = LoadAt<std::int32_t>(data, at);
            const auto tariff = LoadAt<std::int32_t>(data, at + 8);
            const std::string_view periodText = MrcPeriodName(period);
            const std::string validity = periodText == "?"                                   ? "?"
                                         : (valid & static_cast<std::uint32_t>(period)) != 0 ? "GOOD"
                                                                                             : "BAD";
            constexpr std::string_view kKinds[] = {"A+", "A-", "R+", "R-"};
            const std::string kindText = period == 128           ? StrPrintf("Phase%d", kind)
                                         : kind >= 0 && kind < 4 ? std::string{kKinds[kind]}
                                                                 : "?";
            constexpr std::string_view kTariffs[] = {"Overall", "Tarif 1", "Tarif 2", "Tarif 3", "Tarif 4"};
            const std::string_view tariffText = tariff >= 0 && tariff < 5 ? kTariffs[tariff] : "?";
            Print("%s %s %s  %-15f\t%s\n", periodText, kindText, tariffText,
                  LoadAt<std::uint32_t>(data, at + 12) / multiplier, validity);
        }
        if (!any) Print("No Data\n");
    }

    void PrintMonitor() {
        const Block data = Read();
        constexpr int kWidth = 19;
        const auto valid = LoadAt<std::uint32_t>(data, 8);
        const auto good = [&](int bit) { return (valid >> bit & 1) != 0; };
        const auto number = [&](std::string_view label, int at, int bit) {
            PrintValue(label, kWidth, StrPrintf("%d", LoadAt<std::int32_t>(data, at)), good(bit));
        };
        number("Serial", 2876, 0);
        PrintValue("Manufacture Date", kWidth, TimeAt(data, 2880), good(0));
        number("Kn", 2888, 1);
        number("Kt", 2892, 1);
        PrintValue("Summer Time", kWidth, TimeAt(data, 2896), good(2));
        PrintValue("Winter Time", kWidth, TimeAt(data, 2904), good(2));
        const auto status = [&](int index) { return LoadAt<std::uint8_t>(data, 2912 + index); };
        PrintValue("Status Bytes", kWidth,
                   StrPrintf("%02X %02X %02X %02X %02X", status(0), status(1), status(2), status(3), status(4)),
                   good(4));
        const std::pair<std::string_view, int> groups[] = {{"Wp", 2927}, {"Wq", 2943}, {"Ws", 2959}};
        for (int group = 0; group < 3; ++group) {
            number(StrPrintf("%s overall", groups[group].first), groups[group].second, 6 + group);
            for (int phase = 1; phase <= 3; ++phase) {
                number(StrPrintf("%s phase %d", groups[group].first, phase), groups[group].second + 4 * phase,
                       6 + group);
            }
        }
        for (int phase = 1; phase <= 3; ++phase) number(StrPrintf("U phase %d", phase), 2975 + 4 * (phase - 1), 9);
        for (int phase = 1; phase <= 3; ++phase) number(StrPrintf("I phase %d", phase), 2987 + 4 * (phase - 1), 10);
        number("Kw overall", 2999, 11);
        for (int phase = 1; phase <= 3; ++phase) number(StrPrintf("Kw phase %d", phase), 2999 + 4 * phase, 11);
        number("Freqency", 3027, 12);
        number("Angle phase 1-2", 3015, 13);
        number("Angle phase 1-3", 3019, 13);
        number("Angle phase 2-3", 3023, 13);
        PrintValue("Load State Word", kWidth, StrPrintf("0x%04X", LoadAt<std::uint16_t>(data, 2917)), good(16));
        number("W Limit", 3031, 17);
        for (int tariff = 1; tariff <= 4; ++tariff) {
            number(StrPrintf("Q Limit tarif %d", tariff), 3035 + 4 * (tariff - 1), 18);
        }
    }

    void PrintJournal() {
        const Block data = Read();
        constexpr int kWidth = 27;
        const auto valid = LoadAt<std::uint32_t>(data, 0);
        PrintValue("Cur Time", kWidth, TimeAt(data, 12), (valid & 1) != 0);
        int label = 0;
        for (int slot = 1; slot <= 18; ++slot) {
            for (int time = 0; time < MrcJournalTimes(slot); ++time) {
                PrintValue(kMrcJournalLabels[label++], kWidth, TimeAt(data, 28 + 16 * (slot - 1) + 8 * time),
                           (valid >> slot & 1) != 0);
            }
        }
    }

    const Line& line_;
    DeviceTable devices_;
    RememberedNumber address_{1};
    MeterPassword password_{"583640", kPasswordSize};
};

int CreateLine(int owner, int /*type*/, std::string_view name, const SerialLineOptions& options) {
    return MrcCreateLine(owner, name, options);
}

}  // namespace
}  // namespace velmora::probe

int main() {
    using namespace velmora::probe;
    return RunProbe({velmora::MrcSetLogProc}, [] {
        RunSerialProbe({CreateLine, velmora::MrcSetLineOptions, velmora::MrcDeleteLine}, kStartOptions,
                       [](Line& line, CommandMenu& menu) {
                           MercuryProbe probe{line};
                           menu.commands = probe.Commands();
                           line.Run(menu);
                       });
    });
}
