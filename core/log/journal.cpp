#include "core/log/journal.h"

#include <limits>
#include <utility>

#include "core/errors/errors.h"

namespace velmora {
namespace {

constexpr int kRecordSize = sizeof(LogRecord);
constexpr int kRecordsPerWakeUp = 100;

// One slot more than the capacity; it is never written.
constexpr std::int64_t SectionSize(std::int64_t capacity) {
    return sizeof(LogJournal) + kRecordSize * (capacity + 1);
}

std::span<LogRecord> Slots(const JournalHandle& journal) {
    return {reinterpret_cast<LogRecord*>(journal.shm.data + sizeof(LogJournal)),
            static_cast<std::size_t>(journal.Header().capacity)};
}

// Every process can write to the header, so it is checked before its numbers are used as indices.
bool IsJournal(const JournalHandle& journal) {
    if (journal.shm.size < SectionSize(0)) return false;
    const LogJournal& header = journal.Header();
    return header.magic == kLogJournalMagic && header.writeIndex >= 0 && header.writeIndex < header.capacity &&
           SectionSize(header.capacity) <= journal.shm.size;
}

// Runs `action` under the journal's mutex.
template <class Action>
int Locked(const JournalHandle& journal, Action action) {
    const NamedMutexGuard guard{journal.mutex};
    return guard ? action() : FailWithErrno();
}

template <class Action>
int WithHeader(const JournalHandle& journal, Action action) {
    if (!journal.IsOpen()) return Fail(kEINVAL);
    return Locked(journal, [&] { return IsJournal(journal) ? action(journal.Header()) : Fail(kEACCES); });
}

int SlotOf(int position, const LogJournal& header) {
    if (position >= 0) return position;
    const bool wrapped = (header.flags & kLogJournalWrapped) != 0;
    const int kept = wrapped ? header.capacity - 1 : header.writeIndex;
    const int back = position == kLogOldestRecord || position < -kept ? kept : -position;
    return (header.writeIndex - back + header.capacity) % header.capacity;
}

void WakeReader(IpcEventRecord event) {
    if (event != IpcEventRecord{}) IpcSetEvent(event);
}

}  // namespace

std::string LogJournalName(int administrator) {
    return VelGetObjectName(administrator, "log");
}

int LogShmCreate(std::string_view name, int capacity, JournalHandle& journal) {
    if (name.empty() || capacity < 1) return Fail(kEINVAL);
    // A section's size is an int: from 7354395 records on it would overflow.
    if (SectionSize(capacity) > std::numeric_limits<int>::max()) return Fail(kENOMEM);

    JournalHandle opened;
    if (IpcCreateMutex(name, 0, opened.mutex) < 0) return -1;
    const int result = Locked(opened, [&] {
        const int outcome = IpcCreateShm(name, static_cast<int>(SectionSize(capacity)), 0, opened.shm);
        if (outcome == kIpcCreated) opened.Header() = {.magic = kLogJournalMagic, .capacity = capacity};
        return outcome == kIpcExisted && !IsJournal(opened) ? Fail(kEACCES) : outcome;
    });
    if (result >= 0) journal = std::move(opened);
    return result;
}

int LogShmOpen(std::string_view name, JournalHandle& journal) {
    JournalHandle opened;
    if (IpcOpenMutex(name, opened.mutex) != 0) return -1;
    const int result = Locked(opened, [&] {
        if (IpcOpenShm(name, 0, opened.shm) != 0) return -1;
        return IsJournal(opened) ? 0 : Fail(kEACCES);
    });
    if (result == 0) journal = std::move(opened);
    return result;
}

int LogShmClose(JournalHandle& journal) {
    journal = {};
    return 0;
}

int LogShmWrite(const JournalHandle& journal, const LogRecord& record) {
    return WithHeader(journal, [&](LogJournal& header) {
        LogRecord& slot = Slots(journal)[header.writeIndex];
        slot = record;
        slot.sequence = header.written++;

        const int next = (header.writeIndex + 1) % header.capacity;
        if (next == 0) header.flags |= kLogJournalWrapped;
        header.writeIndex = next;
        if (next % kRecordsPerWakeUp == 0) WakeReader(header.readerEvent);
        return next;
    });
}

int LogShmRead(const JournalHandle& journal, int& position, std::span<LogRecord> records) {
    return WithHeader(journal, [&](const LogJournal& header) {
        if (position >= header.capacity) return Fail(kEINVAL);
        position = SlotOf(position, header);
        int count = 0;
        while (position != header.writeIndex && count < std::ssize(records)) {
            records[count++] = Slots(journal)[position];
            position = (position + 1) % header.capacity;
        }
        return count * kRecordSize;
    });
}

int LogShmSetReaderEvent(const JournalHandle& journal, const IpcEventRecord& event) {
    return WithHeader(journal, [&](LogJournal& header) {
        header.readerEvent = event;
        return 0;
    });
}

}  // namespace velmora
