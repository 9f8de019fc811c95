#include "runtime/io/frame/server_queues.h"

#include "core/errors/errors.h"

namespace velmora {
namespace {

void ReportReadFailure(std::string_view prefix) {
    LogPrintf(kLogError, "%sUnable to get POINTS packet. Error code %d. %s\n", prefix, _wingeterrno(), LastErrorText());
}

}  // namespace

bool PointsReader::Open(int failureLevel, std::string_view prefix) {
    if (queue_.IsOpen() || LinkOpenPointsQueue(tables_, kPointsQueueVersion, queue_) >= 0) return true;
    LogPrintf(failureLevel, "%sUnable to open POINTS queue. Error code %d. %s\n", prefix, _wingeterrno(),
              LastErrorText());
    return false;
}

bool PointsReader::ReadChanged(double* last, std::span<const int> points, const Visitor& visit,
                               std::string_view prefix) {
    if (!Open(kLogTrace, prefix)) return false;
    if (points.empty()) return true;
    const int length = LinkGetPointsData(queue_, last, points, packet_);
    if (length < 0) ReportReadFailure(prefix);
    if (length > 0) Unpack(visit);
    return length >= 0;
}

void PointsReader::ReadInSequence(const Visitor& visit) {
    if (!Open()) return;
    for (;;) {
        const double before = sequenceNo_;
        const int length = LinkGetPointsPacket(queue_, &sequenceNo_, packet_);
        if (length < 0) ReportReadFailure({});
        if (length <= 0) return;

        const int lost = static_cast<int>(sequenceNo_ - before) - 1;
        if (lost > 0) LogPrintf(kLogWarning, "Lost %d POINTS packet(s)\n", lost);
        Unpack(visit);
    }
}

void PointsReader::Unpack(const Visitor& visit) const {
    ForEachPackedPoint(packet_.Bytes(), [&](int pointNo, const PointRuntime& point) {
        if (pointNo > 0 && pointNo < std::ssize(tables_.points)) visit(pointNo, point);
    });
}

void CommandSender::Open() {
    if (TryOpen()) return;
    LogPrintf(kLogError, "Unable to open DIRECT queue. Error code %d. %s\n", _wingeterrno(), LastErrorText());
}

bool CommandSender::SetValue(int pointNo, double value, int mode) {
    return ServerSendCommand([&] { return DirectSetValue(queue_, pointNo, value, mode | kDirectFromMaster); });
}

bool CommandSender::SetStatus(int pointNo, PointStatusWord mask, int mode) {
    return ServerSendCommand([&] { return DirectSetStatus(queue_, pointNo, mask, mode | kDirectFromMaster); });
}

bool CommandSender::SetTime(double utc) {
    return ServerSendCommand([&] { return DirectSetTime(queue_, utc, kDirectFromMaster); });
}

bool CommandSender::SetRawValue(PointLink& link, double raw, int mode, std::string_view lineName) {
    PointRuntime converted;
    ShmPutPointIOValue(converted, link.io, raw);
    const double value = converted.value;
    LogPrintf(kLogRuntime, "%s: control command SET VALUE, point %d, value %g, type %s\n", lineName, link.pointNo,
              value, mode == kDirectImpulse ? "IMPULSE" : "LEVEL");
    return SetValue(link.pointNo, value, mode);
}

bool CommandSender::TryOpen() {
    open_ = open_ || DirectOpenQueue(tables_, kMqVersion, queue_) >= 0;
    return open_;
}

bool CommandSender::ServerSendCommand(const std::function<int()>& send) {
    const int result = TryOpen() ? send() : -1;
    if (result == 0) LogPrint(kLogError, "Unable to send command to DIRECT queue. Queue is full\n");
    if (result < 0) {
        LogPrintf(kLogError, "Unable to send command to DIRECT queue. Error code %d. %s\n", _wingeterrno(),
                  LastErrorText());
    }
    return result > 0;
}

}  // namespace velmora
