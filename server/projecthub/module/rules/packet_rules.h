// What the update rules share while one change packet is written: look-ups in the edited configuration, the searches
// for free numbers and names, and the journal. It reads through the packet's own transaction and ends with the packet.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/base/format.h"
#include "platform/firebird/statement.h"
#include "server/projecthub/connection/connection.h"
#include "server/projecthub/connection/system_tables.h"
#include "server/projecthub/module/rules/changed_record.h"
#include "server/projecthub/module/rules/device_families.h"
#include "server/projecthub/module/rules/number_register.h"
#include "server/projecthub/module/rules/tables.h"

namespace velmora {

// Patterns whose first argument is the user's name.
struct JournalTexts {
    std::string_view inserted;
    std::string_view modified;
    std::string_view deleted;
};

struct ObjectTitle {
    std::string name = "?";
    std::int32_t number = 0;
};

// How a name that is taken is made unique: by `before`, a number counted from `first`, and `after`.
struct NameSuffix {
    std::string before;
    int first = 0;
    std::string after{};

    std::string AppendedTo(std::string_view name, int index, std::size_t size) const;
};

class PacketRules {
public:
    explicit PacketRules(TVelConnectionIB& connection) : connection_(connection) {}

    SqlTransaction& Transaction() { return connection_.Transaction(); }
    // Both prepare each text once. Query leaves its rows to be fetched before that text is run again.
    SqlStatement& Query(const std::string& sql, std::initializer_list<SqlValue> values);
    std::optional<SqlRow> FirstRow(const std::string& sql, std::initializer_list<SqlValue> values);

    ObjectTitle TitleOf(const ObjectTable& table, std::int32_t id);
    // A new value of the column must be null or the identifier of a row.
    void CheckReference(const ChangedRecord& record, std::string_view column, const ObjectTable& referenced);
    // A row that is modified or deleted may demand a permission group and an access level.
    void CheckRowRights(const ChangedRecord& record, std::string_view table);

    // Gives an inserted record without a number the smallest free one.
    void AssignNumber(ChangedRecord& record, const ObjectTable& table);
    bool NumberIsTaken(const ObjectTable& table, std::int32_t number);
    // The smallest number at or above `from` that a row holds.
    std::optional<std::int32_t> NextTakenNumber(const ObjectTable& table, std::int32_t from);
    // The register of the table's numbers, brought up to date once for the packet, and after RestartSearches.
    NumberRegister& Numbers(const ObjectTable& table);
    NameSuffix ConfiguredSuffix() const;
    std::string MakeUniqueName(const ObjectTable& table, const std::string& name, std::size_t size,
                               const NameSuffix& suffix);
    // Each search goes on from where the last one ended. Call this when a number or a name may have become free.
    void RestartSearches();

    DeviceFamilies& Devices();

    template <class... Args>
    void Journal(const ChangedRecord& record, const JournalTexts& texts, const Args&... args) {
        const auto [category, pattern] = Choose(record, texts);
        Report(record, category, Format(pattern, UserName(), args...));
    }

    // For a table of settings, where any change counts as a modification.
    template <class... Args>
    void JournalAsModified(const ChangedRecord& record, std::string_view pattern, const Args&... args) {
        Report(record, ECAT_REC_MODIFY, Format(pattern, UserName(), args...));
    }

private:
    static std::pair<VELEVENTCATS, std::string_view> Choose(const ChangedRecord& record, const JournalTexts& texts);
    SqlStatement& Prepared(const std::string& sql);
    bool Exists(std::string_view table, std::string_view column, const SqlValue& value);
    std::string UserName() const;
    void Report(const ChangedRecord& record, VELEVENTCATS category, const std::string& message);

    TVelConnectionIB& connection_;
    std::map<std::string, SqlStatement> statements_;
    std::optional<JournalWriter> journal_;
    std::unordered_set<std::string_view> refreshed_;  // the tables whose registers are up to date
    std::map<std::string, int> nextSuffixOf_;         // of names that were found taken
    bool devicesBegun_ = false;
};

}  // namespace velmora
