#include "desktop/common/forms/controls/recent_file_list.h"

#include <algorithm>

#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/ini_file.h"
#include "platform/controls/input.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kNumberedKeys = 9;  // then the letters A, B and so on

std::string Accelerator(int index) {
    if (index < kNumberedKeys) return Format("&%d ", index + 1);
    return Format("&%s ", std::string(1, static_cast<char>('A' + index - kNumberedKeys)));
}

bool IsSeparator(const QAction* item) {
    return item != nullptr && (item->isSeparator() || item->text() == "-");
}

}  // namespace

TRecentFileList::TRecentFileList() = default;

TRecentFileList::~TRecentFileList() {
    // A settings store that cannot be written costs the list, not the program: nothing may leave a destructor.
    if (AutoSave) {
        try {
            Save();
        } catch (const std::exception&) {
        }
    }
    for (const auto& item : items_) delete item.data();
    for (const auto& item : separators_) delete item.data();
}

void TRecentFileList::SetMaxFiles(int count) {
    if (count < 1 || count == maxFiles_) return;
    maxFiles_ = count;
    Trim(maxFiles_);
    Changed();
}

void TRecentFileList::SetMaxFilePath(int length) {
    maxFilePath_ = std::max(0, length);
    RebuildMenu();
}

void TRecentFileList::SetMaxMenuItems(int count) {
    if (count < 1) return;
    maxMenuItems_ = count;
    RebuildMenu();
}

void TRecentFileList::SetMenuPosition(TRecentMenuPosition position) {
    menuPosition_ = position;
    RebuildMenu();
}

void TRecentFileList::SetMenuStyle(TRecentMenuStyle style) {
    menuStyle_ = style;
    RebuildMenu();
}

void TRecentFileList::SetShowFullPath(bool show) {
    showFullPath_ = show;
    RebuildMenu();
}

void TRecentFileList::SetMenuItem(QMenu* menu, QAction* anchor) {
    menu_ = menu;
    anchor_ = anchor;
    RebuildMenu();
}

void TRecentFileList::Trim(int keep) {
    if (static_cast<int>(files_.size()) > keep) files_.resize(std::max(keep, 0));
}

void TRecentFileList::Add(const std::string& fileName) {
    if (fileName.empty()) return;
    if (menuStyle_ == TRecentMenuStyle::msFileList) {
        std::erase_if(files_, [&](const std::string& file) { return EqualsNoCase(file, fileName); });
        Trim(maxFiles_ - 1);
        files_.insert(files_.begin(), fileName);
    } else {
        if (IndexOf(fileName) >= 0) return;
        Trim(maxFiles_ - 1);
        files_.push_back(fileName);
    }
    Changed();
}

void TRecentFileList::Remove(const std::string& fileName) {
    const int index = IndexOf(fileName);
    if (index >= 0) files_.erase(files_.begin() + index);
    Changed();
}

void TRecentFileList::Delete(int index) {
    if (index >= 0 && index < GetCount()) files_.erase(files_.begin() + index);
    Changed();
}

void TRecentFileList::Clear() {
    files_.clear();
    Changed();
}

int TRecentFileList::IndexOf(const std::string& fileName) const {
    const auto found =
        std::ranges::find_if(files_, [&](const std::string& file) { return EqualsNoCase(file, fileName); });
    return found == files_.end() ? -1 : static_cast<int>(found - files_.begin());
}

void TRecentFileList::Assign(const std::vector<std::string>& files) {
    files_ = files;
    Trim(maxFiles_);
    Changed();
}

void TRecentFileList::LoadFromIni(TCustomIniFile& settings, const std::string& section) {
    files_.clear();
    const int count = std::min(settings.ReadInteger(section, FilesPrefix + "Count", 0), maxFiles_);
    for (int i = 1; i <= count; ++i) {
        std::string file = settings.ReadString(section, FilesPrefix + std::to_string(i));
        if (!file.empty()) files_.push_back(std::move(file));
    }
    Changed();
}

