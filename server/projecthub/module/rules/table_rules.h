// The update rule of each configuration table. Each checks references and rights, gives a new object its number and
// a free name, and writes the record's journal row.
#pragma once

#include "server/projecthub/module/rules/packet_rules.h"

namespace velmora {

// named_objects.cpp
void NodeRule(PacketRules& packet, ChangedRecord& record);
void PointRule(PacketRules& packet, ChangedRecord& record);
void ProgramRule(PacketRules& packet, ChangedRecord& record);
void SchemeRule(PacketRules& packet, ChangedRecord& record);
void MediaRule(PacketRules& packet, ChangedRecord& record);
void FolderRule(PacketRules& packet, ChangedRecord& record);
void ArchiveRule(PacketRules& packet, ChangedRecord& record);
void UserRule(PacketRules& packet, ChangedRecord& record);
void GroupRule(PacketRules& packet, ChangedRecord& record);
void EventRule(PacketRules& packet, ChangedRecord& record);
void ConditionRule(PacketRules& packet, ChangedRecord& record);

// bindings.cpp
void TaskRule(PacketRules& packet, ChangedRecord& record);
void ProgramBindingRule(PacketRules& packet, ChangedRecord& record);
void SchemeBindingRule(PacketRules& packet, ChangedRecord& record);
void MembershipRule(PacketRules& packet, ChangedRecord& record);

// project_settings.cpp
void SeverityRule(PacketRules& packet, ChangedRecord& record);
void StatusBitRule(PacketRules& packet, ChangedRecord& record);
void TimeZoneRule(PacketRules& packet, ChangedRecord& record);
void GrantRule(PacketRules& packet, ChangedRecord& record);
void RowLimitRule(PacketRules& packet, ChangedRecord& record);

// devices.cpp
void DeviceRule(PacketRules& packet, ChangedRecord& record);

}  // namespace velmora
