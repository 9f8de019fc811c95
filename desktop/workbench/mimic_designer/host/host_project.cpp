#include "desktop/workbench/mimic_designer/host/host_project.h"

#include <algorithm>
#include <charconv>

#include "core/digest/crc.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/workbench/mimic_designer/model/scheme_editors.h"
#include "platform/base/collation.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/ini_file.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"

namespace velmora {
namespace {

constexpr std::string_view kSchemePrefix = "Scheme";
constexpr std::int32_t kPointDataType = 3;  // LREAL

std::optional<std::int32_t> Number(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

HostProject::HostProject(std::filesystem::path folder, bool readOnly)
    : folder_{std::move(folder)}, readOnly_{readOnly} {
    const std::optional<std::string> text = ReadWholeFile(folder_ / "project.ini");
    if (!text) throw Exception{"Cannot read " + (folder_ / "project.ini").string()};
    const TMemIniFile ini{FromUtf8(*text)};
    guid_ = ini.ReadString("Project", "Guid", "{00000000-0000-0000-0000-000000000001}");
    name_ = ini.ReadString("Project", "Name", "Project");
    for (const std::string& section : ini.ReadSections()) {
        if (section.starts_with(kSchemePrefix)) {
            const std::optional<std::int32_t> id = Number(std::string_view{section}.substr(kSchemePrefix.size()));
            if (!id) continue;
            schemes_[*id] = {.id = *id,
                             .name = ini.ReadString(section, "Name", section),
                             .templateId = ini.ReadInteger(section, "Template", 0),
                             .isTemplate = ini.ReadInteger(section, "IsTemplate", 0) != 0};
        }
    }
    for (const std::string& name : ini.ReadSection("Points")) {
        if (const std::optional<std::int32_t> id = Number(ini.ReadString("Points", name))) points_[*id] = name;
    }
}

std::filesystem::path HostProject::File(std::int32_t schemeId, std::string_view extension) const {
    return folder_ / Format("%d.%s", schemeId, extension);
}

std::string HostProject::StoredSource(std::int32_t schemeId) const {
    return ReadWholeFile(File(schemeId, "src")).value_or("");
}

Owned<TDesignScheme> HostProject::Read(std::int32_t schemeId, TDesignScheme* templateScheme) {
    const HostSchemeRecord& record = schemes_.at(schemeId);
    Owned<TDesignScheme> scheme = NewOwned<TDesignScheme>();
    if (templateScheme != nullptr) TextToScheme(*scheme, SchemeToText(*templateScheme));
    const std::string source = StoredSource(schemeId);
    if (!source.empty()) {
        TextToScheme(*scheme, source,
                     templateScheme != nullptr ? TSchemeLoadFlag::MarkInherited | TSchemeLoadFlag::CreateMissing : 0);
    } else {
        scheme->SetName("Scheme1");
    }
    scheme->SetUnitId(schemeId);
    scheme->SetUnitName(record.name);
    scheme->SetTemplateId(record.isTemplate ? 0 : record.templateId);
    scheme->SetTreeItem(this);
    scheme->SetReadOnly(readOnly_);
    if (scheme->SchemeWidth() == 0) scheme->SetBounds({0, 0, 1200, 900});
    return scheme;
}

TDesignScheme& HostProject::LoadTemplate(std::int32_t templateId) {
    TSchemeEditors& registry = FindOrAddSchemeEditors(guid_);
    TDesignScheme* loaded = nullptr;
    if (registry.FindScheme(templateId, loaded)) return *loaded;
    Owned<TDesignScheme> read = Read(templateId, nullptr);
    TDesignScheme& templateScheme = *read;
    registry.AddScheme(std::move(read));
    return templateScheme;
}

Owned<TDesignScheme> HostProject::LoadScheme(std::int32_t schemeId) {
    const HostSchemeRecord& record = schemes_.at(schemeId);
    TDesignScheme* const templateScheme =
        !record.isTemplate && record.templateId > 0 ? &LoadTemplate(record.templateId) : nullptr;
    return Read(schemeId, templateScheme);
}

Owned<TDesignScheme> HostProject::LoadStoredTemplate(std::int32_t templateId) {
    return Read(templateId, nullptr);
}

Owned<TDesignScheme> HostProject::LoadStoredScheme(std::int32_t schemeId) {
    const auto found = schemes_.find(schemeId);
    if (found == schemes_.end() || found->second.isTemplate) return {};
    return LoadScheme(schemeId);
}

bool HostProject::GetSchemeList(std::vector<TSchemeListEntry>& schemes) {
    schemes.clear();
    for (const auto& [id, record] : schemes_) {
        if (!record.isTemplate) schemes.push_back({id, record.name});
    }
    std::ranges::stable_sort(
        schemes, [](const TSchemeListEntry& a, const TSchemeListEntry& b) { return CompareText(a.name, b.name) < 0; });
    return true;
}

// The host's schemes have no numbers of their own: a number names the scheme of that id.
bool HostProject::FindSchemeId(std::string_view text, std::int32_t& schemeId) {
    if (text.empty()) {
        schemeId = 0;
        return true;
    }
    for (const auto& [id, record] : schemes_) {
        if (EqualsNoCase(record.name, text) || std::to_string(id) == text) {
            schemeId = id;
            return true;
        }
    }
    return false;
}

void HostProject::SaveScheme(TDesignScheme& scheme) {
    if (std::filesystem::exists(folder_ / "offline"))
        throw Exception{"Нет связи с сервером проекта: не удается сохранить мнемосхему"_cp};
    TDesignScheme* templateScheme = nullptr;
    TSchemeEditors* registry = nullptr;
    if (scheme.TemplateId() > 0 && FindSchemeEditors(guid_, registry))
        registry->FindScheme(scheme.TemplateId(), templateScheme);
    const TSchemeColumns columns = MakeSchemeColumns(scheme, templateScheme, 0);
    if (!ReplaceFile(File(scheme.UnitId(), "src"), columns.src) ||
        !ReplaceFile(File(scheme.UnitId(), "complete"), columns.completeSrc) ||
        !ReplaceFile(File(scheme.UnitId(), "crc"), Format("%08x\n", columns.srcCrc32)))
        throw EInOutError{"Не удается записать мнемосхему"_cp};
    scheme.SetModified(false);
}

bool HostProject::GetPointDataType(std::int32_t pointId, std::int32_t& dataType) {
    if (!points_.contains(pointId)) return false;
    dataType = kPointDataType;
    return true;
}

bool HostProject::GetPointTypeAndName(std::int32_t pointId, std::int32_t& pointType, std::string& name) {
    if (!GetPointName(pointId, name)) return false;
    pointType = kPointDataType;
    return true;
}

bool HostProject::GetPointName(std::int32_t pointId, std::string& name) {
    const auto found = points_.find(pointId);
    if (found == points_.end()) return false;
    name = found->second;
    return true;
}

bool HostProject::FindPointId(std::string_view text, std::int32_t& pointId) {
    if (text.empty()) {
        pointId = 0;
        return true;
    }
    for (const auto& [id, name] : points_) {
        if (EqualsNoCase(name, text)) {
            pointId = id;
            return true;
        }
    }
    if (const std::optional<std::int32_t> number = Number(text); number && points_.contains(*number)) {
        pointId = *number;
        return true;
    }
    return false;
}

bool HostProject::GetSchemeName(std::int32_t schemeId, std::string& name) {
    const auto found = schemes_.find(schemeId);
    if (found == schemes_.end()) return false;
    name = found->second.name;
    return true;
}

}  // namespace velmora
