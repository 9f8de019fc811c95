// Diagrams with no window: the stored text, binding to declarations, reactions to their changes, and the order of
// execution.
#include <gtest/gtest.h>

#include "desktop/designer/base/design_utils.h"
#include "desktop/iec/fbd/link_pins.h"
#include "desktop/iec/model/catalogue/template_store.h"
#include "desktop/iec/model/language_model.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/iec/model/units/unit_template.h"
#include "platform/components/class_info.h"
#include "platform/components/text/parser.h"
#include "platform/os/cp1251.h"
#include "tests/support/iec/diagram_builder.h"
#include "tests/support/iec/program_builder.h"

namespace velmora::test {
namespace {

class Diagrams : public testing::Test {
protected:
    void SetUp() override {
        InitLanguageModel();
        RegisterFbdClasses();
        program_.Main().Var("a", "INT").Var("b", "INT").Var("sum", "INT").Var("run", "BOOL").Var("timer", "TON");
        program_.Main().Const("LIMIT", "INT", "40");
    }

    // One element of every class that a diagram holds, wired.
    std::string EveryClass() {
        DiagramBuilder diagram{program_.Program()};
        auto& add = diagram.Function("ADD_INT", {1, 0}, 3);
        diagram.Wire(diagram.Var("a", {0, 0}), 1, add, 1);
        diagram.Wire(diagram.Const("LIMIT", {0, 1}), 1, add, 2);
        auto& literal = diagram.Literal(kIntType, "31", {0, 2});
        literal.SetIntCalcBase(cbHex);
        diagram.Wire(literal, 1, add, 3);
        auto& sum = diagram.Var("sum", {2, 0});
        diagram.Wire(add, 1, sum, 1);
        auto& timer = diagram.Block("TON", "timer", {1, 3});
        diagram.Wire(diagram.Var("run", {0, 3}), 1, timer, 1);
        diagram.Label("again", {3, 0});
        diagram.Goto("again", {3, 1});
        diagram.Return({3, 2});
        diagram.Crossing({600, 600});
        diagram.Comment("Сумма"_cp, {4, 0});
        return diagram.Text();
    }

    Owned<TFbdContainer> Load(std::string_view text) { return LoadFbdDiagram(text, program_.Program(), nullptr); }

