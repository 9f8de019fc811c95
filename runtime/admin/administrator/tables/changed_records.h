// The walk over one table's change list that every table's update is made of.
// A record is present when its number, the first field of every configuration record, is not 0.
#pragma once

#include <algorithm>
#include <cstring>

#include "core/log/log.h"
#include "core/shm/segment.h"
#include "platform/os/bytes.h"

namespace velmora {

template <class Record>
RecordKey KeyOf(const Record& record) {
    RecordKey key;
    std::memcpy(&key, BytesOf(record).data(), sizeof key);
    return key;
}

template <class Record>
bool IsPresent(const Record& record) {
    return KeyOf(record).no != 0;
}

// Of a deleted record only the key is taken; the other fields stay for tasks that still look at them.
template <class Record>
void CopyRecord(Record& work, const Record& loaded) {
    std::memcpy(WritableBytesOf(work).data(), &loaded, IsPresent(loaded) ? sizeof(Record) : sizeof(RecordKey));
}

template <class Record>
class ChangedRecords {
public:
    struct Names {
        std::string_view table;
        std::string_view record;
    };

    ChangedRecords(Names names, std::span<Record> work, std::span<const Record> loaded, ConfIndexTable changes)
        : names_{names}, work_{work}, loaded_{loaded} {
        const auto capacity = std::min(std::ssize(work), std::ssize(loaded));
        numbers_ = {changes.begin(), std::ranges::find_if(changes, [=](int no) { return no < 1 || no >= capacity; })};
    }

    bool Contains(int no) const { return std::ranges::find(numbers_, no) != numbers_.end(); }

    // Calls visit(number, work record, loaded record).
    template <class Visitor>
    void ForEach(Visitor visit) const {
        for (const int no : numbers_) visit(no, work_[no], loaded_[no]);
    }

    // The same, for the walk that does the copying and is logged. False when no record has changed.
    template <class Rule>
    bool Update(Rule rule) const {
        LogPrintf(kLogDump, "Updating SHM %s table\n", names_.table);
        ForEach([&](int no, Record& work, const Record& loaded) {
            LogPrintf(kLogDump, "Updating %s %d: old IDNO %d, new IDNO %d\n", names_.record, no, KeyOf(work).idno,
                      KeyOf(loaded).idno);
            rule(no, work, loaded);
        });
        LogPrintf(kLogRuntime, "Updated %d records in SHM %s table\n", numbers_.size(), names_.table);
        return !numbers_.empty();
    }

    bool Update() const {
        return Update([](int, Record& work, const Record& loaded) { CopyRecord(work, loaded); });
    }

private:
    Names names_;
    std::span<Record> work_;
    std::span<const Record> loaded_;
    std::span<const std::int32_t> numbers_;
};

}  // namespace velmora
