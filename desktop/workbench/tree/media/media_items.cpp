#include "desktop/workbench/tree/media/media_items.h"

#include <fstream>
#include <iterator>

#include "core/digest/crc.h"
#include "desktop/designer/model/notify_center.h"
#include "desktop/mimic/media/image_store.h"
#include "desktop/mimic/media/sound_store.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/commands/project_actions.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/scope_exit.h"
#include "platform/base/strings.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"

namespace velmora {

VELMORA_DESCRIBE(TMediaListItem) {}
VELMORA_DESCRIBE(TMediaItem) {}

namespace {

constexpr int kMediaChanged = 171, kMediaAdded = 172, kMediaDeleted = 173;

// The texts of each media type: other files, images, sounds.
struct MediaTexts {
    std::string_view name, description, loading, empty, errorState, load, reload, deleteOne, deleteSeveral,
        deleteFailedOne, deleteFailedSeveral, duplicateFailed, addFailed, missing, renameFailed, replaceFailed,
        saveFailed, notValid, listMenu, listMainMenu, itemMenu, itemMainMenu;
    std::int32_t listImage;
};
const MediaTexts kTexts[] = {
    {"Мультимедиа"_cp,
     "Библиотека файлов мультимедиа проекта"_cp,
     "Загрузка списка мультимедиа файлов..."_cp,
     "Нет мультимедиа файлов в библиотеке."_cp,
     "Ошибка загрузки списка мультимедиа файлов. %s."_cp,
     "Не удается загрузить список мультимедиа файлов:\r\r%s."_cp,
     "Не удается обновить список мультимедиа файлов:\r\r%s."_cp,
     "Вы действительно хотите удалить мультимедиа файл?"_cp,
     "Вы действительно хотите удалить мультимедиа файлы (%d шт.)?"_cp,
     "Не удается удалить мультимедиа файл:\r\r%s."_cp,
     "Не удается удалить мультимедиа файлы:\r\r%s."_cp,
     "Не удается дублировать мультимедиа файл:\r\r%s"_cp,
     "Не удается добавить мультимедиа файл в библиотеку:\r\r%s."_cp,
     "Мультимедиа файл не существует.\rВозможно, он удален другим пользователем"_cp,
     "Не удается переименовать мультимедиа файл:\r\r%s."_cp,
     "Не удается заменить мультимедиа файла:\r\r%s"_cp,
     "Не удается сохранить мультимедиа файл:\r\r%s"_cp,
     "Файл \"%s\" не является правильным мультимедиа файлом или формат не поддерживается"_cp,
     {},
     {},
     {},
     {},
     16},
    {"Изображения"_cp,
     "Библиотека изображений проекта"_cp,
     "Загрузка списка изображений..."_cp,
     "Нет изображений в библиотеке. Щелкните здесь правой кнопкой мыши, чтобы добавить изображение."_cp,
     "Ошибка загрузки списка изображений. %s."_cp,
     "Не удается загрузить список изображений:\r\r%s."_cp,
     "Не удается обновить список изображений:\r\r%s."_cp,
     "Вы действительно хотите удалить изображение?"_cp,
     "Вы действительно хотите удалить изображения (%d шт.)?"_cp,
     "Не удается удалить изображение:\r\r%s."_cp,
     "Не удается удалить изображения:\r\r%s."_cp,
     "Не удается дублировать изображение:\r\r%s"_cp,
     "Не удается добавить изображение в библиотеку:\r\r%s."_cp,
     "Изображение не существует.\rВозможно, оно удалено другим пользователем"_cp,
     "Не удается переименовать изображение:\r\r%s."_cp,
     "Не удается заменить изображение:\r\r%s"_cp,
     "Не удается сохранить изображение:\r\r%s"_cp,
     "Файл \"%s\" не является правильным изображением или формат не поддерживается"_cp,
     "ImageListPopupMenu",
     "ImageListMainMenu",
     "ImagePopupMenu",
     "ImageMainMenu",
     23},
    {"Звуки"_cp,
     "Библиотека звуков проекта"_cp,
     "Загрузка списка звуков..."_cp,
     "Нет звуков в библиотеке. Щелкните здесь правой кнопкой мыши, чтобы добавить звук."_cp,
     "Ошибка загрузки списка звуков. %s."_cp,
     "Не удается загрузить список звуков:\r\r%s."_cp,
     "Не удается обновить список звуков:\r\r%s."_cp,
     "Вы действительно хотите удалить звук?"_cp,
     "Вы действительно хотите удалить звуки (%d шт.)?"_cp,
     "Не удается удалить звук:\r\r%s."_cp,
     "Не удается удалить звуки:\r\r%s."_cp,
     "Не удается дублировать звук:\r\r%s"_cp,
     "Не удается добавить звук в библиотеку:\r\r%s."_cp,
     "Звук не существует.\rВозможно, он удален другим пользователем"_cp,
     "Не удается переименовать звук:\r\r%s."_cp,
     "Не удается заменить звук:\r\r%s"_cp,
     "Не удается сохранить звук:\r\r%s"_cp,
     "Файл \"%s\" не является правильным аудио файлом или формат не поддерживается"_cp,
     "SoundListPopupMenu",
     "SoundListMainMenu",
     "SoundPopupMenu",
     "SoundMainMenu",
     25},
};

const MediaTexts& TextsOf(std::int32_t type) {
    return kTexts[type >= 0 && type <= 2 ? type : 0];
}

TClientDataSet2& Media(TVelServerModule& module) {
    return module.DataSet("CFG_MEDIA");
}

// File names are UTF-8 on disk; the project keeps its texts in the desktop code page.
std::string PathText(const std::filesystem::path& path) {
    return FromUtf8(path.string());
}

// The whole file.
Bytes ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream stream{file, std::ios::binary};
    if (!stream) throw Exception{Format("Не удается открыть файл \"%s\""_cp, PathText(file))};
    const std::string content{std::istreambuf_iterator<char>{stream}, {}};
    if (stream.bad()) throw Exception{Format("Не удается прочитать файл \"%s\""_cp, PathText(file))};
    const ByteView bytes = AsBytes(content);
    return Bytes{bytes.begin(), bytes.end()};
}

// The file's format, or the not-valid text of the type.
std::string RequireFormat(std::int32_t type, const std::filesystem::path& file) {
    const std::string format = DetectMediaFormat(type, file);
    if (format.empty()) throw Exception{Format(TextsOf(type).notValid, PathText(file))};
    return format;
}

}  // namespace

