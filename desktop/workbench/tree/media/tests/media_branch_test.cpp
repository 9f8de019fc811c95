// Image and sound lists over the real project server: a file added, written back byte for byte, replaced in place,
// and refused when it is no picture.
#include <fstream>

#include "desktop/designer/model/notify_center.h"
#include "desktop/mimic/media/image_store.h"
#include "desktop/workbench/tree/branches/register_branches.h"
#include "desktop/workbench/tree/media/media_items.h"
#include "desktop/workbench/tree/registration.h"
#include "desktop/workbench/tree/tests/tree_fixture.h"
#include "platform/components/component.h"
#include "platform/controls/graphics/bitmap.h"
#include "platform/controls/graphics/canvas_device.h"
#include "platform/controls/graphics/text_metrics.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A short PCM sound: 8 kHz, 8 bits, mono, with the level given.
std::string TinyWav(std::uint8_t level, int samples = 800) {
    const auto le = [](std::uint32_t value, int bytes) {
        std::string text;
        for (int i = 0; i < bytes; ++i) text += static_cast<char>((value >> (8 * i)) & 0xFF);
        return text;
    };
    std::string wav = "RIFF" + le(36 + samples, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) +
                      le(8000, 4) + le(1, 2) + le(8, 2) + "data" + le(samples, 4);
    wav.append(static_cast<std::size_t>(samples), static_cast<char>(level));
    return wav;
}

void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream{file, std::ios::binary} << bytes;
}

std::string Read(const std::filesystem::path& file) {
    std::ifstream stream{file, std::ios::binary};
    return {std::istreambuf_iterator<char>{stream}, {}};
}

class MediaBranch : public TreeTest {
protected:
    MediaBranch() { RegisterProjectTreeBranches(); }
    ~MediaBranch() override { FreeReleasedComponents(); }

    TMediaListItem& List(std::int32_t type) {
        TProjectItem& item = OpenProject();
        for (TDataTreeItem* const child : item.Items()) {
            if (child->ItemType() != item_type::kLibraries) continue;
            child->LoadItems(false, false, false);
            for (TDataTreeItem* const list : child->Items()) {
                if (auto* const media = dynamic_cast<TMediaListItem*>(list);
                    media != nullptr && media->MediaType() == type) {
                    media->LoadItems(false, false, false);
                    return *media;
                }
            }
        }
        throw std::runtime_error{"no media list"};
    }

    ScratchFolder folder;
};

TEST_F(MediaBranch, AStoredSoundIsWrittenToAFileByteForByteAndKeepsItsNameWhenAReplacementIsRefused) {
    TMediaListItem& sounds = List(2);
    EXPECT_EQ(sounds.GetDisplayName(), "Звуки"_cp);
    const std::string bytes = TinyWav(0x40);
    const std::int32_t id = sounds.GetServerModule()->NewMedia(2, "alarm", AsBytes(bytes), "wav");
    auto* const sound = dynamic_cast<TMediaItem*>(sounds.FindChildById(id));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetItemName(), "alarm");
    EXPECT_EQ(sound->FileExt(), "wav");
    EXPECT_EQ(sound->GetImageIndex(), 26);
    sound->SaveToFile(folder / "back.wav");
    EXPECT_EQ(Read(folder / "back.wav"), bytes);

    Write(folder / "noise.wav", "no sound at all");
    EXPECT_THROW(sound->ReplaceFromFile(folder / "noise.wav"), EAbort);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("Не удается заменить звук:\r\r"_cp)) << errors[0];
    sound->SaveToFile(folder / "back.wav");
    EXPECT_EQ(Read(folder / "back.wav"), bytes) << "nothing was written";
}

// Answers every file dialog with one file, and keeps the dialog it was shown.
class OneFileDialogs : public TDialogService {
public:
    explicit OneFileDialogs(std::filesystem::path file) : file_{std::move(file)}, previous_{InstallDialogs(this)} {}
    ~OneFileDialogs() override { InstallDialogs(previous_); }
    bool ChooseFile(TFileDialog& dialog) override {
        shown.push_back(dialog);
        dialog.fileName = file_;
        return true;
    }
    std::vector<TFileDialog> shown;

private:
    std::filesystem::path file_;
    TDialogService* previous_;
};

