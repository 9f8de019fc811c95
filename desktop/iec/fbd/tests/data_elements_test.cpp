// The edges of variable and constant elements and of what every pinned element shares: names and their qualifiers,
// the binding by name and by mark, literal values, the crossings the compiler places on pins, and the frame colour.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "desktop/designer/base/element_tools.h"
#include "desktop/iec/fbd/fbd_container.h"
#include "desktop/iec/model/language/type_numbers.h"
#include "desktop/iec/model/language_model.h"
#include "desktop/iec/model/units/program.h"
#include "platform/base/format.h"
#include "platform/controls/graphics/text_metrics.h"
#include "platform/os/cp1251.h"
#include "tests/support/iec/diagram_builder.h"
#include "tests/support/iec/program_builder.h"

namespace velmora::test {
namespace {

class DataElements : public testing::Test {
protected:
    void SetUp() override {
        InitLanguageModel();
        RegisterFbdClasses();
        program_.Main().Var("x", "INT").Var("level", "LREAL").Var("timer", "TON").Const("LIMIT", "INT", "40");
    }

    ProgramBuilder program_{"Main"};
    DiagramBuilder builder_{program_.Program()};
};

TEST(QualifiedNames, NameAfterDotIsWhatFollowsTheFirstDot) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Main.x", "x"}, {"x", "x"}, {"a.b.c", "b.c"}, {"", ""}};
    for (const auto& [name, after] : cases) EXPECT_EQ(NameAfterDot(name), after) << name;
}

TEST_F(DataElements, QualifiersNameTheScopeAndEmbeddedServesConstantsOnly) {
    TIecVarElement& variable = builder_.Var("x", {0, 0});
    EXPECT_NE(variable.FindVarByName("Main.x"), nullptr);
    EXPECT_EQ(variable.FindVarByName("Other.x"), nullptr);
    EXPECT_EQ(variable.FindVarByName(".x"), nullptr);
    EXPECT_EQ(variable.FindVarByName("Embedded.LIMIT_HH"), nullptr);
    EXPECT_NE(variable.FindConstByName("embedded.LIMIT_HH"), nullptr);
    EXPECT_NE(variable.FindConstByName("Main.LIMIT"), nullptr);
    EXPECT_EQ(variable.FindConstByName("Main."), nullptr);
    // A block instance belongs to block calls: a variable element neither finds nor binds it.
    EXPECT_EQ(variable.FindVarByName("timer"), nullptr);
    variable.SetVarName("timer");
    EXPECT_EQ(variable.VarName(), "x");
}

// A program's own body has no function or block around it: what is local to one is not found among the program's.
TEST_F(DataElements, TheLocalClassesFindNothingInAProgramsOwnBody) {
    TIecVarElement& variable = builder_.Var("x", {0, 0});
    EXPECT_NE(variable.FindVarByNameAndClass("x", vcGlobal), nullptr);
    EXPECT_EQ(variable.FindVarByNameAndClass("x", vcLocal), nullptr);
    EXPECT_EQ(variable.FindVarByNameAndClass("x", vcIn), nullptr);
    EXPECT_NE(variable.FindConstByNameAndClass("LIMIT", ccGlobal), nullptr);
    EXPECT_EQ(variable.FindConstByNameAndClass("LIMIT", ccLocal), nullptr);
}

TEST_F(DataElements, ANameIsTrimmedAndAnEmptyOneUnbinds) {
    TIecVarElement& variable = builder_.Var("x", {0, 0});
    variable.SetVarName("  level ");
    EXPECT_EQ(variable.VarName(), "level");
    EXPECT_EQ(variable.VarClass(), vcGlobal);
    EXPECT_EQ(variable.TypeNo(), kLrealType);
    variable.SetVarName("");
    EXPECT_EQ(variable.VarName(), "");
    EXPECT_EQ(variable.VarClass(), vcNone);
    EXPECT_EQ(variable.Text(), "Переменная"_cp);
}

TEST_F(DataElements, ANamedConstantRenamedMeanwhileIsFoundByItsMark) {
    builder_.Const("LIMIT", {0, 0});
    const std::string text = builder_.Text();
    program_.Program().Template()->Consts().FindByName("LIMIT")->SetConstName("TOP");
    const Owned<TFbdContainer> loaded = LoadFbdDiagram(text, program_.Program(), nullptr);
    TIecNamedConstElement* found = nullptr;
    for (TControl* const control : loaded->Controls()) {
        if (auto* const constant = dynamic_cast<TIecNamedConstElement*>(control)) found = constant;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ConstName(), "TOP");
    EXPECT_EQ(found->Text(), "=TOP");
}

TEST_F(DataElements, ALiteralKeepsItsValueAcrossBasesAndTypes) {
    TIecConstElement& literal = builder_.Literal(kDintType, "255", {0, 0});
    literal.SetIntCalcBase(cbHex);
    const std::string hex = literal.GetValue();
    EXPECT_EQ(literal.Text(), "=" + hex);
    literal.SetValue(hex);
    literal.SetIntCalcBase(cbDec);
    EXPECT_EQ(literal.GetValue(), "255") << "switching the base rewrites only the caption";

    TIecConstElement& real = builder_.Literal(kLrealType, "2.7", {0, 1});
    real.SetTypeNo(kDintType);
    EXPECT_EQ(real.TypeNo(), kDintType);
    EXPECT_EQ(real.GetValue(), "3");
    real.SetTypeNo(9999);
    EXPECT_EQ(real.TypeNo(), kDintType) << "an unsupported type changes nothing";
    EXPECT_THROW(real.SetValue("abc"), std::exception);
    EXPECT_EQ(real.GetValue(), "3");

    const int offset = literal.AngleOffset();
    literal.SetAngleOffset(-1);
    EXPECT_EQ(literal.AngleOffset(), offset);
}

TEST_F(DataElements, ALiteralIsStoredUnnamedAndWithoutTheDefaultPrefix) {
    builder_.Literal(kIntType, "7", {0, 0});
    const std::string text = builder_.Text();
    EXPECT_NE(text.find("Unnamed = True"), std::string::npos) << text;
    EXPECT_EQ(text.find("Prefix"), std::string::npos) << text;
}

// What the compiler's crossing on a pin records: the pin's kind and number, or the element alone between pins.
TEST_F(DataElements, ACrossingOnAPinNamesItsKindAndNumber) {
    TIecVarElement& variable = builder_.Var("x", {0, 0});
    TIecNamedConstElement& constant = builder_.Const("LIMIT", {0, 1});
    TIecFunctionElement& call = builder_.Function("ADD_INT", {1, 0});
    const auto at = [](TIecPinnedElement& element, int dock) {
        return ResolveLinkAt(&element, element.GetDockPoint(dock), false);
    };
    EXPECT_EQ(at(variable, 1), (FbdLinkRec{FbdPinKind::VarInput, &variable, 1}));
    EXPECT_EQ(at(variable, 2), (FbdLinkRec{FbdPinKind::VarOutput, &variable, 1}));
    EXPECT_EQ(at(constant, 1), (FbdLinkRec{FbdPinKind::ConstOutput, &constant, 1}));
    const TPoint first = call.GetDockPoint(*call.PinToDock(1, FbdPinSide::Input));
    const TPoint second = call.GetDockPoint(*call.PinToDock(2, FbdPinSide::Input));
    EXPECT_EQ(at(call, *call.PinToDock(2, FbdPinSide::Input)), (FbdLinkRec{FbdPinKind::UnitInput, &call, 2}));
    const TPoint between{first.x, (first.y + second.y) / 2};
    EXPECT_EQ(ResolveLinkAt(&call, between, false), (FbdLinkRec{FbdPinKind::None, &call, 0}));
    TIecLineCrossElement& cross = builder_.Crossing({600, 600});
    EXPECT_EQ(ResolveLinkAt(&cross, {600, 600}, true), (FbdLinkRec{FbdPinKind::Junction, nullptr, 0}));
}

// A call's box has the size its unit gives, which its text read back takes again: the designer offers no side of a
// function's or a block's call to drag, so that no size is shown that a save and reopen would lose.
TEST_F(DataElements, ACallOffersNoSideToSize) {
    TIecFunctionElement& function = builder_.Function("ADD_INT", {0, 0});
    TIecBlockElement& block = builder_.Block("TON", "timer", {2, 0});
    for (TComponent* const call : std::initializer_list<TComponent*>{&function, &block}) {
        IVelDesignTool* const design = ToolOf<IVelDesignTool>(call);
        ASSERT_NE(design, nullptr);
        EXPECT_EQ(design->GetSizeableSides(), 0) << call->ClassName();
    }
    EXPECT_EQ(ToolOf<IVelDesignTool>(&builder_.Var("x", {4, 0}))->GetSizeableSides(), kAllSides);
}

// Labels, jumps and returns keep their height: their top and bottom carry no handle that would move them instead.
TEST_F(DataElements, LabelsJumpsAndReturnsOfferOnlyTheirWidthToSize) {
    for (TComponent* const element : std::initializer_list<TComponent*>{
             &builder_.Label("L1", {0, 0}), &builder_.Goto("L1", {2, 0}), &builder_.Return({4, 0})}) {
        EXPECT_EQ(ToolOf<IVelDesignTool>(element)->GetSizeableSides(), kSideLeft | kSideRight) << element->ClassName();
    }
}

// The menu's link commands ask whether the pin under the mouse is free: of a jump only its input, of a call the pin
// of the side asked for; a label has no pin to refuse. A block call's instance name has its place in the title row.
TEST_F(DataElements, APinUnderThePointIsFreeUntilALineReachesItAndTheInstanceNameIsCentredInTheTitle) {
    TIecGotoElement& jump = builder_.Goto("L1", {2, 0});
    TIecFunctionElement& add = builder_.Function("ADD_INT", {4, 0});
    builder_.Wire(builder_.Var("x", {0, 0}), 1, add, 1);
    UpdateDiagramDocking(builder_.Diagram());
    const TPoint jumpInput = jump.GetDockPoint(1) - jump.OrigTopLeft();
    EXPECT_TRUE(jump.IsPinAtPointFree(jumpInput, FbdPinSide::Input));
    EXPECT_FALSE(jump.IsPinAtPointFree(jumpInput, FbdPinSide::Output));
    EXPECT_FALSE(jump.IsPinAtPointFree({60, 30}, FbdPinSide::Input)) << "no pin there";
    EXPECT_TRUE(jump.HasFreePins(1));
    EXPECT_FALSE(jump.HasFreePins(3)) << "a jump answers for its inputs only";
    const auto pinPoint = [&](int pin) {
        return add.GetDockPoint(*add.PinToDock(pin, FbdPinSide::Input)) - add.OrigTopLeft();
    };
    EXPECT_FALSE(add.IsPinAtPointFree(pinPoint(1), FbdPinSide::Input)) << "wired";
    EXPECT_TRUE(add.IsPinAtPointFree(pinPoint(2), FbdPinSide::Input));
    EXPECT_TRUE(builder_.Label("L1", {6, 0}).IsPinAtPointFree({0, 0}, FbdPinSide::Input));

    TRect place{1, 1, 2, 2};
    EXPECT_FALSE(add.GetInstanceNameRect(place));
    EXPECT_TRUE(place.Empty());
    TIecBlockElement& timer = builder_.Block("TON", "timer", {8, 0});
    ASSERT_TRUE(timer.GetInstanceNameRect(place));
    const TRect title = timer.ScaledRect(timer.Face().titleRect);
    EXPECT_TRUE(!CanMeasureText() || place.Width() > 0);
    EXPECT_LE(place.Width(), title.Width());
    EXPECT_EQ(place.top, title.top);
    EXPECT_EQ(place.bottom, title.bottom);
    EXPECT_LE(std::abs(place.left - title.left - (title.right - place.right)), 1) << "centred";
}

// A face calculated again from the numbers it was last calculated from keeps its figures; through any order of sizes
// and pin counts, repeated or not, it must show what a face calculated afresh for them shows: a variable's, a
// constant's, and a call's of a function and of a block.
TEST_F(DataElements, AFaceShowsWhatAFreshOneShowsThroughEveryChangeOfSizeAndPins) {
    const auto same = [](TIecElementFace& face, TIecElementFace& fresh) {
        return face.titleRect == fresh.titleRect && face.firstPinY == fresh.firstPinY &&
               face.bodyRect == fresh.bodyRect && face.textRect == fresh.textRect &&
               face.inputPoints == fresh.inputPoints && face.inputRects == fresh.inputRects &&
               face.outputPoints == fresh.outputPoints && face.outputRects == fresh.outputRects &&
               face.footerY == fresh.footerY && face.footerX == fresh.footerX && face.markRect == fresh.markRect &&
               face.indexRect == fresh.indexRect;
    };
    const std::function<TIecPinnedElement&(int, int)> makers[] = {
        [&](int column, int) -> TIecPinnedElement& {
            return builder_.Var("x", {column, 0});
        },
        [&](int column, int) -> TIecPinnedElement& {
            return builder_.Const("LIMIT", {column, 2});
        },
        [&](int column, int inputs) -> TIecPinnedElement& {
            return builder_.Function("ADD_INT", {column, 4}, inputs);
        },
        [&](int column, int) -> TIecPinnedElement& {
            return builder_.Block("TON", "timer", {column, 6});
        },
    };
    struct Step {
        TSize size;
        int inputs;
    };
    const Step steps[] = {{{101, 21}, 2}, {{101, 21}, 2}, {{140, 30}, 2}, {{140, 30}, 3}, {{101, 21}, 3},
                          {{20, 5}, 2},   {{140, 60}, 4}, {{140, 61}, 4}, {{0, 0}, 2},    {{101, 21}, 2}};
    for (const auto& make : makers) {
        TIecPinnedElement& element = make(0, 2);
        for (const Step& step : steps) {
            if (auto* const call = FastCast<TIecFunctionElement>(&element)) call->SetInputCount(step.inputs);
            element.SetOrigRect(TRect::At(element.OrigSize().OrigRect().TopLeft(), step.size));
            TIecPinnedElement& fresh = make(4, step.inputs);
            fresh.SetOrigRect(TRect::At(fresh.OrigSize().OrigRect().TopLeft(), step.size));
            const std::string at =
                Format("%s %d x %d, %d inputs", element.ClassName(), step.size.width, step.size.height, step.inputs);
            EXPECT_EQ(element.OrigSize().OrigRect().Size(), fresh.OrigSize().OrigRect().Size()) << at;
            EXPECT_EQ(element.GetInputCount(), fresh.GetInputCount()) << at;
            EXPECT_TRUE(same(element.Face(), fresh.Face())) << at;
            fresh.Free();
        }
    }
}

// A frame dragged over a variable's slanted corner misses it; over its edge or inside its body it meets it.
TEST_F(DataElements, ADraggedFrameMeetsAVariableOnlyWhereItsOutlineIs) {
    TIecVarElement& variable = builder_.Var("x", {0, 0});
    const TPoint at = variable.BoundsRect().TopLeft();
    const TRect body = variable.ScaledRect(variable.Face().bodyRect);
    const auto meets = [&](TRect local) { return variable.IntersectsRect(local.Moved(at.x, at.y)); };
    EXPECT_FALSE(meets(TRect::At(body.TopLeft(), {2, 2}))) << "the cut top-left corner";
    EXPECT_FALSE(meets(TRect::At({body.right - 2, body.bottom - 3}, {2, 2}))) << "the cut bottom-right corner";
    EXPECT_TRUE(meets(TRect::At({body.left + 20, body.top - 1}, {3, 3}))) << "across the top edge";
    EXPECT_TRUE(meets(TRect::At(body.Center(), {2, 2}))) << "inside";
}

TEST_F(DataElements, AWhiteElementHasAGreyFrame) {
    TIecVarElement& variable = builder_.Var("x", {0, 0});
    variable.SetFillColor(clWhite);
    EXPECT_EQ(variable.FrameColor(), RgbColor(105, 105, 105));
}

}  // namespace
}  // namespace velmora::test
