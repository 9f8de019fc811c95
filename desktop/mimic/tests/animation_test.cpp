#include "desktop/mimic/elements/animation.h"

#include <gtest/gtest.h>

#include "core/points/display_defaults.h"
#include "desktop/mimic/elements/input_field.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "platform/base/string_list.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;
using enum TValueCompareType;
using enum TStatusCompareType;

namespace {

class Animation : public testing::Test {
protected:
    Animation() {
        host.AddPoint({.id = 12, .type = TBasicType::Lreal, .value = 1});
        host.Scheme().SetUnitName("Main");
        ani.SetName("Pump");
        ani.SetParent(&host.Scheme());
        ani.CurrentValConditions().SetSrcPointId(12);
    }

    // An item before the default one, with an interval and a number of frames.
    TMsAnimationItem& AddItem(double low, double high, int frames) {
        TMsAnimationItem& item = ani.AniItems().Add();
        item.SetValueStr1(std::to_string(static_cast<int>(low)));
        item.SetValueStr2(std::to_string(static_cast<int>(high)));
        item.Frames().SetFrameCount(frames);
        return item;
    }

    // The item and frame shown after the point takes the value.
    std::pair<int, int> Show(double value) {
        host.FindPoint(12)->value = value;
        host.Scheme().Refresh();
        TMsAnimationItem* const item = ani.ShownItem();
        return {item->Index(), item->FrameIndex()};
    }

    MimicHost host;
    TMsAnimation& ani = *New<TMsAnimation>(&host.Scheme());
};

}  // namespace

TEST_F(Animation, TheDefaultItemStaysLast) {
    TMsAnimationItems& items = ani.AniItems();
    ASSERT_EQ(items.Count(), 1);
    EXPECT_TRUE(items[0].DefaultItem());
    EXPECT_EQ(items[0].Frames()[0].Caption(), "Анимация"_cp);
    EXPECT_EQ(ani.Width(), 120);
    EXPECT_EQ(ani.Height(), 30);
    AddItem(0, 10, 1);
    AddItem(20, 30, 1);
    EXPECT_TRUE(items[2].DefaultItem());
    items[2].SetIndex(0);
    EXPECT_TRUE(items[2].DefaultItem());
    items[0].SetIndex(5);
    EXPECT_EQ(items[2].Index(), 2);
    EXPECT_TRUE(items[2].DefaultItem());
    items.SetItemCount(0);
    EXPECT_EQ(items.Count(), 3);
    items.SetItemCount(1);
    ASSERT_EQ(items.Count(), 1);
    EXPECT_TRUE(items[0].DefaultItem());
    items[0].SetUseIntMask(true);
    EXPECT_FALSE(items[0].UseIntMask());
}

TEST_F(Animation, ItemTests) {
    TMsAnimationItem item;
    struct Case {
        TValueCompareType compare;
        double value1, value2, value;
        bool matches;
    };
    const Case cases[] = {
        {vctInterval, 0, 10, 0, true},    {vctInterval, 0, 10, 10, true},  {vctInterval, 0, 10, 10.5, false},
        {vctEqual, 4, 0, 4, true},        {vctNotEqual, 4, 0, 4, false},   {vctLessThan, 4, 0, 3, true},
        {vctLessOrEqual, 4, 0, 5, false}, {vctGreaterThan, 4, 0, 5, true}, {vctGreaterOrEqual, 4, 0, 4, true},
        {vctAny, 4, 0, -1, true},
    };
    for (const Case& c : cases) {
        item.SetValueCompareType(c.compare);
        item.SetValueStr1(std::to_string(c.value1));
        item.SetValueStr2(std::to_string(c.value2));
        EXPECT_EQ(item.Matches(TBasicType::Lreal, TBasicValue::FromFloat64(c.value), 0), c.matches)
            << static_cast<int>(c.compare) << " " << c.value;
    }
    // The integer mask: 4, 5, 6 and 7 hold bit 2, 8 does not.
    item.SetUseIntMask(true);
    EXPECT_EQ(item.ValueTypeNo(), TBasicType::Dint);
    item.SetIntMask(4);
    item.SetValueCompareType(vctEqual);
    item.SetValueStr1("4");
    for (const int value : {4, 5, 6, 7, 8}) {
        EXPECT_EQ(item.Matches(TBasicType::Dint, TBasicValue::FromInt32(value), 0), value != 8) << value;
    }
    // A TIME does not convert to a DINT: only "any value" holds.
    item.SetUseIntMask(false);
    item.SetValueTypeNo(TBasicType::Dint);
    EXPECT_FALSE(item.Matches(TBasicType::Time, TBasicValue::FromFloat64(4), 0));
    // Status tests.
    item.SetValueCompareType(vctAny);
    item.SetStatuses(0x3);
    item.SetStatusCompareType(sctAnySelected);
    EXPECT_TRUE(item.Matches(TBasicType::Dint, {}, 0x2));
    EXPECT_FALSE(item.Matches(TBasicType::Dint, {}, 0x4));
    item.SetStatusCompareType(sctAllSelected);
    EXPECT_FALSE(item.Matches(TBasicType::Dint, {}, 0x2));
    item.SetStatusCompareType(sctAnyNonSelected);
    EXPECT_FALSE(item.Matches(TBasicType::Dint, {}, 0x3));
    item.SetStatuses(0);
    item.SetStatusCompareType(sctAllNonSelected);
    EXPECT_FALSE(item.Matches(TBasicType::Dint, {}, 0x1));
    EXPECT_TRUE(item.Matches(TBasicType::Dint, {}, GetStatusBitsMask()));
}

