#include "desktop/workbench/mimic_designer/dialogs/animation_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>

#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/workbench/mimic_designer/dialogs/animation_tree.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

using C = TAniTreeCommand;

TEST(AnimationTree, NodeTextsShowTheTestsAndCutLongCaptions) {
    TMsAnimationItems items;
    TMsAnimationItem& item = items.Insert(0);
    EXPECT_EQ(item.ValueCompareType(), TValueCompareType::vctInterval) << "a new condition tests an interval";
    EXPECT_EQ(AniItemNodeText(item, 0), "1. Значение: 0 - 0 | Статус: Любой"_cp);
    item.SetValueCompareType(TValueCompareType::vctNotEqual);
    item.SetValueStr1("2.5");
    item.SetStatusCompareType(TStatusCompareType::sctAllNonSelected);
    item.SetStatuses(0x1);
    EXPECT_EQ(AniItemNodeText(item, 0), "1. Значение: <> 2.5 | Статус: Все кроме LL"_cp);
    EXPECT_EQ(AniItemNodeText(items[1], 1), "По умолчанию. Значение: Любое | Статус: Любой"_cp);

    TMsAniFrame& frame = item.Frames().Add();
    const struct {
        std::string caption;
        std::string shown;
    } captions[] = {
        {"Насос\r\nработает"_cp, "1. Текст: \"Насос\\nработает\""_cp},
        {std::string(35, 'a'), "1. Текст: \""_cp + std::string(35, 'a') + "\""},
        {std::string(40, 'b'), "1. Текст: \""_cp + std::string(32, 'b') + "...\""},
    };
    for (const auto& each : captions) {
        frame.SetCaption(each.caption);
        EXPECT_EQ(AniFrameNodeText(frame, 0), each.shown);
    }
    frame.SetCaptionKind(TAniFrameCaptionKind::fckCurrentValue);
    EXPECT_EQ(AniFrameNodeText(frame, 1), "2. Текст: <Значение>"_cp);
    EXPECT_EQ(AniNodeFrame(AniNodeData(3, -1)), -1);
    EXPECT_EQ(AniNodeItem(AniNodeData(3, 7)), 3);
    EXPECT_EQ(AniNodeFrame(AniNodeData(3, 7)), 7);
}

TEST(AnimationTree, TheDefaultItemStaysLastAndAnItemKeepsOneFrame) {
    TMsAnimationItems items;
    const TAniSelection onDefault{0, -1};
    for (const C command : {C::Delete, C::Duplicate, C::Up, C::Down, C::DeleteAllConditions})
        EXPECT_FALSE(AniCommandEnabled(command, items, &onDefault)) << static_cast<int>(command);
    EXPECT_FALSE(AniCommandEnabled(C::AddFrame, items, nullptr));
    const TAniSelection defaultFrame{0, 0};
    EXPECT_FALSE(AniCommandEnabled(C::Delete, items, &defaultFrame)) << "the last frame of an item";

    TAniSelection at = RunAniCommand(C::AddCondition, items, nullptr);
    EXPECT_EQ(at, (TAniSelection{0, -1}));
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items[0].Frames().Count(), 1) << "a new condition has one frame";
    EXPECT_TRUE(items[1].DefaultItem());
    items[0].SetValueStr1("5");
    at = RunAniCommand(C::Duplicate, items, &at);
    EXPECT_EQ(at, (TAniSelection{1, -1}));
    EXPECT_EQ(items[1].ValueStr1(), "5");
    EXPECT_TRUE(items[2].DefaultItem());
    EXPECT_FALSE(AniCommandEnabled(C::Down, items, &at)) << "nothing moves below the default";
    at = RunAniCommand(C::Up, items, &at);
    EXPECT_EQ(at, (TAniSelection{0, -1}));
    EXPECT_TRUE(items[2].DefaultItem());

    at = RunAniCommand(C::AddFrame, items, &at);
    EXPECT_EQ(at, (TAniSelection{0, 1}));
    items[0].Frames()[1].SetCaption("second");
    at = RunAniCommand(C::Up, items, &at);
    EXPECT_EQ(items[0].Frames()[0].Caption(), "second");
    at = RunAniCommand(C::Delete, items, &at);
    EXPECT_EQ(at, (TAniSelection{0, 0})) << "the next sibling takes the selection";
    EXPECT_EQ(items[0].Frames().Count(), 1);
    at = RunAniCommand(C::DeleteAllFrames, items, &at);
    EXPECT_EQ(items[0].Frames().Count(), 1) << "one new frame is left";
    EXPECT_EQ(items[0].Frames()[0].Caption(), "");
    at = RunAniCommand(C::DeleteAllConditions, items, &at);
    ASSERT_EQ(items.Count(), 1);
    EXPECT_TRUE(items[0].DefaultItem());
}

TEST(AnimationTree, TypedValuesAndMasksConvertOrSayWhy) {
    TBasicValue value;
    std::string message;
    EXPECT_TRUE(ParseAniValue(TBasicType::Dint, " 42 ", value, message));
    EXPECT_EQ(BasicValueToStr(TBasicType::Dint, value), "42");
    EXPECT_FALSE(ParseAniValue(TBasicType::Dint, "4x", value, message));
    EXPECT_EQ(message.back(), '.');
    std::uint32_t mask = 0;
    EXPECT_TRUE(ParseAniMask(AniMaskText(0xFFFFFFFF), mask, message));
    EXPECT_EQ(mask, 0xFFFFFFFFu);
    EXPECT_EQ(AniMaskText(0xF0), "0x000000F0");
    EXPECT_TRUE(ParseAniMask("$10", mask, message));
    EXPECT_EQ(mask, 16u);
    EXPECT_FALSE(ParseAniMask("zz", mask, message));
    EXPECT_EQ(message, "zz не является допустимым представлением целого числа."_cp);
}

