// A list of recently used files that fills a menu and keeps itself in the settings store. Most recent first and
// numbered (file list), or in order of addition and unnumbered (favourites). Descendants (the recent projects and
// servers) override the captions, hints and the choice.
#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

class TCustomIniFile;
class TStringList;

enum class TRecentMenuPosition { mpAbove, mpBelow, mpSubMenu };
enum class TRecentMenuStyle { msFileList, msFavorites };

class TRecentFileList {
public:
    TRecentFileList();
    virtual ~TRecentFileList();
    TRecentFileList(const TRecentFileList&) = delete;
    TRecentFileList& operator=(const TRecentFileList&) = delete;

    bool AutoSave = true;  // Load when the owner calls Loaded, Save when destroyed
    std::string FilesKey;
    std::string FilesPrefix = "RecentFile";
    std::string MenuItemHint = "%s|Opens file %0:s";
    std::function<void()> OnChange;
    std::function<void(const std::string& fileName)> OnSelectFile;

    int MaxFiles() const { return maxFiles_; }
    void SetMaxFiles(int count);  // below 1 is refused
    int MaxFilePath() const { return maxFilePath_; }
    void SetMaxFilePath(int length);
    int MaxMenuItems() const { return maxMenuItems_; }
    void SetMaxMenuItems(int count);  // below 1 is refused
    TRecentMenuPosition MenuPosition() const { return menuPosition_; }
    void SetMenuPosition(TRecentMenuPosition position);
    TRecentMenuStyle MenuStyle() const { return menuStyle_; }
    void SetMenuStyle(TRecentMenuStyle style);
    bool ShowFullPath() const { return showFullPath_; }
    void SetShowFullPath(bool show);
    // The anchor: an item of `menu`, or with mpSubMenu an item whose own menu takes the list.
    void SetMenuItem(QMenu* menu, QAction* anchor);

    void Add(const std::string& fileName);
    void Remove(const std::string& fileName);
    void Delete(int index);
    virtual void Clear();
    int IndexOf(const std::string& fileName) const;
    const std::string& GetFile(int index) const { return files_.at(index); }
    int GetCount() const { return static_cast<int>(files_.size()); }
    void Assign(const std::vector<std::string>& files);
    void Assign(const TRecentFileList& other) { Assign(other.files_); }

    void LoadFromIni(TCustomIniFile& settings, const std::string& section);
    void SaveToIni(TCustomIniFile& settings, const std::string& section) const;
    void Load(const std::string& key = {});
    void Save(const std::string& key = {}) const;
    void Loaded();

    // The items the list shows, in order; for tests and descendants.
    std::vector<QAction*> MenuItems() const;

protected:
    virtual void Changed();
    virtual void DoSelectFile(const std::string& fileName);
    virtual std::string GetMenuCaption(int index) const;
    virtual std::string GetMenuHint(int index) const;

private:
    void RebuildMenu();
    QMenu* TargetMenu() const;
    void Trim(int keep);

    std::vector<std::string> files_;
    std::vector<QPointer<QAction>> items_;  // the menu item of each entry, while shown
    std::vector<QPointer<QAction>> separators_;
    QPointer<QMenu> menu_;
    QPointer<QAction> anchor_;
    int maxFiles_ = 5;
    int maxFilePath_ = 48;
    int maxMenuItems_ = 5;
    TRecentMenuPosition menuPosition_ = TRecentMenuPosition::mpAbove;
    TRecentMenuStyle menuStyle_ = TRecentMenuStyle::msFileList;
    bool showFullPath_ = true;
};

}  // namespace velmora
