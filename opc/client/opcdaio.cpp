#include "opc/client/opcdaio.h"

#include "core/log/log.h"
#include "opc/client/remote_server.h"

namespace velmora {

OpcDaIoTask::OpcDaIoTask(TaskFrame& frame)
    : io_{frame.Tables(), [this](const std::string& progId, std::function<void()> onLost) {
              return ConnectLocalServer(progId, std::move(onLost), thread_->Queue(), thread_->StopFd());
          }} {
    thread_.emplace([this] { return std::chrono::milliseconds{io_.ServiceServers()}; });
}

OpcDaIoTask::~OpcDaIoTask() {
    // Let go of the servers while their connections still work, so that each removes our groups; once the thread is
    // told to stop, every call fails.
    try {
        thread_->Run([this] { io_.ReleaseServers(); });
    } catch (const std::exception& error) {
        LogPrintf(kLogError, "%s\n", error.what());
    }
    thread_.reset();
    io_.MarkStopped();
}

void OpcDaIoTask::Configure(const Reload& /*reload*/) {
    // The links are rebuilt before the administrator hears READY; reaching the servers is the thread's own business.
    thread_->Run([this] { io_.Rebuild(); });
    thread_->Post([this] { io_.Connect(); });
}

void OpcDaIoTask::Work(int entry) {
    if (entry == kInputEntry) {
        io_.InputTurn();
        return;
    }
    if (io_.OutputTurn() && !sendQueued_.exchange(true)) {
        thread_->Post([this] {
            sendQueued_ = false;
            const std::uint32_t turn = io_.SendWrites();
            // After the callbacks that came while the writes were sent, which tell of the time before them.
            thread_->Post([this, turn] { io_.FenceReadBacks(turn); });
        });
    }
}

void OpcDaIoTask::Dump() {
    io_.Dump();
}

}  // namespace velmora
