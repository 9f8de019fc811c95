// kmunitprobe: opens a bus unit line, or attaches to the one that a running task works, counts units in and out,
// shows the port image's statistics, decodes a card's channels and writes one output channel.
// The line thread that polls the image may run in this very process, so each screen prints from a copy taken under
// the image's mutex, never from the live image.
#include <array>
#include <cstring>
#include <memory>

#include "drivers/devices/kmunit/kmunit.h"
#include "drivers/devices/kmunit/port_names.h"
#include "platform/os/bytes.h"
#include "tools/probes/frame/devices.h"
#include "tools/probes/frame/line.h"

namespace velmora::probe {
namespace {

constexpr KmunitLineOptions kStartOptions{
    .baudRate = 115200, .dataBits = 8, .parity = 'N', .stopBits = 1, .deviceDelay = 2, .scanDelay = 10, .lineWait = 2};
constexpr int kNoDevice = -1;
constexpr int kNameSize = 20;
std::string CardName(int type) {
    char name[kNameSize];
    KmbusGetCardString(type, name, sizeof name);
    return {name, ::strnlen(name, sizeof name)};
}

const char* CardStatus(int status) {
    return KmbusGetCardStatusString(status);
}

class KmunitProbe {
public:
    KmunitProbe(const Line& line, const KmunitPortImage& image, const KmunitPortHandle& port)
        : line_{line}, live_{image}, port_{port} {
        devices_.fill(kNoDevice);
    }

    std::vector<Command> Commands() {
        return {{'u', "Add device", [this] { Add(); }},
                {'U', "Delete device", [this] { Delete(); }},
                {'p', "Show port info", [this] { PortInfo(); }},
                {'d', "Show device info", [this] { DeviceInfo(); }},
                {'D', "Show devices report", [this] { DevicesReport(); }},
                {'c', "Show card info", [this] { CardInfo(); }},
                {'C', "Show cards report", [this] { CardsReport(); }},
                {'v', "Show channel values", [this] { ChannelValues(); }},
                {'w', "Write output channel", [this] { WriteChannel(); }}};
    }

private:
    int AskDevice() { return device_.Ask("device address", 1, kKmunitUnits); }
    int AskCard() { return card_.Ask("card address", 1, kKmunitCards); }

    const KmunitPortImage& Snapshot() {
        const NamedMutexGuard guard{port_.mutex};
        std::memcpy(shown_.get(), &live_, sizeof live_);
        return *shown_;
    }
    const KmunitDeviceRecord& Record(int device) { return Snapshot().devices[device - 1]; }

    void Add() {
        const int device = AskDevice();
        if (KmunitCreateDevice(line_.Handle(), device) < 0) {
            AbortCommand("Unable to add device. Error code %d\n", _wingeterrno());
        }
        devices_[device] = device;
        Print("Device %d is added\n", device);
    }

    void Delete() {
        const int device = AskDevice();
        if (devices_[device] == kNoDevice) AbortCommand("Device %d does not exists\n", device);
        KmunitDeleteDevice(line_.Handle(), device);
        devices_[device] = kNoDevice;
        Print("Device %d is deleted\n", device);
    }

    void PortInfo() {
        const KmunitPortImage& image = Snapshot();
        Print("Port Name:   %s\n", line_.Name());
        Print("Status:      %s\n", image.line == -1 ? "DOWN" : "WORKING");
        Print("BaudRate:    %d\n", +image.baudRate);
        Print("CardsOnPipe: %d\n", +image.cardsPerGroup);
        Print("DeviceSleep: %d\n", +image.deviceDelay);
        Print("LineSleep:   %d\n", +image.scanDelay);
        Print("LineWait:    %d\n", +image.lineWait);
        Print("RW Cur Time: %d\n", +image.lastCycle);
        Print("RW Max Time: %d\n", +image.longestCycle);
        Print("RW Min Time: %d\n", +image.shortestCycle);
        for (int device = 1; device <= kKmunitUnits; ++device) {
            Print("Device %2d:   ", device);
            if (image.users[device - 1] != 0) {
                Print("%s\n", KmbusGetLineStatusString(image.devices[device - 1].state));
            } else {
                Print("No device\n");
            }
        }
    }

