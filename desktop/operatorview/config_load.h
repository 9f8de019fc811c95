// What the station takes from its runtime's tables at attach and at every CFG event: the title, the settings of its
// task row, the scheme frames, the media, the users, and the news for the live sources, the frames and the desktop.
// The frame of the task decides between a full load and one of the changed tables, and skips a load that changes
// none of the required ones. Main thread only.
#pragma once

#include "core/records/display.h"
#include "core/records/segment_header.h"

namespace velmora {

inline constexpr FlagSet<TableFlags> kRequiredTables = TableFlags::Points | TableFlags::Tasks | TableFlags::StatusBits |
                                                       TableFlags::Schemes | TableFlags::Media | TableFlags::Archives |
                                                       TableFlags::Users;

// Before the decision: the process's time zone is set; the title follows.
void BeforeLoadConfiguration();
void LoadConfiguration(bool full, FlagSet<TableFlags> changed);
void LoadSchemes(SchemeType kind);
void LogConfiguration();

}  // namespace velmora