class AnimationDialog : public testing::Test, public UiTestBed {
protected:
    AnimationDialog() {
        RegisterSchemeClasses();
        RegisterDesignSchemeClasses();
        scheme = NewOwned<TDesignScheme>();
        element = New<TMsAnimation>(scheme.Get());
        element->SetParent(scheme.Get());
    }

    bool Run(const std::function<void(TfmAnimationDlg2&)>& act) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* const dialog = dynamic_cast<TfmAnimationDlg2*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            act(*dialog);
        });
        const bool result = ExecuteAnimationDlg(*element, {});
        EXPECT_TRUE(seen);
        return result;
    }

    Owned<TDesignScheme> scheme;
    TMsAnimation* element = nullptr;
};

TEST_F(AnimationDialog, AValueConfirmedByEnterIsKeptAndABadOneKeepsTheDialog) {
    EXPECT_TRUE(Run([this](TfmAnimationDlg2& dialog) {
        EXPECT_EQ(dialog.windowTitle(), ToQt("Анимация"_cp));
        EXPECT_FALSE(dialog.Command(C::Delete).isEnabled()) << "the default item alone";
        EXPECT_FALSE(dialog.edValue1().isEnabled());
        dialog.Command(C::AddCondition).trigger();
        ASSERT_NE(dialog.CurrentItem(), nullptr);
        EXPECT_FALSE(dialog.CurrentItem()->DefaultItem());
        EXPECT_TRUE(dialog.edValue2().isEnabled()) << "an interval";
        dialog.cbCompare_Type().setCurrentIndex(1);
        EXPECT_FALSE(dialog.edValue2().isEnabled());
        EXPECT_EQ(dialog.edValue2().text(), "");
        dialog.edValue1().setText("abc");
        dialog.btOk().click();
        EXPECT_EQ(messageBoxes.size(), 1u);
        EXPECT_TRUE(dialog.isVisible());
        dialog.edValue1().setText("1");
        dialog.btOk().click();
    }));
    ASSERT_EQ(element->AniItems().Count(), 2);
    EXPECT_EQ(element->AniItems()[0].ValueCompareType(), TValueCompareType::vctEqual);
    EXPECT_EQ(element->AniItems()[0].ValueStr1(), "1");
}

TEST_F(AnimationDialog, FramePagesWriteTheFrameAndCancelKeepsTheElement) {
    EXPECT_FALSE(Run([](TfmAnimationDlg2& dialog) {
        dialog.SelectNode(0, 0);
        ASSERT_NE(dialog.CurrentFrame(), nullptr);
        EXPECT_EQ(dialog.PageControl().count(), 3) << "the frame pages, not the condition page";
        dialog.rbFill(TAniFillAndBorderKind::bfkCustom).click();
        EXPECT_TRUE(dialog.cbFill_Color().isEnabled());
        dialog.cbFill_Color().setCurrentIndex(kStatusColorIndex);
        emit dialog.cbFill_Color().activated(kStatusColorIndex);
        EXPECT_TRUE(dialog.CurrentFrame()->StatusColor(TAniStatusColor::scFill));
        EXPECT_EQ(dialog.CurrentFrame()->FillColor(), clWhite) << "the status colour leaves the colour";
        dialog.cbFill_Color().setCurrentIndex(12);
        emit dialog.cbFill_Color().activated(12);
        EXPECT_FALSE(dialog.CurrentFrame()->StatusColor(TAniStatusColor::scFill));
        EXPECT_EQ(dialog.CurrentFrame()->FillColor(), clBlue);
        dialog.CurrentFrame()->SetBorderWidth(4);
        dialog.rbFrame(TAniFillAndBorderKind::bfkCustom).click();
        EXPECT_EQ(dialog.cbFrame_Width().currentIndex(), 5) << "a width not listed";
        dialog.rbFrame(TAniFillAndBorderKind::bfkParent).click();
        EXPECT_EQ(dialog.CurrentFrame()->BorderWidth(), 4) << "the element's border keeps the own settings";
        dialog.rbView_CurrentValue().click();
        EXPECT_FALSE(dialog.mFrameText().isEnabled());
        EXPECT_EQ(dialog.tvItems().currentItem()->text(0), ToQt("1. Текст: <Значение>"_cp));
        dialog.btCancel().click();
    }));
    const TMsAniFrame& frame = element->AniItems()[0].Frames()[0];
    EXPECT_EQ(frame.FrameFill(), TAniFillAndBorderKind::bfkParent);
    EXPECT_EQ(frame.CaptionKind(), TAniFrameCaptionKind::fckText);
}

TEST_F(AnimationDialog, ClosingOnAConditionOrAFrameLeavesNoWidgetBehind) {
    const qsizetype before = QApplication::allWidgets().size();
    EXPECT_FALSE(Run([](TfmAnimationDlg2& dialog) { dialog.btCancel().click(); }));
    EXPECT_EQ(QApplication::allWidgets().size(), before) << "closed on the condition page";
    EXPECT_TRUE(Run([](TfmAnimationDlg2& dialog) {
        dialog.SelectNode(0, 0);
        dialog.btOk().click();
    }));
    EXPECT_EQ(QApplication::allWidgets().size(), before) << "closed on the frame pages";
}

}  // namespace
}  // namespace velmora
