// signalgen: an input task without hardware, which gives its points test signals.
#include <deque>
#include <unordered_map>

#include "runtime/io/frame/line_task.h"
#include "runtime/io/signalgen/waveform.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kInputTaskId = 19;

constexpr ChainLevel kGenerator{.types = {1600}};
constexpr ChainLevel kChannel{.types = {Underlying(Shape::Sine), Underlying(Shape::Counter)}, .givesDirection = true};
constexpr LinkRules kLinkRules{.family = "Generator", .diagnostics = false, .faultText = "params error"};

struct Channel {
    int number = 0;
    Waveform waveform;
    std::optional<Clock::time_point> start;  // none until its first turn
    double value = 0;
};

struct Channels {
    std::deque<Channel> all;
    std::unordered_map<int, Channel*> byDeviceId;
};

Waveform ReadWaveform(DeviceChain& chain) {
    const DeviceRecord& row = chain.Last();
    const DeviceOptions options{row};
    Waveform waveform{.shape = static_cast<Shape>(row.hwType), .min = row.irMin, .max = row.irMax};
    waveform.periodMs = options.Integer("T", waveform.periodMs);
    waveform.duty = options.Real("D", waveform.duty);
    waveform.step = options.Real("I", waveform.step);

    if (waveform.periodMs < 1) {
        chain.Complain("Device %d: invalid \"T\" option value %d\n", chain.DeviceNo(), waveform.periodMs);
    }
    if (waveform.duty < 0 || waveform.duty > 1) {
        chain.Complain("Device %d: invalid \"D\" option value %f\n", chain.DeviceNo(), waveform.duty);
    }
    return waveform;
}

class SignalGenerator : public Task {
public:
    explicit SignalGenerator(const TaskFrame& frame) : tables_{frame.Tables()} {}

    ~SignalGenerator() override {
        links_.MarkStopped();
        LogPrint(kLogInfo, "I/O channels are closed\n");
    }

    void Configure(const Reload& /*reload*/) override {
        const Channels old = std::exchange(channels_, {});
        const auto resolve = [&](DeviceChain& chain) { return Resolve(chain, old); };
        links_.Rebuild(tables_, chains_.Resolve<const Channel*>(tables_, resolve), kLinkRules);
        LogPrint(kLogInfo, "I/O channels are initialized\n");
        LogPrintf(kLogRuntime, "SHM update: input points %d, channels %d\n", links_.Counts().inputs,
                  channels_.all.size());
    }

    void Work(int /*entry*/) override {
        const Clock::time_point now = Clock::now();
        for (Channel& channel : channels_.all) {
            if (!channel.start) channel.start = now;
            channel.value = channel.waveform.At(std::chrono::floor<std::chrono::milliseconds>(now - *channel.start));
        }
        links_.Read([](const Link& link) { return Reading{link.address->value}; }, [](const Link&) { return true; });
    }

    void Dump() override {
        LogPrintf(kLogRuntime, "Channels: input %d\n", channels_.all.size());
        for (const auto& [number, waveform, start, value] : channels_.all) {
            LogPrintf(kLogRuntime, "  Channel %d: type %s, Min=%g, Max=%g, %svalue %f\n", number, waveform.Name(),
                      waveform.min, waveform.max, waveform.ParameterText(), value);
        }
        links_.Counts().Dump(kLinkRules);
        links_.Dump(
            [](const Link& link) { return StrPrintf("channel %d, value %f", link.address->number, link.LastValue()); });
    }

private:
    using Link = AddressedLink<const Channel*>;

    const Channel* Resolve(DeviceChain& chain, const Channels& old) {
        Channel channel{.number = chain.Last().nIndex, .waveform = ReadWaveform(chain)};
        if (!chain.Usable()) return nullptr;

        // A channel keeps its phase for as long as its device exists.
        const int deviceId = chain.Last().deviceId;
        if (const auto twin = old.byDeviceId.find(deviceId); twin != old.byDeviceId.end()) {
            channel.start = twin->second->start;
            channel.value = twin->second->value;
        }
        const auto add = [&] {
            Channel*& known = channels_.byDeviceId[deviceId];
            if (!known) known = &channels_.all.emplace_back(channel);
            return known;
        };
        return CreatePart("channel", add, "Not enough memory to create channel %d\n", channel.number);
    }

    const TablePointers& tables_;
    const ChainMatcher chains_{{.depth = 2}, {{kGenerator, kChannel}}};
    Channels channels_;
    LinkTable<const Channel*> links_;
};

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "signalgen",
        .title = "Velmora-4 Runtime Signals Generator.",
        .version = "4.0.27.9",
        .entries = {InputEntry(kInputTaskId, "")},
        .requiredTables = kIoTables,
        .wording = {.indexedTraces = kPlainTraces},
    };
    return RunTask<SignalGenerator>(profile, argc, argv);
}
