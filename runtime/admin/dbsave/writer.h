// Saves a conf segment as the last-known-good copy. Every changed file is written beside the old one and flushed, and
// only then are they renamed, dbsave.bin last: neither a kill nor a full disk costs the node its copy.
#pragma once

#include "runtime/admin/dbsave/format.h"

namespace velmora {

enum class DbsaveMode {
    Update,  // files that are up to date are left alone
    Anew,    // the old copy is of another history, and its change numbers mean nothing
};

bool SaveDbsave(const DbsaveOwner& owner, const TablePointers& conf, DbsaveMode mode);

}  // namespace velmora