std::int32_t MediaImageIndex(std::int32_t mediaType, std::int32_t fallback) {
    return mediaType == 1 ? 24 : mediaType == 2 ? 26 : fallback;
}

std::string DetectMediaFormat(std::int32_t mediaType, const std::filesystem::path& file) {
    if (mediaType == 1) return DetectPictureFileFormat(file);
    if (mediaType == 2) return DetectSoundFile(file).extension;
    return {};
}

// The list.

TMediaListItem::TMediaListItem() {
    SetItemType(item_type::kMediaList);
    TDataTreeCapabilities capabilities = GetCapabilities();
    for (const TDataTreeCapability bit :
         {TDataTreeCapability::HasChildren, TDataTreeCapability::Paste, TDataTreeCapability::Print,
          TDataTreeCapability::Export, TDataTreeCapability::ItemsCount, TDataTreeCapability::DeleteItems,
          TDataTreeCapability::DuplicateItems, TDataTreeCapability::CutItems, TDataTreeCapability::CopyItems}) {
        capabilities.Include(bit);
    }
    SetCapabilities(capabilities);
    SetMediaType(0);
}

void TMediaListItem::SetMediaType(std::int32_t type) {
    TCustomMediaItem::SetMediaType(type);
    SetItemName(TextsOf(MediaType()).name);
    SetItemDescription(TextsOf(MediaType()).description);
}

std::string TMediaListItem::GetCaption() const {
    return GetProjectName() + " - " + GetDisplayName();
}

std::int32_t TMediaListItem::GetImageIndex() const {
    return TextsOf(MediaType()).listImage;
}

