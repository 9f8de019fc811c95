// A runtime's shared journal: a ring of log records in a named section, guarded by the mutex of the same name.
// Every process writes to it. A reader keeps its own position and tells lost records by their sequence numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/ipc/ipc.h"
#include "core/records/fixed_text.h"
#include "platform/os/export.h"

namespace velmora {

struct [[gnu::packed]] LogRecord {
    std::uint32_t sequence = 0;  // set by LogShmWrite
    std::int32_t level = 0;
    std::uint32_t threadId = 0;
    FixedText<16> task{};
    FixedText<256> text{};
    double time = 0;  // UTC
};
static_assert(sizeof(LogRecord) == 292 && offsetof(LogRecord, text) == 28 && offsetof(LogRecord, time) == 284);

inline constexpr std::int32_t kLogJournalMagic = 401;
inline constexpr std::int32_t kLogJournalWrapped = 0x1;

// The head of the section, followed by the records.
struct [[gnu::packed]] LogJournal {
    std::int32_t magic;
    std::int32_t capacity;
    std::int32_t writeIndex;
    std::uint32_t written;  // the next sequence number
    std::int32_t flags;
    IpcEventRecord readerEvent;  // signalled at every hundredth slot
};
static_assert(sizeof(LogJournal) == 28 && offsetof(LogJournal, readerEvent) == 20);

// A process's attachment to a journal; it closes with the object.
struct JournalHandle {
    bool IsOpen() const { return shm.data != nullptr; }
    LogJournal& Header() const { return *reinterpret_cast<LogJournal*>(shm.data); }

    IpcShmRecord shm;
    NamedMutex mutex;
};

// The reader's position of the oldest record kept; -n, below it, is the last n records.
inline constexpr int kLogOldestRecord = -1;

// The object name of an administrator's journal.
VELMORA_API std::string LogJournalName(int administrator);

// kIpcCreated, kIpcExisted (the journal keeps its capacity) or -1.
VELMORA_API int LogShmCreate(std::string_view name, int capacity, JournalHandle& journal);
VELMORA_API int LogShmOpen(std::string_view name, JournalHandle& journal);
VELMORA_API int LogShmClose(JournalHandle& journal);

// Returns the new write index, or -1.
VELMORA_API int LogShmWrite(const JournalHandle& journal, const LogRecord& record);
// Copies the records from `position` on and advances it. Returns their size in bytes, or -1.
VELMORA_API int LogShmRead(const JournalHandle& journal, int& position, std::span<LogRecord> records);
// Stores the event that wakes the reader; an empty record removes it.
VELMORA_API int LogShmSetReaderEvent(const JournalHandle& journal, const IpcEventRecord& event);

}  // namespace velmora
