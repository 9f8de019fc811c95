// Picks the records of a table by name, number or ID, and prints them as blocks with a count below.
// A search reads only the key and the name of each record, so most of a large segment is never touched.
#pragma once

#include <functional>
#include <vector>

#include "platform/os/bytes.h"
#include "tools/viewers/frame/viewer.h"

namespace velmora {

// What a viewer says about its table, as printf formats.
struct TableTexts {
    std::string_view missing{};   // takes the segment's name
    std::string_view notFound{};  // takes the argument
    std::string_view found;       // takes the count
    std::string_view none;
};

// Any configuration table, as far as selecting goes.
class TableView {
public:
    template <class Record>
    explicit TableView(std::span<Record> records) : bytes_{std::as_bytes(records)}, recordSize_{sizeof(Record)} {}

    template <class Record, class Name>
    TableView(std::span<Record> records, Name Record::*name) : TableView{records} {
        name_ = [records, name](int number) { return (records[number].*name).View(); };
    }

    // Record 0 of a task table is the administrator's, although its number is 0.
    TableView WithRecordZero() const;

    int Capacity() const { return static_cast<int>(bytes_.size() / recordSize_); }
    bool InUse(int number) const { return Key(number).no != 0 || (number == 0 && usesRecordZero_); }
    bool HasNames() const { return name_ != nullptr; }
    std::string_view NameOf(int number) const { return name_(number); }

    // The first record in use whose second field has this value.
    std::optional<int> FindId(std::int32_t id) const;

private:
    RecordKey Key(int number) const { return ByteReader{bytes_.subspan(number * recordSize_)}.Read<RecordKey>(); }

    ByteView bytes_;
    std::size_t recordSize_;
    std::function<std::string_view(int)> name_;
    bool usesRecordZero_ = false;
};

// Record numbers in the order of the arguments, with repeats.
using Selection = std::vector<int>;

// Both end the tool at the first argument that selects nothing. The second is for tables whose ID field is a value.
Selection SelectRecords(const TableView& table, const ViewerOptions& options, const TableTexts& texts);
Selection SelectByValue(const TableView& table, const ViewerOptions& options, const TableTexts& texts);

// An empty selection stands for every record in use.
Selection ListedOrInUse(Selection listed, const TableView& table);

void PrintBlocks(const Selection& records, const TableTexts& texts, const std::function<void(int number)>& print);
void PrintCount(std::size_t count, const TableTexts& texts);

}  // namespace velmora
