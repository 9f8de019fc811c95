#include "server/sql/script_resources.h"

#include <algorithm>

#include "core/text/strings.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/os/embedded_file.h"

namespace velmora {

std::span<const EmbeddedFile> ScriptFiles();

namespace {

struct ScriptResource {
    std::string_view name;
    std::vector<std::string_view> parts;  // a file of scripts/, or a folder whose files may run in any order
};

const std::vector<ScriptResource>& Resources() {
    static const std::vector<ScriptResource> resources = {
        {"DATABASE_DROP", {"common/connect.sql", "common/drop.sql"}},
        {"DATABASE_CREATE", {"common/create.sql"}},
        {"PROJECT_CREATE",
         {"common/connect.sql", "common/system_tables.sql", "project/tables/", "project/generators.sql",
          "project/exceptions.sql", "project/foreign_keys.sql", "project/rows/", "project/views/", "project/rules.sql",
          "project/procedures/rights.sql", "project/procedures/numbering.sql", "project/procedures/copying.sql",
          "project/procedures/applying.sql", "project/triggers/", "project/first_apply.sql"}},
        {"PROJECT_UPDATE_4_0_55__4_0_56",
         {"common/connect.sql", "project/rules.sql", "project/procedures/copying.sql",
          "project/updates/reached_4_0_56.sql"}},
        {"ARCHIVE_CREATE",
         {"common/connect.sql", "common/system_tables.sql", "archive/tables.sql", "archive/points.sql",
          "archive/events.sql", "archive/created.sql"}},
        {"ARCHIVE_UPDATE_4_0_0__4_0_1",
         {"common/connect.sql", "archive/updates/widen_values.sql", "archive/points.sql",
          "archive/updates/reached_4_0_1.sql"}},
        {"ARCHIVE_UPDATE_4_0_1__4_0_2",
         {"common/connect.sql", "archive/events.sql", "archive/updates/reached_4_0_2.sql"}},
        {"POINT_0000_00_00", {"archive/point_day.sql"}},
        {"EVENT_0000_00_00", {"archive/event_day.sql"}},
    };
    return resources;
}

std::string_view NamePrefix(VELDBTYPE type) {
    switch (type) {
        case DB_TYPE_PROJECT: return "PROJECT";
        case DB_TYPE_ARCHIVE: return "ARCHIVE";
        default: return {};
    }
}

bool IsNewer(std::string_view version, std::string_view than) {
    return StrCompareVersions(than, version) > 0;
}

}  // namespace

std::string ScriptText(std::string_view name) {
    const auto resource = std::ranges::find(Resources(), name, &ScriptResource::name);
    if (resource == Resources().end()) throw Exception{Format("Resource %s not found", name)};

    std::string text;
    for (const std::string_view part : resource->parts) {
        const std::string path = "scripts/" + std::string{part};
        for (const EmbeddedFile& file : ScriptFiles()) {
            if (file.name.starts_with(path)) text.append(file.contents).append("\n");
        }
    }
    return StrReplace(FromUtf8(text), "\n", "\r\n", true);
}

std::vector<std::string> CreationScripts(VELDBTYPE type) {
    const std::string prefix{NamePrefix(type)};
    if (prefix.empty()) throw Exception{Format("Базы данных типа %d не поддерживаются"_cp, static_cast<int>(type))};
    return {"DATABASE_DROP", "DATABASE_CREATE", prefix + "_CREATE"};
}

std::vector<UpdateStep> UpdateChain(VELDBTYPE type, std::string_view currentVersion, std::string_view limit) {
    const std::string prefix = std::string{NamePrefix(type)} + "_UPDATE_";
    std::vector<UpdateStep> chain;
    for (const ScriptResource& resource : Resources()) {
        if (!resource.name.starts_with(prefix)) continue;
        const std::string versions = StrReplace(resource.name.substr(prefix.size()), "_", ".", true);
        const std::size_t gap = versions.find("..");
        UpdateStep step{std::string{resource.name}, versions.substr(0, gap), versions.substr(gap + 2)};
        const bool withinLimit = limit.empty() || !IsNewer(step.toVersion, limit);
        if (withinLimit && IsNewer(step.toVersion, currentVersion)) chain.push_back(std::move(step));
    }
    std::ranges::stable_sort(chain, [](const auto& a, const auto& b) { return IsNewer(b.toVersion, a.toVersion); });
    return chain;
}

}  // namespace velmora
