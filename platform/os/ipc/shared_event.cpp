#include "platform/os/ipc/shared_event.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/os/ipc/object_folder.h"
#include "platform/os/process.h"
#include "platform/os/random.h"
#include "platform/os/system_call.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The event is set while its FIFO holds a byte. One page of capacity lets one read take every signal at once.
constexpr int kFifoCapacity = 4096;

// How an event resets must be known to those who have only its ID, or only its name.
constexpr std::int32_t kManualSerialBit = 1;
constexpr mode_t kManualModeBit = S_IXUSR;

bool IsManual(EventId id) {
    return (id.serial & kManualSerialBit) != 0;
}

// Random, so that the stale ID of a dead process does not name an event of the next one with its process ID.
EventId NewEventId(EventReset reset) {
    constexpr std::uint32_t kSerialPairs = std::numeric_limits<std::int32_t>::max() / 2;
    const auto even = static_cast<std::int32_t>(2 * (RandomBelow(kSerialPairs) + 1));
    return {.serial = reset == EventReset::Manual ? even | kManualSerialBit : even, .pid = CurrentProcessId()};
}

fs::path EventPath(EventId id) {
    return ObjectPath(ObjectKind::Event, std::to_string(id.pid) + '.' + std::to_string(id.serial));
}

Descriptor HoldNewFifo(const fs::path& path, EventReset reset) {
    Descriptor fifo = HoldNewObject(path, fs::file_type::fifo);
    if (!fifo || ::fcntl(fifo.Fd(), F_SETPIPE_SZ, kFifoCapacity) < 0) return {};
    const mode_t manualMode = static_cast<mode_t>(kObjectPermissions) | kManualModeBit;
    if (reset == EventReset::Manual && ::fchmod(fifo.Fd(), manualMode) != 0) return {};
    return fifo;
}

EventReset ResetOf(const Descriptor& fifo) {
    struct stat status {};
    ::fstat(fifo.Fd(), &status);
    return (status.st_mode & kManualModeBit) != 0 ? EventReset::Manual : EventReset::Automatic;
}

// Opening for writing alone succeeds only while the FIFO has a reader.
Descriptor OpenFifo(EventId id, int access) {
    Descriptor fifo{::open(EventPath(id).c_str(), access | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)};
    if (!fifo && (errno == ENOENT || errno == ENXIO)) errno = ESRCH;
    return fifo;
}

bool PutSignal(int fifo) {
    const char signal = 1;
    if (::write(fifo, &signal, 1) == 1 || errno == EAGAIN) return true;  // a full FIFO is a set event
    return FailBecause(errno == EPIPE ? ESRCH : errno);
}

bool TakeSignals(int fifo) {
    std::array<char, kFifoCapacity> signals;
    return ::read(fifo, signals.data(), signals.size()) > 0;
}

// The FIFO does not block, so for an automatic event one read both looks and takes, where a poll would come first.
IoStatus TakeSignalsAtOnce(int fifo) {
    if (TakeSignals(fifo)) return IoStatus::Ok;
    return errno == EAGAIN ? FailBecause(ETIMEDOUT, IoStatus::Timeout) : IoStatus::Error;
}

IoStatus WaitForSignal(int fifo, EventId id, WaitLimit limit) {
    if (!IsManual(id) && limit.stop == kNoDescriptor && limit.deadline.Passed()) return TakeSignalsAtOnce(fifo);
    while (true) {
        const IoStatus status = WaitFor(fifo, limit);
        // Another waiter may have been quicker to take the signal.
        if (status != IoStatus::Ok || IsManual(id) || TakeSignals(fifo)) return status;
    }
}

// The writing ends of the events that this process has signalled, so that a signal is one system call.
class SenderCache {
public:
    bool Signal(EventId id) {
        const std::shared_ptr<const Descriptor> fifo = Find(id);
        if (!fifo) return false;
        if (PutSignal(fifo->Fd())) return true;
        const std::scoped_lock lock{mutex_};
        senders_.erase(Key(id));
        return false;
    }

private:
    // Events that are gone and never signalled again would otherwise use up our descriptors.
    static constexpr std::size_t kCapacity = 128;

