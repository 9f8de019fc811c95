#include "desktop/workbench/mimic_designer/dialogs/drawing_params_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <functional>
#include <vector>

#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/workbench/mimic_designer/dialogs/drawn_combo.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

TEST(DrawingParams, TheTransparencyEditReadsItsLeadingDigits) {
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {{"40%", 40}, {" 250 ", 250}, {"a40", 0}, {"", 0}, {"99999999999", std::nullopt}};
    for (const auto& [text, value] : cases) EXPECT_EQ(DigitPrefix(text), value) << text;
    EXPECT_EQ(ListIndexOf({1, 3, 5}, 5, -1), 2);
    EXPECT_EQ(ListIndexOf({1, 3, 5}, 7, 3), 3);
    EXPECT_EQ(TubeParamsCaption(64 | 128), "Отвод"_cp) << "a branch before a crossing";
    EXPECT_EQ(TubeParamsCaption(128), "Пересечение"_cp);
    EXPECT_EQ(TubeParamsCaption(0), "Труба"_cp);
}

TEST(DrawingParams, ElementRecordsOfferOnlyWhatTheyCarryAndComeBackWhole) {
    const TElementFillParams fill{.variant = 63, .fillColor = clRed, .style = TBrushStyle::bsCross};
    TFillParams edited = ToFillParams(fill);
    EXPECT_EQ(edited.mask, 63);
    EXPECT_EQ(edited.fillStyle, 6);
    edited.gradientKind = 2;
    const TElementFillParams back = FromFillParams(edited, fill);
    EXPECT_EQ(back.variant, 63);
    EXPECT_EQ(back.fillColor, clRed);
    EXPECT_EQ(back.gradientKind, TGradientKind::gkHorz);

    const TElementLineParams line{.variant = 127, .style = TPenStyle::psDot, .width = 4, .color = clNavy};
    TLineStyleParams lineEdited = ToLineParams(line);
    EXPECT_EQ(lineEdited.mask, 7) << "no arrows, cap or rounding in the element's record";
    lineEdited.lineWidth = 9;
    const TElementLineParams lineBack = FromLineParams(lineEdited, line);
    EXPECT_EQ(lineBack.variant, 127);
    EXPECT_EQ(lineBack.style, TPenStyle::psDot);
    EXPECT_EQ(lineBack.width, 9);
}

class DrawingParamsDialogs : public testing::Test, public UiTestBed {
protected:
    DrawingParamsDialogs() { RegisterSchemeClasses(); }

    template <class Dialog, class Edit>
    bool Run(Edit edit, const std::function<void(Dialog&)>& act) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* const dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            act(*dialog);
        });
        const bool result = edit();
        EXPECT_TRUE(seen);
        return result;
    }
};

TEST_F(DrawingParamsDialogs, AnAbsentFieldIsDisabledAndTheRecordComesBackWithItsMask) {
    TFillParams fill{.mask = TFillParams::kFillColor | TFillParams::kTransparency, .fillColor = TColor{0x123456}};
    EXPECT_TRUE(Run<TfmFillParamsDlg>([&] { return EditFillParams(fill); },
                                      [](TfmFillParamsDlg& dialog) {
                                          EXPECT_FALSE(dialog.btApply().isVisible()) << "no apply handler";
                                          EXPECT_EQ(dialog.List("cbFillColor")->currentIndex(), kOtherColorIndex)
                                              << "a colour without a name";
                                          EXPECT_FALSE(dialog.List("cbFillStyle")->isEnabled());
                                          EXPECT_EQ(dialog.List("cbFillStyle")->currentIndex(), -1);
                                          dialog.ChooseItem("cbFillColor", 12);
                                          dialog.edTransparent().setFocus();
                                          dialog.edTransparent().setText("250");
                                          emit dialog.edTransparent().textEdited("250");
                                          EXPECT_EQ(dialog.tbTransparent().value(), 100);
                                          EXPECT_TRUE(dialog.Modified());
                                          dialog.btOk().click();
                                      }));
    EXPECT_EQ(fill.mask, TFillParams::kFillColor | TFillParams::kTransparency);
    EXPECT_EQ(fill.fillColor, clBlue);
    EXPECT_EQ(fill.transparency, 100);

    TFillParams none{.mask = 0, .fillStyle = 3};
    EXPECT_TRUE(Run<TfmFillParamsDlg>([&] { return EditFillParams(none); },
                                      [](TfmFillParamsDlg& dialog) {
                                          EXPECT_FALSE(dialog.tbTransparent().isEnabled());
                                          EXPECT_EQ(dialog.edTransparent().text(), "");
                                          dialog.btOk().click();
                                      }));
    EXPECT_EQ(none.fillStyle, 3);

    // Neither a pipe nor a branch or crossing without fields leaves any list to choose from.
    for (const std::uint8_t variant :
         {std::uint8_t{0}, std::uint8_t{TTubeParams::kTPiece}, std::uint8_t{TTubeParams::kXPiece}}) {
        TTubeParams noTube{.mask = variant, .diameter = 13};
        EXPECT_TRUE(Run<TfmTubeParamsDlg>([&] { return EditTubeParams(noTube); },
                                          [&](TfmTubeParamsDlg& dialog) {
                                              for (QComboBox* const combo : dialog.findChildren<QComboBox*>())
                                                  EXPECT_FALSE(combo->isEnabled())
                                                      << FromQt(combo->objectName()) << " at mask " << int{variant};
                                              dialog.btOk().click();
                                          }));
        EXPECT_EQ(noTube.diameter, 13);
        EXPECT_EQ(noTube.mask, variant);
    }
}

