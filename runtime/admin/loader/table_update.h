// Brings the conf segment up to the project's last apply, asking only for the rows that changed since its own.
// A table's change number moves only once the table is whole, so after a failure the next load asks again.
#pragma once

#include "runtime/admin/loader/project_session.h"

namespace velmora {

// What the conf segment's header cannot tell, kept from load to load.
struct UpdateHistory {
    bool reloaded = false;     // the tables were emptied since the last switch-in: equal change numbers prove nothing
    bool interrupted = false;  // the tables hold rows of an update that failed
};

// Throws ConfError.
void UpdateConfTables(ProjectSession& session, const TablePointers& conf, FlagSet<TableFlags> unsupported,
                      UpdateHistory& history);

}  // namespace velmora
