// The project's images and sounds in the tree: a list of each kind among the libraries, whose items hold whole files,
// and the commands that add media from files, replace a medium's content from a file and write it to a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/workbench/server/field_lines.h"
#include "desktop/workbench/tree/source/tree_item.h"
#include "platform/base/string_list.h"

namespace velmora {

class TMediaItem;

// 24 for an image, 26 for a sound, else the fallback.
std::int32_t MediaImageIndex(std::int32_t mediaType, std::int32_t fallback);

// The media type that lists and items share: 0 other files, 1 images, 2 sounds; anything above 2 is 0.
class TCustomMediaItem {
public:
    virtual ~TCustomMediaItem() = default;
    virtual void SetMediaType(std::int32_t type) { mediaType_ = type > 2 || type < 0 ? 0 : type; }
    std::int32_t MediaType() const { return mediaType_; }

private:
    std::int32_t mediaType_ = 0;
};

class TMediaListItem : public TWorkbenchListItem, public TCustomMediaItem {
    VELMORA_CLASS(TMediaListItem, TWorkbenchListItem)

    TMediaListItem();

    void SetMediaType(std::int32_t type) override;
    bool CanCopy() const override { return ItemsLoaded() && GetItemCount() > 0; }
    bool CanPaste() const override;
    TDataSet* ListDataSet() override;
    std::string GetCaption() const override;
    std::int32_t GetImageIndex() const override;
    std::string GetEmptyText() const override;
    void CopyToClipboard() override;
    void CopyItems(const TStringList& rows) override;
    void CutItems(const TStringList& rows) override;
    void DeleteItems(const TStringList& rows) override;
    int DuplicateItems(const TStringList& rows) override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;
    std::vector<TMenuItem> GetPopupMenu() override;
    void PasteFromClipboard() override;

    // The records of the rows with their content, and their paste into this list under new ids.
    FieldLines WritePayload(const TStringList& rows);
    void PastePayload(const FieldLines& lines);

    // A medium of the type from the file, named as the file without folder and extension; null when the list has
    // not loaded it.
    TMediaItem* AddMediaFile(std::int32_t mediaType, const std::filesystem::path& file);
    // A file dropped on the list, as a medium of the list's type; one that fails is left out without a message.
    bool AddDroppedFile(const std::filesystem::path& file);
    void DeleteMedia(const TStringList& rows);

protected:
    std::string_view LoadErrorFormat() const override;
    ListLoadMessages LoadMessages() const override;
    void LoadRecords(TVelServerModule& module) override;
    void HandleChange(const ChangeNotice& notice) override;

private:
    TMediaItem* FindOrAddMedia(const TDataSet& rows);
};

class TMediaItem : public TWorkbenchTreeItem, public TCustomMediaItem {
    VELMORA_CLASS(TMediaItem, TWorkbenchTreeItem)

    TMediaItem();

    TDataSet* GetDataSet() override;
    std::string GetEmptyText() const override { return RowsEmptyText(TWorkbenchTreeItem::GetEmptyText()); }
    std::int32_t GetImageIndex() const override { return MediaImageIndex(MediaType(), 15); }
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void DeleteItem() override;
    void Duplicate() override;
    void RenameItem(std::string_view newName) override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;
    std::vector<TMenuItem> GetPopupMenu() override;

    void Assign(const TDataSet& rows);
    const std::string& FileExt() const { return fileExt_; }
    void DeleteMedia();
    // The content and format from the file; the name stays.
    void ReplaceFromFile(const std::filesystem::path& file);
    // Writes the stored bytes to the file, replacing one that is there.
    void SaveToFile(const std::filesystem::path& file);

private:
    std::string fileExt_;
};

// The format extension of the file for the media type, or "" when it is none of the formats the stores know.
std::string DetectMediaFormat(std::int32_t mediaType, const std::filesystem::path& file);

void RegisterMediaBranch();

}  // namespace velmora