std::string TMediaListItem::GetEmptyText() const {
    if (Error()) return ErrorText();
    if (!ItemsLoaded()) return std::string{TextsOf(MediaType()).loading};
    return std::string{TextsOf(MediaType()).empty};
}

TDataSet* TMediaListItem::ListDataSet() {
    if (!ItemsLoaded()) return nullptr;
    TVelServerModule* const module = GetServerModule();
    if (module == nullptr) return nullptr;
    TClientDataSet2& view = Media(*module).GetDetailDataSet(TClientDataSet2::kViewDetail);
    const std::string filter = "MEDIA_TYPE=" + std::to_string(MediaType());
    if (view.Filter() != filter) view.SetFilter(filter);
    view.SetFiltered(true);
    return &view;
}

std::string_view TMediaListItem::LoadErrorFormat() const {
    return TextsOf(MediaType()).errorState;
}

ListLoadMessages TMediaListItem::LoadMessages() const {
    return {TextsOf(MediaType()).load, TextsOf(MediaType()).reload};
}

void TMediaListItem::LoadRecords(TVelServerModule& module) {
    module.RefreshDataSet(Media(module));
    TClientDataSet2 rows;
    rows.CloneCursor(Media(module), /*reset=*/true);
    rows.SetFilter("MEDIA_TYPE=" + std::to_string(MediaType()));
    rows.SetFiltered(true);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        Claim<TMediaItem>(IntegerOf(rows, "MEDIA_ID"))->Assign(rows);
    }
}

TMediaItem* TMediaListItem::FindOrAddMedia(const TDataSet& rows) {
    if (IntegerOf(rows, "MEDIA_TYPE") != MediaType()) return nullptr;
    return AdoptRecord<TMediaItem>(IntegerOf(rows, "MEDIA_ID"), rows, [](TMediaItem&) {});
}

void TMediaListItem::HandleChange(const ChangeNotice& notice) {
    const std::int32_t id = notice.itemId;
    const auto reload = [this] { LoadItems(false, true, false); };
    switch (notice.changeCode) {
        case kMediaChanged:
            if (id == 0) {
                reload();
                Changed(false);
            } else if (auto* const item = dynamic_cast<TMediaItem*>(FindChildById(id));
                       item != nullptr && notice.dataSet != nullptr) {
                item->Assign(*notice.dataSet);
                SortItems(false);
            }
            break;
        case kMediaAdded:
            if (id == 0) {
                reload();
            } else if (ItemsLoaded() && notice.dataSet != nullptr && FindOrAddMedia(*notice.dataSet) != nullptr) {
                SortItems(false);
            }
            break;
        case kMediaDeleted:
            if (id == 0) {
                reload();
            } else if (TWorkbenchTreeItem* const item = FindChildById(id)) {
                ReleaseItem(*item);
            }
            break;
        default: break;
    }
}

TMediaItem* TMediaListItem::AddMediaFile(std::int32_t mediaType, const std::filesystem::path& file) {
    const WaitCursor wait;
    const std::int32_t id = ReportingAbort(*this, TextsOf(MediaType()).addFailed, [&] {
        const std::string format = RequireFormat(mediaType, file);
        const Bytes bytes = ReadWholeFile(file);
        return ServerModule().NewMedia(mediaType, PathText(file.stem()), bytes, format);
    });
    return ItemsLoaded() ? dynamic_cast<TMediaItem*>(FindChildById(id)) : nullptr;
}

