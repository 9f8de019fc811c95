// The diagnostics task: the host part of the node's diagnostic area, kept current every cycle from the sampler of the
// diag library, with its alarms and the hardware error bits that it owns; and points on diagnostic parameters.
#pragma once

#include <array>

#include "runtime/io/diagio/parameter_map.h"
#include "runtime/io/frame/link_table.h"
#include "runtime/tasks/frame/task_frame.h"

namespace velmora::diag {

struct DiagAddress {
    Group group = Group::Runtime;
    int number = 0;  // of a drive or an adapter
    int parameter = 0;
};

// Percentages above which an alarm is raised, and the UPS run time in minutes below which it is.
struct DiagThresholds {
    std::array<int, 4> drives{80, 80, 80, 80};
    int memory = 80;
    std::array<int, 2> processors{80, 80};
    int upsRuntime = 5;
};

// The alarms and the owned bits of the hardware error word, from the current sample. No I/O.
void DiagEvaluate(NodeDiagnostic& area, const DiagThresholds& thresholds);

class DiagIo : public Task {
public:
    explicit DiagIo(const TaskFrame& frame) : frame_{frame} {}
    ~DiagIo() override;

    void Configure(const Reload& reload) override;
    void Work(int entry) override;
    void Dump() override;

private:
    using Link = AddressedLink<DiagAddress>;

    DiagAddress Resolve(DeviceChain& chain);
    NodeDiagnostic* Area() const { return frame_.Tables().diagnostic; }

    const TaskFrame& frame_;
    DiagThresholds thresholds_;
    int scanDelay_ = 0;
    LinkTable<DiagAddress> links_;
};

}  // namespace velmora::diag
