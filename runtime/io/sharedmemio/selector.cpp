#include "runtime/io/sharedmemio/selector.h"

#include <algorithm>

namespace velmora::selector {
namespace {

constexpr int kHwSelector = 8;
constexpr int kHwEntry = 151;
constexpr int kMostSources = 32;
constexpr NumberRange kEntryNumbers{0, kMostSources - 1};

constexpr ChainLevel kSelectorLevel{.types = {kHwSelector}};
constexpr ChainLevel kChannelLevel{.types = {1501, 1507}};
constexpr ChainLevel kEntryLevel{.types = {kHwEntry}};

double ValueOf(SelectorEntry& entry) {
    double raw = 0;
    ShmGetPointIOValue(*entry.runtime, entry.io, raw);
    return raw;
}

}  // namespace

std::optional<double> Compute(Mode mode, std::span<SelectorEntry> sources, double self, int& selected) {
    selected = -1;
    if (sources.empty()) return std::nullopt;
    const auto firstWithout = [&](PointStatus fault) -> std::optional<double> {
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (sources[i].runtime->status.Has(fault)) continue;
            selected = static_cast<int>(i);
            return ValueOf(sources[i]);
        }
        return std::nullopt;
    };
    const auto first = [&] {
        selected = 0;
        return ValueOf(sources[0]);
    };
    switch (mode) {
        case Mode::FirstWithoutIoError: return firstWithout(PointStatus::IoError);
        case Mode::FirstValid: return firstWithout(PointStatus::Invalid);
        case Mode::Copy: return first();
        case Mode::EitherNonZero: return first() != 0 || self != 0 ? 1 : 0;
        case Mode::BothNonZero: return first() != 0 && self != 0 ? 1 : 0;
        case Mode::AnyNonZero:
        case Mode::AllNonZero: {
            const bool any = mode == Mode::AnyNonZero;
            for (std::size_t i = 0; i < sources.size(); ++i) {
                if ((ValueOf(sources[i]) != 0) == any) {
                    selected = static_cast<int>(i);
                    return any ? 1 : 0;
                }
            }
            selected = 0;
            return any ? 0 : 1;
        }
    }
    return std::nullopt;
}

Selector::~Selector() {
    for (SelectorChannel& channel : channels_) {
        for (auto* list : {&channel.results, &channel.sources}) {
            for (SelectorEntry& entry : *list) ShmPutPointIOStatus(*entry.runtime, entry.io, PointStatus::ConfigError);
        }
    }
    LogPrint(kLogInfo, "I/O channels and points are closed\n");
}

void Selector::Configure(const Reload& /*reload*/) {
    const TablePointers& tables = frame_.Tables();
    for (SelectorChannel& channel : channels_) {
        channel.results.clear();
        channel.sources.clear();
        channel.selected = -1;
    }
    ignored_ = 0;
    const ChainMatcher chains{{.depth = 3}, {{kSelectorLevel, kChannelLevel, kEntryLevel}}};
    const ResolvedRows<EntryAddress> rows = chains.Resolve<EntryAddress>(tables, [](DeviceChain& chain) {
        return EntryAddress{.channelNo = chain[kChannelLevel].deviceNo,
                            .mode = static_cast<Mode>(chain[kChannelLevel].hwType),
                            .number = chain.Last().nIndex};
    });
    for (int pointNo = 1; pointNo < std::ssize(tables.points); ++pointNo) {
        const int deviceNo = tables.points[pointNo].deviceNo;
        if (deviceNo > 0 && deviceNo < std::ssize(rows) && rows[deviceNo])
            Add(*rows[deviceNo], deviceNo, pointNo, false);
    }
    for (int deviceNo = 1; deviceNo < std::ssize(rows); ++deviceNo) {
        const int pointNo = tables.devices[deviceNo].pointNo;
        if (rows[deviceNo] && pointNo > 0 && pointNo < std::ssize(tables.points)) {
            Add(*rows[deviceNo], deviceNo, pointNo, true);
        }
    }
    int results = 0, sources = 0;
    for (const SelectorChannel& channel : channels_) {
        results += static_cast<int>(channel.results.size());
        sources += static_cast<int>(channel.sources.size());
    }
    LogPrintf(kLogRuntime, "SHM update: input points %d, output %d, diagnostic %d, ignored %d\n", results, sources, 0,
              ignored_);
}

bool Selector::Admit(const PointRecord& point, int number) {
    if (point.ioType == IoType::Diagnostic) return false;
    const bool known =
        point.ioType == IoType::Input || point.ioType == IoType::Output || point.ioType == IoType::Virtual;
    if (known && kEntryNumbers.Holds(number)) return true;
    LogPrintf(kLogWarning, "Point %d ignored: %d - invalid point I/O type\n", point.pointNo,
              known ? number : static_cast<int>(point.ioType));
    ++ignored_;
    return false;
}

void Selector::Add(const ResolvedRow<EntryAddress>& row, int deviceNo, int pointNo, bool source) {
    const TablePointers& tables = frame_.Tables();
    const PointRecord& point = tables.points[pointNo];
    if (!Admit(point, row.address.number)) return;
    SelectorChannel* channel = ChannelFor(row.address);
    if (channel == nullptr) return;
    std::vector<SelectorEntry>& list = source ? channel->sources : channel->results;
    if (std::ranges::find(list, pointNo, &SelectorEntry::pointNo) != list.end()) return;
    if (source && list.size() == kMostSources) {
        LogPrintf(kLogError, "Selector points buffer is full. Point %d ignored\n", pointNo);
        return;
    }
    SelectorEntry entry{.pointNo = pointNo, .number = row.address.number, .ioType = point.ioType};
    entry.status = row.verdict.fault;
    entry.runtime = &tables.pointRuntime[pointNo];
    ShmInitPointIOData(tables.header->nodeCpu != 0, point, entry.runtime, tables.devices[deviceNo],
                       source ? IoType::Output : IoType::Input, entry.io);
    try {
        // Before the first source of a higher number.
        const auto place = std::ranges::upper_bound(list, entry.number, {}, &SelectorEntry::number);
        list.insert(source ? place : list.end(), entry);
    } catch (const std::bad_alloc&) {
        LogPrintf(kLogError, "Not enough memory to add result point %d\n", pointNo);
    }
}

SelectorChannel* Selector::ChannelFor(const EntryAddress& address) {
    for (SelectorChannel& channel : channels_) {
        if (channel.deviceNo == address.channelNo && channel.mode == address.mode) return &channel;
    }
    try {
        return &channels_.emplace_back(SelectorChannel{.deviceNo = address.channelNo, .mode = address.mode});
    } catch (const std::bad_alloc&) {
        LogPrintf(kLogError, "Not enough memory to add channel %d\n", address.channelNo);
        return nullptr;
    }
}

void Selector::Work(int entry) {
    const IoType turn = entry == kInputEntry ? IoType::Input : IoType::Output;
    for (SelectorChannel& channel : channels_) {
        for (SelectorEntry& result : channel.results) {
            if (result.ioType != turn || result.runtime->status.Has(PointStatus::Simulated)) continue;
            const std::optional<double> value =
                Compute(channel.mode, channel.sources, result.runtime->value, channel.selected);
            if (!value) {
                if (!result.runtime->status.Has(PointStatus::Masked)) {
                    result.status.Set(PointStatus::IoError);
                    ShmPutPointIOStatus(*result.runtime, result.io, result.status);
                }
                continue;
            }
            result.status.Clear(PointStatus::IoError);
            ShmPutPointIOValue(*result.runtime, result.io, *value, result.status);
        }
    }
}

}  // namespace velmora::selector
