// The rules of the tables that tie two things together. A tie that exists already is passed over in silence.
#include "server/projecthub/module/rules/journal_texts.h"
#include "server/projecthub/module/rules/table_rules.h"

namespace velmora {
namespace {

void BindingRule(PacketRules& packet, ChangedRecord& record, std::string_view table, const ObjectTable& members,
                 const ObjectTable& owners, const JournalTexts& texts) {
    const std::int32_t memberId = record.Original(members.id).AsInt();
    const std::int32_t ownerId = record.Original(owners.id).AsInt();
    packet.CheckReference(record, owners.id, owners);
    const std::string findPair =
        Format("SELECT 1 FROM %s WHERE CONFIG_ID = 1 AND %s = ? AND %s = ?", table, members.id, owners.id);
    record.applied = record.IsInsert() && packet.FirstRow(findPair, {memberId, ownerId});
    if (record.applied) return;
    const ObjectTitle member = packet.TitleOf(members, memberId);
    const ObjectTitle owner = packet.TitleOf(owners, ownerId);
    packet.Journal(record, texts, member.name, member.number, owner.name, owner.number);
}

bool NodeHasTaskUnderOtherNumber(PacketRules& packet, const ChangedRecord& record) {
    const auto task =
        packet.FirstRow("SELECT TASK_NO FROM CFG_TASKS WHERE CONFIG_ID = 1 AND NODE_ID = ? AND TASK_ID = ?",
                        {record.Original(kNodes.id).AsInt(), record.Original(kTasks.id).AsInt()});
    return task && task->front().AsInteger() != record.Original(kTasks.number).AsInt();
}

}  // namespace

void TaskRule(PacketRules& packet, ChangedRecord& record) {
    packet.CheckRowRights(record, kTasks.table);
    packet.CheckReference(record, kNodes.id, kNodes);
    record.applied = record.IsInsert() && NodeHasTaskUnderOtherNumber(packet, record);
    if (record.applied) return;
    packet.AssignNumber(record, kTasks);
    const ObjectTitle node = packet.TitleOf(kNodes, record.Original(kNodes.id).AsInt());
    packet.Journal(record, kTaskTexts, record.Original(kTasks.name).AsString(), record.Original(kTasks.number).AsInt(),
                   node.name, node.number);
}

void ProgramBindingRule(PacketRules& packet, ChangedRecord& record) {
    BindingRule(packet, record, "CFG_PROGRAM_NODE", kPrograms, kNodes, kProgramBindingTexts);
}

void SchemeBindingRule(PacketRules& packet, ChangedRecord& record) {
    BindingRule(packet, record, "CFG_SCHEME_NODE", kSchemes, kNodes, kSchemeBindingTexts);
}

void MembershipRule(PacketRules& packet, ChangedRecord& record) {
    BindingRule(packet, record, "CFG_USER_GROUP", kUsers, kGroups, kMembershipTexts);
}

}  // namespace velmora
