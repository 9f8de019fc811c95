// Media through the clipboard: the records of a list's rows or of one item with their whole content, pasted as they
// are into this project or another under new ids.
#include "desktop/common/datagrid/db_grid.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/editing/payload.h"
#include "desktop/workbench/tree/media/media_items.h"
#include "platform/base/wait_cursor.h"

namespace velmora {
namespace {

constexpr int kMediaAdded = 172;

// What differs between other files, images and sounds.
struct MediaKind {
    TransferKind kind;
    std::string_view countKey, section;
    std::string_view copyOne, copySeveral, copyList, duplicateSeveral, paste, missing;
};
constexpr MediaKind kKinds[] = {
    {TransferKind::Media, "FileCount", "File", "Не удается скопировать мультимедиа файл в буфер обмена:\r\r%s."_cp,
     "Не удается скопировать мультимедиа файлы в буфер обмена:\r\r%s."_cp,
     "Не удается скопировать список мультимедиа файлов в буфер обмена:\r\r%s."_cp,
     "Не удается дублировать мультимедиа файлы:\r\r%s"_cp,
     "Не удается вставить мультимедиа файл из буфера обмена:\r\r%s."_cp,
     "Мультимедиа файл не существует.\rВозможно, он удален другим пользователем"_cp},
    {TransferKind::Image, "ImageCount", "Image", "Не удается скопировать изображение в буфер обмена:\r\r%s."_cp,
     "Не удается скопировать изображения в буфер обмена:\r\r%s."_cp,
     "Не удается скопировать список изображений в буфер обмена:\r\r%s."_cp,
     "Не удается дублировать изображения:\r\r%s"_cp, "Не удается вставить изображение из буфера обмена:\r\r%s."_cp,
     "Изображение не существует.\rВозможно, оно удалено другим пользователем"_cp},
    {TransferKind::Sound, "SoundCount", "Sound", "Не удается скопировать звук в буфер обмена:\r\r%s."_cp,
     "Не удается скопировать звуки в буфер обмена:\r\r%s."_cp,
     "Не удается скопировать список звуков в буфер обмена:\r\r%s."_cp, "Не удается дублировать звуки:\r\r%s"_cp,
     "Не удается вставить звук из буфера обмена:\r\r%s."_cp,
     "Звук не существует.\rВозможно, он удален другим пользователем"_cp},
};
constexpr std::string_view kDuplicateOne[] = {"Не удается дублировать мультимедиа файл:\r\r%s"_cp,
                                              "Не удается дублировать изображение:\r\r%s"_cp,
                                              "Не удается дублировать звук:\r\r%s"_cp};

const MediaKind& KindOf(const TCustomMediaItem& item) {
    return kKinds[item.MediaType()];
}

// The records at the bookmarks of CFG_MEDIA, numbered from 1; media refer to nothing, so no lists follow.
FieldLines MediaPayload(TVelServerModule& module, const MediaKind& kind, const std::vector<TBookmark>& rows) {
    TClientDataSet2& media = module.DataSet("CFG_MEDIA");
    FieldLines lines;
    module.WriteHeaderSection(kind.kind, lines);
    lines.push_back(std::string{kind.countKey} + '=' + std::to_string(rows.size()));
    int written = 0;
    for (const TBookmark bookmark : rows) {
        media.GotoBookmark(bookmark);
        module.WriteRecordSection(media, PayloadReader::Numbered(kind.section, ++written), lines);
    }
    return lines;
}

}  // namespace

bool TMediaListItem::CanPaste() const {
    if (!TWorkbenchListItem::CanPaste()) return false;
    TVelServerModule* const module = const_cast<TMediaListItem*>(this)->GetServerModule();
    return module != nullptr && module->ClipboardHasFormat(KindOf(*this).kind);
}

FieldLines TMediaListItem::WritePayload(const TStringList& rows) {
    return MediaPayload(ServerModule(), KindOf(*this), RowBookmarks(rows));
}

void TMediaListItem::CopyToClipboard() {
    const MediaKind& kind = KindOf(*this);
    ReportingAbort(*this, kind.copyList, [&] {
        const WaitCursor wait;
        TVelServerModule& module = ServerModule();
        TClientDataSet2 rows;
        rows.CloneCursor(module.DataSet("CFG_MEDIA"), /*reset=*/true);
        rows.SetFilter("MEDIA_TYPE=" + std::to_string(MediaType()));
        rows.SetFiltered(true);
        std::vector<TBookmark> found;
        for (rows.First(); !rows.Eof(); rows.Next()) found.push_back(rows.GetBookmark());
        module.SetClipboardLines(kind.kind, MediaPayload(module, kind, found));
    });
}

void TMediaListItem::CopyItems(const TStringList& rows) {
    const MediaKind& kind = KindOf(*this);
    ReportingAbort(*this, ByCount(rows.Count(), kind.copyOne, kind.copySeveral), [&] {
        const WaitCursor wait;
        ServerModule().SetClipboardLines(kind.kind, WritePayload(rows));
    });
}

void TMediaListItem::CutItems(const TStringList& rows) {
    CopyItems(rows);
    DeleteMedia(rows);
}

int TMediaListItem::DuplicateItems(const TStringList& rows) {
    ReportingAbort(*this, ByCount(rows.Count(), kDuplicateOne[MediaType()], KindOf(*this).duplicateSeveral), [&] {
        const WaitCursor wait;
        PastePayload(WritePayload(rows));
    });
    return 0;
}

void TMediaListItem::PasteFromClipboard() {
    ReportingAbort(*this, KindOf(*this).paste, [&] {
        const WaitCursor wait;
        FieldLines lines;
        if (ServerModule().GetClipboardLines(lines)) PastePayload(lines);
    });
}

void TMediaListItem::PastePayload(const FieldLines& lines) {
    const MediaKind& kind = KindOf(*this);
    const PayloadReader payload{lines};
    const int count = payload.Integer("Header", kind.countKey, 0);
    if (count <= 0) return;
    TVelServerModule& module = ServerModule();
    module.OpenProject();
    TClientDataSet2& media = module.DataSet("CFG_MEDIA");
    module.RefreshDataSet(media);
    {
        ProjectTransaction transaction{module};
        const std::vector<std::int32_t> ids = NewRecordIds(module, "PROC_NEW_MEDIA_ID", count);
        for (int i = 1; i <= count; ++i) {
            FieldLines row = payload.Section(PayloadReader::Numbered(kind.section, i));
            SetFieldLine(row, "CONFIG_ID", "1");
            SetFieldLine(row, "MEDIA_NO", "0");
            module.InsertMedia(ids[i - 1], row);
        }
        transaction.Apply(media);
        transaction.Commit();
    }
    NotifyChange(module, media, kMediaAdded, 0, 0);
}

void TMediaItem::CopyToClipboard() {
    const MediaKind& kind = KindOf(*this);
    ReportingAbort(*this, kind.copyOne, [&] {
        const WaitCursor wait;
        TVelServerModule& module = ServerModule();
        TClientDataSet2& media = module.DataSet("CFG_MEDIA");
        if (!media.Locate("MEDIA_ID", ItemId())) throw Exception{std::string{kind.missing}};
        module.SetClipboardLines(kind.kind, MediaPayload(module, kind, {media.GetBookmark()}));
    });
}

void TMediaItem::CutToClipboard() {
    CopyToClipboard();
    DeleteMedia();
}

}  // namespace velmora
