#include <gtest/gtest.h>

#include <QKeyEvent>
#include <algorithm>
#include <set>

#include "desktop/designer/model/undo_journal.h"
#include "desktop/iec/compiler/fbd/fbd_language.h"
#include "desktop/iec/fbd/palette_items.h"
#include "desktop/iec/model/catalogue/template_store.h"
#include "desktop/iec/model/language_model.h"
#include "desktop/iec/model/units/program_text.h"
#include "desktop/workbench/iec_editor/debug/watch_values.h"
#include "desktop/workbench/iec_editor/declarations/unit_list_actions.h"
#include "desktop/workbench/iec_editor/fbd/exec_values.h"
#include "desktop/workbench/iec_editor/fbd/fbd_page.h"
#include "desktop/workbench/iec_editor/fbd/fbd_property_editors.h"
#include "desktop/workbench/iec_editor/fbd/fbd_verbs.h"
#include "desktop/workbench/iec_editor/tests/editor_fixture.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "platform/base/scope_exit.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/ui/control_host.h"
#include "platform/ui/graphics/painter_canvas.h"
#include "tests/support/iec/diagram_builder.h"
#include "tests/support/iec/program_builder.h"

namespace velmora::test {
namespace {

// A program whose body is a diagram: a + b into sum, and a free second function.
class FbdPage : public EditorTest {
protected:
    FbdPage() {
        InitLanguageModel();
        RegisterFbdLanguage();
        InstallFbdPageView();
        ProgramBuilder built{"Main"};
        built.Main().Var("a", "INT").Var("b", "INT").Var("sum", "INT");
        DiagramBuilder diagram{built.Program()};
        auto& add = diagram.Function("ADD_INT", {1, 0});
        diagram.Wire(diagram.Var("a", {0, 0}), 1, add, 1);
        diagram.Wire(diagram.Var("b", {0, 1}), 1, add, 2);
        diagram.Wire(add, 1, diagram.Var("sum", {2, 0}), 1);
        diagram.Function("MAX_INT", {1, 2});
        built.Main().Diagram(diagram.Text());
        TProgram* const program = New<TProgram>(nullptr);
        ProgramFromText(*program, UnitToText(built.Program()));
        program->PublishUnitTemplates();
        program->SetChanged(false);
        window_ = new TfmCustomIecEditor{&sheet_};
        sheet_.SetEditor(window_);
        window_->SetProgramItem(&item_);
        window_->SetUnit(program);
        window_->ActivateEditorNotifyLink();
        sheet_.resize(800, 600);
        Show(sheet_);
        ProcessEvents();
    }
    ~FbdPage() override { SetFbdViewFactory(nullptr); }

    TFbdPageView& Page() const { return dynamic_cast<TFbdPageView&>(window_->PageView(0)); }
    TFbdContainer& Diagram() const { return Page().Diagram(); }
    TVelDesigner& Designer() const { return Page().PageDesigner(); }
    std::string Stored() const {
        Page().Store(window_->PageUnit(0));
        return window_->PageUnit(0).SourceText().Text();
    }
    template <class T>
    T& Element(std::string_view name) const {
        return dynamic_cast<T&>(*Diagram().FindComponent(name));
    }
    template <class T>
    std::vector<T*> All() const {
        std::vector<T*> found;
        for (TControl* const control : Diagram().Controls()) {
            if (auto* const element = dynamic_cast<T*>(control)) found.push_back(element);
        }
        return found;
    }
    TIecFunctionElement& Call(std::string_view fn) const {
        for (TIecFunctionElement* const call : All<TIecFunctionElement>()) {
            if (call->GetFnName() == fn) return *call;
        }
        throw std::runtime_error{"no call"};
    }
    void Undo() const { window_->ExecuteCommand(TCommonActionType::Undo); }
    void Key(int key, Qt::KeyboardModifiers modifiers) const {
        QKeyEvent press{QEvent::KeyPress, key, modifiers};
        Page().KeyPressed(press);
    }

