#include "desktop/mimic/shapes/image.h"

#include <gtest/gtest.h>

#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

// Every id is a 32 x 16 picture.
class TTestImages : public TImageStore {
    VELMORA_CLASS(TTestImages, TImageStore)

    bool LoadImage(std::int32_t mediaId, TImageStoreItem& item) override {
        item.mediaId = mediaId;
        item.SetPicture(TBitmap{32, 16, clRed});
        return true;
    }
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