    void DeviceInfo() {
        const KmunitDeviceRecord& record = Record(AskDevice());
        Print("Device Addr: %d\n", record.deviceIndex + 1);
        Print("Status:      %s\n", KmbusGetLineStatusString(record.state));
        Print("Work Line:   %d\n", +record.workLine);
        Print("Total Cnt:   %u\n", static_cast<unsigned>(record.transactions));
        Print("Total Err:   %u\n", static_cast<unsigned>(record.incomplete));
        constexpr std::string_view kKinds[] = {"ID", "RD", "WR"};
        for (int kind = 0; kind < kKmunitTransactionKinds; ++kind) {
            Print("%s Cur Time: %d\n", kKinds[kind], +record.lastTime[kind]);
            Print("%s Min Time: %d\n", kKinds[kind], +record.shortestTime[kind]);
            Print("%s Max Time: %d\n", kKinds[kind], +record.longestTime[kind]);
        }
        for (int card = 0; card < kKmunitCards; ++card) {
            const cards::KmunitCardImage& read = record.reads[card];
            Print("Card %2d: ", +read.card);
            if (read.type == 0) {
                Print("No card");
            } else {
                Print("%-8s  %s:%s", CardName(read.type), CardStatus(read.status),
                      CardStatus(record.writes[card].status));
            }
            Print("\n");
        }
    }

    void DevicesReport() {
        const KmunitPortImage& image = Snapshot();
        Print("ADDR STATUS  LINE   TOTCNT TOTERR IDMIN IDMAX RDMIN RDMAX WRMIN WRMAX CARDS\n");
        for (int device = 1; device <= kKmunitUnits; ++device) {
            const KmunitDeviceRecord& record = image.devices[device - 1];
            int cardsFound = 0;
            for (const cards::KmunitCardImage& read : record.reads) cardsFound += read.type != 0 ? 1 : 0;
            Print("%4d %-7s %4d %8d %6d %5d %5d %5d %5d %5d %5d %5d\n", device, KmbusGetLineStatusString(record.state),
                  +record.workLine, +record.transactions, +record.incomplete, +record.shortestTime[kKmunitGetId],
                  +record.longestTime[kKmunitGetId], +record.shortestTime[kKmunitRead],
                  +record.longestTime[kKmunitRead], +record.shortestTime[kKmunitWrite],
                  +record.longestTime[kKmunitWrite], cardsFound);
        }
    }

    void CardInfo() {
        const KmunitDeviceRecord& record = Record(AskDevice());
        const int card = AskCard();
        const cards::KmunitCardImage& read = record.reads[card - 1];
        const cards::KmunitCardImage& write = record.writes[card - 1];
        Print("Card Addr: %d\n", +read.card);
        Print("Card Type: %s\n", CardName(read.type));
        Print("Card ID:   0x%04X\n", +read.type);
        Print("RD Status: %s\n", CardStatus(read.status));
        Print("WR Status: %s\n", CardStatus(write.status));
        Print("ID Count:  %d\n", +read.identifications);
        Print("ID Errors: %u\n", static_cast<unsigned>(read.failedIdentifications));
        Print("RD Count:  %d\n", +read.transactions);
        Print("RD Errors: %u\n", static_cast<unsigned>(read.failed));
        Print("RD Regs:   %d\n", +read.registers);
        Print("WR Count:  %d\n", +write.transactions);
        Print("WR Errors: %u\n", static_cast<unsigned>(write.failed));
        Print("WR Regs:   %d\n", +write.registers);
    }

    void CardsReport() {
        const KmunitDeviceRecord& record = Record(AskDevice());
        Print("ADDR TYPE    STATUS           REGS   IDCNT IDERR   RDCNT RDERR   WRCNT WRERR\n");
        for (int card = 0; card < kKmunitCards; ++card) {
            const cards::KmunitCardImage& read = record.reads[card];
            const cards::KmunitCardImage& write = record.writes[card];
            Print("%4d %-7s %7s:%-7s %2d:%-2d %7d %5d %7d %5d %7d %5d\n", +read.card, CardName(read.type),
                  CardStatus(read.status), CardStatus(write.status), +read.registers, +write.registers,
                  +read.identifications, +read.failedIdentifications, +read.transactions, +read.failed,
                  +write.transactions, +write.failed);
        }
    }

    struct Channels {
        int type = 0;
        int inputs = 0;
        int outputs = 0;
    };

    Channels ChannelsOf(const cards::KmunitCardImage& read) const {
        Channels channels{.type = read.type};
        if (channels.type != 0 && KmbusGetCardChannelCounts(channels.type, channels.inputs, channels.outputs) < 0) {
            channels.inputs = channels.outputs = 0;
        }
        return channels;
    }

