// The inspector's editors of diagram elements on a real designer with its undo journal, the registrations they rely
// on, the verbs of the element context menu and the value boxes of a debugged diagram.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/editor/component_editor.h"
#include "desktop/designer/editor/designer.h"
#include "desktop/designer/model/notify_center.h"
#include "desktop/designer/model/undo_journal.h"
#include "desktop/iec/compiler/fbd/fbd_language.h"
#include "desktop/iec/fbd/fbd_container.h"
#include "desktop/iec/model/language_model.h"
#include "desktop/workbench/iec_editor/debug/debugger.h"
#include "desktop/workbench/iec_editor/fbd/exec_values.h"
#include "desktop/workbench/iec_editor/fbd/fbd_inspector.h"
#include "desktop/workbench/iec_editor/fbd/fbd_property_editors.h"
#include "desktop/workbench/iec_editor/fbd/fbd_registrations.h"
#include "desktop/workbench/iec_editor/fbd/fbd_verbs.h"
#include "desktop/workbench/iec_editor/fbd/select_object_dialog.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "desktop/workbench/mimic_designer/editors/scheme_property_editors.h"
#include "platform/base/file_names.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/iec/diagram_builder.h"
#include "tests/support/iec/program_builder.h"

namespace velmora::test {
namespace {

class FbdEditing : public testing::Test, public UiTestBed {
protected:
    void SetUp() override {
        InitLanguageModel();
        RegisterFbdLanguage();
        RegisterFbdDesignTime();
        RegisterFbdElementVerbs();
        program_.Main().Var("a", "INT").Var("b", "INT").Var("sum", "INT").Var("run", "BOOL").Var("timer", "TON");
        program_.Main().Const("LIMIT", "INT", "40");
    }
    void TearDown() override {
        designer_.SetRoot(nullptr);
        if (!undoFile_.empty()) std::filesystem::remove(undoFile_);
    }

    // Lives as long as the test's designer and windows.
    DiagramBuilder& NewDiagram(TCustomUnitContainer* unit = nullptr) {
        return *diagrams_.emplace_back(std::make_unique<DiagramBuilder>(program_.Program(), unit));
    }

    // The designer over the builder's diagram, as a page has it.
    TVelDesigner& Design(DiagramBuilder& diagram) {
        static_cast<void>(diagram.Text());
        diagram.Diagram().SetBounds({0, 0, 1200, 900});
        diagram.Diagram().SetDesigning(true);
        Show(diagram.Diagram());
        designer_.SetRoot(&diagram.Diagram());
        undoFile_ = CreateTempFileName(std::filesystem::temp_directory_path(), "FBD");
        designer_.SetUndoFileName(undoFile_.string());
        return designer_;
    }

    int UndoSteps() { return designer_.UndoJournal() != nullptr ? designer_.UndoJournal()->Count() : 0; }

    // The row of that display name for the selection.
    std::unique_ptr<TVelPropertyEditor> Row(std::string_view displayName) {
        std::unique_ptr<TVelPropertyEditor> found;
        TComponentSelection selection;
        designer_.GetSelectionTo(selection);
        const std::vector<TPersistent*> objects{selection.begin(), selection.end()};
        GetComponentProperties(objects, &designer_, [&](std::unique_ptr<TVelPropertyEditor> editor) {
            if (editor->GetName() == displayName) found = std::move(editor);
        });
        return found;
    }

    // Runs the element's verb whose chooser takes the row of that name, or OK on what it opened with.
    void Choose(TComponent& element, std::string_view verb, std::string_view other) {
        QTimer::singleShot(0, [other] {
            auto* const dialog = dynamic_cast<TfmSelectObjectDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (!other.empty()) {
                auto* const tree = dialog->findChild<QTreeWidget*>();
                const QList<QTreeWidgetItem*> rows =
                    tree->findItems(ToQt(other), Qt::MatchExactly | Qt::MatchRecursive);
                ASSERT_FALSE(rows.isEmpty());
                tree->setCurrentItem(rows.front());
            }
            dialog->Confirm();
        });
        const std::unique_ptr<TVelComponentEditor> editor = TVelComponentEditor::Create(element, &designer_);
        for (int i = 0; i < editor->GetVerbCount(); ++i) {
            if (editor->GetVerb(i) == verb) return editor->ExecuteVerb(i);
        }
        ADD_FAILURE() << "no verb " << verb;
    }

