// The node's data and log folders and settings key, and the two text files that tell a person whose folder it is
// and when the node ran.
#pragma once

#include <filesystem>

#include "core/records/root_segment.h"

namespace velmora {

// Names them in the entry, creates the folders and writes dir.txt.
bool PrepareNodeFolders(RootEntry& entry);

std::filesystem::path NodeDataFolder(const RootEntry& entry);

// The lines of startup.log.
void NoteNodeStart(const RootEntry& entry);
void NoteNodeStop(const RootEntry& entry);

}  // namespace velmora
