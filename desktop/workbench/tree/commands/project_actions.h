// The commands of the tree that act on projects, servers, favourites, service jobs and nodes. Each finds its item
// through the target each time it is asked and keeps none; the work is done by the items and by the hooks of the
// windows (TreeServices). The node and archive commands reach the items of those branches through the interfaces
// below, which the branches' items implement.
#pragma once

#include <cstdint>
#include <string>

#include "desktop/workbench/tree/module/tree_module.h"
#include "desktop/workbench/tree/source/tree_source.h"

namespace velmora {

class TProjectItem;
class TServerItem;
class TWorkbenchTreeSource;

// What the node commands ask of a node item.
class INodeCommands {
public:
    virtual ~INodeCommands() = default;
    // The node's resource-visibility mask.
    virtual std::int32_t ResourceMask() const = 0;
    // 65535 restores the node kind's default.
    virtual void ChangeResources(std::int32_t mask) = 0;
    virtual bool IsStartup() = 0;
    virtual void SetStartup() = 0;
    virtual void RemoveStartup() = 0;
    virtual void StartRuntime() = 0;
    virtual void CreateShortcut() = 0;
};

class IArchiveCommands {
public:
    virtual ~IArchiveCommands() = default;
    virtual ArchiveIdentity GetArchiveIdentity() = 0;
};

// Registers the classes of this file under their names.
void RegisterProjectActions();

// The flags every command of the tree asks its current item with.
inline constexpr int kCurrentItemFlags = ITreeCommandTarget::kFocusedOnly | ITreeCommandTarget::kShownFallback;

}  // namespace velmora