    std::vector<std::string> Values(TVelPropertyEditor& editor) {
        std::vector<std::string> values;
        editor.GetValues([&](const std::string& value) { values.push_back(value); });
        return values;
    }

    ProgramBuilder program_;
    std::vector<std::unique_ptr<DiagramBuilder>> diagrams_;
    TVelDesigner designer_;
    std::filesystem::path undoFile_;
};

TEST_F(FbdEditing, TwoSelectedVariablesBindToOneVariableInOneUndoStep) {
    DiagramBuilder& diagram = NewDiagram();
    auto& first = diagram.Var("a", {0, 0});
    auto& second = diagram.Var("b", {0, 1});
    Design(diagram).SetSelection({&first, &second});
    const int before = UndoSteps();

    const std::unique_ptr<TVelPropertyEditor> name = Row("Имя переменной"_cp);
    ASSERT_NE(name, nullptr);
    name->SetValue("sum");

    EXPECT_EQ(first.VarName(), "sum");
    EXPECT_EQ(second.VarName(), "sum");
    EXPECT_EQ(UndoSteps(), before + 1);
    const std::string firstName = first.Name();
    const std::string secondName = second.Name();
    designer_.Undo();
    UpdateElementRefs();  // as the page does after every undo step it reads back
    const auto nameOf = [&](const std::string& component) {
        const auto* const element = dynamic_cast<TIecVarElement*>(designer_.GetComponent(component));
        return element != nullptr ? element->VarName() : std::string{};
    };
    EXPECT_EQ(nameOf(firstName), "a");
    EXPECT_EQ(nameOf(secondName), "b");
}

TEST_F(FbdEditing, NameListsOfferTheDeclarationsOfTheirKind) {
    program_.AddFunction("Twice", "INT").Input("Value", "INT").Var("scratch", "INT").Output("Spare", "INT");
    TCustomUnitContainer* const twice = program_.Program().FindUnitByName("Twice");
    DiagramBuilder& own = NewDiagram();
    auto& variable = own.Var("a", {0, 0});
    Design(own).SelectComponent(&variable);
    EXPECT_EQ(Values(*Row("Имя переменной"_cp)), (std::vector<std::string>{"a", "b", "run", "sum"}))
        << "the program's own diagram lists its globals bare, and no block instance";

    DiagramBuilder& function = NewDiagram(twice);
    auto& local = function.Var("Value", {0, 0});
    auto& block = function.Block("TON", {}, {1, 0});
    TVelDesigner second;
    second.SetRoot(&function.Diagram());
    second.SelectComponent(&local);
    std::vector<std::string> names;
    TComponentSelection selection{&local};
    const std::vector<TPersistent*> objects{selection.begin(), selection.end()};
    GetComponentProperties(objects, &second, [&](std::unique_ptr<TVelPropertyEditor> editor) {
        if (editor->GetName() == "Имя переменной"_cp) names = Values(*editor);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"Result", "scratch", "Spare", "Value", "Main.a", "Main.b", "Main.run",
                                               "Main.sum"}));

    const std::vector<TPersistent*> blocks{&block};
    GetComponentProperties(blocks, &second, [&](std::unique_ptr<TVelPropertyEditor> editor) {
        if (editor->GetName() == "Переменная блока"_cp) names = Values(*editor);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"Main.timer"}));
}

TEST_F(FbdEditing, FunctionNamesAndInputCountsFollowTheirRules) {
    DiagramBuilder& diagram = NewDiagram();
    auto& call = diagram.Function("ADD_INT", {1, 0}, 3);
    Design(diagram).SelectComponent(&call);

    Row("Имя функции"_cp)->SetValue("  function MAX_INT ");
    EXPECT_EQ(call.GetFnName(), "MAX_INT") << "a leading keyword is dropped";
    Row("Имя функции"_cp)->SetValue("ADD_INT");
    EXPECT_EQ(call.GetFnName(), "ADD_INT");

    const TCustomUnitTemplate& unit = *call.Template();
    ASSERT_TRUE(unit.InputExtend());
    const std::unique_ptr<TVelPropertyEditor> count = Row("Количество входов"_cp);
    count->SetValue(std::to_string(unit.InVarMin() - 1));
    EXPECT_EQ(call.InputCount(), 3) << "below the least count nothing happens";
    count->SetValue(std::to_string(unit.InVarMax() + 1));
    EXPECT_EQ(call.InputCount(), 3);
    count->SetValue("4");
    EXPECT_EQ(call.InputCount(), 4);
    EXPECT_THROW(count->SetValue("four"), std::exception);
}

