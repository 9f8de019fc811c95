// A data server's two queues: POINTS, from which it serves, and DIRECT, into which it puts what masters command.
// Each is opened again on use for as long as its owner has not made it. Neither locks: see ServerFrame.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "core/queues/direct_queue.h"
#include "core/queues/link_queues.h"
#include "runtime/io/frame/point_link.h"

namespace velmora {

class PointsReader {
public:
    // Sees only numbers that lie inside the point table.
    using Visitor = std::function<void(int pointNo, const PointRuntime& point)>;

    explicit PointsReader(const TablePointers& tables) : tables_{tables} {}

    // True when the queue is open. `prefix` begins the message of a failure: "COM1: ".
    bool Open(int failureLevel = kLogTrace, std::string_view prefix = {});

    // Visits those of the listed points that changed after packet `*last` (null: ever), which moves to the newest.
    // List each point once. False when the queue could not be read.
    bool ReadChanged(double* last, std::span<const int> points, const Visitor& visit, std::string_view prefix = {});

    // Visits the points of every packet since the last call, in order, and reports the packets that were lost.
    // `showLost` false leaves out the visit of the points as lost, for a server that sends only values.
    void ReadInSequence(const Visitor& visit, bool showLost = true);

    // When the queue manager goes down, both reads visit the points once as they were last queued, with the mark of a
    // lost keeper, since nothing renews them; a read of every point does so while it stays down. Once it is back they
    // follow its packets, the first of which carries every point anew.
    bool WriterIsDown();

private:
    bool ResumeAfterWriter(double& last, std::string_view prefix);
    bool VisitAsLost(LinkRecordList points, const Visitor& visit, std::string_view prefix);
    void Unpack(const Visitor& visit) const;

    const TablePointers& tables_;
    int writerIndex_ = 0;  // of the queue manager's task record, 0 until found
    LinkQueue queue_;
    LinkPacket packet_;
    double sequenceNo_ = kNoPacket;
};

// How a master's command has ended, as far as this node knows: the owner of a point on another node may have been told
// to carry it out and then been cut off before its answer came back.
enum class CommandEnd { Done, NotDone, Unknown };

// Every command goes out marked as a master's, and waits for its outcome, so that a master hears of one that is not
// carried out: the result says whether it was taken, on this node or on the one that owns the point. A failure is
// logged, and so is a command whose end is not known. Commands from several threads go out side by side, each on a
// queue end of its own, so that one waiting for a silent peer holds up no other.
class CommandSender {
public:
    explicit CommandSender(const TablePointers& tables) : tables_{tables} {}

    // At start, when a failure is only worth a message.
    void Open();

    CommandEnd SetValue(int pointNo, double value, int mode);
    CommandEnd SetStatus(int pointNo, PointStatusWord mask, int mode);
    CommandEnd SetTime(double utc);

    // Converts a master's raw value for the link's point, journals the command under the line's name and sends it.
    CommandEnd SetRawValue(PointLink& link, double raw, int mode, std::string_view lineName);

    // The commands of a master's request, made while the server's locks are held, and sent once they are let go:
    // a command may wait seconds for a peer, and neither the task nor the other masters wait with it.
    static DirectCommand ValueCommand(int pointNo, double value, int mode);
    static DirectCommand StatusCommand(int pointNo, PointStatusWord mask, int mode);
    static DirectCommand TimeCommand(double utc);
    // As SetRawValue, without the sending.
    static DirectCommand RawValueCommand(PointLink& link, double raw, int mode, std::string_view lineName);
    // Sends each in turn: Done when every one was taken, Unknown when the end of any is not known (a refusal would be
    // false of that one), else NotDone.
    CommandEnd SendAll(std::span<const DirectCommand> commands);

private:
    // A queue end that awaits no outcome, opened anew when all are busy; null when the queue cannot be opened.
    std::unique_ptr<MqQueue> TakeQueue();
    void GiveBack(std::unique_ptr<MqQueue> queue);
    CommandEnd Send(const DirectCommand& command);

    const TablePointers& tables_;
    std::mutex mutex_;  // guards the free ends, never held across a wait
    std::vector<std::unique_ptr<MqQueue>> free_;
};

}  // namespace velmora
