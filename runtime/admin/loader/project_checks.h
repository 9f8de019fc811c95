// What a load asks a project database before it touches the segments: whether it is the right one, whether it knows
// the node, and how large its tables may grow. A database that fails a check throws ConfError.
#pragma once

#include "runtime/admin/loader/project_session.h"

namespace velmora {

// Returns the tables that are newer than the database's version.
FlagSet<TableFlags> CheckProjectDatabase(ProjectSession& session, std::string_view projectGuid, LoadErrors& errors);

void CheckProjectNode(ProjectSession& session, int nodeId, std::string_view nodeName);

// They are known to fit the segments.
ConfLimits ReadProjectLimits(ProjectSession& session);

// Segments cannot grow while the node runs.
void CheckSameLimits(const ConfLimits& segment, const ConfLimits& database);

}  // namespace velmora