TEST_F(FbdEditing, ALabelNameInUseIsRefusedAndItsOwnNameInOtherCaseIsTaken) {
    DiagramBuilder& diagram = NewDiagram();
    auto& again = diagram.Label("again:", {0, 0});
    auto& other = diagram.Label("other:", {0, 1});
    Design(diagram).SelectComponent(&other);

    Row("Имя метки"_cp)->SetValue(" AGAIN: ");
    EXPECT_EQ(other.LabelName(), "other:");
    ASSERT_FALSE(messageBoxes.empty());
    EXPECT_NE(messageBoxes.back().text.find("Имя метки AGAIN: уже использовано"_cp), std::string::npos);

    Row("Имя метки"_cp)->SetValue("1st:");
    EXPECT_EQ(other.LabelName(), "other:") << "no identifier";

    designer_.SelectComponent(&again);
    Row("Имя метки"_cp)->SetValue("Again:");
    EXPECT_EQ(again.LabelName(), "Again:");
}

TEST_F(FbdEditing, ReadOnlyRowsShowNegatedPinsAndTypeNames) {
    DiagramBuilder& diagram = NewDiagram();
    auto& call = diagram.Function("ADD_INT", {1, 0}, 3);
    call.SetInvertedInputs(0b101);
    auto& variable = diagram.Var("a", {0, 0});
    Design(diagram).SelectComponent(&call);
    EXPECT_EQ(Row("Инверсия входов"_cp)->GetValue(), "IN1, IN3");
    EXPECT_EQ(Row("Инверсия выходов"_cp)->GetValue(), "(Нет)"_cp);

    designer_.SelectComponent(&variable);
    const std::unique_ptr<TVelPropertyEditor> type = Row("Тип данных"_cp);
    EXPECT_EQ(type->GetValue(), "INT");
    EXPECT_NE(type->GetAttributes() & attrReadOnly, 0);
}

TEST_F(FbdEditing, ExecutionOrderKindSwitchesAreUndoneInOneStepEach) {
    DiagramBuilder& diagram = NewDiagram();
    auto& low = diagram.Function("ADD_INT", {0, 1});
    auto& high = diagram.Function("ADD_INT", {1, 0});
    Design(diagram).SelectComponent(&high);
    EXPECT_EQ(high.ExecIndex(), 1);
    EXPECT_NE(Row("Очередность исполения"_cp)->GetAttributes() & attrReadOnly, 0) << "automatic order";

    designer_.SelectComponent(&diagram.Diagram());
    TExecIndexes& indexes = diagram.Diagram().ExecIndexes();
    std::unique_ptr<TVelPropertyEditor> kind;
    TComponentSelection selection{&diagram.Diagram()};
    const std::vector<TPersistent*> objects{&indexes};
    GetComponentProperties(objects, &designer_, [&](std::unique_ptr<TVelPropertyEditor> editor) {
        if (editor->GetName() == "Порядок исполнения"_cp) kind = std::move(editor);
    });
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(Values(*kind), (std::vector<std::string>{"Автоматический выбор"_cp, "Ручная настройка"_cp}));

    kind->SetValue("Ручная настройка"_cp);
    ASSERT_EQ(indexes.ExecKind(), TFbdExecKind::feUser);
    designer_.SelectComponent(&high);
    Row("Очередность исполения"_cp)->SetValue("2");
    EXPECT_EQ(high.ExecIndex(), 2);
    EXPECT_EQ(low.ExecIndex(), 1);

    const int before = UndoSteps();
    kind->SetValue("Автоматический выбор"_cp);
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_EQ(high.ExecIndex(), 1) << "top first again";
    try {
        kind->SetValue("sideways");
        ADD_FAILURE() << "an unknown kind is taken";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string{error.what()},
                  "Не удается установить значение свойства \"Порядок исполнения\" из-за следующей "
                  "ошибки:\r\n\r\nInvalid property value."_cp);
    }
}

TEST_F(FbdEditing, TheClassesCarryTheirPrefixesCaptionsAndHiddenProperties) {
    EXPECT_EQ(GetClassCaption(TIecFunctionElement::StaticClass()), "Функция"_cp);
    EXPECT_EQ(GetClassCaption(TIecNamedConstElement::StaticClass()), "Константа"_cp);
    EXPECT_EQ(GetClassNamePrefix(TIecLineCrossElement::StaticClass()), "FbdLineCross");
    DiagramBuilder& diagram = NewDiagram();
    auto& variable = diagram.Var("a", {0, 0});
    Design(diagram).SelectComponent(&variable);
    EXPECT_EQ(Row("VarClass"), nullptr);
    EXPECT_EQ(Row("AngleOffset"), nullptr);
    EXPECT_EQ(Row("ContextMenu"), nullptr);
    EXPECT_EQ(Row("Имя переменной"_cp)->Category(), "Переменная"_cp);
}

