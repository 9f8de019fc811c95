// The data sets of a server module: which versions of the project database and the server each demands before it
// opens or applies, which other data set it applies and cancels with, and the calculated fields it carries.
#pragma once

#include <span>
#include <string_view>

#include "platform/data/packets.h"
#include "platform/os/cp1251.h"

namespace velmora {

inline constexpr int kNeverRefreshedTag = -1;  // opened only by the operations that create records
inline constexpr int kRefreshingTag = 1;
inline constexpr std::string_view kAdministratorUserName = "Администратор"_cp;

enum class GateUse {
    None,             // no versions of its own
    OpenOnly,         // the gate runs before opening, and the data set is never applied
    OpenAndApply,     // before opening and before applying
    OpenThenPartner,  // the gate before opening; before applying, the partner's changes go first
};

struct CalculatedField {
    std::string_view name;
    FieldType type;
    std::int32_t size = 0;
};

struct ModuleTable {
    std::string_view name;
    GateUse gate = GateUse::OpenAndApply;
    std::string_view database{};
    std::string_view server{};
    // Whose fields this one edits through its own: applied first and cancelled together.
    std::string_view partner{};
    bool partnerGateless = false;  // without partner changes, the apply opens the project without versions
    std::span<const CalculatedField> calculated{};
};

extern const std::span<const ModuleTable> kModuleTables;

// Runs an edit of the data set; on any failure its edit and every unapplied change are cancelled, and the error goes
// on, so that no refused change is sent again by a later apply.
template <class DataSet, class Work>
void UndoingOnFailure(DataSet& rows, Work work) {
    try {
        work();
    } catch (...) {
        if (rows.IsEditing()) rows.Cancel();
        rows.CancelUpdates();
        throw;
    }
}
// Throws for a data set that is not the module's.
const ModuleTable& FindModuleTable(std::string_view name);

}  // namespace velmora
