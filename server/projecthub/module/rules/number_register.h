// What the server keeps of the edited configuration from one packet to the next, so that a small change costs the
// same in a table of any size: each table is read whole once, and after that only what has changed in it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/firebird/statement.h"
#include "server/projecthub/module/rules/tables.h"

namespace velmora {

class PacketRules;

// The changes of one table: the rows whose change number (IDNO) is above those known to be read, and the deletion
// marks that every delete and renumbering leaves. A change number is taken when the row is written but seen only when
// its transaction commits, perhaps long after newer ones were read; so a stretch of numbers counts as read only once
// every transaction that began before the call that read it had ended when a later call's snapshot began. Until then
// each call reads it again. What a transaction that was then rolled back showed, the packet's own rows among them,
// does not hold; nor does anything after a restore into the edited configuration, which changes that configuration's
// own row. The calls are made in the module's one transaction, one at a time.
class ChangeFollower {
public:
    using Visit = std::function<void(const SqlStatement& row)>;

    explicit ChangeFollower(const ObjectTable& table) : table_(table) {}

    // False when what was learned so far no longer holds; following then starts from the table as it is now.
    bool Holds(PacketRules& packet);
    // `columns` of each changed row, with IDNO last; RECORD_NO and RECORD_ID of each mark. A row may come again.
    void Read(PacketRules& packet, std::string_view columns, const Visit& changed, const Visit& marked);

private:
    // The highest change numbers that one call saw, the transaction it was made in, and the first one begun after it.
    struct Seen {
        std::int32_t rows = 0;
        std::int32_t marks = 0;
        std::int64_t transaction = 0;
        std::int64_t nextTransaction = 0;  // 0 until a call in another transaction
    };

    const ObjectTable& table_;
    std::optional<std::int32_t> configurationMark_;  // the IDNO of the edited configuration's own row
    std::uint64_t rollbacks_ = 0;                    // of the transaction, at the last call
    std::deque<Seen> unsettled_;                     // oldest first
    std::int32_t rowsFrom_ = 0;                      // all at or below are read
    std::int32_t marksFrom_ = 0;
};

// The numbers that the rows of one table hold. Numbers that it holds free are looked up in the table before they are
// given, since another client's rows may not have been seen yet.
class NumberRegister {
public:
    explicit NumberRegister(const ObjectTable& table) : table_(table), changes_(table) {}

    void Refresh(PacketRules& packet);
    // The smallest number at or above the one given that a row of the table holds, if any.
    using NextTaken = std::function<std::optional<std::int32_t>(std::int32_t from)>;

    // The `count` smallest positive numbers that no row holds; the table is asked before each stretch of them.
    std::vector<std::int32_t> LowestFree(std::size_t count, const NextTaken& nextTaken);
    void Take(std::int32_t number);

private:
    void Free(std::int32_t number);

    const ObjectTable& table_;
    ChangeFollower changes_;
    std::map<std::int32_t, std::int32_t> taken_;  // runs of numbers, first to last, all positive
};

}  // namespace velmora