// The scheme designer registers its rows for every designed class, the diagram's too; those that the diagram
// registers for itself stay: its place and size stay hidden and its colour keeps its own name.
TEST_F(FbdEditing, TheDiagramKeepsItsOwnRowsBesideTheSchemeDesigners) {
    RegisterSchemeComponentProperties();
    DiagramBuilder& diagram = NewDiagram();
    Design(diagram).SelectComponent(&diagram.Diagram());
    const std::string_view kHidden[] = {"Height",          "Left",      "Top", "Width", "Высота"_cp, "Левый край"_cp,
                                        "Верхний край"_cp, "Ширина"_cp, "Font"};
    for (const std::string_view hidden : kHidden) EXPECT_EQ(Row(hidden), nullptr) << hidden;
    const std::unique_ptr<TVelPropertyEditor> color = Row("Цвет фона"_cp);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->Category(), "Внешний вид"_cp);
    EXPECT_EQ(Row("Цвет"_cp), nullptr);
    EXPECT_EQ(Row("Cursor"), nullptr) << "what the diagram leaves to its bases stays the scheme designer's";
}

TEST_F(FbdEditing, ACallsBreakpointIsSetFromTheInspectorAndNeverStored) {
    DiagramBuilder& diagram = NewDiagram();
    auto& call = diagram.Function("ADD_INT", {1, 0});
    Design(diagram).SelectComponent(&call);
    const std::unique_ptr<TVelPropertyEditor> breakpoint = Row("Точка останова"_cp);
    ASSERT_NE(breakpoint, nullptr);
    EXPECT_EQ(breakpoint->Category(), "Исполнение"_cp);
    breakpoint->SetValue("Да"_cp);
    EXPECT_TRUE(call.BreakPoint());
    EXPECT_EQ(FbdContainerToText(diagram.Diagram()).find("BreakPoint"), std::string::npos);
}

TEST_F(FbdEditing, MenuVerbsDependOnThePinUnderTheMouse) {
    DiagramBuilder& diagram = NewDiagram();
    auto& call = diagram.Function("ADD_INT", {1, 0});
    diagram.Wire(diagram.Var("a", {0, 0}), 1, call, 1);
    Design(diagram).SelectComponent(&call);
    const auto captions = [&](TPoint elementPoint, int kind) {
        designer_.ShowContextMenu(call.ClientToScreen(elementPoint), kind);
        std::vector<std::string> shown;
        if (menus.empty()) return shown;
        for (const TMenuItem& item : menus.back()) {
            shown.push_back(item.caption + (item.enabled ? "" : " (disabled)"));
        }
        return shown;
    };
    designer_.OnContextMenu = [](TVelDesigner&, TVelComponentEditor* editor, TMenuItems& menu,
                                 const std::function<void(int)>& onVerb) {
        if (editor != nullptr) menu = editor->MakeMenuItems(onVerb);
    };
    const TPoint freeInput = call.Face().GetInputPoint(2);
    const std::vector<std::string> onPin = captions(freeInput, 1);
    EXPECT_NE(std::ranges::find(onPin, "Связать вход с переменной"_cp), onPin.end());
    EXPECT_NE(std::ranges::find(onPin, "Связать вход с константой"_cp), onPin.end());
    EXPECT_EQ(std::ranges::find(onPin, "Выбрать функцию..."_cp), onPin.end());

    const auto linkVerb = [](const std::string& caption) { return caption.find("Связать"_cp) == 0; };
    const std::vector<std::string> beyondEnd = captions(freeInput - TPoint{3, 0}, 1);
    EXPECT_TRUE(std::ranges::none_of(beyondEnd, linkVerb)) << "a pin ends where its stub ends";

    const std::vector<std::string> onWire = captions(call.Face().GetInputPoint(1), 1);
    EXPECT_NE(std::ranges::find(onWire, "Связать вход с переменной (disabled)"_cp), onWire.end());

    const std::vector<std::string> byKeys = captions(freeInput, 0);
    EXPECT_NE(std::ranges::find(byKeys, "Выбрать функцию..."_cp), byKeys.end());
    EXPECT_TRUE(std::ranges::none_of(byKeys, linkVerb));
}

