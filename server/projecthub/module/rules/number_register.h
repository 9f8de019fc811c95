// What the server keeps of the edited configuration from one packet to the next, so that a small change costs the
// same in a table of any size: each table is read whole once, and after that only what has changed in it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/firebird/statement.h"
#include "server/projecthub/module/rules/tables.h"

namespace velmora {

class PacketRules;

// The changes of one table: the rows whose change number (IDNO) is above the highest seen, and the deletion marks
// that every delete and renumbering leaves. Rows of another client may come in with a change number below one
// already seen, so each call reads again what the one before it read. What a transaction that was then rolled back
// showed, the packet's own rows among them, does not hold; nor does anything after a restore into the edited
// configuration, which changes that configuration's own row.
class ChangeFollower {
public:
    using Visit = std::function<void(const SqlStatement& row)>;

    explicit ChangeFollower(const ObjectTable& table) : table_(table) {}

    // False when what was learned so far no longer holds; following then starts from the table as it is now.
    bool Holds(PacketRules& packet);
    // `columns` of each changed row, with IDNO last; RECORD_NO and RECORD_ID of each mark.
    void Read(PacketRules& packet, std::string_view columns, const Visit& changed, const Visit& marked);

private:
    const ObjectTable& table_;
    std::optional<std::int32_t> configurationMark_;  // the IDNO of the edited configuration's own row
    std::uint64_t rollbacks_ = 0;                    // of the transaction, at the last call
    std::int32_t rowsSeen_ = 0;                      // the highest change numbers read
    std::int32_t marksSeen_ = 0;
    std::int32_t rowsFrom_ = 0;  // where the next call starts to read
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
