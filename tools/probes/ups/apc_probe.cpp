// apcprobe: opens a UPS on a serial port or through its SNMP agent, prints its status and sends its commands.
#include <array>
#include <cstring>

#include "drivers/devices/apc/apc.h"
#include "drivers/field/snmpclient/snmpclient.h"
#include "platform/os/bytes.h"
#include "tools/probes/frame/line.h"

namespace velmora::probe {
namespace {

using Q = UpsQuality;
using S = UpsStatus;

ApcLineOptions StartOptions() {
    ApcLineOptions options{.serial = {.baudRate = 2400,
                                      .dataBits = 8,
                                      .parity = 'N',
                                      .stopBits = 1,
                                      .firstByteTimeout = 5000,
                                      .lastByteTimeout = 200,
                                      .retryCount = 3,
                                      .scanDelay = 250},
                           .port = 161,
                           .writeTimeout = 1000,
                           .readTimeout = 1000};
    std::ranges::copy(std::string_view{"tarnel"}, options.readComunity);
    std::ranges::copy(std::string_view{"goswind"}, options.writeComunity);
    return options;
}

// The commands as the menu numbers them, from 1; the driver counts from 0.
struct UpsCommand {
    char key;
    std::string_view text;
    int number;
    int value;
    std::string_view failure;
};

constexpr std::array<UpsCommand, 12> kCommands{{
    {'Z', "Shutdown UPS Immediately", 1, 2, "Unable to shutdown UPS. Error code %d.\n"},
    {'K', "Shutdown UPS Gracefully", 1, 3, "Unable to shutdown UPS gracefully. Error code %d.\n"},
    {'R', "Reboot UPS", 2, 2, "Unable to reboot UPS. Error code %d.\n"},
    {'S', "Go To Sleep", 3, 2, "Unable to go to sleep UPS. Error code %d.\n"},
    {'U', "Simulate Power Failure", 4, 2, "Unable to switch UPS to battery power. Error code %d.\n"},
    {'A', "Front Panel Test", 5, 2, "Unable to run front panel test. Error code %d.\n"},
    {'N', "Turn On UPS", 6, 2, "Unable to turn on UPS. Error code %d.\n"},
    {'^', "Switch To Bypas", 7, 2, "Unable to put UPS to bypass mode. Error code %d.\n"},
    {'O', "Switch Out Of Bypas", 7, 3, "Unable to put UPS out of bypass mode. Error code %d.\n"},
    {'W', "Self Test", 8, 2, "Unable to run UPS self test. Error code %d.\n"},
    {'D', "Runtime Calibration", 9, 2, "Unable to run UPS calibration. Error code %d.\n"},
    {'c', "Cancel Calibration", 9, 3, "Unable to cancel UPS calibration. Error code %d.\n"},
}};

struct ValueLine {
    std::string_view format;
    float ApcLineData::*value;
    Q bit;
};

constexpr std::array<ValueLine, 8> kValueLines{{
    {"vin     %g\tV\t%s\n", &ApcLineData::inputVoltage, Q::InputVoltage},
    {"vout    %g\tV\t%s\n", &ApcLineData::outputVoltage, Q::OutputVoltage},
    {"load    %g\t%%\t%s\n", &ApcLineData::loadPercent, Q::Load},
    {"batt    %g\t%%\t%s\n", &ApcLineData::batteryPercent, Q::BatteryCapacity},
    {"rt      %g\tmin\t%s\n", &ApcLineData::runtimeMinutes, Q::Runtime},
    {"temp    %g\tC\t%s\n", &ApcLineData::temperature, Q::Temperature},
    {"freq    %g\tHz\t%s\n", &ApcLineData::frequency, Q::Frequency},
    {"vbat    %g\tV\t%s\n", &ApcLineData::batteryVoltage, Q::BatteryVoltage},
}};

std::string_view StateText(FlagSet<S> status) {
    if (status.Has(S::NoComm)) return "NOCOMM ";
    if (status.Has(S::OnBattery)) return "ONBATT ";
    if (status.Has(S::Online)) return "ONLINE ";
    return status.Has(S::Off) ? "OFF " : "UNKNOWN ";
}

void PrintData(const Line& line) {
    ApcLineData data;
    Checked(ApcGetLineData(line.Handle(), WritableBytesOf(data)), "Unable to get UPS data. Error code %d.\n");
    const FlagSet<S> status = data.status;
    const auto flag = [&](S bit, std::string_view text) { return status.Has(bit) ? text : ""; };
    Print("mask    0x%04X\n", data.quality.Bits());
    Print("status  0x%04X\t%s%s%s%s%s%s\n", status.Bits(), StateText(status), flag(S::BatteryFailure, "BATT_FAIL "),
          flag(S::Overload, "OVERLOAD "), flag(S::Calibrate, "CALIBRATE "), flag(S::Trim, "TRIM "),
          flag(S::Boost, "BOOST "));
    for (const ValueLine& value : kValueLines) {
        Print(PrintfFormat<float, std::string_view>{RuntimeFormat{value.format}}, +(data.*value.value),
              std::string_view{data.quality.Has(value.bit) ? "GOOD" : "BAD"});
    }
}

void AskCommunity(std::string_view what, char (&field)[16]) {
    const std::string text = AskText(what, std::string_view{field, ::strnlen(field, sizeof field)}, sizeof field);
    std::ranges::fill(field, '\0');
    std::ranges::copy(std::string_view{text}.substr(0, sizeof field - 1), field);
}

void RunApcProbe() {
    const ApcLineOptions start = StartOptions();
    ApcLineOptions options = start;
    const auto type = static_cast<ApcLineType>(ChooseFromStartMenu("line type", {"COM", "SNMP"}));
    const bool serial = type == ApcLineType::Serial;
    const std::string name = serial ? AskSerialName() : AskHost();
    constexpr int kOwner = 0;
    Line line{ApcCreateLine(kOwner, type, name, options), name, ApcDeleteLine};
    line.Announce();

    CommandMenu menu{.changeOptions =
                         [&] {
                             if (serial) {
                                 AskSerialFormat(options.serial, start.serial);
                             } else {
                                 options.port = Ask("SNMP port", start.port);
                                 std::ranges::copy(start.readComunity, options.readComunity);
                                 std::ranges::copy(start.writeComunity, options.writeComunity);
                                 AskCommunity("SNMP read community", options.readComunity);
                                 AskCommunity("SNMP write community", options.writeComunity);
                             }
                             ApcSetLineOptions(line.Handle(), options);
                         },
                     .changeTimeouts =
                         [&] {
                             if (serial) {
                                 AskSerialTimeouts(options.serial, start.serial);
                             } else {
                                 options.writeTimeout = Ask("SNMP write timeout", start.writeTimeout);
                                 options.readTimeout = Ask("SNMP read timeout", start.readTimeout);
                                 options.serial.retryCount = Ask("SNMP retry count", start.serial.retryCount);
                                 options.serial.scanDelay = Ask("SNMP scan delay", start.serial.scanDelay);
                             }
                             ApcSetLineOptions(line.Handle(), options);
                         },
                     .commands = {{'d', "Print UPS data", [&] { PrintData(line); }}}};
    for (const UpsCommand& command : kCommands) {
        menu.commands.push_back(
            {command.key, command.text, [&line, &command] {
                 if (ApcControl(line.Handle(), command.number - 1, command.value, nullptr, nullptr) == -1) {
                     Print(PrintfFormat<int>{RuntimeFormat{command.failure}}, _wingeterrno());
                 }
             }});
    }
    line.Run(menu);
}

}  // namespace
}  // namespace velmora::probe

int main() {
    return velmora::probe::RunProbe({velmora::ApcSetLogProc, velmora::SnmpclientSetLogProc},
                                    velmora::probe::RunApcProbe);
}