TEST_F(Animation, ValuesRunThroughTheFramesOfOneItem) {
    AddItem(0, 10, 3);
    AddItem(20, 30, 2);
    host.Prepare();
    EXPECT_TRUE(ani.WantsRefresh());
    EXPECT_EQ(Show(1), std::make_pair(0, 0));
    EXPECT_EQ(Show(2), std::make_pair(0, 1));
    EXPECT_EQ(Show(2), std::make_pair(0, 1));  // no change, no step
    EXPECT_EQ(Show(3), std::make_pair(0, 2));
    EXPECT_EQ(Show(4), std::make_pair(0, 0));
    EXPECT_EQ(Show(25), std::make_pair(1, 0));
    EXPECT_EQ(Show(50), std::make_pair(2, 0));  // nothing matches: the default item
    EXPECT_EQ(Show(26), std::make_pair(1, 1));  // the last matched item goes on
    // The station's flash timer steps the shown item too.
    host.Scheme().AnimateStep();
    EXPECT_EQ(ani.ShownItem()->FrameIndex(), 0);
}

TEST_F(Animation, RepaintsOnlyWhatChangesThePicture) {
    AddItem(0, 10, 2);
    TMsAnimationItem& still = AddItem(20, 30, 1);
    host.Prepare();
    int painted = ani.Invalidations();
    const auto repainted = [&](double value) {
        Show(value);
        const bool any = ani.Invalidations() != painted;
        painted = ani.Invalidations();
        return any;
    };
    EXPECT_TRUE(repainted(1));  // the first value
    EXPECT_FALSE(repainted(1));
    EXPECT_TRUE(repainted(2));    // the next frame
    EXPECT_TRUE(repainted(25));   // another item
    EXPECT_FALSE(repainted(26));  // the same one frame with the same text
    still.Frames()[0].SetCaptionKind(TAniFrameCaptionKind::fckCurrentValue);
    painted = ani.Invalidations();
    EXPECT_TRUE(repainted(27));  // the shown value
}

TEST_F(Animation, AFrameCanShowTheValue) {
    TMsAnimationItem& item = AddItem(0, 10, 1);
    item.Frames()[0].SetCaptionKind(TAniFrameCaptionKind::fckCurrentValue);
    host.Prepare();
    Show(7.5);
    EXPECT_EQ(item.Frames()[0].Caption(), BasicValueToStr(TBasicType::Lreal, TBasicValue::FromFloat64(7.5)));
}

TEST_F(Animation, ABrokenConditionDisablesTheElement) {
    ani.CurrentValConditions().SetSrcPointId(99);
    ani.CurrentValConditions().SetDisableOwnerOnConfigError(true);
    host.Prepare();
    EXPECT_TRUE(ani.Disabled());
    EXPECT_FALSE(ani.Enabled());
    EXPECT_FALSE(ani.WantsRefresh());
    EXPECT_TRUE(host.Journalled("Анимация Main.Pump: ОТКЛЮЧЕНА."_cp));
}

