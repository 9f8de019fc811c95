// The administrator's share of the node diagnostic block: the counts of the node's points and the Runtime Errors word.
// It is refreshed at the end of every cycle, from lists made at the switch-in.
#pragma once

#include <vector>

#include "runtime/admin/administrator/managed_task.h"

namespace velmora {

class Diagnostics {
public:
    explicit Diagnostics(const TablePointers& work) : work_{work} {}

    // After the tables have changed.
    void ListPointsAndTasks();

    // `ownErrors` are the bits that only the administrator itself knows.
    void Refresh(FlagSet<RuntimeErrors> ownErrors) const;

private:
    FlagSet<RuntimeErrors> CountPoints() const;
    FlagSet<RuntimeErrors> TaskErrors() const;

    const TablePointers& work_;
    std::vector<int> ioPoints_;
    std::vector<int> diagnosticPoints_;
    std::vector<ManagedTask> tasks_;
};

}  // namespace velmora