    FakeProgramItem item_;
    TVelTabSheet sheet_;
    TfmCustomIecEditor* window_;
};

TEST_F(FbdPage, OpensTheDiagramBoundAndStoresItUnchanged) {
    ASSERT_EQ(window_->PageCount(), 1);
    EXPECT_EQ(window_->GetEditorKind(), 2);
    EXPECT_EQ(All<TIecLineElement>().size(), 3U);
    EXPECT_EQ(Call("ADD_INT").GetInputCount(), 2);
    EXPECT_FALSE(window_->Unit()->IsChanged());
    const std::string first = Stored();
    EXPECT_EQ(Stored(), first);
    EXPECT_NE(first.find("FnName = 'ADD_INT'"), std::string::npos);
}

// Debugging builds from the diagram as it stands and changes nothing in it: no "*" and nothing to save.
TEST_F(FbdPage, DebuggingLeavesTheProgramUnchanged) {
    window_->StepOver();
    ASSERT_TRUE(window_->IsDebugging());
    EXPECT_FALSE(window_->Unit()->IsChanged());
    EXPECT_EQ(window_->StatusText(1), "");
    answers = {TModalResult::mrYes};
    EXPECT_TRUE(window_->QueryStopDebug());
    EXPECT_FALSE(window_->Unit()->IsChanged());
}

// The surface's size follows the window: a text stored without one (a new unit's body) or with another stays as it
// is, and only an edit of the diagram marks it, which writes the size the text lacked.
TEST_F(FbdPage, AnUneditedDiagramKeepsItsStoredTextInAWindowOfAnySize) {
    TCustomUnitContainer& unit = window_->PageUnit(0);
    std::string bare;
    for (const std::string& line : unit.SourceText().Lines()) {
        if (!line.starts_with("  Width = ") && !line.starts_with("  Height = ")) bare += line + "\r\n";
    }
    for (const std::string& stored :
         {"object FbdProgram: TFbdContainer\r\n  Width = 17\r\n  Height = 9\r\n" + bare.substr(bare.find("\r\n") + 2),
          bare}) {
        unit.SetFbdSourceText(stored);
        window_->Unit()->SetChanged(false);
        sheet_.resize(1000, 700);
        ProcessEvents();
        window_->FlushViews();
        EXPECT_FALSE(window_->Unit()->IsChanged());
        EXPECT_EQ(unit.SourceText().Text(), stored);
    }
    Designer().SelectComponent(&Call("MAX_INT"));
    Key(Qt::Key_Right, Qt::NoModifier);
    window_->FlushViews();
    EXPECT_TRUE(window_->Unit()->IsChanged());
    const std::string edited = unit.SourceText().Text();
    EXPECT_NE(edited.find("\r\n  Width = "), std::string::npos) << edited;
    EXPECT_NE(edited.find("\r\n  Height = "), std::string::npos);
}

// A drop is one undo step; undoing it brings the stored text back byte for byte.
TEST_F(FbdPage, ADroppedVariableIsOneStepThatUndoes) {
    const std::string before = Stored();
    TIecVarElementItem item;
    item.SetDeclaration(FbdItemTag::Variable, "b", static_cast<int>(vcGlobal));
    Diagram().Editor()->InsertDroppedElement(Diagram(), {400, 300}, item);
    ASSERT_EQ(All<TIecVarElement>().size(), 4U);
    TIecVarElement& dropped = *All<TIecVarElement>().back();
    EXPECT_EQ(dropped.VarName(), "b");
    EXPECT_EQ(dropped.OrigSize().OrigRect().TopLeft(), (TPoint{400, 300}));
    EXPECT_TRUE(window_->Unit()->IsChanged());
    Undo();
    EXPECT_EQ(All<TIecVarElement>().size(), 3U);
    EXPECT_EQ(Stored(), before);
}

// Resting the mouse on an element shows its hint, on the page as the diagram draws it; empty surface shows none.
TEST_F(FbdPage, TheMouseOnAnElementShowsItsHint) {
    TSurface& surface = Page().Surface().Surface();
    TIecVarElement& a = *All<TIecVarElement>().front();
    const std::optional<THintInfo> hint = surface.Mouse().HintAt(a.MapTo(surface, a.ClientRect().Center()));
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(hint->text.rfind("Переменная: "_cp + a.GetHintTitle(), 0), 0U) << hint->text;
    EXPECT_TRUE(hint->cursorRect.Contains(a.MapTo(surface, a.ClientRect().Center())));
    EXPECT_FALSE(surface.Mouse().HintAt(Diagram().MapTo(surface, {5, 5})).has_value());
}

// Dropped on a variable element a variable rebinds it as one step; dropped beside it, a palette item becomes an
// element of its own.
TEST_F(FbdPage, DropsBindAnElementOrMakeOne) {
    const std::string before = Stored();
    TProgram& program = *window_->Unit();
    const std::vector<TCustomVar*> variables = program.Template()->Variables();
    const auto named = std::ranges::find_if(variables, [](TCustomVar* v) { return v->VarName() == "b"; });
    ASSERT_NE(named, variables.end());
    TCustomVar& b = **named;
    TSurface& surface = Page().Surface().Surface();
    TIecVarElement& a = *All<TIecVarElement>().front();
    ASSERT_EQ(a.VarName(), "a");
    EXPECT_TRUE(surface.Mouse().Drop(b, a.BoundsRect().Center()));
    EXPECT_EQ(a.VarName(), "b");
    EXPECT_EQ(All<TIecVarElement>().size(), 3U);
    Undo();
    EXPECT_EQ(Stored(), before);

    TIecLabelElementItem label;
    const TPaletteItemObject dragged{label};
    EXPECT_TRUE(surface.Mouse().Drop(const_cast<TPaletteItemObject&>(dragged), {60, 100}));
    ASSERT_EQ(All<TIecLabelElement>().size(), 1U);
    EXPECT_EQ(All<TIecLabelElement>().front()->LabelName(), "Label:");
    EXPECT_EQ(All<TIecLabelElement>().front()->OrigSize().OrigRect().TopLeft(), (TPoint{60, 100}));
    // A read-only diagram takes nothing.
    window_->SetReadOnly(true);
    EXPECT_FALSE(surface.Mouse().Drop(const_cast<TPaletteItemObject&>(dragged), {60, 100}));
}

// A function dropped on a call makes it call that function, as one step; a block's template is refused there.
TEST_F(FbdPage, AFunctionDroppedOnACallRebindsIt) {
    const std::string before = Stored();
    TIecFunctionElement& max = Call("MAX_INT");
    TIecFunctionElement& add = Call("ADD_INT");
    TSurface& surface = Page().Surface().Surface();
    TCustomUnitTemplate& addTemplate = *add.Template();
    EXPECT_TRUE(surface.Mouse().Drop(addTemplate, max.BoundsRect().Center()));
    EXPECT_EQ(max.GetFnName(), "ADD_INT");
    Undo();
    EXPECT_EQ(Stored(), before);
    TCustomUnitTemplate* const timer = GetTemplateStore().FindTemplate("TON", window_->Unit());
    ASSERT_NE(timer, nullptr);
    const std::string refused = Stored();
    EXPECT_FALSE(surface.Mouse().Drop(*timer, Call("MAX_INT").BoundsRect().Center()));
    EXPECT_EQ(Stored(), refused) << "what the call refuses makes no element beside it";
    EXPECT_TRUE(All<TIecBlockElement>().empty());
    EXPECT_EQ(Call("MAX_INT").GetFnName(), "MAX_INT");
}

TEST_F(FbdPage, AnElementChangeBetweenTheTwoMessagesUndoesAsOneStep) {
    const std::string before = Stored();
    auto& variable = *All<TIecVarElement>().front();
    std::unique_ptr<TVelDesignerUndoData> snapshot = BeginElementChange(variable);
    ASSERT_NE(snapshot, nullptr);
    variable.SetVarName("b");
    EndElementChange(variable, std::move(snapshot));
    EXPECT_NE(Stored(), before);
    Undo();
    EXPECT_EQ(Stored(), before);
    EXPECT_FALSE(window_->CanExecuteCommand(TCommonActionType::Undo));
}

// Every free pin of MAX gets a variable and a line; the new elements are one insertion step.
TEST_F(FbdPage, FreePinsGetVariablesWiredToThemAsOneStep) {
    const std::string before = Stored();
    TIecFunctionElement& max = Call("MAX_INT");
    const TFreePinRequest request{.element = &max, .pinMode = 1};
    NotifyUnits(nullptr, &window_->PageUnit(0), UnitNotifyCode::CreateVarElements, &request);
    EXPECT_EQ(All<TIecVarElement>().size(), 6U);
    EXPECT_EQ(All<TIecLineElement>().size(), 6U);
    for (int pin = 1; pin <= 2; ++pin) EXPECT_FALSE(max.IsPinFree(pin, FbdPinSide::Input)) << pin;
    EXPECT_FALSE(max.IsPinFree(1, FbdPinSide::Output));
    // The selection leaves out the first line, so that the new element is what the inspector shows.
    const TComponentSelection& selection = *Designer().GetSelection();
    EXPECT_EQ(selection.size(), 5U);
    EXPECT_FALSE(Designer().IsRootSelected());
    std::set<std::string> names;
    for (TControl* const control : Diagram().Controls()) EXPECT_TRUE(names.insert(control->Name()).second);
    Undo();
    EXPECT_EQ(Stored(), before);
}

// The pin under the menu's point alone gets a constant; the element is of the named class when asked.
TEST_F(FbdPage, TheMenusPinGetsAConstantOfItsOwn) {
    TIecFunctionElement& max = Call("MAX_INT");
    const TPoint pin = max.ScaledPoint(max.Face().GetInputPoint(2)) + TPoint{3, 0};
    const QPoint screen = Page().Surface().mapToGlobal(QPoint{max.Left() + pin.x, max.Top() + pin.y});
    const TFreePinRequest request{
        .element = &max, .pinMode = 0, .named = true, .screenPoint = {screen.x(), screen.y()}};
    NotifyUnits(nullptr, &window_->PageUnit(0), UnitNotifyCode::CreateConstElements, &request);
    ASSERT_EQ(All<TIecNamedConstElement>().size(), 1U);
    EXPECT_TRUE(max.IsPinFree(1, FbdPinSide::Input));
    EXPECT_FALSE(max.IsPinFree(2, FbdPinSide::Input));
    EXPECT_TRUE(max.IsPinFree(1, FbdPinSide::Output));
    EXPECT_EQ(All<TIecLineElement>().size(), 4U);
}

// A right click opens the editor's designer menu: the element's verbs, then the shared items with their keys, each
// enabled by what the selection allows, and a choice runs its action on this page.
TEST_F(FbdPage, ARightClickOpensTheSharedDesignerMenu) {
    RegisterFbdElementVerbs();
    TdmUnitListActions actions{&sheet_};
    SetUnitListActions(&actions);
    const ScopeExit forget{[] { SetUnitListActions(nullptr); }};
    const auto shared = [](const TMenuItems& menu) {
        std::vector<std::string> shown;
        const auto first =
            std::ranges::find(menu, std::string{"Выровнять &положение по сетке"_cp}, &TMenuItem::caption);
        for (auto item = first; item != menu.end(); ++item) {
            std::string text = item->kind == TMenuItem::Kind::Separator ? "-" : item->caption;
            if (!ShortCutToText(item->shortCut).empty()) text += " " + ShortCutToText(item->shortCut);
            if (!item->enabled) text += " (off)";
            shown.push_back(text);
        }
        return shown;
    };

    Clipboard().SetText("plain text");
    TIecFunctionElement& max = Call("MAX_INT");
    const TPoint centre{max.Width() / 2, max.Height() / 2};
    Click(max, centre);
    Click(max, centre, TMouseButton::mbRight);
    ASSERT_EQ(menus.size(), 1U);
    const TMenuItems& onElement = menus.back();
    ASSERT_FALSE(onElement.empty());
    EXPECT_NE(onElement.front().caption, "Выровнять &положение по сетке"_cp);  // the call's verbs come first
    const std::vector<std::string> expected{"Выровнять &положение по сетке"_cp,
                                            "Выровнять &размер по сетке"_cp,
                                            "-",
                                            "На &передний план"_cp,
                                            "На &задний план"_cp,
                                            "-",
                                            "&Вырезать Ctrl+X"_cp,
                                            "&Копировать Ctrl+C"_cp,
                                            "Вст&авить Ctrl+V (off)"_cp,
                                            "&Удалить Del"_cp,
                                            "&Дублировать Ctrl+D"_cp,
                                            "-",
                                            "Сво&йства"_cp};
    EXPECT_EQ(shared(onElement), expected);

    Click(Diagram(), {700, 500}, TMouseButton::mbRight);
    const std::vector<std::string> onSheet{"Выровнять &положение по сетке (off)"_cp,
                                           "Выровнять &размер по сетке (off)"_cp,
                                           "-",
                                           "На &передний план (off)"_cp,
                                           "На &задний план (off)"_cp,
                                           "-",
                                           "&Вырезать Ctrl+X (off)"_cp,
                                           "&Копировать Ctrl+C (off)"_cp,
                                           "Вст&авить Ctrl+V (off)"_cp,
                                           "&Удалить Del (off)"_cp,
                                           "&Дублировать Ctrl+D (off)"_cp,
                                           "-",
                                           "Сво&йства (off)"_cp};
    EXPECT_EQ(shared(menus.back()), onSheet);

    menuChoice = "Удалить"_cp;
    Click(max, centre);
    Click(max, centre, TMouseButton::mbRight);
    EXPECT_THROW(Call("MAX_INT"), std::runtime_error);
    EXPECT_TRUE(window_->Unit()->IsChanged());
}

// Zooming a read-only page, as in debug mode, changes only its look.
TEST_F(FbdPage, ZoomKeysScaleTheDiagramAndCountAsAChangeOnlyWhenWritable) {
    window_->SetReadOnly(true);
    Key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_GT(Diagram().GetScale(), 1.0);
    EXPECT_FALSE(window_->Unit()->IsChanged());
    window_->SetReadOnly(false);
    Key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(Diagram().GetScale(), 1.0);
    EXPECT_TRUE(window_->Unit()->IsChanged());
    Key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(Diagram().GetScale(), 1.0);
}

TEST_F(FbdPage, TheTabAndTheMousePositionShowTheirPictures) {
    EXPECT_FALSE(window_->PageTab(0).icon().isNull());
    EXPECT_TRUE(window_->PositionImageShown());
}

TEST_F(FbdPage, ControlF8TogglesTheBreakpointsOfTheSelection) {
    Designer().SelectComponent(&Call("ADD_INT"));
    Key(Qt::Key_F8, Qt::ControlModifier);
    EXPECT_TRUE(Call("ADD_INT").BreakPoint());
    EXPECT_FALSE(Call("MAX_INT").BreakPoint());
    Key(Qt::Key_F8, Qt::ControlModifier);
    EXPECT_FALSE(Call("ADD_INT").BreakPoint());
}

// A diagram scrolled down is drawn where the mouse finds its elements: across a resize of the window, and after a
// text page, whose status bar is of another height, has been shown in its place.
TEST_F(FbdPage, AScrolledDiagramStaysWhereItsElementsAreHit) {
    TProgram& program = *window_->Unit();
    UnitBuilder{CreateUserFunction(program, "Scale", program.Types().GetFreeTypeNo(kFirstUserUnitId))}.Body(
        "Scale := 1;");
    for (int step = 0; step < 4; ++step) Key(Qt::Key_Equal, Qt::ControlModifier);
    TDesignScrollBox& box = Page().ScrollBox();
    Wheel(Diagram(), {100, 100}, -3);
    ASSERT_GT(box.ScrollPosition().y, 0);
    const auto placedWhereScrolled = [&] { return Diagram().BoundsRect().TopLeft() == -box.ScrollPosition(); };
    EXPECT_TRUE(placedWhereScrolled());
    sheet_.resize(820, 560);
    ProcessEvents();
    EXPECT_TRUE(placedWhereScrolled());

    const TPoint scrolled = box.ScrollPosition();
    window_->OpenPage(*window_->Unit()->FindUnitByName("Scale"));
    ProcessEvents();
    window_->ActivatePage(0, true);
    ProcessEvents();
    EXPECT_EQ(box.ScrollPosition(), scrolled);
    EXPECT_TRUE(placedWhereScrolled());
    // The call whose middle is in view, where it is drawn, takes the click.
    const TRect view = box.ClientRect().Moved(box.ScrollPosition());
    const std::vector<TIecFunctionElement*> calls = All<TIecFunctionElement>();
    const auto shown = std::ranges::find_if(
        calls, [&](const TIecFunctionElement* call) { return view.Contains(call->BoundsRect().Center()); });
    ASSERT_NE(shown, calls.end());
    Click(**shown, {(*shown)->Width() / 2, (*shown)->Height() / 2});
    EXPECT_EQ(Designer().GetSelection()->front(), *shown);
}

// In user order a deletion and its undo keep every number.
TEST_F(FbdPage, UndoingADeletionKeepsTheUserOrder) {
    Diagram().ExecIndexes().SetExecKind(TFbdExecKind::feUser);
    Call("MAX_INT").SetExecIndex(1);
    Call("ADD_INT").SetExecIndex(2);
    Designer().SelectComponent(&Call("MAX_INT"));
    window_->ExecuteCommand(TCommonActionType::Delete);
    ASSERT_EQ(All<TIecFunctionElement>().size(), 1U);
    EXPECT_EQ(Call("ADD_INT").ExecIndex(), 1);
    Undo();
    ASSERT_EQ(All<TIecFunctionElement>().size(), 2U);
    EXPECT_EQ(Call("MAX_INT").ExecIndex(), 1);
    EXPECT_EQ(Call("ADD_INT").ExecIndex(), 2);
}

// A chain of edits, each one step: undone from the last, each brings back the text stored before it, the order
// of the executable elements too.
TEST_F(FbdPage, EachStepOfAnEditUndoesToTheTextStoredBeforeIt) {
    TIecFunctionElement* dropped = nullptr;
    // The reverse of the current order.
    const auto toUserOrder = [this] {
        std::vector<TIecExecElement*> order = Diagram().CollectExecElements(true);
        std::ranges::reverse(order);
        ApplyExecOrder(Diagram(), &Designer(), order, true);
    };
    const std::pair<std::string_view, std::function<void()>> steps[] = {
        {"drop a function",
         [&] {
             TIecFunctionElementItem item;
             item.SetUnitTemplate(Call("MAX_INT").Template());
             Diagram().Editor()->InsertDroppedElement(Diagram(), {500, 400}, item);
             dropped = dynamic_cast<TIecFunctionElement*>(Designer().GetSelection()->front());
             ASSERT_NE(dropped, nullptr);
         }},
        {"wire its free pins",
         [&] {
             const TFreePinRequest request{.element = dropped, .pinMode = 1};
             NotifyUnits(nullptr, &window_->PageUnit(0), UnitNotifyCode::CreateVarElements, &request);
             EXPECT_FALSE(dropped->HasFreePins(3));
         }},
        {"move it",
         [&] {
             Designer().SelectComponent(dropped);
             Key(Qt::Key_Down, Qt::NoModifier);
             EXPECT_EQ(dropped->OrigSize().OrigRect().top, 410);
         }},
        {"take a user order", toUserOrder},
        {"delete the first of the order",
         [&] {
             Designer().SelectComponent(Diagram().CollectExecElements(true).front());
             window_->ExecuteCommand(TCommonActionType::Delete);
         }},
        {"take the automatic order", [&] { ApplyExecOrder(Diagram(), &Designer(), {}, false); }},
        {"and the user order again", toUserOrder},
    };
    std::vector<std::string> before;
    for (const auto& [name, edit] : steps) {
        before.push_back(Stored());
        edit();
        ASSERT_NE(Stored(), before.back()) << name;
    }
    for (std::size_t step = std::size(steps); step-- > 0;) {
        Undo();
        EXPECT_EQ(Stored(), before[step]) << "undoing: " << steps[step].first;
    }
    EXPECT_FALSE(window_->CanExecuteCommand(TCommonActionType::Undo));
}

// Copied and pasted, or duplicated, the lines stay docked to the copies of their ends.
TEST_F(FbdPage, PasteAndDuplicateKeepTheLinesOfTheCopiedElements) {
    const auto expectDocked = [this](std::size_t lineCount) {
        const std::vector<TIecLineElement*> lines = All<TIecLineElement>();
        ASSERT_EQ(lines.size(), lineCount);
        for (TIecLineElement* const line : lines) {
            for (int end = 0; end < 2; ++end) {
                ASSERT_NE(line->GetDock(end), nullptr) << line->Name();
                EXPECT_EQ(line->GetDock(end)->GetLinkCount(), 1) << line->Name() << " end " << end;
            }
        }
    };
    Designer().SelectAll(true);
    window_->ExecuteCommand(TCommonActionType::Copy);
    ASSERT_TRUE(window_->CanExecuteCommand(TCommonActionType::Paste));
    window_->ExecuteCommand(TCommonActionType::Paste);
    expectDocked(6);
    EXPECT_EQ(All<TIecFunctionElement>().size(), 4U);
    window_->ExecuteCommand(TCommonActionType::Duplicate);
    expectDocked(9);
    Undo();
    Undo();
    expectDocked(3);
}

// A stop at an address that no unit holds leaves no element marked as current or as having no code.
TEST_F(FbdPage, AStopThatNoPageShowsClearsTheCurrentAndNoCodeMarks) {
    window_->StepOver();
    ASSERT_TRUE(window_->IsDebugging());
    TDebugger& debugger = *window_->Debugger();
    Call("ADD_INT").SetCurrent(true);
    Call("MAX_INT").SetNoCode(true);
    GetDebugNotifyCenter().Notify(debugger.NotifyId(), static_cast<int>(DebugNotifyCode::ShowBreakpoint), -1);
    for (TIecFunctionElement* const call : All<TIecFunctionElement>()) {
        EXPECT_FALSE(call->Current()) << call->GetFnName();
        EXPECT_FALSE(call->NoCode()) << call->GetFnName();
    }
    answers = {TModalResult::mrYes};
    EXPECT_TRUE(window_->QueryStopDebug());
}

// Showing an element, as the execution order dialog does, brings it into sight and leaves the selection alone.
TEST_F(FbdPage, ShowingAnElementDoesNotSelectIt) {
    ShowElementInEditor(Call("MAX_INT"));
    EXPECT_TRUE(Designer().IsRootSelected());
}

// While debugging, Ctrl+F8 on a selected call arms or clears the debugger's breakpoint at the call's code.
TEST_F(FbdPage, ControlF8WhileDebuggingReachesTheDebugger) {
    window_->StepOver();
    ASSERT_TRUE(window_->IsDebugging());
    TDebugger& debugger = *window_->Debugger();
    TIecFunctionElement& add = Call("ADD_INT");
    const TDebuggerItem* const unit = debugger.FindUnitById(window_->PageUnit(0).GetUnitId());
    ASSERT_NE(unit, nullptr);
    const int entry = IndexOfKey(unit->execInfo, add.ExecIndex());
    ASSERT_GE(entry, 0);
    const std::int32_t address = ExecEntryAt(unit->execInfo, entry).firstAddress;
    Designer().SelectComponent(&add);
    Key(Qt::Key_F8, Qt::ControlModifier);
    EXPECT_TRUE(add.BreakPoint());
    EXPECT_TRUE(debugger.HasBreakpoint(address));
    Key(Qt::Key_F8, Qt::ControlModifier);
    EXPECT_FALSE(debugger.HasBreakpoint(address));
    answers = {TModalResult::mrYes};
    EXPECT_TRUE(window_->QueryStopDebug());
}

// The mark of a breakpoint is the window's picture of the element's state, and follows a change of the pictures.
TEST_F(FbdPage, ABreakpointMarkIsDrawnFromTheWindowsMarkImages) {
    window_->StepOver();
    ASSERT_TRUE(window_->IsDebugging());
    TIecFunctionElement& add = Call("ADD_INT");
    Designer().SelectComponent(&add);
    Key(Qt::Key_F8, Qt::ControlModifier);
    ASSERT_TRUE(add.BreakPoint());
    TImageList* const images = Diagram().BreakPointImages();
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->Count(), 3);
    const TPoint mark = add.ScaledRect(add.Face().markRect).TopLeft();
    const auto markOf = [&] { return RenderControl(add).Copy(TRect::At(mark, images->Size())); };
    const auto opaqueMatch = [](const TBitmap& drawn, const TBitmap& image) {
        for (int y = 0; y < image.Height(); ++y) {
            for (int x = 0; x < image.Width(); ++x) {
                if ((image.Pixel(x, y) & kAlphaMask) == kAlphaMask && drawn.Pixel(x, y) != image.Pixel(x, y))
                    return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(opaqueMatch(markOf(), images->Image(0)));
    const TColor solid[] = {clLime, clAqua, clFuchsia};
    for (int image = 0; image < 3; ++image) images->Replace(image, TBitmap{16, 16, solid[image]});
    const struct {
        bool current;
        bool noCode;
        int image;
    } states[] = {{false, false, 0}, {true, false, 1}, {false, true, 2}, {true, true, 2}};
    for (const auto& state : states) {
        add.SetCurrent(state.current);
        add.SetNoCode(state.noCode);
        EXPECT_TRUE(markOf() == images->Image(state.image)) << state.image;
    }
    answers = {TModalResult::mrYes};
    EXPECT_TRUE(window_->QueryStopDebug());
}

TEST_F(FbdPage, AValueChangedInTheWatchGridShowsBesideItsElementAtOnce) {
    window_->StepOver();
    ASSERT_TRUE(window_->IsDebugging());
    TDebugger& debugger = *window_->Debugger();
    TDebugSegment global;
    ASSERT_TRUE(debugger.GetGlobalSegment(global));
    const auto a = std::ranges::find(*global.names, "a", &TDebugVarName::name);
    ASSERT_NE(a, global.names->end());
    const auto index = static_cast<std::size_t>(a - global.names->begin());
    const auto box = std::ranges::find_if(Page().DebugDisplay().GlobalBoxes(), [&](const auto& shown) {
        return shown->Kind() == FbdElementKind::Var && shown->valueIndex == static_cast<int>(index);
    });
    ASSERT_NE(box, Page().DebugDisplay().GlobalBoxes().end());
    EXPECT_EQ((*box)->Text(), "0");

    WriteVarValue("7", const_cast<VmCell&>(global.cells[index]), *a, *FindRttiType(debugger.Types(), a->typeNo));
    GetDebugNotifyCenter().Notify(debugger.NotifyId(), static_cast<int>(DebugNotifyCode::ValueChanged), 0);
    EXPECT_EQ((*box)->Text(), "7");
    EXPECT_TRUE((*box)->Changed());

    answers = {TModalResult::mrYes};
    EXPECT_TRUE(window_->QueryStopDebug());
}

}  // namespace
}  // namespace velmora::test