TEST_F(Animation, ImageIdsRemapOnce) {
    TMsAnimationItem& item = AddItem(0, 10, 3);
    item.Frames()[0].SetImageId(5);
    item.Frames()[1].SetImageId(6);
    const TStringList map{"5=50"};
    ani.RemapObjectIds(TMediaKind::Image, map);
    EXPECT_EQ(item.Frames()[0].ImageId(), 50);
    EXPECT_EQ(item.Frames()[1].ImageId(), -6);
    EXPECT_EQ(item.Frames()[2].ImageId(), 0);
    ani.RemapObjectIds(TMediaKind::Image, map);
    EXPECT_EQ(item.Frames()[1].ImageId(), -6);
}

TEST_F(Animation, SavedAndLoaded) {
    TMsAnimationItem& item = AddItem(0, 10, 2);
    item.SetValueTypeNo(TBasicType::Time);
    item.SetValueStr2("1S500MS");
    item.Frames()[1].SetCaption("Работа"_cp);
    item.Frames()[1].SetStatusColor(TAniStatusColor::scFill, true);
    ani.SetTextPlace(TPlace::pCenter);
    const std::string text = SchemeToText(host.Scheme());
    const Owned<TScheme> read = TextToScheme(text);
    auto* const copy = dynamic_cast<TMsAnimation*>(read->FindComponent("Pump"));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->AniItems().Count(), 2);
    const TMsAnimationItem& back = copy->AniItems()[0];
    EXPECT_EQ(back.ValueTypeNo(), TBasicType::Time);
    EXPECT_EQ(back.Value2(), item.Value2());
    EXPECT_EQ(back.Frames()[1].Caption(), "Работа"_cp);
    EXPECT_TRUE(back.Frames()[1].StatusColor(TAniStatusColor::scFill));
    EXPECT_TRUE(copy->AniItems()[1].DefaultItem());
    EXPECT_EQ(copy->TextPlace(), TPlace::pCenter);
    EXPECT_EQ(copy->CurrentValConditions().SrcPointId(), 12);
}