    void ChannelValues() {
        const KmunitDeviceRecord& record = Record(AskDevice());
        const int card = AskCard();
        const Channels channels = ChannelsOf(record.reads[card - 1]);
        if (channels.inputs == 0 && channels.outputs == 0) {
            AbortCommand("Card %s (0x%04X) has no channels\n", CardName(channels.type), channels.type);
        }
        for (int channel = 1; channel <= channels.inputs; ++channel) {
            double value = 0;
            if (KmbusGetCardChannelValue(channels.type, channel, record.reads[card - 1].data, value) > 0) {
                Print("IN %d: %g\n", channel, value);
            } else {
                Print("IN %d: ?\n", channel);
            }
        }
        for (int channel = 1; channel <= channels.outputs; ++channel) {
            double value = 0;
            if (KmbusGetCardOutChannelValue(channels.type, channel, record.writes[card - 1].data, value) > 0) {
                Print("OUT %d: %g\n", channel, value);
            } else {
                Print("OUT %d: ?\n", channel);
            }
        }
    }

    void WriteChannel() {
        const int device = AskDevice();
        const int card = AskCard();
        const KmunitDeviceRecord& record = Record(device);
        const Channels channels = ChannelsOf(record.reads[card - 1]);
        if (channels.outputs == 0) {
            AbortCommand("Card %s (0x%04X) has no output channels\n", CardName(channels.type), channels.type);
        }
        const int channel = channel_.Ask("channel number", 1, channels.outputs);
        const double value = AskReal(StrPrintf("channel %d value", channel), "0.000000");
        // The card's other outputs as they stand now, not as they stood before the prompts: a task working the
        // same port may have written them meanwhile, and an older copy would take its writes back.
        cards::KmunitCardImage copy;
        std::memcpy(&copy, &Record(device).writes[card - 1], sizeof copy);
        KmbusSetCardChannelValue(channels.type, channel, copy.data, value);
        KmunitSetCardData(line_.Handle(), device, card, BytesOf(copy), 1, -1);
    }

    const Line& line_;
    const KmunitPortImage& live_;
    const KmunitPortHandle& port_;
    std::unique_ptr<KmunitPortImage> shown_ = std::make_unique<KmunitPortImage>();
    std::array<int, kKmunitUnits + 1> devices_{};
    RememberedNumber device_{1};
    RememberedNumber card_{1};
    RememberedNumber channel_{1};
};

void Dialogue() {
    PrintStartMenu(12);
    const std::string name = AskSerialName();
    KmunitLineOptions options = kStartOptions;
    Line line{KmunitCreateLine(kProbeOwner, name, options), name, [](int handle) {
                  KmunitDeleteLine(handle);
                  return 0;
              }};
    const KmunitPortImage* image = KmunitGetPortShm(line.Handle());
    if (image == nullptr) {
        Print("Could not open port SHM. Error code %d\n", _wingeterrno());
        throw ProbeAborted{};
    }
    KmunitPortHandle port;
    if (KmunitOpenPort(kProbeOwner, kmunit::FirstPortName(name), port) < 0) {
        Print("Could not open port SHM. Error code %d\n", _wingeterrno());
        throw ProbeAborted{};
    }
    line.Announce();
    KmunitProbe probe{line, *image, port};
    const auto apply = [&] { KmunitSetLineOptions(line.Handle(), options); };
    line.Run({.changeOptions =
                  [&] {
                      SerialLineOptions serial{.baudRate = kStartOptions.baudRate,
                                               .dataBits = static_cast<std::int8_t>(kStartOptions.dataBits),
                                               .parity = kStartOptions.parity,
                                               .stopBits = static_cast<std::int8_t>(kStartOptions.stopBits)};
                      AskSerialFormat(serial, serial);
                      options.baudRate = serial.baudRate;
                      options.dataBits = static_cast<std::uint8_t>(serial.dataBits);
                      options.parity = serial.parity;
                      options.stopBits = static_cast<std::uint8_t>(serial.stopBits);
                      apply();
                  },
              .changeTimeouts =
                  [&] {
                      options.cardsOnPipe = Ask("cards on pipe (0/2/5)", kStartOptions.cardsOnPipe);
                      options.deviceDelay = Ask("device sleep time", kStartOptions.deviceDelay);
                      options.scanDelay = Ask("line sleep time", kStartOptions.scanDelay);
                      options.lineWait = Ask("line wait time", kStartOptions.lineWait);
                      apply();
                  },
              .commands = probe.Commands()});
}

}  // namespace
}  // namespace velmora::probe

int main() {
    using namespace velmora;
    return probe::RunProbe({KmunitSetLogProc}, probe::Dialogue);
}