    static std::uint64_t Key(EventId id) { return std::bit_cast<std::uint64_t>(id); }

    std::shared_ptr<const Descriptor> Find(EventId id) {
        const std::scoped_lock lock{mutex_};
        if (const auto known = senders_.find(Key(id)); known != senders_.end()) return known->second;
        if (senders_.size() >= kCapacity) senders_.clear();
        Descriptor fifo = OpenFifo(id, O_WRONLY);
        if (!fifo) return nullptr;
        return senders_[Key(id)] = std::make_shared<const Descriptor>(std::move(fifo));
    }

    std::mutex mutex_;
    std::unordered_map<std::uint64_t, std::shared_ptr<const Descriptor>> senders_;
};

}  // namespace

SharedEvent SharedEvent::Create(EventReset reset, std::string_view name) {
    const CreationLock lock = CreationLock::Take();
    if (!lock) return {};

    SharedEvent event;
    if (name.empty()) {
        event.id_ = NewEventId(reset);
        event.fifo_ = HoldNewFifo(EventPath(event.id_), reset);
        if (!event) return {};
    } else {
        event.namedPath_ = ObjectPath(ObjectKind::NamedEvent, name);
        event.fifo_ = HoldExistingObject(event.namedPath_);
        event.existed_ = static_cast<bool>(event);
        if (!event && errno == ENOENT) event.fifo_ = HoldNewFifo(event.namedPath_, reset);
        if (!event) return {};
        // Each holder of a named event has an ID of its own, which is a second name of the one FIFO.
        event.id_ = NewEventId(ResetOf(event.fifo_));
        if (::link(event.namedPath_.c_str(), EventPath(event.id_).c_str()) != 0) return {};
    }
    event.path_ = EventPath(event.id_);
    return event;
}

SharedEvent& SharedEvent::operator=(SharedEvent other) noexcept {
    std::swap(fifo_, other.fifo_);
    std::swap(id_, other.id_);
    std::swap(path_, other.path_);
    std::swap(namedPath_, other.namedPath_);
    std::swap(existed_, other.existed_);
    return *this;
}

SharedEvent::~SharedEvent() {
    if (!fifo_) return;
    const ErrnoKeeper keeper;
    // A forked copy of the creator must not take the event away from it.
    if (id_.pid == CurrentProcessId()) ::unlink(path_.c_str());
    fifo_.Close();
    if (!namedPath_.empty()) RemoveObjectIfUnheld(namedPath_);
}

bool SharedEvent::Set() const {
    return PutSignal(Fd());
}

void SharedEvent::Reset() const {
    TakeSignals(Fd());
}

IoStatus SharedEvent::Wait(WaitLimit limit) const {
    return WaitForSignal(Fd(), id_, limit);
}

bool SignalEvent(EventId id) {
    // Never destroyed: other threads may still signal while the program exits.
    static SenderCache& senders = *new SenderCache;
    return senders.Signal(id);
}

IoStatus WaitForEvent(EventId id, Deadline deadline) {
    const auto failure = [] { return errno == ESRCH ? IoStatus::Closed : IoStatus::Error; };
    const Process creator = Process::Open(id.pid);
    if (!creator || !OpenFifo(id, O_WRONLY)) return failure();
    const Descriptor fifo = OpenFifo(id, O_RDWR);
    if (!fifo) return failure();

    // Our reading end makes the event look alive to senders, so it must not outlast the creator.
    const IoStatus status = WaitForSignal(fifo.Fd(), id, {.deadline = deadline, .stop = creator.Fd()});
    return status == IoStatus::Stopped ? FailBecause(ESRCH, IoStatus::Closed) : status;
}

}  // namespace velmora
