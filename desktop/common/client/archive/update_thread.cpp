#include "desktop/common/client/archive/update_thread.h"

#include "desktop/common/client/archive/archive_reader.h"

namespace velmora {

TUpdateThread::TUpdateThread(ArchiveReceiver& receiver, UpdateThreadOptions options)
    : channel_(std::make_shared<ReaderChannel>(receiver, std::move(options))),
      thread_([channel = channel_] { ArchiveReader{channel}.Run(); }) {}

TUpdateThread::~TUpdateThread() {
    channel_->stop.Set();
}

TUpdateQueue& TUpdateThread::Queue() {
    return channel_->queue;
}

ArchiveSource TUpdateThread::Source() const {
    return channel_->Source();
}

void TUpdateThread::ChangeSource(const std::function<void(ArchiveSource&)>& change) {
    channel_->ChangeSource(change);
}

const TzRecord& TUpdateThread::TimeZone() const {
    return channel_->timeZone;
}

std::span<const StatusBitRecord> TUpdateThread::StatusBits() const {
    return channel_->statusBits;
}

std::span<const SeverityRecord> TUpdateThread::Severities() const {
    return channel_->severities;
}

}  // namespace velmora
