#include "runtime/admin/startup/startup_ini_file.h"

#include "core/errors/errors.h"
#include "core/install/folders.h"
#include "core/text/strings.h"
#include "platform/base/exception.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "runtime/admin/common/command_line.h"
#include "runtime/admin/common/startup_list.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxTextLength = 255;

SettingsKey RuntimeKey(SettingsRoot root) {
    return SettingsKey{root, kProductSettingsKey}.Child("Runtime");
}

std::filesystem::path AutostartEntryPath() {
    return AutostartFolder() / "velmora-runtime.desktop";
}

// A desktop entry is unescaped twice: as a text value, and then as a command line.
std::string QuotedForDesktopEntry(std::string word) {
    word = StrReplace(word, "\\", R"(\\\\)", true);
    for (const std::string special : {"\"", "`", "$"}) word = StrReplace(word, special, R"(\\)" + special, true);
    return '"' + StrReplace(word, "%", "%%", true) + '"';
}

bool WriteWithFolder(const std::filesystem::path& path, std::string_view content) {
    return (!path.has_parent_path() || EnsureFolder(path.parent_path())) && ReplaceFile(path, content);
}

[[noreturn]] void ThrowWithReason(std::string_view message) {
    SetErrorFromErrno();
    throw Exception{StrPrintf("%s\r\n%s", message, LastErrorText())};
}

}  // namespace

TStartupIniFile::TStartupIniFile(const std::filesystem::path& fileName)
    : fileName_{fileName.empty() ? StartupListPath() : fileName} {
    Load();
    LoadRegistry(SettingsRoot::User);
}

const TStartupEntry& TStartupIniFile::Items(int index) const {
    CheckIndex(index, entries_.size());
    return entries_[index];
}

int TStartupIniFile::IndexOf(std::string_view projectGuid, int nodeId) const {
    const auto entry = std::ranges::find_if(
        entries_, [=](const TStartupEntry& e) { return e.projectGuid == projectGuid && e.nodeId == nodeId; });
    return entry == entries_.end() ? -1 : static_cast<int>(entry - entries_.begin());
}

int TStartupIniFile::Add(std::string_view projectServer, std::string_view projectGuid, std::string_view projectName,
                         std::string_view nodeName, int nodeId) {
    const auto cut = [](std::string_view text) { return std::string{text.substr(0, kMaxTextLength)}; };
    entries_.push_back({cut(projectServer), cut(projectGuid), cut(projectName), nodeId, cut(nodeName)});
    return Count() - 1;
}

void TStartupIniFile::Remove(std::string_view projectGuid, int nodeId) {
    if (const int index = IndexOf(projectGuid, nodeId); index >= 0) Delete(index);
}

void TStartupIniFile::Delete(int index) {
    CheckIndex(index, entries_.size());
    entries_.erase(entries_.begin() + index);
}

void TStartupIniFile::Move(int from, int to) {
    CheckIndex(to, entries_.size());
    TStartupEntry entry = Items(from);
    Delete(from);
    entries_.insert(entries_.begin() + to, std::move(entry));
}

void TStartupIniFile::Load() {
    const std::optional<std::vector<StartupSection>> sections = ReadStartupList(fileName_);
    if (!sections) {
        if (StartupListWasMissing()) return;
        throw Exception{StrPrintf("Cannot open file \"%s\". %s", fileName_, LastErrorText())};
    }
    for (const StartupSection& section : *sections) {
        const int nodeId = ParseNumber(section.nodeId, 0).value_or(0);
        Add(section.projectServer, section.projectGuid, section.projectName, section.nodeName, nodeId);
    }
}

void TStartupIniFile::LoadRegistry(SettingsRoot root) {
    std::error_code ignored;
    autoRun_ = std::filesystem::exists(AutostartEntryPath(), ignored);
    const SettingsKey key = RuntimeKey(root);
    zDelay_ = key.ReadInteger("ZDelay").value_or(zDelay_);
    yDelay_ = key.ReadInteger("YDelay").value_or(yDelay_);
}

void TStartupIniFile::SaveFile() const {
    std::string text = std::string{kStartupListHeader} + "\r\n";
    int number = 0;
    for (const TStartupEntry& entry : entries_) {
        const StartupSection section{entry.projectServer, entry.projectName, entry.projectGuid, entry.nodeName,
                                     std::to_string(entry.nodeId)};
        text += StartupSectionText(++number, section) + "\r\n";
    }
    if (!WriteWithFolder(fileName_, text)) ThrowWithReason("Ошибка записи списка автозагрузки в файл."_cp);
}

void TStartupIniFile::SaveRegistry(SettingsRoot root) const {
    const SettingsKey key = RuntimeKey(root);
    if (key.Write("ZDelay", zDelay_) && key.Write("YDelay", yDelay_) && SaveAutostartEntry()) return;
    ThrowWithReason("Ошибка записи команды автозапуска в реестр."_cp);
}

bool TStartupIniFile::SaveAutostartEntry() const {
    if (!autoRun_) return std::remove(AutostartEntryPath().c_str()) == 0 || errno == ENOENT;
    const std::string launcher = QuotedForDesktopEntry(VelGetSpecialDir(SpecialDir::Bin) / "velmora");
    const std::string entry =
        StrPrintf("[Desktop Entry]\nType=Application\nName=Velmora 4.0 Runtime\nExec=%s -s -z%d -y%d\n", launcher,
                  zDelay_, yDelay_);
    return WriteWithFolder(AutostartEntryPath(), entry);
}

}  // namespace velmora