// A debugged diagram is read-only: the verbs that hide over a pin are disabled there and stay in sight, the binding
// ones naming the pin, and the way to an instance's declaration stays open wherever the block was clicked.
TEST_F(FbdEditing, AReadOnlyDiagramGreysItsEditingVerbsAndKeepsTheWayToAnInstance) {
    DiagramBuilder& diagram = NewDiagram();
    auto& block = diagram.Block({}, "timer", {0, 0});
    Design(diagram).SelectComponent(&block);
    diagram.Diagram().SetReadOnly(true);
    designer_.OnContextMenu = [](TVelDesigner&, TVelComponentEditor* editor, TMenuItems& menu,
                                 const std::function<void(int)>& onVerb) {
        if (editor != nullptr) menu = editor->MakeMenuItems(onVerb);
    };
    designer_.ShowContextMenu(block.ClientToScreen(block.Face().GetInputPoint(1)), 1);
    ASSERT_FALSE(menus.empty());
    std::vector<std::string> shown;
    for (const TMenuItem& item : menus.back()) {
        if (item.visible) shown.push_back(item.caption + (item.enabled ? "" : " (disabled)"));
    }
    EXPECT_NE(std::ranges::find(shown, "Перейти к объявлению переменной"_cp), shown.end());
    EXPECT_NE(std::ranges::find(shown, "Выбрать блок... (disabled)"_cp), shown.end());
    EXPECT_NE(std::ranges::find(shown, "Связать вход с переменной (disabled)"_cp), shown.end()) << "named, not %s";
    EXPECT_NE(std::ranges::find(shown, "Связать вход с константой (disabled)"_cp), shown.end());
}

// The naming and navigation verbs come first, then the breakpoint between separators, the condition verbs and last
// the display and binding verbs, whatever order an element lists its kinds in.
TEST_F(FbdEditing, MenusListTheVerbsInTheCommonOrder) {
    DiagramBuilder& diagram = NewDiagram();
    auto& call = diagram.Function("ADD_INT", {1, 0});
    TVelDesigner& designer = Design(diagram);
    const auto captions = [&](TComponent* element, TPoint screenPoint, int kind) {
        designer.SelectComponent(element);
        designer.ShowContextMenu(screenPoint, kind);
        std::vector<std::string> shown;
        if (menus.empty()) return shown;
        for (const TMenuItem& item : menus.back())
            shown.push_back(item.kind == TMenuItem::Kind::Separator ? "-" : item.caption);
        return shown;
    };
    designer_.OnContextMenu = [](TVelDesigner&, TVelComponentEditor* editor, TMenuItems& menu,
                                 const std::function<void(int)>& onVerb) {
        if (editor != nullptr) menu = editor->MakeMenuItems(onVerb);
    };
    EXPECT_EQ(captions(&call, call.ClientToScreen({1, 1}), 0),
              (std::vector<std::string>{"Показать исходный код"_cp, "Выбрать функцию..."_cp,
                                        "Инверсия входов и выходов..."_cp, "Число входных переменных..."_cp,
                                        "Перейти к объявлению"_cp, "Перейти к параметрам"_cp, "-", "Точка останова"_cp,
                                        "-"}));
    EXPECT_EQ(
        captions(&diagram.Diagram(), diagram.Diagram().ClientToScreen({900, 800}), 0),
        (std::vector<std::string>{"Порядок исполнения..."_cp, "-", "Индексы исполнения"_cp, "Отладочные значения"_cp}));
}

// The chooser opens on the element's own variable: OK on it changes nothing, another one is one step.
TEST_F(FbdEditing, ChoosingTheSameVariableAgainLeavesTheDiagramUnchanged) {
    DiagramBuilder& diagram = NewDiagram();
    auto& variable = diagram.Var("a", {0, 0});
    Design(diagram).SelectComponent(&variable);
    int modified = 0;
    designer_.OnModified = [&](TVelDesigner&) { ++modified; };
    const int before = UndoSteps();
    Choose(variable, "Выбрать переменную..."_cp, {});
    EXPECT_EQ(variable.VarName(), "a");
    EXPECT_EQ(UndoSteps(), before);
    EXPECT_EQ(modified, 0);
    Choose(variable, "Выбрать переменную..."_cp, "b");
    EXPECT_EQ(variable.VarName(), "b");
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_GT(modified, 0);
}