TEST_F(Animation, OldStreamsAreRead) {
    const std::string text =
        "object Main: TScheme\n"
        "  object Pump: TMsAnimation\n"
        "    ExecutionConditions.SrcPointId = 12\n"
        "    AniItems = <\n"
        "      item\n"
        "        CmpType = ctIn\n"
        "        UseStatuses = True\n"
        "        Frames = <\n"
        "          item\n"
        "            ParentFill = False\n"
        "            FillIgnore = True\n"
        "          end>\n"
        "      end\n"
        "      item\n"
        "        DefaultItem = True\n"
        "      end>\n"
        "  end\n"
        "end\n";
    const Owned<TScheme> read = TextToScheme(text);
    auto* const copy = dynamic_cast<TMsAnimation*>(read->FindComponent("Pump"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->CurrentValConditions().SrcPointId(), 12);
    ASSERT_EQ(copy->AniItems().Count(), 2);
    EXPECT_EQ(copy->AniItems()[0].ValueCompareType(), vctInterval);
    EXPECT_EQ(copy->AniItems()[0].StatusCompareType(), sctAnySelected);
    EXPECT_EQ(copy->AniItems()[0].Frames()[0].FrameFill(), TAniFillAndBorderKind::bfkNone);
    EXPECT_EQ(copy->AniItems()[0].Frames()[0].FrameBorder(), TAniFillAndBorderKind::bfkParent);
}

TEST_F(Animation, PaintsTheShownFrame) {
    TMsAnimationItem& item = AddItem(0, 10, 2);
    for (TMsAniFrame& frame : item.Frames().Items()) {
        frame.SetFrameFill(TAniFillAndBorderKind::bfkCustom);
        frame.SetCaptionKind(TAniFrameCaptionKind::fckCurrentValue);
    }
    item.Frames()[0].SetFillColor(clRed);
    item.Frames()[1].SetFillColor(clLime);
    ani.SetOrigRect({10, 10, 130, 40});
    TMsAnimation& broken = *New<TMsAnimation>(&host.Scheme());
    broken.SetName("Broken");
    broken.SetParent(&host.Scheme());
    broken.SetOrigRect({10, 50, 130, 80});
    broken.CurrentValConditions().SetDisableOwnerOnConfigError(true);
    TMsEdit& edit = *New<TMsEdit>(&host.Scheme());
    edit.SetName("Setpoint");
    edit.SetParent(&host.Scheme());
    edit.SetOrigRect({10, 90, 90, 110});
    edit.GetValueConditions().SetSrcPointId(12);
    host.Prepare();
    Show(3);
    const TBitmap first = host.Picture(160, 120);
    EXPECT_EQ(first.ColorAt(120, 20), clRed);
    Show(4);
    const TBitmap second = host.Picture(160, 120);
    SavePicture(second, "mimic_animation");
    EXPECT_EQ(second.ColorAt(120, 20), clLime);
    EXPECT_NE(second.ColorAt(120, 65), clLime);  // the disabled one paints its own fill and "Отключено"
}

TEST_F(Animation, StatusColoursReplaceOnlyTheMarkedColours) {
    // A frame that takes the status colour for its fill, and one that keeps its own.
    TMsAnimationItem& marked = AddItem(0, 10, 1);
    TMsAnimationItem& plain = AddItem(20, 30, 1);
    for (TMsAnimationItem* item : {&marked, &plain}) {
        item->Frames()[0].SetFrameFill(TAniFillAndBorderKind::bfkCustom);
        item->Frames()[0].SetFillColor(clRed);
    }
    marked.Frames()[0].SetStatusColor(TAniStatusColor::scFill, true);
    ani.SetOrigRect({10, 10, 130, 40});
    constexpr std::uint32_t kCalibrated = 0x80000000;
    host.FindPoint(12)->status = kCalibrated;
    const auto fill = [&](double value) {
        Show(value);
        return host.Picture(160, 60).ColorAt(120, 20);
    };
    host.Prepare();
    EXPECT_EQ(fill(3), clRed);  // a scheme without a status-bit table has no status colour
    host.Scheme().SetStatusBits(ShmGetStatusBitsDef());
    host.Prepare();
    const auto expected = static_cast<TColor>(
        ShmGetStatusColor(PointStatusWord{kCalibrated}, ShmGetStatusBitsDef(), StatusLookup::NormalState));
    ASSERT_NE(expected, clRed);
    EXPECT_EQ(fill(4), expected);
    EXPECT_EQ(fill(25), clRed);
}

TEST_F(Animation, ATiledPictureRepeatsFromTheInnerCorner) {
    // A 4 x 2 picture, red on the left, blue on the right.
    class TTwoColours : public TImageStore {
    public:
        bool LoadImage(std::int32_t mediaId, TImageStoreItem& item) override {
            TBitmap picture{4, 2, clBlue};
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < 2; ++x) picture.SetPixel(x, y, ToPixel(clRed));
            }
            item.mediaId = mediaId;
            item.SetPicture(picture);
            return true;
        }
    };
    Owned<TTwoColours> store{New<TTwoColours>(nullptr)};
    host.Scheme().SetImageStore(store.Get());
    ani.SetOrigRect({10, 10, 130, 40});
    ani.SetImageDrawStyle(TDrawImageStyle::disTile);
    TMsAniFrame& frame = ani.AniItems()[0].Frames()[0];
    frame.SetCaption("");
    frame.SetImageId(3);
    host.Prepare();
    const TBitmap picture = host.Picture(160, 60);
    SavePicture(picture, "mimic_animation_tiled");
    // The border takes one pixel; the tiles start inside it and repeat every four.
    for (const int x : {11, 12, 15, 16, 127, 128}) EXPECT_EQ(picture.ColorAt(x, 20), clRed) << x;
    for (const int x : {13, 14, 17, 18}) EXPECT_EQ(picture.ColorAt(x, 20), clBlue) << x;
    EXPECT_NE(picture.ColorAt(129, 20), clRed);  // the right border
}

TEST(AnimationDesign, TheDesignerShowsTheDefaultItemAndTheFormat) {
    MimicHost host{TSchemeMode::Design};
    TMsAnimation& ani = *New<TMsAnimation>(&host.Scheme());
    ani.SetParent(&host.Scheme());
    ani.SetOrigRect({10, 10, 130, 40});
    TMsAniFrame& frame = ani.AniItems()[0].Frames()[0];
    frame.SetFrameBorder(TAniFillAndBorderKind::bfkCustom);
    frame.SetBorderStyle(TPenStyle::psClear);  // only the dashed frame of the designer
    TMsEdit& edit = *New<TMsEdit>(&host.Scheme());
    edit.SetParent(&host.Scheme());
    edit.SetOrigRect({10, 50, 90, 70});
    edit.SetFormat("0.00");
    EXPECT_EQ(edit.Text(), "0.00");
    const TBitmap picture = host.Picture(160, 80);
    SavePicture(picture, "mimic_design");
    int dark = 0;
    for (int x = 10; x < 130; ++x) dark += picture.ColorAt(x, 10) == clBlack ? 1 : 0;
    EXPECT_GT(dark, 20);
    EXPECT_LT(dark, 110);  // dashed
}