bool TMediaListItem::AddDroppedFile(const std::filesystem::path& file) {
    const WaitCursor wait;
    try {
        const std::string format = RequireFormat(MediaType(), file);
        const Bytes bytes = ReadWholeFile(file);
        ServerModule().NewMedia(MediaType(), PathText(file.stem()), bytes, format);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TMediaListItem::DeleteItems(const TStringList& rows) {
    const std::size_t count = rows.Count();
    if (count == 0) return;
    const MediaTexts& texts = TextsOf(MediaType());
    const std::string question =
        count < 2 ? std::string{texts.deleteOne} : Format(texts.deleteSeveral, static_cast<int>(count));
    if (AskYesNo(*this, question)) DeleteMedia(rows);
}

void TMediaListItem::DeleteMedia(const TStringList& rows) {
    const std::vector<TBookmark> bookmarks = RowBookmarks(rows);
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& media = Media(module);
    const MediaTexts& texts = TextsOf(MediaType());
    std::vector<std::int32_t> deleted;
    const bool done =
        Reporting(*this, ByCount(bookmarks.size(), texts.deleteFailedOne, texts.deleteFailedSeveral), [&] {
            try {
                for (const TBookmark bookmark : bookmarks) {
                    media.GotoBookmark(bookmark);
                    deleted.push_back(IntegerOf(media, "MEDIA_ID"));
                    media.Delete();
                }
            } catch (...) {
                media.CancelUpdates();
                throw;
            }
            ApplyOrCancel(media);
        });
    if (!done) return;
    for (const std::int32_t id : deleted) module.PurgeMedia(id, MediaType());
    NotifyChange(module, media, kMediaDeleted, 0, 0);
}

std::vector<TMenuItem> TMediaListItem::GetPopupMenu() {
    const std::string_view menu = TextsOf(MediaType()).listMenu;
    return menu.empty() ? std::vector<TMenuItem>{} : ModulePopupMenu(menu);
}

std::vector<TMenuItem> TMediaListItem::GetMainMenu(IDataTreeView* view) {
    const std::string_view menu = TextsOf(MediaType()).listMainMenu;
    return menu.empty() ? std::vector<TMenuItem>{} : ModuleMainMenu(menu, view);
}

// One medium.

TMediaItem::TMediaItem() {
    SetItemType(item_type::kMedia);
    TDataTreeCapabilities capabilities = TWorkbenchTreeItem::GetCapabilities();
    for (const TDataTreeCapability bit :
         {TDataTreeCapability::Delete, TDataTreeCapability::Rename, TDataTreeCapability::Duplicate,
          TDataTreeCapability::Cut, TDataTreeCapability::Copy, TDataTreeCapability::ShowDescription}) {
        capabilities.Include(bit);
    }
    capabilities.Exclude(TDataTreeCapability::HasChildren);
    SetCapabilities(capabilities);
}

TDataSet* TMediaItem::GetDataSet() {
    TVelServerModule* const module = ConnectedServerModule();
    if (module == nullptr) return nullptr;
    TClientDataSet2& view = Media(*module).GetDetailDataSet(TClientDataSet2::kViewDetail);
    const std::string filter = "MEDIA_ID=" + std::to_string(ItemId());
    if (view.Filter() != filter) view.SetFilter(filter);
    view.SetFiltered(true);
    return &view;
}

void TMediaItem::Assign(const TDataSet& rows) {
    if (IntegerOf(rows, "MEDIA_ID") != ItemId()) return;
    BeginUpdate();
    const ScopeExit end{[this] { EndUpdate(); }};
    SetItemNo(IntegerOf(rows, "MEDIA_NO"));
    SetItemName(TextOf(rows, "MEDIA_NAME"));
    SetItemDescription(TextOf(rows, "DESCRIPTION"));
    SetMediaType(IntegerOf(rows, "MEDIA_TYPE"));
    fileExt_ = TextOf(rows, "FILE_EXT");
}

void TMediaItem::RenameItem(std::string_view newName) {
    const WaitCursor wait;
    ReportingAbort(*this, TextsOf(MediaType()).renameFailed, [&] {
        TVelServerModule& module = ServerModule();
        EditRow(Media(module), "MEDIA_ID", ItemId(), TextsOf(MediaType()).missing,
                [&](TDataSet& row) { row.FieldByName("MEDIA_NAME").SetValue(std::string{newName}); });
        NotifyChange(module, Media(module), kMediaChanged, 0, ItemId());
    });
}

void TMediaItem::DeleteItem() {
    if (AskYesNo(*this, std::string{TextsOf(MediaType()).deleteOne})) DeleteMedia();
}

void TMediaItem::DeleteMedia() {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    const std::int32_t id = ItemId();
    if (!Reporting(*this, TextsOf(MediaType()).deleteFailedOne, [&] { DeleteRow(Media(module), "MEDIA_ID", id); })) {
        return;
    }
    module.PurgeMedia(id, MediaType());
    NotifyChange(module, Media(module), kMediaDeleted, 0, id);
}

void TMediaItem::Duplicate() {
    const WaitCursor wait;
    ReportingAbort(*this, TextsOf(MediaType()).duplicateFailed,
                   [&] { return ServerModule().CopyMedia(0, ItemId(), MediaType()); });
}

void TMediaItem::ReplaceFromFile(const std::filesystem::path& file) {
    const WaitCursor wait;
    ReportingAbort(*this, TextsOf(MediaType()).replaceFailed, [&] {
        const std::string format = RequireFormat(MediaType(), file);
        const Bytes bytes = ReadWholeFile(file);
        TVelServerModule& module = ServerModule();
        EditRow(Media(module), "MEDIA_ID", ItemId(), TextsOf(MediaType()).missing, [&](TDataSet& row) {
            row.FieldByName("FILE_EXT").SetValue(format);
            row.FieldByName("FILE_DATA").SetValue(Variant{VarBytes{bytes}});
            row.FieldByName("FILE_SIZE").SetValue(static_cast<std::int32_t>(bytes.size()));
            row.FieldByName("FILE_CRC32").SetValue(static_cast<std::int32_t>(Crc32(bytes)));
        });
        NotifyChange(module, Media(module), kMediaChanged, 0, ItemId());
        // Open designers draw the new content at once.
        NotifyDesignEvent(kEveryChannel, DesignEvent::SchemeReloaded);
    });
}

void TMediaItem::SaveToFile(const std::filesystem::path& file) {
    const WaitCursor wait;
    ReportingAbort(*this, TextsOf(MediaType()).saveFailed, [&] {
        TClientDataSet2& media = Media(ServerModule());
        if (!media.Locate("MEDIA_ID", ItemId())) throw Exception{std::string{TextsOf(MediaType()).missing}};
        const VarBytes bytes = media.FieldByName("FILE_DATA").Value().AsBytes();
        std::ofstream stream{file, std::ios::binary | std::ios::trunc};
        if (!stream) throw Exception{Format("Не удается создать файл \"%s\""_cp, PathText(file))};
        stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        stream.close();
        if (!stream) throw Exception{Format("Не удается записать файл \"%s\""_cp, PathText(file))};
    });
}

std::vector<TMenuItem> TMediaItem::GetPopupMenu() {
    const std::string_view menu = TextsOf(MediaType()).itemMenu;
    return menu.empty() ? std::vector<TMenuItem>{} : ModulePopupMenu(menu);
}

std::vector<TMenuItem> TMediaItem::GetMainMenu(IDataTreeView* view) {
    const std::string_view menu = TextsOf(MediaType()).itemMainMenu;
    return menu.empty() ? std::vector<TMenuItem>{} : ModuleMainMenu(menu, view);
}

// The file commands.

namespace {

TWorkbenchTreeItem* Current(ITreeCommandTarget& target) {
    return target.CurrentItem(ITreeCommandTarget::kFocusedOnly | ITreeCommandTarget::kShownFallback);
}

// The dialog's filter from a store's: its entries, then the preselected all-media entry.
template <class Filter>
void SetOpenFilter(TTreeAction& action, const Filter& filter) {
    action.Dialog.filter = filter.text;
    action.Dialog.filterIndex = std::max(1, filter.rows - 1);
}

class TNewMedia : public TTreeAction {
public:
    explicit TNewMedia(std::int32_t type) : type_{type} {}
    bool HandlesTarget(ITreeCommandTarget& target) override { return List(target) != nullptr; }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TMediaListItem* const list = List(target);
        type_ == 1 ? SetOpenFilter(*this, GetPictureFileFilter()) : SetOpenFilter(*this, GetSoundFileFilter());
        TFileDialog dialog = Dialog;
        dialog.picturePreview = type_ == 1;
        std::vector<std::filesystem::path> files;
        if (!Dialogs().ChooseFiles(dialog, files)) return;
        TMediaItem* last = nullptr;
        for (const std::filesystem::path& file : files) last = list->AddMediaFile(type_, file);
        if (last != nullptr) target.SelectItem(*last);
    }

private:
    // The list of the type, the list of a medium of the type, or the libraries item's list of the type.
    TMediaListItem* List(ITreeCommandTarget& target) const {
        TWorkbenchTreeItem* const item = Current(target);
        if (auto* const list = dynamic_cast<TMediaListItem*>(item)) return list->MediaType() == type_ ? list : nullptr;
        if (auto* const media = dynamic_cast<TMediaItem*>(item)) {
            auto* const list = dynamic_cast<TMediaListItem*>(media->ParentItem());
            return list != nullptr && list->MediaType() == type_ ? list : nullptr;
        }
        if (item == nullptr || item->ItemType() != item_type::kLibraries) return nullptr;
        item->LoadItems(false, false, false);
        for (TDataTreeItem* const child : item->Items()) {
            if (auto* const list = dynamic_cast<TMediaListItem*>(child);
                list != nullptr && list->MediaType() == type_) {
                return list;
            }
        }
        return nullptr;
    }
    std::int32_t type_;
};

class TMediaFileAction : public TTreeAction {
public:
    TMediaFileAction(std::int32_t type, bool save) : type_{type}, save_{save} {}
    bool HandlesTarget(ITreeCommandTarget& target) override { return save_ || Medium(target) != nullptr; }
    void UpdateTarget(ITreeCommandTarget& target) override {
        Visible = true;
        Enabled = save_ || Medium(target) != nullptr;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TMediaItem* const medium = Medium(target);
        if (medium == nullptr) return;
        TFileDialog dialog = Dialog;
        dialog.picturePreview = type_ == 1;
        if (save_) {
            // Both save commands name a file that need not exist yet.
            dialog.kind = TFileDialog::Kind::Save;
            const std::string filter =
                type_ == 1 ? GetPictureFilterByExt(medium->FileExt()) : GetSoundFilterByExt(medium->FileExt());
            dialog.filter = filter.empty() ? std::string{"Все файлы (*.*)|*.*"_cp} : filter;
            dialog.defaultExt = medium->FileExt();
            dialog.fileName = ToUtf8(medium->ItemName());
        } else {
            const auto filter = type_ == 1 ? GetPictureFileFilter().text : GetSoundFileFilter().text;
            const int rows = type_ == 1 ? GetPictureFileFilter().rows : GetSoundFileFilter().rows;
            dialog.filter = filter;
            dialog.filterIndex = std::max(1, rows - 1);
        }
        if (!Dialogs().ChooseFile(dialog)) return;
        save_ ? medium->SaveToFile(dialog.fileName) : medium->ReplaceFromFile(dialog.fileName);
    }

private:
    TMediaItem* Medium(ITreeCommandTarget& target) const {
        auto* const medium = dynamic_cast<TMediaItem*>(Current(target));
        return medium != nullptr && medium->MediaType() == type_ ? medium : nullptr;
    }
    std::int32_t type_;
    bool save_;
};

template <class T, class... Args>
void Register(std::string_view name, Args... args) {
    RegisterTreeActionClass(name, [=] { return std::make_unique<T>(args...); });
}

}  // namespace

void RegisterMediaBranch() {
    RegisterTreeItemClass(item_type::kMediaList, [](TWorkbenchTreeItem& parent, int variant) -> TWorkbenchTreeItem* {
        auto* const list = TDataTreeItem::Create<TMediaListItem>(&parent);
        list->SetMediaType(variant);
        return list;
    });
    Register<TNewMedia>("TNewImage", 1);
    Register<TNewMedia>("TNewSound", 2);
    Register<TMediaFileAction>("TReplaceImage", 1, false);
    Register<TMediaFileAction>("TReplaceSound", 2, false);
    Register<TMediaFileAction>("TSaveImage", 1, true);
    Register<TMediaFileAction>("TSaveSound", 2, true);
}

}  // namespace velmora
