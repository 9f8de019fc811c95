// The usual I/O task: device chains that lead to driver lines, devices on those, and points linked to them.
// It owns the order of a rebuild, of the dump and of the stop (docs/guides/write-an-io-task.md).
#pragma once

#include <string>
#include <utility>

#include "runtime/io/frame/line_set.h"
#include "runtime/io/frame/link_table.h"
#include "runtime/tasks/frame/task_frame.h"

namespace velmora {

// For TaskProfile::requiredTables.
constexpr FlagSet<TableFlags> kIoTables = TableFlags::Points | TableFlags::Devices;

template <class Driver, class Address>
class LineTask : public Task {
public:
    using Line = typename Driver::Line;
    using Device = typename Line::Device;
    using Link = AddressedLink<Address>;

    LineTask(const TaskFrame& frame, ChainMatcher chains, const LinkRules& rules)
        : frame_{frame}, chains_{std::move(chains)}, rules_{rules} {}

    ~LineTask() override { CloseLines(); }

    void Configure(const Reload& /*reload*/) override {
        const TablePointers& tables = frame_.Tables();
        lines_.BeginRebuild();
        const auto rows = chains_.Resolve<Address>(tables, [this](DeviceChain& chain) { return Resolve(chain); });
        AfterResolving();
        links_.Rebuild(tables, rows, rules_, [this](Link& link) { Bind(link); });
        lines_.Reconcile(frame_.AdmId());
        AfterRebuild();
        Summarize();
    }

    void Work(int entry) override {
        if (entry == kInputEntry) {
            lines_.RefreshStates();
            IoReadCycle();
        } else {
            IoWriteCycle();
        }
    }

    void Dump() override {
        for (const Line& line : lines_) DumpLine(line);
        links_.Counts().Dump(rules_);
        links_.Dump([this](const Link& link) { return Describe(link); });
    }

protected:
    // The steps of a rebuild, in their order. See ChainMatcher::Resolve and LinkTable::Rebuild.
    virtual Address Resolve(DeviceChain& chain) = 0;
    virtual void AfterResolving() {}
    virtual void Bind(Link& /*link*/) {}
    virtual void AfterRebuild() {}

    virtual void Summarize() {
        const LinkCounts& counts = links_.Counts();
        const std::string outputs = rules_.outputs ? StrPrintf(" output %d,", counts.outputs) : "";
        LogPrintf(kLogRuntime, "SHM update: input points %d,%s diagnostic %d, lines %d, devices %d\n", counts.inputs,
                  outputs, counts.diagnostics, lines_.LineCount(), lines_.DeviceCount());
    }

    virtual void IoReadCycle() = 0;  // the lines' states are fresh
    virtual void IoWriteCycle() {}

    virtual void DumpLine(const Line& line) const = 0;
    virtual std::string Describe(const Link& link) const = 0;  // what follows "Point 3: input, "

    const TaskFrame& Frame() const { return frame_; }
    LineSet<Driver>& Lines() { return lines_; }
    // Closes the lines and marks the points stopped, once; a task whose queues must outlast its lines calls it first.
    void CloseLines() {
        if (std::exchange(linesClosed_, true)) return;
        lines_.Close();
        links_.MarkStopped();
        LogPrint(kLogInfo, Driver::kWording.linesClosed);
    }
    LinkTable<Address>& Links() { return links_; }

private:
    const TaskFrame& frame_;
    ChainMatcher chains_;
    LinkRules rules_;
    LineSet<Driver> lines_;
    bool linesClosed_ = false;
    LinkTable<Address> links_;
};

}  // namespace velmora