// A call of an instance that is given its own block type again calls the type and no longer the instance.
TEST_F(FbdEditing, ChoosingTheBlockOfAnInstanceCallUnbindsTheInstance) {
    DiagramBuilder& diagram = NewDiagram();
    auto& block = diagram.Block({}, "timer", {0, 0});
    Design(diagram).SelectComponent(&block);
    ASSERT_EQ(block.GetFnName(), "TON");
    const int before = UndoSteps();
    Choose(block, "Выбрать блок..."_cp, {});
    EXPECT_EQ(block.GetFnName(), "TON");
    EXPECT_EQ(block.BlockVarName(), "");
    EXPECT_EQ(UndoSteps(), before + 1);
}

// "Продолжить линию" on a diagram's line picks the program editor's line tool, not the scheme palette's.
TEST_F(FbdEditing, ContinuingALineChoosesTheDiagramsLineTool) {
    DiagramBuilder& diagram = NewDiagram();
    auto& line = diagram.Line({40, 40}, {200, 40});
    Design(diagram).SelectComponent(&line);
    std::vector<int> tools;
    TUnitNotifyLink link{.kind = 99, .handler = [&](TObject*, TObject*, int code, const std::any& argument) {
                             if (code == static_cast<int>(UnitNotifyCode::ElementInserting)) {
                                 tools.push_back(NotifyArgument<int>(argument));
                             }
                         }};
    GetUnitNotifyCenter().AddLink(link);
    std::vector<int> schemeTools;
    TNotifyLink schemeLink;
    schemeLink.OnNotify = [&](DesignEvent code, const TDesignNotifyRec& data) {
        if (code == DesignEvent::SelectPaletteItem) schemeTools.push_back(data.value.AsInt());
    };
    GetNotifyCenter().AddLink(schemeLink);
    const std::unique_ptr<TVelComponentEditor> editor = TVelComponentEditor::Create(line, &designer_);
    for (int i = 0; i < editor->GetVerbCount(); ++i) {
        if (editor->GetVerb(i) == "Продолжить линию"_cp) editor->ExecuteVerb(i);
    }
    GetUnitNotifyCenter().RemoveLink(link);
    GetNotifyCenter().RemoveLink(schemeLink);
    EXPECT_EQ(tools, std::vector<int>{kConnectionLineElementId});
    EXPECT_TRUE(schemeTools.empty());
}

TEST_F(FbdEditing, AConstantForAPinAsksForThatPinOnly) {
    DiagramBuilder& diagram = NewDiagram();
    auto& call = diagram.Function("ADD_INT", {1, 0});
    Design(diagram).SelectComponent(&call);
    std::optional<TFreePinRequest> sent;
    TUnitNotifyLink link{.kind = 99, .handler = [&](TObject*, TObject*, int code, const std::any& argument) {
                             if (code == static_cast<int>(UnitNotifyCode::CreateConstElements)) {
                                 sent = *NotifyArgument<const TFreePinRequest*>(argument);
                             }
                         }};
    GetUnitNotifyCenter().AddLink(link);
    designer_.OnContextMenu = [](TVelDesigner&, TVelComponentEditor* editor, TMenuItems& menu,
                                 const std::function<void(int)>& onVerb) {
        if (editor != nullptr) menu = editor->MakeMenuItems(onVerb);
    };
    menuChoice = "Связать вход с константой"_cp;
    designer_.ShowContextMenu(call.ClientToScreen(call.Face().GetInputPoint(1)), 1);
    GetUnitNotifyCenter().RemoveLink(link);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->pinMode, 0);
    EXPECT_TRUE(sent->named);
    EXPECT_EQ(sent->screenPoint, call.ClientToScreen(call.Face().GetInputPoint(1)));
}

TEST_F(FbdEditing, TheInspectorLetsGoOfADeletedElementBeforeItRefreshes) {
    DiagramBuilder& diagram = NewDiagram();
    auto& variable = diagram.Var("a", {0, 0});
    Design(diagram).SelectComponent(&variable);
    TfrObjectInstectorFBD inspector;
    inspector.SetDesigner(&designer_);
    ASSERT_EQ(inspector.Grid().Components().size(), 1u);
    designer_.DeleteSelection();
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::DiagramChanged);
    for (TComponent* const shown : inspector.Grid().Components()) EXPECT_NE(shown, static_cast<TComponent*>(nullptr));
    TComponentSelection selection;
    designer_.GetSelectionTo(selection);
    EXPECT_EQ(inspector.Grid().Components(), selection);
    inspector.SetDesigner(nullptr);
}

