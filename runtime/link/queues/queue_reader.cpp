#include "runtime/link/queues/queue_reader.h"

#include "core/errors/errors.h"
#include "core/log/log.h"

namespace velmora {

void QueueReader::OpenEarly(int failureLevel) {
    if (TryOpen()) return;
    LogPrintf(failureLevel, "Unable to open %s queue. Error code %d. %s\n", kind_.queueName, _wingeterrno(),
              LastErrorText());
}

bool QueueReader::Open(std::string_view reader) {
    if (TryOpen()) return true;
    LogPrintf(kLogTrace, "%s: Unable to open %s queue. Error code %d. %s\n", reader, kind_.queueName, _wingeterrno(),
              LastErrorText());
    return false;
}

int QueueReader::ReadNext(std::string_view reader, double& last) {
    const double before = last;
    const int length = Checked(reader, kind_.getPacket(queue_, &last, packet_));
    const double lost = last - before - 1;
    if (length > 0 && lost >= 1) LogPrintf(kLogWarning, "%s: Lost %.f %s packet(s)\n", reader, lost, kind_.queueName);
    return length;
}

int QueueReader::ReadImage(std::string_view reader, double& last, std::span<const int> records) {
    return Checked(reader, kind_.getImage(queue_, &last, records, packet_));
}

double QueueReader::NewestPacketNo() {
    const LinkQueueLock lock{queue_};
    return lock ? LinkQueueGetHeadPacketNo(queue_) : kNoPacket;
}

double QueueReader::FindPacketNo(double utc) {
    const LinkQueueLock lock{queue_};
    return lock ? LinkQueueFindPacket(queue_, utc) : kPacketNotFound;
}

bool QueueReader::TryOpen() {
    return queue_.IsOpen() || kind_.openQueue(tables_, queue_) >= 0;
}

int QueueReader::Checked(std::string_view reader, int length) const {
    if (length < 0) {
        LogPrintf(kLogError, "%s: Unable to get %s packet. Error code %d. %s\n", reader, kind_.queueName,
                  _wingeterrno(), LastErrorText());
    }
    return length;
}

int HandOutPacket(ByteView packet, std::byte** copy) {
    auto bytes = std::make_unique_for_overwrite<std::byte[]>(packet.size());
    std::ranges::copy(packet, bytes.get());
    *copy = bytes.release();
    return static_cast<int>(packet.size());
}

int TakeBackPacket(int /*line*/, int /*client*/, std::byte* copy, void* /*user*/) {
    const std::unique_ptr<std::byte[]> owned{copy};
    return owned ? 0 : Fail(kEINVAL);
}

}  // namespace velmora
