// The base of a data server: a task that shows points to outside masters and turns their writes into commands.
// A driver's callback holds one lock: the command lock to use Commands(), or the points lock to use Points(). Either
// keeps the task's lines and links in place, since a rebuild holds both. Never call the driver under one of them: it
// calls back while holding its own.
#pragma once

#include <mutex>
#include <string_view>

#include "runtime/io/frame/device_options.h"
#include "runtime/io/frame/server_queues.h"
#include "runtime/tasks/frame/task_frame.h"

namespace velmora {

// For a server's TaskProfile.
constexpr FlagSet<TableFlags> kServerTables = TableFlags::Points | TableFlags::Devices | TableFlags::Tasks;

constexpr TaskEntry ServerEntry(int taskId, std::string_view stopSuffix = " (in)") {
    return {taskId, 't', "server task", stopSuffix};
}

// The derived class closes its lines in its destructor, so that no callback outlives it.
class ServerFrame : public Task {
public:
    explicit ServerFrame(const TaskFrame& frame) : frame_{frame}, points_{frame.Tables()}, commands_{frame.Tables()} {}

    bool Registered() override;
    void Configure(const Reload& reload) override;

protected:
    // Options of the server's own, at start and whenever the task list has changed. True asks for a rebuild.
    virtual bool ReadOptions(DeviceOptions /*options*/) { return false; }

    // Makes lines, devices and links anew, under both locks; then brings the driver in line, under none.
    virtual void Rebuild() = 0;
    virtual void Reconcile() = 0;

    // Outputs are served and inputs commanded, whatever the point's type, from the task's InfoLevel up.
    LinkRules ServerLinks(std::string_view family) const;
    int RequiredInfoLevel() const { return infoLevel_; }

    const TaskFrame& Frame() const { return frame_; }
    PointsReader& Points() { return points_; }
    CommandSender& Commands() { return commands_; }
    [[nodiscard]] std::unique_lock<std::mutex> LockPoints() { return std::unique_lock{pointsMutex_}; }
    [[nodiscard]] std::unique_lock<std::mutex> LockCommands() { return std::unique_lock{commandsMutex_}; }

private:
    bool RereadOptions();
    DeviceOptions TaskOptions() const { return DeviceOptions{frame_.Record().options.View()}; }

    const TaskFrame& frame_;
    PointsReader points_;
    CommandSender commands_;
    std::mutex pointsMutex_;
    std::mutex commandsMutex_;
    int infoLevel_ = 0;
};

}  // namespace velmora