TEST_F(FbdEditing, TheObjectSelectorShowsANewElementThatIsSelectedBeforeTheListIsFilledAgain) {
    DiagramBuilder& diagram = NewDiagram();
    auto& variable = diagram.Var("a", {0, 0});
    Design(diagram).SelectComponent(&variable);
    TfrObjectInstectorFBD inspector;
    inspector.SetDesigner(&designer_);
    ASSERT_TRUE(FromQt(inspector.cbObjects().currentText()).starts_with(variable.Name()));
    auto& added = diagram.Var("b", {0, 2});
    designer_.SelectComponent(&added);
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::SelectionChanged);
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::DiagramChanged);
    EXPECT_TRUE(FromQt(inspector.cbObjects().currentText()).starts_with(added.Name() + "  "))
        << FromQt(inspector.cbObjects().currentText());
    inspector.SetDesigner(nullptr);
}

// A diagram that runs: a counter that adds one to `a` each cycle into `sum`, and a breakpoint on the call.
class FbdDebugValues : public FbdEditing {
protected:
    std::string Counter() {
        DiagramBuilder& diagram = NewDiagram();
        auto& add = diagram.Function("ADD_INT", {1, 0});
        diagram.Wire(diagram.Var("a", {0, 0}), 1, add, 1);
        diagram.Wire(diagram.Literal(kIntType, "1", {0, 1}), 1, add, 2);
        auto& unused = diagram.Function("MAX_INT", {1, 2});
        diagram.Wire(diagram.Var("b", {0, 2}), 1, unused, 1);
        diagram.Wire(diagram.Var("b", {0, 3}), 1, unused, 2);
        diagram.Wire(add, 1, diagram.Var("a", {2, 0}), 1);
        diagram.Const("LIMIT", {2, 2});
        return diagram.Text();
    }

    void Start(bool keepTemporaries) {
        if (!keepTemporaries)
            program_.Program().CompilerParams = program_.Program().CompilerParams - TCompilerParams{cpLeaveAutoFbdVars};
        const std::string text = Counter();
        program_.Main().Diagram(text);
        debugger_.PreparePointTables(0);
        debugger_.LoadProgram(program_.Compile(), "Main", 1);
        shown_ = LoadFbdDiagram(text, program_.Program(), nullptr);
        shown_->SetBounds({0, 0, 1200, 900});
        Show(*shown_);
        display_ = std::make_unique<TFbdDebugDisplay>(*shown_);
        display_->SetDebugger(&debugger_);
        display_->SetExecInfo(&debugger_.Units().front().execInfo);
    }

    void Stop() {
        debugger_.Run();
        display_->ShowStop();
    }

    const TExecElementValue* BoxOf(FbdElementKind kind, int pin = 0) const {
        for (const Owned<TExecElementValue>& box : display_->GlobalBoxes()) {
            if (box->Kind() == kind && box->Pin() == pin) return box.Get();
        }
        return nullptr;
    }

    TDebugger debugger_;
    Owned<TFbdContainer> shown_;
    std::unique_ptr<TFbdDebugDisplay> display_;
};

TEST_F(FbdDebugValues, BoxesShowTheValuesOfEachStopAndTheChangedOnesBold) {
    Start(true);
    Stop();
    const TExecElementValue* const output = BoxOf(FbdElementKind::Function, 1);
    ASSERT_NE(output, nullptr);
    const TExecElementValue* const limit = BoxOf(FbdElementKind::NamedConst);
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->Text(), "40");
    const std::string first = output->Text();
    EXPECT_FALSE(output->Changed()) << "the first stop shows everything in regular weight";
    Stop();
    EXPECT_NE(output->Text(), first);
    EXPECT_TRUE(output->Changed());
    EXPECT_FALSE(limit->Changed());
    EXPECT_TRUE(output->Visible());
}

// A box whose value changed at one stop and not at the next is drawn again in regular weight, its text unchanged.
TEST(FbdValueBox, AChangeOfWeightAloneIsDrawnAgain) {
    struct Box : TExecElementValue {
        int invalidated = 0;
        void Invalidate() override {
            ++invalidated;
            TExecElementValue::Invalidate();
        }
    };
    const Owned<Box> box = NewOwned<Box>();
    box->ShowValue("1");
    box->ShowValue("2");
    ASSERT_TRUE(box->Changed());
    box->invalidated = 0;
    box->ShowValue("2");
    EXPECT_FALSE(box->Changed());
    EXPECT_GT(box->invalidated, 0);
    box->invalidated = 0;
    box->ShowValue("2");
    EXPECT_EQ(box->invalidated, 0) << "nothing to draw again";
}

