// The administrator's entry in the machine-wide root segment, and the mutex whose existence says that it runs.
// The entry is given back with the object; that of a killed administrator counts as free.
#pragma once

#include "core/ipc/ipc.h"
#include "runtime/admin/administrator/settings.h"

namespace velmora {

class RootClaim {
public:
    RootClaim() = default;
    RootClaim(const RootClaim&) = delete;
    RootClaim& operator=(const RootClaim&) = delete;
    ~RootClaim();

    // Takes a free entry and the next administrator ID.
    bool Claim(const AdminSettings& settings);

    // False when the entry names no node, or one that another administrator runs.
    bool CheckUnique() const;

    RootEntry& Entry() const { return *entry_; }

private:
    RootSegment& Segment() const { return *reinterpret_cast<RootSegment*>(section_.data); }
    bool OpenSegment(std::string_view name);
    bool TakeEntry(const AdminSettings& settings);

    IpcShmRecord section_;
    NamedMutex rootMutex_;
    NamedMutex admMutex_;
    RootEntry* entry_ = nullptr;
};

}  // namespace velmora
