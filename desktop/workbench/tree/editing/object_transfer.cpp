#include "desktop/workbench/tree/editing/object_transfer.h"

#include <cstdlib>

#include "core/digest/crc.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/iec/model/units/program_text.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/programs/program_items.h"
#include "desktop/workbench/tree/source/tree_item.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/components/class_info.h"
#include "platform/components/text/parser.h"

namespace velmora {
namespace {

std::string Number(std::int64_t value) {
    return std::to_string(value);
}

// The source as the record will hold it, and the record's SRC, size and CRC set from it.
std::string StoredText(std::string_view delimited) {
    return DelimitedToText(delimited);
}

void SetSource(FieldLines& row, std::string_view field, std::string_view sizeField, std::string_view crcField,
               const std::string& text) {
    const std::string delimited = TextToDelimited(text);
    const std::string stored = StoredText(delimited);
    SetFieldLine(row, field, delimited);
    if (!sizeField.empty()) SetFieldLine(row, sizeField, Number(stored.size()));
    SetFieldLine(row, crcField, Number(static_cast<std::int32_t>(Crc32String(stored))));
}

TStringList MapLines(const IdMap& map) {
    TStringList lines;
    for (const auto& [from, to] : map) lines.Add(Number(from) + '=' + Number(to));
    return lines;
}

// Reading a text whose classes are not all known here would leave out what they describe, and writing it back
// would lose it: such a scheme is not rebuilt.
bool AllClassesKnown(const TObjectNode& node) {
    if (GetClass(node.className) == nullptr) return false;
    for (const TObjectNode& child : node.children) {
        if (!AllClassesKnown(child)) return false;
    }
    return true;
}

}  // namespace

ForeignMaps MapForeignPayload(TVelServerModule& module, const PayloadReader& payload, bool withMedia) {
    const auto negative = [](std::int32_t oldId) { return -oldId; };
    ForeignMaps maps;
    maps.points = MapByName(
        payload, "PointList",
        [&](std::string_view name, std::int32_t& id) { return module.FindPointIdByName(name, id); }, negative);
    if (!withMedia) return maps;
    for (const auto& [type, section, map] :
         {std::tuple{kImageMedia, "ImageList", &maps.images}, std::tuple{kSoundMedia, "SoundList", &maps.sounds}}) {
        *map = MapByName(
            payload, section,
            [&, type](std::string_view name, std::int32_t& id) { return module.FindMediaIdByName(type, name, id); },
            negative);
    }
    maps.templates = MapByName(
        payload, "TemplateList",
        [&](std::string_view name, std::int32_t& id) { return module.FindTemplateIdByName(name, id); },
        [](std::int32_t) { return 0; });
    return maps;
}

std::int32_t Mapped(const IdMap& map, std::int32_t id, std::int32_t fallback) {
    const auto found = map.find(id);
    return found == map.end() ? fallback : found->second;
}

void MapEventField(FieldLines& row, std::string_view field, const IdMap& map, bool keepUnmapped) {
    const std::int32_t old = FieldLineInteger(row, field);
    if (old <= 0) return;
    const std::int32_t mapped = Mapped(map, old, keepUnmapped ? old : 0);
    SetFieldLine(row, field, Number(mapped < 1 ? 0 : mapped));
}

std::string RowName(const FieldLines& row, std::string_view field) {
    return std::string{TrimRight(DelimitedToText(FieldLineValue(row, field)))};
}

void ClearCompiledProgram(FieldLines& row) {
    for (const std::string_view field : {"IDBLOB", "SIC", "SIC_BUILD", "SIC_SIZE", "SIC_SRC"})
        RemoveFieldLine(row, field);
    SetFieldLine(row, "SIC_CRC32", "0");
    SetFieldLine(row, "CONFIG_ID", "1");
    SetFieldLine(row, "PROGRAM_NO", "0");
}

void InsertNodeBindings(TClientDataSet2& bindings, std::string_view idField, std::int32_t nodeId,
                        const std::vector<std::int32_t>& objectIds, std::int32_t windowType) {
    for (const std::int32_t id : objectIds) {
        try {
            bindings.Append();
            bindings.FieldByName("CONFIG_ID").SetValue(1);
            bindings.FieldByName("NODE_ID").SetValue(nodeId);
            bindings.FieldByName(idField).SetValue(id);
            if (windowType != 0) bindings.FieldByName("WINDOW_TYPE").SetValue(windowType);
            bindings.Post();
        } catch (...) {
            if (bindings.IsEditing()) bindings.Cancel();
            throw;
        }
    }
}

bool RemapProgramRow(FieldLines& row, const IdMap& points) {
    std::string text = StoredText(FieldLineValue(row, "SRC"));
    try {
        const Owned<TProgram> program = NewOwned<TProgram>();
        ProgramFromText(*program, text);
        if (RemapProgram(*program, [&](std::int32_t id) { return Mapped(points, id, 0); }) > 0) {
            text = UnitToText(*program);
            SetFieldLine(row, "SRC", TextToDelimited(text));
        }
    } catch (const std::exception&) {
        return false;
    }
    SetFieldLine(row, "SRC_CRC32",
                 Number(static_cast<std::int32_t>(Crc32String(StoredText(FieldLineValue(row, "SRC"))))));
    return true;
}

SchemeTemplates::SchemeTemplates(TVelServerModule& module) : module_{module} {}

const SchemeTemplates::Template* SchemeTemplates::Find(std::int32_t templateId) {
    if (templateId <= 0) return nullptr;
    if (const auto found = read_.find(templateId); found != read_.end()) return found->second.get();
    std::unique_ptr<Template> entry;
    TClientDataSet2& schemes = module_.DataSet("CFG_SCHEMES");
    if (schemes.Locate("SCHEME_ID", templateId) && IntegerOf(schemes, "SCHEME_TYPE") == 1) {
        const std::string text = TextOf(schemes, "SRC");
        if (!AllClassesKnown(ParseObjectText(text))) throw Exception{"Шаблон мнемосхемы не удается прочитать"_cp};
        Owned<TScheme> scheme = TextToScheme(text);
        std::string complete = SchemeToText(*scheme);
        entry = std::make_unique<Template>(Template{std::move(scheme), std::move(complete)});
    }
    return read_.emplace(templateId, std::move(entry)).first->second.get();
}

void MakeSchemeRowSelfContained(FieldLines& row) {
    SetFieldLine(row, "TEMPLATE_ID", "0");
    SetFieldLine(row, "TEMPLATE_BUILD", "0");
    SetFieldLine(row, "SRC", FieldLineValue(row, "COMPLETE_SRC"));
    SetFieldLine(row, "SRC_SIZE", FieldLineValue(row, "COMPLETE_SIZE"));
    SetFieldLine(row, "SRC_CRC32", FieldLineValue(row, "COMPLETE_CRC32"));
}

bool RebuildSchemeRow(FieldLines& row, SchemeTemplates& templates, const SourceMaps& maps) {
    try {
        const std::string own = StoredText(FieldLineValue(row, "SRC"));
        if (!AllClassesKnown(ParseObjectText(own))) return false;
        const SchemeTemplates::Template* const base = templates.Find(FieldLineInteger(row, "TEMPLATE_ID"));
        const Owned<TScheme> scheme = NewOwned<TScheme>();
        if (base != nullptr) TextToScheme(*scheme, base->completeText);
        TextToScheme(*scheme, own,
                     base != nullptr ? TSchemeLoadFlag::MarkInherited | TSchemeLoadFlag::CreateMissing : 0);
        if (maps.points != nullptr) scheme->RemapPointIds(MapLines(*maps.points));
        if (maps.images != nullptr) scheme->RemapMediaIds(TMediaKind::Image, MapLines(*maps.images));
        if (maps.sounds != nullptr) scheme->RemapMediaIds(TMediaKind::Sound, MapLines(*maps.sounds));
        const TSchemeColumns columns = MakeSchemeColumns(*scheme, base != nullptr ? base->scheme.Get() : nullptr, 0);
        SetSource(row, "SRC", "SRC_SIZE", "SRC_CRC32", columns.src);
        SetSource(row, "COMPLETE_SRC", "COMPLETE_SIZE", "COMPLETE_CRC32", columns.completeSrc);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void WarnUnmappedSources(TWorkbenchTreeItem& item, const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::string text =
        "Ссылки на точки и файлы мультимедиа не удалось сопоставить с объектами этого проекта. В следующих объектах "
        "они остались ссылками на объекты исходного проекта:\r"_cp;
    for (const std::string& name : names) text += "\r- " + name;
    ShowMessage(item, text, TMessageIcon::Warning);
}

}  // namespace velmora
