// The numbered data files of one kind, and the one of them that is open. Records that lie side by side are gathered
// into one write, so nothing is on disk before Flush. It has no lock of its own.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/shm/segment.h"
#include "platform/os/descriptor.h"
#include "runtime/link/archive/file_kinds.h"

namespace velmora {

enum class CloseReason { ProgramStop, Request, ConfigUpdate, NewDay, TimeExpired, SizeExpired };

// 0 or less is no limit.
struct ArchiveLimits {
    int minutes = 0;  // that a file stays open
    int records = 0;  // in a file
    int files = 0;    // kept beside the open one
};

class ArchiveFile {
public:
    enum class Placement {
        Appended,
        ByNumber,  // the file is filled when it is opened, and its records are then rewritten in place
    };

    ArchiveFile(const TablePointers& tables, const DataFileKind& kind, std::size_t recordSize, Placement placement);

    void SetLimits(const ArchiveLimits& limits) { limits_ = limits; }
    bool IsOpen() const { return static_cast<bool>(file_); }
    int Records() const { return records_; }

    // Which limit the open file has reached, if any.
    std::optional<CloseReason> Expiry() const;

    // Opens the next file, with `content` in it from the start. A file that cannot take that is deleted.
    bool Open(std::span<const char> content = {});
    void Write(int position, std::span<const char> record);
    // What does not fit is reported and lost; the file then ends with its last whole record.
    void Flush();
    // Tells the loader, unless the program is stopping.
    void Close(CloseReason reason);

    double LastRecordTime() const { return lastRecordTime_; }
    void SetLastRecordTime(double utc) { lastRecordTime_ = utc; }
    void Dump() const;

private:
    std::vector<int> ListNumbers() const;
    void DeleteBeyondLimit(const std::vector<int>& numbers);
    bool Create();
    bool Fill(std::span<const char> content);
    std::size_t WritePending() const;
    void Report(std::string_view action, std::string_view noun = "data");
    std::string FileName(int number) const;
    std::filesystem::path PathOf(int number) const { return folder_ / FileName(number); }
    int AgeInMinutes() const;

    const TablePointers& tables_;
    const DataFileKind& kind_;
    const std::size_t recordSize_;
    const Placement placement_;
    const std::filesystem::path folder_;
    ArchiveLimits limits_;

    Descriptor file_;
    int number_ = 0;
    int firstUnchecked_ = 0;  // lower numbers have been considered for deletion
    int lastError_ = 0;
    std::uint32_t openedAt_ = 0;
    int records_ = 0;  // the pending ones included
    double lastRecordTime_ = 0;

    std::vector<char> pending_;
    int pendingPosition_ = 0;
};

}  // namespace velmora
