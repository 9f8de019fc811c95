// The task that fills points with random values in every work cycle, so that the rest of a runtime can be tried
// without devices. It writes straight into the point table, or through the HISTORY queue, or a share each way.
#pragma once

#include <vector>

#include "core/queues/link_queues.h"
#include "runtime/tasks/frame/task_frame.h"

namespace velmora {

struct GeneratorOptions {
    bool toTable = false;  // also when neither way is chosen
    bool toHistory = false;
    bool onlyLinked = false;
    bool randomShare = false;
    bool rawBits = false;  // any bit pattern for the floating-point types, infinities and NaN among them
    std::vector<int> ignoredPoints;
};

class DataGenerator : public Task {
public:
    DataGenerator(const TaskFrame& frame, const GeneratorOptions& options);

    bool Registered() override;
    void Configure(const Reload& reload) override;
    void Work(int entry) override;

private:
    std::size_t DrawShare();
    bool PutIntoHistory(std::span<const int> points);
    void BuildPacket(std::span<const int> points);
    void WriteIntoTable(std::span<const int> points) const;
    double Generate(int pointNo) const;

    const TablePointers& tables_;
    const GeneratorOptions& options_;
    std::vector<int> points_;
    LinkQueue history_;
    LinkPacketBuilder packet_{LinkPacketType::Points};
};

}  // namespace velmora
