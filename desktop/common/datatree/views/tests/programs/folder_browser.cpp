// A window with the tree of the folders below the one given as the first argument and the list of what the chosen
// folder holds: for looking at the data-tree views by hand and under Xvfb. A folder is read only when it is opened, a
// folder that cannot be read reports why, and "Обновить" in the tree's menu reads everything again into new items. A
// chosen folder is read for the list.
// Each read prints the folder's name.
#include <QSplitter>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "desktop/common/application/desktop_application.h"
#include "desktop/common/datatree/views/list_view.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "platform/base/exception.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kFolderImage = 0;
constexpr int kFileImage = 1;

// A folder or a file; a folder lists its entries when it is opened.
class TEntryItem : public TDataTreeItem {
public:
    explicit TEntryItem(std::filesystem::path path) : path_{std::move(path)} {
        const bool folder = std::filesystem::is_directory(path_);
        SetItemName(FromUtf8(path_.filename().string()));
        SetCapability(TDataTreeCapability::HasChildren, folder);
        SetCapability(TDataTreeCapability::ShownInTree, folder);
        SetImageIndex(folder ? kFolderImage : kFileImage);
        if (folder) SetEmptyText("Папка пуста"_cp);
    }

    std::string GetItemDescription() const override {
        std::error_code error;
        const auto size = std::filesystem::file_size(path_, error);
        return error ? "папка"_cp : std::to_string(size) + " байт"_cp;
    }

    void LoadItems(bool mode, bool loaded, bool recursive) override {
        if (loaded != ItemsLoaded()) return;
        std::printf("read %s\n", path_.filename().string().c_str());
        std::fflush(stdout);
        std::vector<std::filesystem::path> entries;
        std::error_code error;
        for (std::filesystem::directory_iterator entry{path_, error}, end; !error && entry != end;
             entry.increment(error)) {
            entries.push_back(entry->path());
        }
        if (error) {
            throw EInOutError{"Не удается прочитать папку \""_cp + FromUtf8(path_.string()) + "\": "_cp +
                              FromUtf8(error.message())};
        }
        std::ranges::sort(entries);
        BeginUpdate();
        ClearItems();
        for (const std::filesystem::path& path : entries) Create<TEntryItem>(this, path);
        TDataTreeItem::LoadItems(mode, loaded, recursive);
        EndUpdate();
    }

private:
    std::filesystem::path path_;
};

class TFolderSource : public TDataTreeSource {
public:
    explicit TFolderSource(std::filesystem::path root) : root_{std::move(root)} {}

    TDataTreeItem* CreateRootItem() override { return TDataTreeItem::Create<TEntryItem>(nullptr, root_); }

    // A folder and a sheet of paper.
    void LoadImages(TImageList& images) override {
        TBitmap folder{images.Width(), images.Height()};
        for (int y = 4; y < 13; ++y) {
            for (int x = 1; x < 15; ++x) folder.SetPixel(x, y, ToPixel(TColor{0x30B0E0}));
        }
        for (int x = 1; x < 7; ++x) folder.SetPixel(x, 3, ToPixel(TColor{0x30B0E0}));
        images.Add(folder);
        TBitmap file{images.Width(), images.Height()};
        for (int y = 2; y < 14; ++y) {
            for (int x = 3; x < 13; ++x) {
                const bool edge = x == 3 || x == 12 || y == 2 || y == 13;
                file.SetPixel(x, y, ToPixel(edge ? TColor{0x606060} : TColor{0xFFFFFF}));
            }
        }
        images.Add(file);
    }

private:
    std::filesystem::path root_;
};

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    using namespace velmora;
    if (argc < 2) {
        std::fprintf(stderr, "usage: folder_browser FOLDER\n");
        return 2;
    }
    DesktopApplication application{argc, argv, "Папки"_cp};
    auto source = NewOwned<TFolderSource>(std::filesystem::path{argv[1]});
    auto* tree = new TDataTreeView;
    tree->AutoLoadSelected = true;  // the list shows what a chosen folder holds without opening it
    auto* list = new TDataListView;
    list->SetColumns({"Имя"_cp, "Размер"_cp});
    QSplitter window;
    window.addWidget(tree);
    window.addWidget(list);
    window.resize(760, 420);
    window.setSizes({260, 500});
    window.setWindowTitle(QString::fromUtf16(u"Папки"));
    tree->SetDataSource(source.Get());
    list->SetDataTree(tree);
    window.show();
    return Application::exec();
}