void TRecentFileList::SaveToIni(TCustomIniFile& settings, const std::string& section) const {
    settings.WriteInteger(section, FilesPrefix + "Count", GetCount());
    for (int i = 0; i < GetCount(); ++i) settings.WriteString(section, FilesPrefix + std::to_string(i + 1), files_[i]);
}

void TRecentFileList::Load(const std::string& key) {
    const std::string& path = key.empty() ? FilesKey : key;
    if (path.empty()) return;
    const SettingsKey store{SettingsRoot::User, path};
    if (!store.Exists()) return;
    TSettingsIniFile settings{store};
    LoadFromIni(settings, {});
}

void TRecentFileList::Save(const std::string& key) const {
    const std::string& path = key.empty() ? FilesKey : key;
    if (path.empty()) return;
    const SettingsKey store{SettingsRoot::User, path};
    store.Create();
    TSettingsIniFile settings{store};
    SaveToIni(settings, {});
}

void TRecentFileList::Loaded() {
    if (AutoSave) Load();
}

void TRecentFileList::Changed() {
    RebuildMenu();
    if (OnChange) OnChange();
}

void TRecentFileList::DoSelectFile(const std::string& fileName) {
    if (OnSelectFile) OnSelectFile(fileName);
}

std::string TRecentFileList::GetMenuCaption(int index) const {
    std::string caption = showFullPath_ ? files_[index] : ExtractFileNameEx(files_[index], true);
    if (maxFilePath_ > 0) caption = ShortenPath(caption, maxFilePath_);
    return caption;
}

std::string TRecentFileList::GetMenuHint(int index) const {
    return Format(MenuItemHint, files_[index]);
}

QMenu* TRecentFileList::TargetMenu() const {
    if (menuPosition_ == TRecentMenuPosition::mpSubMenu && anchor_ && !IsSeparator(anchor_) && anchor_->menu()) {
        return anchor_->menu();
    }
    return menu_;
}

std::vector<QAction*> TRecentFileList::MenuItems() const {
    std::vector<QAction*> shown;
    for (const auto& item : items_) {
        if (item) shown.push_back(item);
    }
    return shown;
}

void TRecentFileList::RebuildMenu() {
    for (const auto& item : items_) delete item.data();
    for (const auto& item : separators_) delete item.data();
    items_.clear();
    separators_.clear();
    QMenu* const target = TargetMenu();
    if (target == nullptr || !anchor_ || files_.empty()) return;

    const QList<QAction*> existing = target->actions();
    qsizetype position = existing.indexOf(anchor_.data());
    if (position < 0) position = existing.size();
    if (menuPosition_ == TRecentMenuPosition::mpBelow && position < existing.size()) ++position;
    QAction* const before = position < existing.size() ? existing[position] : nullptr;
    QAction* const preceding = position > 0 && position <= existing.size() ? existing[position - 1] : nullptr;

    const int shown = std::min(GetCount(), maxMenuItems_);
    for (int i = 0; i < shown; ++i) {
        std::string caption = GetMenuCaption(i);
        if (menuStyle_ == TRecentMenuStyle::msFileList) caption = Accelerator(i) + caption;
        auto* const item = new QAction{ToQt(caption), target};
        const std::string hint = GetMenuHint(i);
        item->setStatusTip(ToQt(GetLongHint(hint)));
        item->setToolTip(ToQt(GetShortHint(hint)));
        const std::string file = files_[i];
        QObject::connect(item, &QAction::triggered, item, [this, file] { DoSelectFile(file); });
        target->insertAction(before, item);
        items_.emplace_back(item);
    }
    const auto separator = [&](QAction* at) {
        auto* const line = new QAction{target};
        line->setSeparator(true);
        target->insertAction(at, line);
        separators_.emplace_back(line);
    };
    if (before != nullptr && !IsSeparator(before)) separator(before);
    if (preceding != nullptr && !IsSeparator(preceding)) separator(items_.front());
}

}  // namespace velmora
