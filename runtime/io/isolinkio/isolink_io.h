// The ISO 1745 task: stations on lines of the isolink driver. The input turn copies every station's polled registers;
// the output turn writes changed outputs one command at a time. Everything runs on the task's thread.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "drivers/field/isolink/isolink.h"
#include "runtime/io/frame/line_task.h"

namespace velmora::isolink {

struct Output {
    IsolinkName name{};
    double value = 0;
    int outcome = 0;  // 0 nothing to do or written, 1 to be written, else the failure
};

struct IsoStation : LineDevice {
    bool forceWrite = true;
    bool writeAll = false;
    std::vector<IsolinkName> inputs;
    std::vector<double> values;
    std::vector<std::uint8_t> flags;
    std::vector<Output> outputs;
};

struct IsoLine : IoLine<SerialLineOptions, IsoStation> {};

struct IsoDriver {
    using Line = IsoLine;
    static constexpr LineWording kWording{.deviceRefused = "Unable to create device %d, line %s. Error code %d. %s\n"};
    static constexpr bool kSetsUpRefusedDevices = true;  // its registers are passed all the same

    static constexpr auto CreateLine = IsolinkCreateLine;
    static constexpr auto SetLineOptions = IsolinkSetLineOptions;
    static constexpr auto DeleteLine = IsolinkDeleteLine;
    static constexpr auto GetLineState = IsolinkGetLineState;
    static int CreateDevice(IsoLine& line, IsoStation& station) {
        return IsolinkCreateDevice(line.handle, station.address);
    }
    static int DeleteDevice(int line, int station) { return IsolinkDeleteDevice(line, station); }
    static void SetUpDevice(IsoLine& line, IsoStation& station);
};

constexpr int kNotSent = 255;  // the outcome of a write without an answer, or not sent at all

// Sends the station's pending outputs, one after the other, with `write(name, text, result)`, which gives what
// IsolinkWriteReg gives. Once a call has failed the rest keep their flags for this turn.
template <class Writer>
void WriteOutputs(IsoStation& station, Writer write) {
    for (Output& output : station.outputs) {
        if (output.outcome == 0) continue;
        if (!station.validity.Valid()) {
            output.outcome = kNotSent;
            continue;
        }
        int result = -1;
        const std::string name{output.name.data(), ::strnlen(output.name.data(), output.name.size())};
        const int sent = write(name, StrPrintf("%g", output.value), result);
        output.outcome = result < 0 ? kNotSent : result;
        if (sent <= 0) break;
    }
}

struct IsoAddress {
    IsoLine* line = nullptr;
    IsoStation* station = nullptr;
    IsolinkName name{};  // none: the station itself
    std::string shownName;
    int index = -1;
};

class IsolinkIo : public LineTask<IsoDriver, IsoAddress> {
public:
    explicit IsolinkIo(const TaskFrame& frame);

private:
    IsoAddress Resolve(DeviceChain& chain) override;
    void Bind(Link& link) override;
    void AfterRebuild() override;
    void IoReadCycle() override;
    void IoWriteCycle() override;
    void DumpLine(const Line& line) const override;
    std::string Describe(const Link& link) const override;
};

}  // namespace velmora::isolink