TEST_F(FbdDebugValues, OutputsAreFoundByTheirTemporariesWhenUnusedOnesAreDropped) {
    Start(false);
    Stop();
    Stop();
    std::vector<std::string> texts;
    for (const Owned<TExecElementValue>& box : display_->GlobalBoxes()) {
        if (box->Kind() == FbdElementKind::Function) texts.push_back(box->Text());
    }
    ASSERT_EQ(texts.size(), 2u);
    TDebugSegment global;
    debugger_.GetGlobalSegment(global);
    const auto a = std::ranges::find(*global.names, "a", &TDebugVarName::name);
    const std::string sum = VarValueText(global, debugger_, static_cast<int>(a - global.names->begin()), false, true);
    EXPECT_EQ(texts.front(), sum) << "the sum's box shows the sum";
    EXPECT_TRUE(texts.back() == "?" || texts.back() == "0") << texts.back();
}

TEST_F(FbdDebugValues, AClickOnABoxUnderTheDesignerSendsItBehindTheElementsAndBack) {
    Start(true);
    shown_->SetDesigning(true);
    designer_.SetRoot(shown_.Get());
    Stop();
    auto* const box = const_cast<TExecElementValue*>(BoxOf(FbdElementKind::Function, 1));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->OnTop());
    Click(*box, {3, 3});
    EXPECT_FALSE(box->OnTop());
    Click(*box, {3, 3});
    EXPECT_TRUE(box->OnTop());
}

TEST_F(FbdDebugValues, BoxesStayBesideTheirElementsWhenZoomed) {
    Start(true);
    Stop();
    const TExecElementValue* const output = BoxOf(FbdElementKind::Function, 1);
    ASSERT_NE(output, nullptr);
    const auto gap = [&] {
        const TRect element = output->Element()->BoundsRect();
        return output->BoundsRect().left - element.left;
    };
    const int atOne = gap();
    const int wideAtOne = output->BoundsRect().Width();
    shown_->SetScale(2.0);
    display_->Rescale();
    EXPECT_NEAR(gap(), 2 * atOne, 2);
    EXPECT_EQ(output->BoundsRect().Height(), 40);
    EXPECT_NEAR(output->BoundsRect().Width(), 2 * wideAtOne, 4) << "the text is scaled once";
    Stop();
    EXPECT_NEAR(output->BoundsRect().Width(), 2 * wideAtOne, 4) << "and so at the next stop";
}

TEST_F(FbdDebugValues, LookChangesKeepTheBoldMarksOfTheStopAndOnlyANewFormatShowsTheValuesAgain) {
    Start(true);
    Stop();
    Stop();
    auto* const output = const_cast<TExecElementValue*>(BoxOf(FbdElementKind::Function, 1));
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(output->Changed());
    TExecValues& look = shown_->ExecValues();
    look.SetOnTop(false);
    EXPECT_FALSE(output->OnTop());
    look.SetBackColor(clYellow);
    EXPECT_EQ(output->Color(), clYellow);
    look.SetVisible(false);
    EXPECT_FALSE(output->Visible());
    look.SetVisible(true);
    EXPECT_TRUE(output->Visible());
    EXPECT_TRUE(output->Changed()) << "the stop's marks stay";
    look.SetFloatFormat("0.00");
    EXPECT_FALSE(output->Changed()) << "the values are shown again, unchanged since the stop";
}

TEST_F(FbdDebugValues, BreakpointsFollowTheEntriesAndMarkElementsWithoutCode) {
    Start(true);
    TExecInfo& info = debugger_.Units().front().execInfo;
    std::vector<int> changed;
    display_->OnBreakPointChanged = [&](TExecInfo&, int entry) { changed.push_back(entry); };
    auto elements = shown_->CollectExecElements(true);
    ASSERT_FALSE(elements.empty());
    elements.front()->SetBreakPoint(true);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_TRUE(info.entries[static_cast<std::size_t>(changed.front())].breakpoint);
    EXPECT_FALSE(elements.front()->NoCode());
    EXPECT_EQ(display_->MarkCurrentByIndex(elements.front()->ExecIndex()), elements.front());
    EXPECT_TRUE(elements.front()->Current());
    display_->MarkCurrentByIndex(-1);
    EXPECT_FALSE(elements.front()->Current());
}

}  // namespace
}  // namespace velmora::test
