// The commands for this node's points and events, from their arrival until the control manager's next turn, and the
// impulses that run over several turns. Any thread may post; the tables are written only by Execute and DropStale.
// A command's sender may ask to be told whether it was carried out: only the turn that carries it out says yes. A
// command lives for kDirectLifetimeMs from its arrival, less than any sender waits, or less where its sender's deadline
// comes sooner: a turn that comes later gives it up, so that none is carried out once its sender has stopped waiting
// and called it failed. The first turn comes only after the node's first-cycle delay, which is as long as that: what
// comes before it waits for it as long as its sender does, and never longer than kFirstTurnWaitMs.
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

// The longest that a command waits for the first turn: as long as a sender waits for the outcome by default, less the
// way back of the answer. A first cycle that comes later, or never, carries out nothing that has waited so long.
inline constexpr int kFirstTurnWaitMs = kDirectReplyWaitMs - 500;

// How long a posted command may wait for its turn, in ms from its arrival: `ms` once turns have begun (at most
// kDirectLifetimeMs); before the first turn, as long as its sender waits for the outcome, and without such a sender
// kFirstTurnWaitMs (at most that in either case).
struct Lifetime {
    int ms = kDirectLifetimeMs;
    std::optional<int> senderWaitsMs;
};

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
    // both are carried out in the same turn. Once closed, a command is not taken and `done` hears so at once.
    void PostValue(int pointNo, ValueMode mode, double value, Done done = {}, Lifetime lifetime = {});
    void PostStatus(int pointNo, StatusMode mode, PointStatusWord mask, Done done = {}, Lifetime lifetime = {});
    void PostAcknowledgement(int eventNo, int userNo, int cookie, Done done = {}, Lifetime lifetime = {});

    // One turn; `now` is the tick counter. What has waited longer than its lifetime is given up and journalled.
    // Before the first, a command's lifetime is its sender's wait.
    void Execute(std::uint32_t now);

    // Forgets the commands whose point or event a new configuration has deleted or replaced, and returns how many.
    int DropStale();

    // Gives up every command that no turn has carried out yet, for a node whose cycle has stopped: none of them is
    // carried out later, and returns how many. An impulse that has begun runs on. Close() also refuses every command
    // that comes after.
    int Withdraw();
    int Close();

    void Dump() const;

private:
    enum class Impulse { Idle, ValueApplied, StartValueApplied };

    // The tick after which a command is late for its turn.
    using Expiry = std::uint32_t;

    struct PointEntry {
        bool listed = false;
        std::int32_t pointId = 0;
        ValueMode valueMode = ValueMode::None;
        double value = 0;
        Impulse impulse = Impulse::Idle;
        std::uint32_t impulseStart = 0;
        Expiry valueExpires = 0;  // of the latest value, which replaces the earlier
        StatusMode statusMode = StatusMode::None;
        PointStatusWord setMask = {};
        PointStatusWord clearMask = {};
        Expiry statusExpires = 0;  // the soonest of the status commands that the masks combine
    };

    struct EventEntry {
        bool listed = false;
        std::int32_t eventId = 0;
        std::int32_t cookie = 0;
        std::int32_t userNo = 0;
        Expiry expires = 0;
    };

    // What of a point or event a command asks for.
    enum class Part { Value, Status, Acknowledgement };

    // A sender that waits for its command, which lies in the entry of the point or event. Status commands that are
    // combined live as long as the one that expires first.
    struct Waiter {
        Part part = Part::Value;
        int number = 0;
        Expiry expires = 0;
        Done done;
    };
    using Answers = std::vector<std::pair<Done, bool>>;

    Expiry ExpiryFromNow(const Lifetime& lifetime) const;
    bool Admit(Done& done, Part part, int number, Expiry expires);
    bool Late(Expiry expires) const;
    static bool Waits(const PointEntry& entry);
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
    bool turnsBegun_ = false;
    bool closed_ = false;
};

}  // namespace velmora
