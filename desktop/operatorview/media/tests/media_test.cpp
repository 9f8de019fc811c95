#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <fstream>

#include "core/digest/crc.h"
#include "core/shm/blob_area.h"
#include "desktop/operatorview/media/image_store.h"
#include "desktop/operatorview/media/sound_store.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

constexpr int kRows = 8;
constexpr int kAreaSize = 64 * 1024;

std::string PngFile(QColor color) {
    QImage image{6, 4, QImage::Format_RGB32};
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer{&bytes};
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A MEDIA table and its blob area as a runtime lays them out.
class MediaTables {
public:
    MediaTables() : rows_(kRows), memory_(kAreaSize) {
        BmInit(Area(), kAreaSize, kRows);
        tables.media = rows_;
        tables.mediaBlobs = Area();
    }

    // The row keeps the file's true size and CRC unless told otherwise.
    MediaRecord& Add(int rowNo, std::int32_t id, std::string_view ext, const std::string& file) {
        MediaRecord& row = rows_[rowNo];
        row.mediaNo = rowNo;
        row.mediaId = id;
        row.idno = 1;
        row.mediaName = Format("media%d", id);
        row.fileExt = ext;
        row.fileSize = static_cast<std::int32_t>(file.size());
        row.fileCrc32 = Crc32(AsBytes(file));
        BmDelete(Area(), rowNo);
        BmInsert(Area(), rowNo, AsBytes(file));
        return row;
    }

    TablePointers tables;

private:
    BmArea* Area() { return reinterpret_cast<BmArea*>(memory_.data()); }

    std::vector<MediaRecord> rows_;
    std::vector<std::byte> memory_;
};

struct JournalLine {
    int level;
    std::string text;
};

class ImageStore : public testing::Test {
protected:
    ImageStore() {
        store->SetJournal([this](int level, std::string_view text) { journal.push_back({level, std::string{text}}); });
        media.Add(1, 40, "png", PngFile(Qt::red));
        media.Add(2, 41, "png", PngFile(Qt::blue)).fileSize = 3;
        store->ConfigurationLoaded(&media.tables);
    }

    MimicHost host;
    MediaTables media;
    Owned<TMsImageStore> store{New<TMsImageStore>(nullptr)};
    std::vector<JournalLine> journal;
};

}  // namespace

TEST_F(ImageStore, LoadsCheckedPicturesAndJournalsTheOthers) {
    TImageStoreItem* const red = store->GetImage(40);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->idno, 1);
    EXPECT_EQ(PixelToRgb(red->Base().Source().Pixel(0, 0)), (TRgb{255, 0, 0}));
    EXPECT_TRUE(journal.empty());

    EXPECT_TRUE(store->GetImage(41)->Base().Source().Empty());
    EXPECT_TRUE(store->GetImage(77)->Base().Source().Empty());
    EXPECT_TRUE(store->GetImage(0)->Base().Source().Empty());
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].level, 4);
    EXPECT_EQ(journal[0].text, Format("Ошибка загрузки изображения \"media41\" (ИД 41). "
                                      "Неправильный размер файла изображения (%d байт, требуется 3 байт)"_cp,
                                      PngFile(Qt::blue).size()));
    EXPECT_EQ(journal[1].level, 10);
    EXPECT_EQ(journal[1].text, "Изображение 77 не найдено в таблице изображений"_cp);
}

TEST_F(ImageStore, OnlyAPictureWhoseRevisionChangedIsLoadedAgain) {
    media.Add(3, 42, "png", PngFile(Qt::green));
    store->ConfigurationLoaded(&media.tables);
    ASSERT_NE(store->GetImage(40), nullptr);
    ASSERT_NE(store->GetImage(42), nullptr);
    EXPECT_TRUE(store->GetImage(43)->Base().Source().Empty());  // no row yet
    media.Add(1, 40, "png", PngFile(Qt::yellow)).idno = 2;
    media.Add(4, 40, "png", PngFile(Qt::black)).idno = 3;  // a later row of the same id is never read
    media.Add(5, 43, "png", PngFile(Qt::cyan));
    store->ConfigurationLoaded(&media.tables);
    store->InvalidateChangedImages();
    EXPECT_EQ(store->IndexOfId(40), -1);
    EXPECT_EQ(store->IndexOfId(43), -1);
    EXPECT_GE(store->IndexOfId(42), 0);
    TImageStoreItem* const yellow = store->GetImage(40);
    EXPECT_EQ(yellow->idno, 2);
    EXPECT_EQ(PixelToRgb(yellow->Base().Source().Pixel(0, 0)), (TRgb{255, 255, 0}));
    EXPECT_EQ(PixelToRgb(store->GetImage(43)->Base().Source().Pixel(0, 0)), (TRgb{0, 255, 255}));
}
