#include "runtime/admin/common/startup_list.h"

#include "core/errors/errors.h"
#include "core/files/files.h"
#include "core/install/folders.h"
#include "core/text/ini.h"
#include "core/text/printf.h"
#include "core/text/strings.h"

namespace velmora {
namespace {

struct Key {
    std::string_view name;
    std::string StartupSection::*value;
};

constexpr Key kKeys[] = {
    {"ProjectServer", &StartupSection::projectServer},
    {"ProjectName", &StartupSection::projectName},
    {"ProjectGUID", &StartupSection::projectGuid},
    {"NodeName", &StartupSection::nodeName},
    {"NodeID", &StartupSection::nodeId},
};

}  // namespace

std::filesystem::path StartupListPath() {
    return VelGetSpecialDir(SpecialDir::LocalSettingsEtc) / "project.cfg";
}

std::optional<std::vector<StartupSection>> ReadStartupList(const std::filesystem::path& path) {
    const std::optional<std::string> text = SysReadTextFile(path);
    if (!text) return std::nullopt;
    std::vector<StartupSection> sections;
    IniEnumSections(*text, [&](std::string_view /*name*/, std::string_view body) {
        StartupSection& section = sections.emplace_back();
        for (const Key& key : kKeys) section.*key.value = IniReadString(body, kIniNoSection, key.name);
        return true;
    });
    return sections;
}

bool StartupListWasMissing() {
    return _wingeterrno() == kErrorFileNotFound || _wingeterrno() == kErrorPathNotFound;
}

std::string StartupSectionText(int number, const StartupSection& section) {
    std::string text = StrPrintf("[Project%d]\r\n", number);
    // A line break in a value would smuggle further keys into the file.
    for (const Key& key : kKeys) text += StrPrintf("%s=%s\r\n", key.name, StrRemoveLineBreaks(section.*key.value, ' '));
    return text;
}

}  // namespace velmora