TEST_F(DrawingParamsDialogs, UnlistedValuesSelectOtherAndApplyClearsModified) {
    TLineStyleParams line{.mask = 255, .lineWidth = 7, .couplingRadius = 0, .transparency = 0x85};
    EXPECT_FALSE(Run<TfmLineParamsDlg>([&] { return EditLineParams(line); },
                                       [](TfmLineParamsDlg& dialog) {
                                           EXPECT_EQ(dialog.List("cbLineWidth")->currentIndex(), 5)
                                               << "a width not listed";
                                           EXPECT_EQ(dialog.List("cbLineCouplingRadius")->currentIndex(), 0)
                                               << "no rounding";
                                           dialog.ChooseItem("cbLineWidth", 2);
                                           EXPECT_EQ(dialog.Params().lineWidth, 5);
                                           EXPECT_EQ(dialog.List("cbLineWidth")->currentIndex(), 2);
                                           dialog.ChooseItem("cbLineStyle", 0);
                                           EXPECT_EQ(dialog.Params().lineStyle, 5);
                                           dialog.btCancel().click();
                                       }));
    EXPECT_EQ(line.lineWidth, 7) << "Cancel leaves the record";

    TTubeParams tube{.mask = TTubeParams::kDiameter | TTubeParams::kTPiece, .diameter = 13};
    int applied = 0;
    EXPECT_TRUE(Run<TfmTubeParamsDlg>([&] { return EditTubeParams(tube, [&](TfmCustomParamsDlg&) { ++applied; }); },
                                      [&](TfmTubeParamsDlg& dialog) {
                                          EXPECT_EQ(dialog.windowTitle(), ToQt("Отвод"_cp));
                                          EXPECT_TRUE(dialog.btApply().isVisibleTo(&dialog));
                                          EXPECT_FALSE(dialog.btApply().isEnabled());
                                          EXPECT_EQ(dialog.List("cbDiameter")->currentIndex(), 6);
                                          dialog.ChooseItem("cbDiameter", 3);
                                          EXPECT_TRUE(dialog.btApply().isEnabled());
                                          dialog.btApply().click();
                                          EXPECT_FALSE(dialog.Modified());
                                          dialog.btOk().click();
                                      }));
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(tube.diameter, 8);
    EXPECT_EQ(tube.mask, TTubeParams::kDiameter | TTubeParams::kTPiece);
}

// The open list is made only when first dropped down; its items must still be painted by the dialog.
TEST_F(DrawingParamsDialogs, AnOpenedListPaintsItsItemsAsTheDialogDraws) {
    std::vector<int> drawn;
    TDrawnComboBox combo{[&](QPainter&, const QRect&, int index, bool inBox, bool) {
        if (!inBox) drawn.push_back(index);
    }};
    combo.addItems(QStringList(3));
    combo.showPopup();
    combo.view()->grab();
    combo.hidePopup();
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace velmora
