#include "desktop/mimic/shapes/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

// Every id is a picture of pictureSize.
class TTestImages : public TImageStore {
    VELMORA_CLASS(TTestImages, TImageStore)

    bool LoadImage(std::int32_t mediaId, TImageStoreItem& item) override {
        item.mediaId = mediaId;
        item.SetPicture(TBitmap{pictureSize.width, pictureSize.height, clRed});
        return true;
    }

    TSize pictureSize{32, 16};
};
VELMORA_DESCRIBE(TTestImages) {}

class ImageElement : public testing::Test {
protected:
    ImageElement() {
        RegisterShapeClasses();
        host.Scheme().SetImageStore(&store);
        image.SetName("Pump");
        image.SetParent(&host.Scheme());
    }
    ~ImageElement() override { host.Scheme().SetImageStore(nullptr); }

    MimicHost host{TSchemeMode::Design};
    TTestImages& store = *New<TTestImages>(nullptr);
    Owned<TTestImages> ownedStore{&store};
    TMsImage& image = *New<TMsImage>(&host.Scheme());
};

}  // namespace

TEST_F(ImageElement, SizesItselfToThePictureUntilResizedOrRestyled) {
    image.SetImageId(12);
    EXPECT_EQ(image.OrigSize().OrigRect().Size(), (TSize{33, 17}));
    image.SetBorderType(TBorderType::btFlat);
    image.SetBorderWidth(2);
    EXPECT_EQ(image.OrigSize().OrigRect().Size(), (TSize{37, 21}));
    EXPECT_TRUE(image.AutoFieldSize());
    image.SetImageDrawStyle(TDrawImageStyle::disSingle);
    EXPECT_TRUE(image.AutoFieldSize());
    image.SetOrigRect({0, 0, 80, 80});
    EXPECT_FALSE(image.AutoFieldSize());
    image.SetAutoFieldSize(true);
    image.SetImageDrawStyle(TDrawImageStyle::disTile);
    EXPECT_FALSE(image.AutoFieldSize());
}

TEST_F(ImageElement, TurnsRemapsAndReadsTheOldStyleName) {
    image.SetImageId(12);
    image.Image().SetAngle(270);
    image.Rotate(TRotateType::rClockWise);
    EXPECT_EQ(image.Image().Angle(), 0);
    TStringList map;
    map.Add("3=4");
    host.Scheme().RemapMediaIds(TMediaKind::Image, map);
    EXPECT_EQ(image.ImageId(), -12);

    image.SetImageId(5);
    const std::string text = SchemeToText(host.Scheme());
    const Owned<TScheme> read = TextToScheme(text);
    EXPECT_EQ(SchemeToText(*read), text);
    for (const auto& [stored, style] :
         {std::pair{"disTile", TDrawImageStyle::disTile}, std::pair{"disTileVert", TDrawImageStyle::disStretch}}) {
        std::string old = text;
        const std::size_t at = old.find("    ImageId = 5");
        ASSERT_NE(at, std::string::npos);
        old.insert(at,
                   std::string{"    DrawStyle = "} + stored + (text.find("\r\n") != std::string::npos ? "\r\n" : "\n"));
        const Owned<TScheme> legacy = TextToScheme(old);
        EXPECT_EQ(dynamic_cast<TMsImage*>(legacy->FindComponent("Pump"))->ImageDrawStyle(), style) << stored;
    }
}

namespace {

class ImagePainting : public ImageElement, public UiTestBed {};

}  // namespace

TEST_F(ImagePainting, TheBorderIsDrawnWholeAroundTheClippedPicture) {
    image.SetImageId(12);
    image.SetAutoFieldSize(false);
    image.SetOrigRect({0, 0, 60, 40});
    image.SetBorderType(TBorderType::btFlat);
    image.SetBorderWidth(4);
    image.SetBorderColor(clBlue);
    image.SetSmoothEdges(false);
    host.Scheme().SetBounds({0, 0, 80, 60});
    const TBitmap picture = RenderControl(host.Scheme());
    // The outermost pixels are the border's, all round; the picture fills the inside.
    for (const TPoint point : {TPoint{0, 20}, TPoint{30, 0}, TPoint{59, 20}, TPoint{30, 39}}) {
        EXPECT_EQ(picture.ColorAt(point.x, point.y), clBlue) << point.x << "," << point.y;
    }
    EXPECT_EQ(picture.ColorAt(30, 20), clRed);
}

// The example projects' frame templates show their logo auto-sized, so the size they store must be the one the
// element gives itself; otherwise every scheme saved over the template carries a size the template file never had.
TEST(ExampleTemplates, StoreTheLogoAtTheSizeItTakesFromItsPicture) {
    RegisterShapeClasses();
    const auto read = [](const std::string& path) {
        std::ifstream file{path, std::ios::binary};
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    };
    for (const std::string project : {"operator-station", "pumping-station"}) {
        SCOPED_TRACE(project);
        const std::string folder = std::string{VELMORA_EXAMPLES_DIR} + "/" + project + "/";
        std::string text = read(folder + "frame.scheme");
        const std::string png = read(folder + "logo.png");
        ASSERT_GE(png.size(), 24u);
        const auto bigEndian = [&](std::size_t at) {
            std::uint32_t value = 0;
            for (std::size_t i = at; i < at + 4; ++i) value = value << 8 | static_cast<unsigned char>(png[i]);
            return static_cast<int>(value);
        };
        const std::string macro = "$(MEDIA:Logo)";
        const std::size_t at = text.find(macro);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, macro.size(), "1");

        Owned<TTestImages> store{New<TTestImages>(nullptr)};
        store->pictureSize = {bigEndian(16), bigEndian(20)};
        const Owned<TScheme> scheme = TextToScheme(text);
        const std::string stored = SchemeToText(*scheme);
        scheme->SetImageStore(store.Get());
        EXPECT_EQ(SchemeToText(*scheme), stored);
        scheme->SetImageStore(nullptr);
    }
}
