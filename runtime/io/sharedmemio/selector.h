// The point selector: result points computed from source points of the same node, by the mode of their channel.
// Everything runs on the task's thread; the point table is read and written through the point I/O functions.
#pragma once

#include <deque>
#include <vector>

#include "core/points/point_io.h"
#include "runtime/io/frame/chain_matcher.h"
#include "runtime/tasks/frame/task_frame.h"

namespace velmora::selector {

enum class Mode {
    FirstWithoutIoError = 1501,
    FirstValid = 1502,
    AnyNonZero = 1503,
    EitherNonZero = 1504,
    AllNonZero = 1505,
    BothNonZero = 1506,
    Copy = 1507,
};

struct SelectorEntry {
    int pointNo = 0;
    int number = 0;  // orders the sources
    IoType ioType = IoType::None;
    PointStatusWord status;  // IoDisabled, IoError while there is no result
    PointRuntime* runtime = nullptr;
    PointIOData io;
};

struct SelectorChannel {
    int deviceNo = 0;
    Mode mode = Mode::Copy;
    std::vector<SelectorEntry> results;
    std::vector<SelectorEntry> sources;  // by number
    int selected = -1;
};

// What a row of the device tree stands for.
struct EntryAddress {
    int channelNo = 0;
    Mode mode = Mode::Copy;
    int number = 0;
};

// One computation of a result; nothing when no source qualifies. `self` is the result point's own value.
std::optional<double> Compute(Mode mode, std::span<SelectorEntry> sources, double self, int& selected);

class Selector : public Task {
public:
    explicit Selector(const TaskFrame& frame) : frame_{frame} {}
    ~Selector() override;

    void Configure(const Reload& reload) override;
    void Work(int entry) override;

private:
    bool Admit(const PointRecord& point, int number);
    void Add(const ResolvedRow<EntryAddress>& row, int deviceNo, int pointNo, bool source);
    SelectorChannel* ChannelFor(const EntryAddress& address);

    const TaskFrame& frame_;
    std::deque<SelectorChannel> channels_;
    int ignored_ = 0;
};

}  // namespace velmora::selector
