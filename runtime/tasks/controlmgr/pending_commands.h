// The commands for this node's points and events, from their arrival until the control manager's next turn, and the
// impulses that run over several turns. Any thread may post; the tables are written only by Execute and DropStale.
// A command's sender may ask to be told whether it was carried out: only the turn that carries it out says yes. A
// command lives for kDirectLifetimeMs from its arrival, less than any sender waits, or less where its sender's deadline
// comes sooner: a turn that comes later gives it up, so that none is carried out once its sender has stopped waiting
// and called it failed.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "core/queues/direct_queue.h"
#include "core/records/direct_command.h"
#include "core/shm/segment.h"
#include "platform/os/ticks.h"

namespace velmora {

// Set on a point while its impulse runs, and on point record 0 while any does.
constexpr PointStatus kImpulseRunning{0x40000000};
constexpr PointStatus kSystemPointImpulse{0x10};

// In milliseconds.
struct CommandTimes {
    int impulseTime = 2000;   // for which an impulse holds its value
    int impulseReset = 1000;  // for which it then holds the start value
    int calibrateReset = 60000;
};

// From a task's options, where a negative number counts work cycles.
CommandTimes ReadCommandTimes(std::string_view options, int cycleSize);

enum class ValueMode { None, Impulse, Level };
enum class StatusMode { None, Set, Clear };

class PendingCommands {
public:
    // Called once, outside the lock, on the thread that carries the command out or gives it up.
    using Done = std::function<void(bool carriedOut)>;
    using Clock = std::function<std::uint32_t()>;  // the tick counter, read when a command arrives

    // Allocates all that it will need.
    explicit PendingCommands(const TablePointers& tables, Clock clock = TickCount);

    void SetTimes(const CommandTimes& times) { times_ = times; }

    // The numbers must lie inside their tables. A later command replaces an earlier one, for status bit by bit, and
    // both are carried out in the same turn. Once closed, a command is not taken and `done` hears so at once. A
    // lifetime (ms from now) over kDirectLifetimeMs counts as that.
    void PostValue(int pointNo, ValueMode mode, double value, Done done = {}, int lifetimeMs = kDirectLifetimeMs);
    void PostStatus(int pointNo, StatusMode mode, PointStatusWord mask, Done done = {},
                    int lifetimeMs = kDirectLifetimeMs);
    void PostAcknowledgement(int eventNo, int userNo, int cookie, Done done = {}, int lifetimeMs = kDirectLifetimeMs);

    // One turn; `now` is the tick counter. What has waited longer than its lifetime is given up and journalled.
    void Execute(std::uint32_t now);

    // Forgets the commands whose point or event a new configuration has deleted or replaced.
    void DropStale();

    // Gives up every command that no turn has carried out yet, for a node whose cycle has stopped: none of them is
    // carried out later, and returns how many. An impulse that has begun runs on. Close() also refuses every command
    // that comes after.
    int Withdraw();
    void Close();

    void Dump() const;

private:
    enum class Impulse { Idle, ValueApplied, StartValueApplied };

    struct PointEntry {
        bool listed = false;
        std::int32_t pointId = 0;
        ValueMode valueMode = ValueMode::None;
        double value = 0;
        Impulse impulse = Impulse::Idle;
        std::uint32_t impulseStart = 0;
        std::uint32_t valueExpires = 0;  // the tick after which the latest value, which replaces the earlier, is late
        StatusMode statusMode = StatusMode::None;
        PointStatusWord setMask = {};
        PointStatusWord clearMask = {};
        std::uint32_t statusExpires = 0;  // the soonest of the status commands that the masks combine
    };

    struct EventEntry {
        bool listed = false;
        std::int32_t eventId = 0;
        std::int32_t cookie = 0;
        std::int32_t userNo = 0;
        std::uint32_t expires = 0;
    };

    // What of a point or event a command asks for.
    enum class Part { Value, Status, Acknowledgement };

    // A sender that waits for its command, which lies in the entry of the point or event. Status commands that are
    // combined live as long as the one that expires first.
    struct Waiter {
        Part part = Part::Value;
        int number = 0;
        std::uint32_t expires = 0;
        Done done;
    };
    using Answers = std::vector<std::pair<Done, bool>>;

    std::uint32_t ExpiryFromNow(int lifetimeMs) const;
    bool Admit(Done& done, Part part, int number, std::uint32_t expires);
    bool Late(std::uint32_t expires) const;
    PointEntry& ListPoint(int pointNo);
    void ClearPassingBits();
    bool CalibrationTimedOut();
    int ExecuteForPoint(int pointNo, PointEntry& entry, std::vector<std::pair<Part, int>>& applied);
    void SetLevel(int pointNo, PointEntry& entry);
    Impulse StartImpulse(int pointNo, PointEntry& entry);
    Impulse AdvanceImpulse(int pointNo, const PointEntry& entry);
    void ChangeStatus(int pointNo, const PointEntry& entry);
    bool Acknowledge(int eventNo, const EventEntry& entry);
    Answers TakeWaiters(const std::function<std::optional<bool>(const Waiter&)>& answer);
    static void Tell(const Answers& answers);

    const TablePointers& tables_;
    const Clock clock_;
    CommandTimes times_;
    std::uint32_t turnTick_ = 0;
    std::optional<std::uint32_t> calibrationStart_;  // of the point that entered calibration last

    mutable std::mutex mutex_;  // guards what follows
    std::vector<PointEntry> pointEntries_;
    std::vector<EventEntry> eventEntries_;
    std::vector<int> pendingPoints_;  // in the order of arrival
    std::vector<int> pendingEvents_;
    std::vector<Waiter> waiters_;
    bool closed_ = false;
};

}  // namespace velmora
