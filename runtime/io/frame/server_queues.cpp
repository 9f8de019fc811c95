#include "runtime/io/frame/server_queues.h"

#include <cmath>

#include "core/errors/errors.h"
#include "core/points/point_io.h"

namespace velmora {
namespace {

// Added to a reader's packet number while the queue manager is down: its points have been visited as lost, and the
// number stays below that of the next packet.
constexpr double kMarkedLost = 0.5;

bool IsMarkedLost(double packetNo) {
    return packetNo != std::floor(packetNo);
}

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
    if (WriterIsDown()) {
        if (last == nullptr) return VisitAsLost(points, visit, prefix);
        if (IsMarkedLost(*last)) return true;
        *last += kMarkedLost;
        return VisitAsLost(points, visit, prefix);
    }
    if (last != nullptr && IsMarkedLost(*last) && !ResumeAfterWriter(*last, prefix)) return true;
    const int length = LinkGetPointsData(queue_, last, points, packet_);
    if (length < 0) ReportReadFailure(prefix);
    if (length > 0) Unpack(visit);
    return length >= 0;
}

void PointsReader::ReadInSequence(const Visitor& visit, bool showLost) {
    if (!Open()) return;
    if (WriterIsDown()) {
        if (IsMarkedLost(sequenceNo_)) return;
        sequenceNo_ += kMarkedLost;
        if (showLost) VisitAsLost(kAllRecords, visit, {});
        return;
    }
    if (IsMarkedLost(sequenceNo_) && !ResumeAfterWriter(sequenceNo_, {})) return;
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

bool PointsReader::WriterIsDown() {
    return LinkQueueWriterIsDown(tables_, writerIndex_);
}

// The packets that the queue manager puts once it is back carry every point: they take the place of the marks.
// Until the first of them, the points stay as they were marked.
bool PointsReader::ResumeAfterWriter(double& last, std::string_view prefix) {
    double newest = last;
    if (LinkGetPointsData(queue_, &newest, std::span<const int>{}, packet_) < 0) {
        ReportReadFailure(prefix);
        return false;
    }
    if (newest < last) return false;
    last = std::floor(last);
    return true;
}

bool PointsReader::VisitAsLost(LinkRecordList points, const Visitor& visit, std::string_view prefix) {
    const int length = LinkGetPointsData(queue_, nullptr, points, packet_);
    if (length < 0) {
        ReportReadFailure(prefix);
        return false;
    }
    Unpack([&](int pointNo, const PointRuntime& queued) {
        PointRuntime lost = queued;
        lost.status.Set(kLostKeeperMark);
        visit(pointNo, lost);
    });
    return true;
}

void PointsReader::Unpack(const Visitor& visit) const {
    ForEachPackedPoint(packet_.Bytes(), [&](int pointNo, const PointRuntime& point) {
        if (pointNo > 0 && pointNo < std::ssize(tables_.points)) visit(pointNo, point);
    });
}

void CommandSender::Open() {
    if (std::unique_ptr<MqQueue> queue = TakeQueue()) return GiveBack(std::move(queue));
    LogPrintf(kLogError, "Unable to open DIRECT queue. Error code %d. %s\n", _wingeterrno(), LastErrorText());
}

DirectCommand CommandSender::ValueCommand(int pointNo, double value, int mode) {
    return {.code = DirectCommandCode::SetValue, .mode = mode | kDirectFromMaster, .number = pointNo, .value = value};
}

DirectCommand CommandSender::TimeCommand(double utc) {
    return {.code = DirectCommandCode::SetTime, .mode = kDirectFromMaster, .value = utc};
}

CommandEnd CommandSender::SetValue(int pointNo, double value, int mode) {
    return Send(ValueCommand(pointNo, value, mode));
}

DirectCommand CommandSender::StatusCommand(int pointNo, PointStatusWord mask, int mode) {
    // The value first, so that the four bytes behind the mask are zeros.
    DirectCommand command{
        .code = DirectCommandCode::SetStatus, .mode = mode | kDirectFromMaster, .number = pointNo, .value = 0};
    command.statusMask = mask.Bits();
    return command;
}

CommandEnd CommandSender::SetStatus(int pointNo, PointStatusWord mask, int mode) {
    return Send(StatusCommand(pointNo, mask, mode));
}

CommandEnd CommandSender::SetTime(double utc) {
    return Send(TimeCommand(utc));
}

DirectCommand CommandSender::RawValueCommand(PointLink& link, double raw, int mode, std::string_view lineName) {
    PointRuntime converted;
    ShmPutPointIOValue(converted, link.io, raw);
    const double value = converted.value;
    LogPrintf(kLogRuntime, "%s: control command SET VALUE, point %d, value %g, type %s\n", lineName, link.pointNo,
              value, mode == kDirectImpulse ? "IMPULSE" : "LEVEL");
    return ValueCommand(link.pointNo, value, mode);
}

CommandEnd CommandSender::SetRawValue(PointLink& link, double raw, int mode, std::string_view lineName) {
    return Send(RawValueCommand(link, raw, mode, lineName));
}

CommandEnd CommandSender::SendAll(std::span<const DirectCommand> commands) {
    CommandEnd all = CommandEnd::Done;
    for (const DirectCommand& command : commands) {
        const CommandEnd end = Send(command);
        if (end == CommandEnd::Unknown || (end == CommandEnd::NotDone && all == CommandEnd::Done)) all = end;
    }
    return all;
}

std::unique_ptr<MqQueue> CommandSender::TakeQueue() {
    {
        const std::scoped_lock lock{mutex_};
        if (!free_.empty()) {
            std::unique_ptr<MqQueue> queue = std::move(free_.back());
            free_.pop_back();
            return queue;
        }
    }
    auto queue = std::make_unique<MqQueue>();
    if (DirectOpenQueue(tables_, kMqVersion, *queue) < 0) return nullptr;
    return queue;
}

void CommandSender::GiveBack(std::unique_ptr<MqQueue> queue) {
    const std::scoped_lock lock{mutex_};
    free_.push_back(std::move(queue));
}

// The master is answered only once the command has been taken where it is carried out: on this node, or on the one
// that owns its point.
CommandEnd CommandSender::Send(const DirectCommand& command) {
    DirectOutcome outcome;
    std::unique_ptr<MqQueue> queue = TakeQueue();
    const int answered = queue ? DirectRequest(*queue, command, outcome) : -1;
    if (answered < 0 && _wingeterrno() == _winmaperr(kENOSPC)) {
        LogPrint(kLogError, "Unable to send command to DIRECT queue. Queue is full\n");
    } else if (answered < 0) {
        LogPrintf(kLogError, "Unable to send command to DIRECT queue. Error code %d. %s\n", _wingeterrno(),
                  LastErrorText());
    } else if (answered == 0) {
        LogPrint(kLogError, "No answer from the control manager, command withdrawn\n");
    } else if (outcome.result == DirectResult::Unanswered) {
        // The owner's journal, and in a while this node's, tell what became of it.
        LogPrintf(kLogWarning, "Command for point %d may or may not have been carried out. %s\n", command.number,
                  DirectOutcomeText(outcome));
    } else if (!Succeeded(outcome.result)) {
        LogPrintf(kLogError, "Command for point %d is not carried out. %s\n", command.number,
                  DirectOutcomeText(outcome));
    }
    if (queue) GiveBack(std::move(queue));
    if (answered > 0 && outcome.result == DirectResult::Unanswered) return CommandEnd::Unknown;
    return answered > 0 && Succeeded(outcome.result) ? CommandEnd::Done : CommandEnd::NotDone;
}

}  // namespace velmora