    ProgramBuilder program_;
};

std::string Replaced(std::string text, std::string_view what, std::string_view with) {
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

TEST_F(Diagrams, TheEmptyBodiesAndADiagramOfEveryClassSaveAsTheyWereLoaded) {
    for (const TUnitClass unitClass : {ucProgram, ucFunction, ucBlock}) {
        const Owned<TFbdContainer> empty = FbdContainerFromText(EmptyFbdBody(unitClass));
        const std::string saved = FbdContainerToText(*empty);
        EXPECT_EQ(FbdContainerToText(*FbdContainerFromText(saved)), saved);
        EXPECT_EQ(saved.find("object Fbd"), 0u);
    }
    const std::string text = EveryClass();
    for (const std::string_view className :
         {"TIecLineElement", "TIecLineCrossElement", "TIecTextElement", "TIecLabelElement", "TIecVarElement",
          "TIecConstElement", "TIecNamedConstElement", "TIecGotoElement", "TIecReturnElement", "TIecFunctionElement",
          "TIecBlockElement"}) {
        EXPECT_NE(text.find(className), std::string::npos) << className;
    }
    EXPECT_NE(text.find("Value = '16#1F'"), std::string::npos) << "an integer keeps the base it is written in";
    EXPECT_NE(text.find("BlockVarName = 'timer'"), std::string::npos);
    EXPECT_EQ(text.find("BlockName"), std::string::npos) << "a block with an instance stores only the instance";
    EXPECT_EQ(FbdContainerToText(*Load(text)), text);
}

// A text that breaks after its first elements leaves none of them behind for the update that read it to bind.
TEST_F(Diagrams, ABrokenTextLeavesNoElementToBeBound) {
    const auto listed = [] {
        return GetConstElementRefs().Count() + GetVarElementRefs().Count() + GetUnitElementRefs().Count();
    };
    const std::string text = EveryClass();
    BeginElementRefsUpdate();
    const int before = listed();
    EXPECT_THROW(FbdContainerFromText(text.substr(0, text.rfind("end"))), EParserError);
    EXPECT_EQ(listed(), before);
    UpdateElementRefs();
    EndElementRefsUpdate();
}

// A label takes the jumps to its old name along, whatever their case; a first name or a blank one moves none, and a
// label that goes leaves its jumps without a target unless the whole diagram goes.
TEST_F(Diagrams, LabelsCarryTheirJumpsAndJumpsSayWhetherTheyAreConditional) {
    DiagramBuilder built{program_.Program()};
    built.Label("L1", {0, 0});
    built.Label({}, {0, 1});
    built.Goto("l1", {1, 0});
    built.Goto("Other", {1, 1});
    built.Goto({}, {1, 2});
    built.Return({1, 3});
    const Owned<TFbdContainer> diagram = Load(built.Text());
    std::vector<TIecLabelElement*> labels;
    std::vector<TIecGotoElement*> jumps;
    for (TControl* const control : diagram->Controls()) {
        if (auto* const label = dynamic_cast<TIecLabelElement*>(control)) labels.push_back(label);
        if (auto* const jump = dynamic_cast<TIecGotoElement*>(control)) jumps.push_back(jump);
    }
    ASSERT_EQ(labels.size(), 2U);
    ASSERT_EQ(jumps.size(), 3U);
    const auto targets = [&] {
        return std::vector<std::string>{jumps[0]->LabelName(), jumps[1]->LabelName(), jumps[2]->LabelName()};
    };

    labels[0]->SetLabelName(" L2 ");
    EXPECT_EQ(targets(), (std::vector<std::string>{"L2", "Other", ""}));
    EXPECT_EQ(jumps[0]->Text(), "Goto L2");
    labels[0]->SetLabelName("l2");
    EXPECT_EQ(targets(), (std::vector<std::string>{"l2", "Other", ""})) << "a new case is a new name";
    labels[1]->SetLabelName("Fresh");
    EXPECT_EQ(targets(), (std::vector<std::string>{"l2", "Other", ""})) << "a first name moves no jump";
    labels[1]->SetLabelName("   ");
    EXPECT_EQ(labels[1]->LabelName(), "");
    EXPECT_EQ(labels[1]->Text(), "Метка"_cp);

    // Heights stay 42; a label is at least 42 wide.
    jumps[1]->SetOrigRect(TRect::At({0, 0}, {102, 100}));
    EXPECT_EQ(jumps[1]->OrigSize().OrigRect().Height(), 42);
    labels[1]->SetOrigRect(TRect::At({0, 0}, {20, 42}));
    EXPECT_EQ(labels[1]->OrigSize().OrigRect().Width(), 42);

    TStringList hint;
    jumps[1]->GetHintLines(hint);
    EXPECT_EQ(hint[1], "Тип перехода: Безусловный"_cp);
    DiagramBuilder wired{program_.Program()};
    wired.Wire(wired.Var("run", {0, 0}), 1, wired.Goto("L1", {1, 0}), 1);
    const Owned<TFbdContainer> conditional = Load(wired.Text());
    for (TControl* const control : conditional->Controls()) {
        auto* const jump = dynamic_cast<TIecGotoElement*>(control);
        if (jump == nullptr) continue;
        TStringList lines;
        jump->GetHintLines(lines);
        EXPECT_EQ(lines[1], "Тип перехода: Условный"_cp);
    }

    // Breakpoints are never stored.
    jumps[1]->SetBreakPoint(true);
    EXPECT_EQ(FbdContainerToText(*diagram).find("BreakPoint"), std::string::npos);

    labels[0]->Free();
    EXPECT_EQ(targets(), (std::vector<std::string>{"", "Other", ""}));
}

// What may land on a diagram depends on whose body it is: a unit never calls itself, a function has no block calls,
// and another unit's locals are out of reach; a read-only diagram takes nothing.
TEST_F(Diagrams, ADropIsTakenByTheRulesOfTheDiagramsUnit) {
    TCustomUnitContainer& scale = program_.AddFunction("Scale", "INT").Var("gain", "INT").Unit();
    TCustomUnitContainer& control = program_.AddBlock("Control").Var("state", "INT").Unit();
    TCustomVar& gain = *FindUnitVar(*scale.Template(), "gain");
    TCustomVar& state = *FindUnitVar(*control.Template(), "state");
    TCustomVar& global = *FindUnitVar(*program_.Program().Template(), "a");
    const Owned<TFbdContainer> inFunction = LoadFbdDiagram(EmptyFbdBody(ucFunction), program_.Program(), &scale);
    const Owned<TFbdContainer> inProgram = Load(EmptyFbdBody(ucProgram));
    const struct {
        TFbdContainer* diagram;
        TObject* dropped;
        bool taken;
    } cases[] = {
        {inFunction.Get(), &scale, false},  {inFunction.Get(), &control, false}, {inFunction.Get(), &state, false},
        {inFunction.Get(), &global, false}, {inFunction.Get(), &gain, true},     {inProgram.Get(), &scale, true},
        {inProgram.Get(), &control, true},  {inProgram.Get(), &global, true},    {inProgram.Get(), &gain, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.diagram->AcceptsDrop(*c.dropped), c.taken)
            << (c.diagram == inFunction.Get() ? "function " : "program ") << &c - cases;
    }
    inProgram->SetReadOnly(true);
    EXPECT_FALSE(inProgram->AcceptsDrop(scale));
}

// A diagram stored without type names gives its setting to the elements read after it.
TEST_F(Diagrams, ADiagramWithoutTypeNamesGivesItToTheElementsReadAfterIt) {
    DiagramBuilder built{program_.Program()};
    built.Var("a", {0, 0});
    const std::string text = Replaced(built.Text(), "  object ", "  ShowTypeName = False\r\n  object ");
    const Owned<TFbdContainer> diagram = Load(text);
    ASSERT_FALSE(diagram->ShowTypeName());
    int variables = 0;
    for (TControl* const control : diagram->Controls()) {
        if (auto* const variable = dynamic_cast<TIecVarElement*>(control)) {
            EXPECT_FALSE(variable->ShowTypeName());
            ++variables;
        }
    }
    EXPECT_EQ(variables, 1);
}

TEST_F(Diagrams, AnUnknownPropertyOrChildClassIsSkippedAndTheLegacyUnitNameBinds) {
    const std::string text = EveryClass();
    std::string odd = Replaced(text, "    VarName = 'a'\r\n", "    VarName = 'a'\r\n    Bogus = 5\r\n");
    // A class that nobody registered, and one that is registered but lies on schemes only.
    RegisterClasses<TVelCustomRect>();
    odd.insert(odd.rfind("end\r\n"),
               "  object Alien1: TNoSuchElement\r\n    Width = 3\r\n  end\r\n"
               "  object Alien2: TVelCustomRect\r\n  end\r\n");
    EXPECT_EQ(FbdContainerToText(*Load(odd)), text);

    const std::string legacy = Replaced(Replaced(Replaced(text, "    FnKind = ukStd\r\n", ""),
                                                 "    FnMark = '{96FF5274-E538-45B6-A955-B85449AA7EE3}'\r\n", ""),
                                        "FnName = 'ADD_INT'", "UnitName = 'ADD_INT'");
    const Owned<TFbdContainer> loaded = Load(legacy);
    EXPECT_EQ(FbdContainerToText(*loaded), text);
}

TEST_F(Diagrams, AReferenceThatIsNotFoundStaysAsReadUnboundAndWhite) {
    const std::string text = EveryClass();
    const std::string gone =
        Replaced(Replaced(text, "ConstName = 'LIMIT'", "ConstName = 'GONE'"), "ConstMark = '", "ConstMark = 'X");
    const Owned<TFbdContainer> loaded = Load(gone);
    auto& constant = dynamic_cast<TIecNamedConstElement&>(*loaded->FindComponent("FbdNamedConst4"));
    EXPECT_TRUE(constant.Unresolved());
    EXPECT_EQ(constant.ConstName(), "GONE");
    EXPECT_EQ(constant.FillColor(), clWhite);
    EXPECT_EQ(FbdContainerToText(*loaded), Replaced(gone,
                                                    "FillColor = 16758015\r\n    IntCalcBase = cbDec\r\n    "
                                                    "Unnamed = False\r\n    ConstClass",
                                                    "IntCalcBase = cbDec\r\n    Unnamed = False\r\n    ConstClass"));

    // A block call whose instance is gone stays unbound: its block's name was not stored.
    const std::string noInstance = Replaced(Replaced(text, "BlockVarName = 'timer'", "BlockVarName = 'gone'"),
                                            "BlockVarMark = '", "BlockVarMark = 'X");
    EXPECT_TRUE(dynamic_cast<TIecBlockElement&>(*Load(noInstance)->FindComponent("FbdBlock10")).Untemplated());

    // A variable renamed while the diagram was closed is found by its mark.
    const std::string renamed = Replaced(text, "VarName = 'sum'", "VarName = 'total'");
    const Owned<TFbdContainer> reloaded = Load(renamed);
    const auto& sum = dynamic_cast<TIecVarElement&>(*reloaded->FindComponent("FbdVar8"));
    EXPECT_EQ(sum.VarName(), "sum");
    EXPECT_FALSE(sum.Unresolved());
}

// A global and a local of one name: a change of the global must not bind the element to the local.
TEST_F(Diagrams, ARefreshedVariableKeepsItsClass) {
    UnitBuilder block = program_.AddBlock("Filter");
    block.Var("a", "LREAL");
    DiagramBuilder diagram{program_.Program(), &block.Unit()};
    TIecVarElement& element = diagram.Var("a", {0, 0});
    ASSERT_EQ(element.VarClass(), vcLocal);
    AssignVarElementName(element, "a", vcGlobal);
    ASSERT_EQ(element.VarClass(), vcGlobal);

    const TCustomVar& global = *FindUnitVar(*program_.Program().Template(), "a");
    diagram.Diagram().VarChanged(global);
    EXPECT_EQ(element.VarClass(), vcGlobal);
    EXPECT_EQ(element.TypeNo(), kIntType);
}

TEST_F(Diagrams, DeclarationChangesReachTheElementsThatReferToThem) {
    const Owned<TFbdContainer> diagram = Load(EveryClass());
    TCustomUnitTemplate& main = *program_.Program().Template();
    auto& sum = dynamic_cast<TIecVarElement&>(*diagram->FindComponent("FbdVar8"));
    auto& limit = dynamic_cast<TIecNamedConstElement&>(*diagram->FindComponent("FbdNamedConst4"));
    auto& timer = dynamic_cast<TIecBlockElement&>(*diagram->FindComponent("FbdBlock10"));

    TCustomVar& variable = *FindUnitVar(main, "sum");
    variable.SetVarName("total");
    diagram->VarRenamed(variable, "sum");
    EXPECT_EQ(sum.VarName(), "total");
    diagram->VarDeleted(variable);
    EXPECT_EQ(sum.VarName(), "");

    diagram->ConstDeleted(*FindUnitConst(main, "LIMIT"));
    EXPECT_EQ(limit.ConstName(), "");
    EXPECT_EQ(limit.Text(), "=40") << "a constant that loses its name keeps its value";

    diagram->VarDeleted(*FindUnitVar(main, "timer"));
    EXPECT_EQ(timer.BlockVarName(), "");
    EXPECT_EQ(timer.GetFnName(), "TON") << "the block stays bound";
}

// The shared template must stay with the catalogue, whatever the text says.
// A unit's face changed in its declaration reaches its calls at once; a unit that goes leaves them unbound.
TEST_F(Diagrams, ACallFollowsTheFaceOfItsUnitAndLetsGoOfAUnitThatGoes) {
    TCustomUnitContainer& scale = program_.AddFunction("Scale", "INT").Input("x", "INT").Unit();
    DiagramBuilder built{program_.Program()};
    built.Function("Scale", {1, 0});
    const Owned<TFbdContainer> diagram = Load(built.Text());
    auto& call = dynamic_cast<TIecFunctionElement&>(*diagram->FindComponent("FbdFunction1"));
    TCustomUnitTemplate& face = *scale.Template();
    ASSERT_EQ(call.Template(), &face);
    face.SetColor(TColor{0x80FF80});
    face.Font().SetName("Arial");
    diagram->UnitDeclarationChanged(face);
    EXPECT_EQ(call.GradientColor1(), TColor{0x80FF80});
    EXPECT_EQ(call.GradientColor2(), TColor{0x67E667});
    EXPECT_EQ(call.OrigFont().Name(), "Arial");
    face.SetUnitName("Resize");
    EXPECT_EQ(call.GetFnName(), "Resize") << "the call reads its name from the unit";
    diagram->UnitDeleted(face);
    EXPECT_EQ(call.Template(), nullptr);
    EXPECT_EQ(call.Text(), "Функция"_cp);
}

// Bound to a unit of another width, a call keeps the lines on its pins: their ends move to where its pins are now.
TEST_F(Diagrams, ACallBoundToAnotherUnitKeepsTheLinesOnItsPins) {
    program_.AddFunction("Wide", "INT").Input("x", "INT").Unit().Template()->SetUnitWidth(120);
    program_.AddFunction("Narrow", "INT").Input("x", "INT").Unit().Template()->SetUnitWidth(60);
    DiagramBuilder built{program_.Program()};
    auto& wide = built.Function("Wide", {1, 0});
    built.Wire(built.Var("a", {0, 0}), 1, wide, 1);
    built.Wire(wide, 1, built.Var("sum", {2, 0}), 1);
    const Owned<TFbdContainer> diagram = Load(built.Text());
    auto& call = dynamic_cast<TIecFunctionElement&>(*diagram->FindComponent("FbdFunction1"));
    const auto expectWired = [&](std::string_view when) {
        ASSERT_EQ(call.GetDockCount(), 2) << when;
        for (int index = 0; index < call.GetDockCount(); ++index) {
            const TVelCustomDock& pin = *call.GetDock(index);
            ASSERT_EQ(pin.GetLinkCount(), 1) << when << ", pin " << index + 1;
            auto& line = dynamic_cast<TIecLineElement&>(*pin.GetLink(0).element.Get());
            const TVelCustomDock& end = *line.GetDock(pin.GetLink(0).dockIndex - 1);
            EXPECT_EQ(end.GetPosition(), pin.GetPosition()) << when << ", pin " << index + 1;
        }
    };
    expectWired("as loaded");
    const int right = call.OrigSize().OrigRect().right;

    call.SetFnName("Narrow");
    ASSERT_EQ(call.GetFnName(), "Narrow");
    ASSERT_LT(call.OrigSize().OrigRect().right, right) << "the output pin is further left now";
    expectWired("bound to the narrower unit");
}

TEST_F(Diagrams, AnElementOwnsATemplateOnlyWhenItMadeTheCopy) {
    const std::string text = EveryClass();
    const std::string flagged = Replaced(Replaced(text, "InputCount = 3", "InputCount = 2"), "PersonalTemplate = True",
                                         "PersonalTemplate = True");
    TCustomUnitTemplate* const shared = GetTemplateStore().FindTemplateByName("ADD_INT");
    {
        const Owned<TFbdContainer> loaded = Load(flagged);
        auto& add = dynamic_cast<TIecFunctionElement&>(*loaded->FindComponent("FbdFunction1"));
        EXPECT_EQ(add.Template(), shared);
        EXPECT_FALSE(add.PersonalTemplate());
        add.SetInputCount(5);
        EXPECT_TRUE(add.PersonalTemplate());
        EXPECT_EQ(add.GetInputCount(), 5);
        add.SetInputCount(2);
        EXPECT_EQ(add.Template(), shared);
    }
    EXPECT_EQ(shared->Inputs().GetCount(), 2) << "the shared template outlives the diagrams";
}

// The calls of a load that name one unit, in any case, are bound to what the catalogue holds for it then; a later
// load finds what the catalogue holds by that time.
TEST_F(Diagrams, CallsOfOneUnitBindToTheCataloguesTemplateAsItIsAtTheirLoad) {
    DiagramBuilder diagram{program_.Program()};
    diagram.Function("ADD_INT", {1, 0});
    diagram.Function("ADD_INT", {1, 2});
    const std::string text = Replaced(diagram.Text(), "FnName = 'ADD_INT'", "FnName = 'add_int'");
    using Pair = std::pair<TCustomUnitTemplate*, TCustomUnitTemplate*>;
    const auto calls = [&](const TFbdContainer& loaded) {
        return Pair{dynamic_cast<TIecFunctionElement&>(*loaded.FindComponent("FbdFunction1")).Template(),
                    dynamic_cast<TIecFunctionElement&>(*loaded.FindComponent("FbdFunction2")).Template()};
    };
    TCustomUnitTemplate* const shared = GetTemplateStore().FindTemplateEx("ADD_INT", ucFunction, ukStd);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(calls(*Load(text)), Pair(shared, shared));

    const Owned<TFunctionTemplate> later{NewOwned<TFunctionTemplate>()};
    later->Assign(*shared);
    GetTemplateStore().NewPage("Later", TemplatePageKind::Standard, nullptr).AddTemplate(later.Get());
    EXPECT_EQ(calls(*Load(text)), Pair(later.Get(), later.Get()));
    GetTemplateStore().DeletePage(GetTemplateStore().GetPageCount() - 1);
}

// A call of an operation family starts compact, at the family's width and under its sign; what a diagram stores of
// the view is what it loads, and a block without a compact form never takes one.
// Only pins that can be negated keep a bit set later, and inputs that a smaller count drops take theirs along.
TEST_F(Diagrams, NegationBitsKeepToPinsThatCanBeNegatedAndThatExist) {
    program_.AddFunction("Mix", "BOOL").Input("x", "BOOL").Input("r", "REAL").Input("i", "INT");
    DiagramBuilder built{program_.Program()};
    built.Function("Mix", {1, 0});
    built.Function("ADD_INT", {1, 2}, 2);
    const Owned<TFbdContainer> diagram = Load(built.Text());
    auto& mix = dynamic_cast<TIecFunctionElement&>(*diagram->FindComponent("FbdFunction1"));
    auto& add = dynamic_cast<TIecFunctionElement&>(*diagram->FindComponent("FbdFunction2"));
    ASSERT_EQ(mix.GetFnName(), "Mix");
    mix.SetInvertedInputs(~std::uint32_t{0});
    EXPECT_EQ(mix.InvertedInputs(), 0b101U);

    add.SetInputCount(5);
    ASSERT_EQ(add.GetInputCount(), 5);
    EXPECT_EQ(add.Template()->Inputs().GetItem(4).TypeNo(), add.Template()->Inputs().GetItem(1).TypeNo());
    add.SetInvertedInputs(0b11111);
    add.SetInputCount(3);
    EXPECT_EQ(add.InvertedInputs(), 0b111U);
    add.SetInputCount(5);
    EXPECT_EQ(add.InvertedInputs(), 0b111U) << "the dropped inputs' bits do not come back";
}

TEST_F(Diagrams, TheCompactViewOfACallIsTheTemplatesChoiceAtFirstAndKeptAsStored) {
    DiagramBuilder diagram{program_.Program()};
    auto& add = diagram.Function("ADD_INT", {1, 0});
    auto& timer = diagram.Block("TON", "timer", {1, 3});
    const TCustomUnitTemplate& family = *add.Template();
    ASSERT_TRUE(add.CompactViewSupports());
    EXPECT_TRUE(add.CompactView());
    EXPECT_EQ(add.GetOrigRect().Width(), family.Group().compactWidth + 1);
    add.SetCompactView(false);
    EXPECT_EQ(add.GetOrigRect().Width(), family.UnitWidth() + 1);
    EXPECT_EQ(add.GetDockPoint(3).x, add.GetOrigRect().right - 1) << "the output's dock follows the edge";
    EXPECT_FALSE(timer.CompactViewSupports());
    timer.SetCompactView(true);
    EXPECT_FALSE(timer.CompactView());

    for (const bool compact : {true, false}) {
        add.SetCompactView(compact);
        const std::string text = diagram.Text();
        EXPECT_EQ(text.find("CompactView = True") != std::string::npos, compact);
        const Owned<TFbdContainer> loaded = Load(text);
        auto& again = dynamic_cast<TIecFunctionElement&>(*loaded->FindComponent(add.Name()));
        EXPECT_EQ(again.CompactView(), compact);
        EXPECT_EQ(again.GetOrigRect().Width(), add.GetOrigRect().Width());
        EXPECT_EQ(FbdContainerToText(*loaded), text) << "saved again as loaded";
    }
    const Owned<TFbdContainer> loaded =
        Load(Replaced(diagram.Text(), "BlockVarName = 'timer'", "CompactView = True\r\n    BlockVarName = 'timer'"));
    EXPECT_FALSE(dynamic_cast<TIecBlockElement&>(*loaded->FindComponent(timer.Name())).CompactView());
}

TEST_F(Diagrams, TheAutomaticOrderGoesByUnscaledCornersAndTheUserOrderClosesGaps) {
    DiagramBuilder builder{program_.Program()};
    TFbdContainer& diagram = builder.Diagram();
    auto& low = builder.Function("ADD_INT", {0, 0});
    auto& high = builder.Function("ADD_INT", {1, 0});
    auto& twin = builder.Function("ADD_INT", {0, 0});
    low.SetOrigRect(TRect::At({300, 104}, low.OrigSize().OrigRect().Size()));
    high.SetOrigRect(TRect::At({400, 101}, high.OrigSize().OrigRect().Size()));
    twin.SetOrigRect(TRect::At({400, 101}, twin.OrigSize().OrigRect().Size()));
    for (const double scale : {0.25, 1.0, 4.0}) {
        diagram.SetScale(scale);
        diagram.UpdateExecOrder();
        EXPECT_EQ(high.ExecIndex(), 1) << scale;
        EXPECT_EQ(twin.ExecIndex(), 2) << "equal points fall by the order of the controls";
        EXPECT_EQ(low.ExecIndex(), 3) << scale;
    }

    auto& label = builder.Label("L", {2, 0});
    label.SetOrigRect({0, 0, 20, 100});
    TIecVarElement& variable = builder.Var("a", {3, 0});
    variable.SetOrigRect({0, 0, 10, 10});
    EXPECT_EQ(variable.OrigSize().OrigRect(), (TRect{0, 0, 51, 21}));
    EXPECT_EQ(label.OrigSize().OrigRect(), (TRect{0, 0, 42, 42})) << "a label is never smaller, nor higher";
    diagram.ExecIndexes().SetExecKind(TFbdExecKind::feUser);
    int number = 0;
    for (TIecExecElement* element : std::initializer_list<TIecExecElement*>{&low, &high, &twin, &label}) {
        element->SetExecIndex(std::array{2, 5, 5, 9}[number++]);
    }
    diagram.UpdateExecOrder();
    EXPECT_EQ(low.ExecIndex(), 1);
    EXPECT_EQ(high.ExecIndex(), 2);
    EXPECT_EQ(twin.ExecIndex(), 3);
    EXPECT_EQ(label.ExecIndex(), 4);
    EXPECT_TRUE(diagram.SetElementExecIndex(label, 1));
    EXPECT_EQ(low.ExecIndex(), 2);
    EXPECT_FALSE(diagram.SetElementExecIndex(label, 9));
}

// A crossing is hit within 5 units of its centre, by a click and by a rubber band on the diagram alike.
TEST_F(Diagrams, ACrossingIsHitNearItsCentreAtEveryScale) {
    DiagramBuilder builder{program_.Program()};
    TIecLineCrossElement& cross = builder.Crossing({300, 200});
    EXPECT_EQ(cross.OrigSize().OrigRect(), (TRect{290, 190, 310, 210}));
    for (const double scale : {1.0, 2.0}) {
        builder.Diagram().SetScale(scale);
        const TPoint centre = cross.BoundsRect().Center();
        const int reach = RoundOutward(5 * scale);
        EXPECT_TRUE(cross.HitTest(centre - cross.BoundsRect().TopLeft() + TPoint{reach - 1, 0})) << scale;
        EXPECT_FALSE(cross.HitTest(centre - cross.BoundsRect().TopLeft() + TPoint{reach + 1, 0})) << scale;
        EXPECT_TRUE(cross.HitTestRect(TRect::At(centre, {2, 2}))) << "a band over the centre takes it, " << scale;
        EXPECT_FALSE(cross.HitTestRect(TRect::At(cross.BoundsRect().TopLeft(), {2, 2}))) << scale;
        EXPECT_FALSE(cross.HitTestRect({0, 0, 30, 30})) << "nor one at the diagram's corner, " << scale;
    }
}

// The docking pass finds pins through an index of 16-unit cells; a pin's hit square reaches over a cell's edge.
TEST_F(Diagrams, ALineEndDocksToTheFirstPinWithinReachAcrossCellEdges) {
    DiagramBuilder builder{program_.Program()};
    const auto pinAt = [](TIecVarElement& variable, TPoint point) {
        const TPoint pin = variable.GetDockPoint(*variable.PinToDock(1, FbdPinSide::Output));
        const TRect& rect = variable.OrigSize().OrigRect();
        variable.SetOrigRect(TRect::At(rect.TopLeft() + (point - pin), rect.Size()));
    };
    constexpr TPoint kEnd{320, 160};  // the first unit of a cell both ways
    TIecVarElement& before = builder.Var("a", {0, 0});
    TIecVarElement& after = builder.Var("b", {0, 0});
    pinAt(before, kEnd + TPoint{-3, -3});
    pinAt(after, kEnd + TPoint{2, 2});
    TIecLineElement& both = builder.Line(kEnd, kEnd + TPoint{200, 0});

    TIecVarElement& alone = builder.Var("sum", {0, 0});
    constexpr TPoint kPin{600, 400};
    pinAt(alone, kPin);
    TIecLineElement& reaching = builder.Line(kPin + TPoint{-4, -4}, kPin + TPoint{-200, -4});
    TIecLineElement& beyond = builder.Line(kPin + TPoint{4, 0}, kPin + TPoint{200, 0});

    UpdateDiagramDocking(builder.Diagram());
    const auto linkedTo = [](TIecLineElement& line) -> const TControl* {
        const TVelCustomDock& end = *line.GetDock(0);
        return end.GetLinkCount() == 1 ? end.GetLink(0).element.Get() : nullptr;
    };
    EXPECT_EQ(linkedTo(both), &before) << "of two pins under the end, the one that comes first in the diagram";
    EXPECT_EQ(linkedTo(reaching), &alone) << "4 units up and left lie inside the hit square";
    EXPECT_EQ(linkedTo(beyond), nullptr) << "4 units right lie outside it";
}

TEST_F(Diagrams, FreePinsAreLinkedToNewVariablesOrConstantsBesideTheElement) {
    DiagramBuilder builder{program_.Program()};
    TFbdContainer& diagram = builder.Diagram();
    auto& add = builder.Function("ADD_INT", {2, 0});
    std::vector<TControl*> made;
    ASSERT_TRUE(LinkPinsToVariables(diagram, {.element = &add, .mode = TLinkPinsMode::FreePins}, made));
    ASSERT_EQ(made.size(), 6u) << "a variable and a line for each of three pins";
    const auto& first = dynamic_cast<TIecVarElement&>(*made[0]);
    EXPECT_EQ(first.OrigSize().OrigRect().TopLeft(), (TPoint{300, 60})) << "40 left of the call, on the grid";
    UpdateDiagramDocking(diagram);
    EXPECT_FALSE(add.HasFreePins(3));

    auto& other = builder.Function("SEL_INT", {2, 3});
    made.clear();
    const TPoint onSecondInput{3, 50};
    ASSERT_TRUE(LinkPinsToConstants(
        diagram, {.element = &other, .mode = TLinkPinsMode::PinAtPoint, .point = onSecondInput}, made));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(dynamic_cast<TIecConstElement&>(*made[0]).TypeNo(), kIntType) << "the type of the pin";
}

// The element menu and the link verb find a pin by its stub: from the pin's end to the body, 4 pixels up and down,
// and nothing beyond the end.
TEST_F(Diagrams, APinIsFoundOnItsStubAndNotBeyondItsEnd) {
    DiagramBuilder builder{program_.Program()};
    auto& add = builder.Function("ADD_INT", {2, 0});
    const struct {
        FbdPinSide side;
        int dx, dy;
        bool found;
    } kCases[] = {
        {FbdPinSide::Input, 0, 0, true},   {FbdPinSide::Input, 5, 3, true},   {FbdPinSide::Input, 5, -5, false},
        {FbdPinSide::Input, -3, 0, false}, {FbdPinSide::Output, -5, 0, true}, {FbdPinSide::Output, 3, 0, false},
    };
    for (const auto& probe : kCases) {
        const int count = probe.side == FbdPinSide::Input ? add.GetInputCount() : add.GetOutputCount();
        for (int pin = 1; pin <= count; ++pin) {
            const TPoint end = add.GetDockPoint(*add.PinToDock(pin, probe.side)) - add.OrigTopLeft();
            const std::optional<FbdPinAt> hit = PinAtPoint(add, {end.x + probe.dx, end.y + probe.dy});
            ASSERT_EQ(hit.has_value(), probe.found) << "pin " << pin << " at " << probe.dx << ", " << probe.dy;
            if (!hit) continue;
            EXPECT_EQ(hit->pin, pin);
            EXPECT_EQ(hit->side, probe.side);
        }
    }
}

}  // namespace
}  // namespace velmora::test
