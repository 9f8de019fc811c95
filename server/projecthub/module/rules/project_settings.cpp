// The rules of the small tables that hold a project's settings.
#include <algorithm>

#include "server/projecthub/module/rules/journal_texts.h"
#include "server/projecthub/module/rules/table_rules.h"

namespace velmora {
namespace {

struct TableTitle {
    std::int32_t id;
    std::string_view title;
};

constexpr TableTitle kTableTitles[] = {
    {TABLE_CFG_CONFIGS, "Конфигурации"_cp},
    {TABLE_CFG_POINTS, "Точки"_cp},
    {TABLE_CFG_NODES, "Узлы"_cp},
    {TABLE_CFG_DEVICES, "Устройства"_cp},
    {TABLE_CFG_TASKS, "Задачи"_cp},
    {TABLE_CFG_TIME_ZONE, "Часовой пояс"_cp},
    {TABLE_CFG_STATUS_BITS, "Биты статуса"_cp},
    {TABLE_CFG_PROGRAMS, "Программы"_cp},
    {TABLE_CFG_SCHEMES, "Мнемосхемы"_cp},
    {TABLE_CFG_MEDIA, "Изображения и звуки"_cp},
    {TABLE_CFG_AGGRS, "Папки"_cp},
    {TABLE_CFG_ARCHIVES, "Архивы"_cp},
    {TABLE_CFG_USERS, "Пользователи"_cp},
    {TABLE_CFG_GROUPS, "Пользователи"_cp},
    {TABLE_CFG_SEVERITY, "Уровни важности"_cp},
    {TABLE_CFG_EVENTS, "События"_cp},
    {TABLE_CFG_CONDITIONS, "Условия событий"_cp},
    {TABLE_SYS_EVENT_LOG, "Журнал изменений"_cp},
    {TABLE_SIZE_PROGRAMS, "Код программ"_cp},
    {TABLE_SIZE_SCHEMES, "Код мнемосхем"_cp},
};

void RefuseTwinSeverity(PacketRules& packet, const ChangedRecord& record, const std::string& name) {
    const std::int32_t level = record.CurrentValue(kSeverities.id).AsInt();
    SqlStatement& others = packet.Query("SELECT SEVERITY, SEVERITY_NAME FROM CFG_SEVERITY WHERE CONFIG_ID = 1", {});
    while (others.Fetch()) {
        const std::int32_t otherLevel = others.Value(kSeverities.id).AsInteger();
        if (record.IsModify() && otherLevel == record.OldValue(kSeverities.id).AsInt()) continue;
        if (otherLevel == level) throw ENoLogException{Format("Уровень важности \"%d\" уже существует"_cp, level)};
        if (others.Value(kSeverities.name).AsText() == name) {
            throw ENoLogException{Format("Уровень важности с именем \"%s\" уже существует"_cp, name)};
        }
    }
}

}  // namespace

void SeverityRule(PacketRules& packet, ChangedRecord& record) {
    const std::string name = record.CurrentValue(kSeverities.name).AsString();
    packet.CheckReference(record, "SOUND_ID", kMedia);
    if (record.IsInsert() || record.Alters(kSeverities.name)) RefuseTwinSeverity(packet, record, name);
    packet.Journal(record, kSeverityTexts, name, record.Original(kSeverities.number).AsInt());
}

void StatusBitRule(PacketRules& packet, ChangedRecord& record) {
    packet.CheckRowRights(record, "CFG_STATUS_BITS");
    packet.JournalAsModified(record, "%s изменил бит статуса 0x%0.8x"_cp, record.Original("BIT_MASK").AsInt());
}

void TimeZoneRule(PacketRules& packet, ChangedRecord& record) {
    packet.CheckRowRights(record, "CFG_TIME_ZONE");
    packet.JournalAsModified(record, "%s изменил настройки часового пояса"_cp);
}

void GrantRule(PacketRules& packet, ChangedRecord& record) {
    packet.JournalAsModified(record, "%s изменил пользовательское разрешение \"%s\" (номер %d)"_cp,
                             record.CurrentValue("GRANT_NAME").AsString(), record.Original("GRANT_NO").AsInt());
}

void RowLimitRule(PacketRules& packet, ChangedRecord& record) {
    const std::int32_t id = record.Original("TABLE_ID").AsInt();
    const auto* known = std::ranges::find(kTableTitles, id, &TableTitle::id);
    const std::string title =
        known == std::end(kTableTitles) ? record.Original("TABLE_NAME").AsString() : std::string{known->title};
    packet.JournalAsModified(record, "%s изменил лимит записей таблицы \"%s\" (номер %d)"_cp, title, id);
}

}  // namespace velmora
