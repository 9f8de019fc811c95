#include "opc/client/opcdaio.h"

#include "opc/client/remote_server.h"

namespace velmora {

OpcDaIoTask::OpcDaIoTask(TaskFrame& frame)
    : io_{frame.Tables(), [this](const std::string& progId, std::function<void()> onLost) {
              return ConnectLocalServer(progId, std::move(onLost), thread_->Queue(), thread_->StopFd());
          }} {
    thread_.emplace([this] { io_.ServiceServers(); });
}

OpcDaIoTask::~OpcDaIoTask() {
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
            io_.SendWrites();
        });
    }
}

void OpcDaIoTask::Dump() {
    io_.Dump();
}

}  // namespace velmora