TEST_F(MediaBranch, SavingASoundAsksForANewFileNamedAfterTheSound) {
    RegisterProjectTreeClasses();
    TMediaListItem& sounds = List(2);
    const std::string bytes = TinyWav(0x20);
    const std::int32_t id = sounds.GetServerModule()->NewMedia(2, "siren", AsBytes(bytes), "wav");
    auto* const sound = dynamic_cast<TMediaItem*>(sounds.FindChildById(id));
    ASSERT_NE(sound, nullptr);
    OneFileDialogs dialogs{folder / "new.wav"};
    const std::vector<TMenuItem> menu = sound->GetPopupMenu();
    const auto save = std::ranges::find(menu, std::string{"&Сохранить звук..."_cp}, &TMenuItem::caption);
    ASSERT_NE(save, menu.end());
    save->onClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, TFileDialog::Kind::Save);
    EXPECT_EQ(dialogs.shown[0].fileName, "siren");
    EXPECT_EQ(dialogs.shown[0].defaultExt, "wav");
    EXPECT_FALSE(dialogs.shown[0].picturePreview);
    EXPECT_EQ(Read(folder / "new.wav"), bytes);
}

// Decodes any block that starts as a bitmap file, so that the image list's format check has a decoder.
class BitmapSignatures : public IGraphicsService {
public:
    BitmapSignatures() : previous_{InstallGraphics(this)} {}
    ~BitmapSignatures() override { InstallGraphics(previous_); }
    const TFontMetrics& Metrics(const TFontData&) override { return metrics_; }
    std::unique_ptr<ICanvasDevice> OpenBitmap(TBitmap&, double) override { return nullptr; }
    TBitmap DecodeImage(ByteView file, std::optional<TSize>) override {
        return file.size() > 2 && file[0] == std::byte{0x42} && file[1] == std::byte{0x4D} ? TBitmap{1, 1, clWhite}
                                                                                           : TBitmap{};
    }

private:
    IGraphicsService* previous_;
    TFontMetrics metrics_{};
};

TEST_F(MediaBranch, AFileKeepsItsCyrillicNameAndAReplacementKeepsItsIdAndNameAndRepaintsOpenDesigners) {
    const BitmapSignatures graphics;
    TMediaListItem& images = List(1);
    const std::filesystem::path file = folder / ToUtf8("Насос 1.bmp"_cp);
    Write(file, "BM first");
    TMediaItem* const image = images.AddMediaFile(1, file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetItemName(), "Насос 1"_cp);

    std::vector<DesignEvent> heard;
    TNotifyLink link;
    link.Channel = kEveryChannel;
    link.OnNotify = [&](DesignEvent code, const TDesignNotifyRec&) { heard.push_back(code); };
    GetNotifyCenter().AddLink(link);
    Write(folder / "second.bmp", "BM second");
    const std::int32_t id = image->ItemId();
    // Through the item's command: a picture dialog with the preview, all pictures preselected.
    RegisterProjectTreeClasses();
    OneFileDialogs dialogs{folder / "second.bmp"};
    const std::vector<TMenuItem> menu = image->GetPopupMenu();
    const auto replace = std::ranges::find(menu, std::string{"&Заменить изображение..."_cp}, &TMenuItem::caption);
    ASSERT_NE(replace, menu.end());
    replace->onClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].picturePreview);
    EXPECT_EQ(dialogs.shown[0].filterIndex, GetPictureFileFilter().rows - 1);
    EXPECT_THAT(heard, ElementsAre(DesignEvent::SchemeReloaded));
    EXPECT_EQ(images.FindChildById(id), image);
    EXPECT_EQ(image->GetItemName(), "Насос 1"_cp);
    image->SaveToFile(folder / "back.bmp");
    EXPECT_EQ(Read(folder / "back.bmp"), "BM second");
}

TEST_F(MediaBranch, AFileThatIsNoPictureIsRefusedAndNothingIsAdded) {
    TMediaListItem& images = List(1);
    Write(folder / "notes.bmp", "not a picture");
    EXPECT_THROW(images.AddMediaFile(1, folder / "notes.bmp"), EAbort);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(Format("Файл \"%s\" не является правильным изображением или формат не поддерживается"_cp,
                                    (folder / "notes.bmp").string())),
              std::string::npos);
    EXPECT_THAT(Lines(project, "SELECT MEDIA_ID FROM CFG_MEDIA"), IsEmpty());
}

}  // namespace
}  // namespace velmora
