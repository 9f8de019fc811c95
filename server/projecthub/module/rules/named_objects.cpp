// The rules of the tables whose objects have a name that must be unique.
#include "platform/base/strings.h"
#include "server/projecthub/module/rules/journal_texts.h"
#include "server/projecthub/module/rules/table_rules.h"

namespace velmora {
namespace {

constexpr std::string_view kReservedProgramName = "PROGRAM";
constexpr int kFirstNodeSuffix = 2;
constexpr int kPlainScheme = 0;  // SCHEME_TYPE; any other is a template
constexpr int kImageMedia = 1;   // MEDIA_TYPE
constexpr int kSoundMedia = 2;

// The column whose value the names must be unique within, and whether a change of it counts already.
struct NameScope {
    std::string_view column{};
    bool asChanged = false;
};

// The steps that all these rules are made of.
class NamedObject {
public:
    // Checks the rights that the row itself demands; users and groups demand none.
    NamedObject(PacketRules& packet, ChangedRecord& record, const ObjectTable& table, const ObjectTexts& texts)
        : packet_(packet), record_(record), table_(table), texts_(texts) {
        if (record.HasField("GRANT_MASK")) packet.CheckRowRights(record, table.table);
    }

    std::string Name() const { return record_.CurrentValue(table_.name).AsString(); }
    bool IsRenamed() const { return record_.Alters(table_.name); }

    // A new object gets a number and a free name. A renamed one must not take the name of another, or with a `scope`
    // column of another that has the same value there.
    void SettleName(const NameScope& scope = {}) { SettleName(scope, packet_.ConfiguredSuffix()); }

    void SettleName(const NameScope& scope, const NameSuffix& suffix) {
        if (record_.IsInsert()) {
            packet_.AssignNumber(record_, table_);
            record_.SetNewValue(table_.name,
                                packet_.MakeUniqueName(table_, Name(), record_.SizeOf(table_.name), suffix));
        } else if (IsRenamed()) {
            RefuseNamesake(scope);
        }
    }

    void RefuseNamesake(const NameScope& scope) const {
        const std::string sql = Format("SELECT %s, %s FROM %s WHERE CONFIG_ID = 1 AND %s = ?", table_.id,
                                       scope.column.empty() ? "0" : scope.column, table_.table, table_.name);
        const std::int32_t ownId = record_.Original(table_.id).AsInt();
        std::int32_t ownScope = 0;
        if (!scope.column.empty()) {
            ownScope = (scope.asChanged ? record_.CurrentValue(scope.column) : record_.Original(scope.column)).AsInt();
        }
        for (SqlStatement& namesakes = packet_.Query(sql, {Name()}); namesakes.Fetch();) {
            const SqlRow other = namesakes.Row();
            if (other.front().AsInteger() == ownId || other.back().AsInteger() != ownScope) continue;
            throw ENoLogException{Format(texts_.exists, Name())};
        }
    }

    template <class... Owner>
    void Journal(const Owner&... owner) const {
        packet_.Journal(record_, texts_.journal, Name(), record_.Original(table_.number).AsInt(), owner...);
    }

private:
    PacketRules& packet_;
    ChangedRecord& record_;
    const ObjectTable& table_;
    const ObjectTexts& texts_;
};

struct Reference {
    std::string_view column;
    const ObjectTable& table;
};

void PlainRule(PacketRules& packet, ChangedRecord& record, const ObjectTable& table, const ObjectTexts& texts,
               std::initializer_list<Reference> references = {}) {
    NamedObject object{packet, record, table, texts};
    for (const Reference& reference : references) packet.CheckReference(record, reference.column, reference.table);
    object.SettleName();
    object.Journal();
}

void RefuseBlankSource(const ChangedRecord& record, const std::string& refusal) {
    const Variant source = record.NewValue("SRC");
    if (source.HasValue() && TrimRight(source.AsString()).empty()) throw ENoLogException{refusal};
}

const ObjectTexts& MediaTexts(int mediaType) {
    if (mediaType == kImageMedia) return kImageTexts;
    return mediaType == kSoundMedia ? kSoundTexts : kOtherMediaTexts;
}

void RefuseSharedDatabase(PacketRules& packet, const ChangedRecord& record) {
    const std::string database = record.CurrentValue("DATABASE_NAME").AsString();
    if (database.empty()) return;
    SqlStatement& others = packet.Query(
        "SELECT DATABASE_NAME, ARCHIVE_NAME, NODE_ID FROM CFG_ARCHIVES WHERE CONFIG_ID = 1 AND ARCHIVE_ID <> ?",
        {record.Original(kArchives.id).AsInt()});
    while (others.Fetch()) {
        if (!EqualsNoCase(others.Value("DATABASE_NAME").AsText(), database)) continue;
        throw ENoLogException{Format("База данных \"%s\" уже используется архивом \"%s\" узла \"%s\""_cp, database,
                                     others.Value("ARCHIVE_NAME").AsText(),
                                     packet.TitleOf(kNodes, others.Value("NODE_ID").AsInteger()).name)};
    }
}

}  // namespace

void NodeRule(PacketRules& packet, ChangedRecord& record) {
    NamedObject node{packet, record, kNodes, kNodeTexts};
    node.SettleName({}, {.before = " (", .first = kFirstNodeSuffix, .after = ")"});
    node.Journal();
}

void PointRule(PacketRules& packet, ChangedRecord& record) {
    PlainRule(packet, record, kPoints, kPointTexts,
              {{"NODE_ID", kNodes}, {"DEVICE_ID", kDevices}, {"AGGR_ID", kFolders}});
}

void ProgramRule(PacketRules& packet, ChangedRecord& record) {
    NamedObject program{packet, record, kPrograms, kProgramTexts};
    RefuseBlankSource(record, "Внутренняя ошибка.\rТекст программы не может быть пустым"_cp);
    packet.CheckReference(record, "AGGR_ID", kFolders);
    const bool reserved = EqualsNoCase(program.Name(), kReservedProgramName);
    if (reserved && record.IsInsert()) {
        const NameSuffix suffix = packet.ConfiguredSuffix();
        record.SetNewValue(kPrograms.name,
                           suffix.AppendedTo(program.Name(), suffix.first, record.SizeOf(kPrograms.name)));
    }
    program.SettleName();
    if (reserved && program.IsRenamed()) throw ENoLogException{"\"PROGRAM\" - зарезервирование слово"_cp};
    program.Journal();
}

void SchemeRule(PacketRules& packet, ChangedRecord& record) {
    const bool isTemplate = record.Original("SCHEME_TYPE").AsInt() != kPlainScheme;
    NamedObject scheme{packet, record, kSchemes, isTemplate ? kTemplateTexts : kSchemeTexts};
    RefuseBlankSource(record, "Внутренняя ошибка.\rКод мнемосхемы не может быть пустым"_cp);
    packet.CheckReference(record, "TEMPLATE_ID", kSchemes);
    packet.CheckReference(record, "AGGR_ID", kFolders);
    scheme.SettleName();
    scheme.Journal();
}

void MediaRule(PacketRules& packet, ChangedRecord& record) {
    NamedObject media{packet, record, kMedia, MediaTexts(record.Original("MEDIA_TYPE").AsInt())};
    media.SettleName({.column = "MEDIA_TYPE"});
    media.Journal();
}

void FolderRule(PacketRules& packet, ChangedRecord& record) {
    NamedObject folder{packet, record, kFolders, kFolderTexts};
    packet.CheckReference(record, "PARENT_ID", kFolders);
    const NameScope parent{.column = "PARENT_ID", .asChanged = true};  // a folder that moves meets the new parent's
    folder.SettleName(parent);
    if (record.Changes("PARENT_ID")) folder.RefuseNamesake(parent);
    folder.Journal();
}

void ArchiveRule(PacketRules& packet, ChangedRecord& record) {
    NamedObject archive{packet, record, kArchives, kArchiveTexts};
    packet.CheckReference(record, "NODE_ID", kNodes);
    archive.SettleName({.column = "NODE_ID"});
    if (record.IsInsert() || archive.IsRenamed() || record.Alters("DATABASE_NAME"))
        RefuseSharedDatabase(packet, record);
    const ObjectTitle node = packet.TitleOf(kNodes, record.Original("NODE_ID").AsInt());
    archive.Journal(node.name, node.number);
}

void UserRule(PacketRules& packet, ChangedRecord& record) {
    PlainRule(packet, record, kUsers, kUserTexts);
}

void GroupRule(PacketRules& packet, ChangedRecord& record) {
    PlainRule(packet, record, kGroups, kGroupTexts);
}

void EventRule(PacketRules& packet, ChangedRecord& record) {
    PlainRule(packet, record, kEvents, kEventTexts, {{"NODE_ID", kNodes}, {"AGGR_ID", kFolders}});
}

void ConditionRule(PacketRules& packet, ChangedRecord& record) {
    PlainRule(packet, record, kConditions, kConditionTexts, {{"EVENT_ID", kEvents}});
}

}  // namespace velmora
