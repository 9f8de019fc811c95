#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>

#include "desktop/common/client/server_callback.h"
#include "desktop/designer/inspector/tree_edit.h"
#include "desktop/designer/transfer/transfer_format.h"
#include "desktop/iec/compiler/compile.h"
#include "desktop/iec/compiler/fbd/fbd_language.h"
#include "desktop/iec/model/declarations/constant.h"
#include "desktop/iec/model/declarations/variable.h"
#include "desktop/iec/model/language/messages.h"
#include "desktop/iec/model/language_model.h"
#include "desktop/iec/model/types/data_type.h"
#include "desktop/iec/model/units/program_text.h"
#include "desktop/workbench/iec_editor/debug/frames/array_values.h"
#include "desktop/workbench/iec_editor/declarations/variable_list_frame.h"
#include "desktop/workbench/iec_editor/declarations/variables_panel.h"
#include "desktop/workbench/iec_editor/fbd/fbd_page.h"
#include "desktop/workbench/iec_editor/tests/editor_fixture.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/ui/qt_values.h"
#include "tests/support/iec/diagram_builder.h"
#include "tests/support/iec/program_builder.h"
#include "tests/support/sandbox.h"

namespace velmora::test {
namespace {

using Kind = TfrUnitVarLists::RowKind;
using Column = TfrUnitVarLists::Column;

// The project's points: LEVEL is an input, PUMP an output, SETPOINT both.
class PointsItem : public FakeProgramItem {
public:
    struct Point {
        std::int32_t id;
        std::string name;
        std::int32_t dataType;
        std::int32_t ioType;
    };
    std::vector<Point> points{{1, "LEVEL", 3, 1}, {2, "PUMP", 1, 2}, {3, "SETPOINT", 3, 3}};

    std::optional<TPointInfo> FindPoint(std::int32_t pointId) override {
        for (const Point& point : points) {
            if (point.id == pointId) return TPointInfo{point.name, point.dataType};
        }
        return std::nullopt;
    }
    std::optional<std::int32_t> FindPointId(std::string_view text) override {
        for (const Point& point : points) {
            if (EqualsNoCase(point.name, text)) return point.id;
        }
        return std::nullopt;
    }
    std::optional<std::int32_t> GetPointIoType(std::int32_t pointId) override {
        for (const Point& point : points) {
            if (point.id == pointId) return point.ioType;
        }
        return std::nullopt;
    }
    TVelServerCallback* ServerCallback() override { return callback.get(); }
    bool BrowsePoint(std::int32_t& pointId) override {
        pointId = browsed;
        return browsed != 0;
    }

    std::int32_t browsed = 0;  // what the point chooser gives

    std::shared_ptr<TVelServerCallback> callback = std::make_shared<TVelServerCallback>();
};

// What the views heard through code 4.
struct HeardRecord {
    TUnitChangeKind kind;
    TComponent* object;
    std::string oldName;
};

// A program whose body is a diagram, a + b into sum, with a user subrange (the program's type 10000), a function
// Scale, a block Valve and a block Mixer whose diagram reads a.
class VarList : public EditorTest {
protected:
    VarList() {
        InitLanguageModel();
        RegisterFbdLanguage();
        InstallFbdPageView();
        ProgramBuilder built{"Main"};
        built.AddSubrange("Percent", 0, 100);
        built.Main().Var("a", "INT").Var("b", "INT").Var("sum", "INT").Var("share", "Percent");
        built.Main().Const("K", "LREAL", "2.5");
        DiagramBuilder diagram{built.Program()};
        auto& add = diagram.Function("ADD_INT", {1, 0});
        diagram.Wire(diagram.Var("a", {0, 0}), 1, add, 1);
        diagram.Wire(diagram.Var("b", {0, 1}), 1, add, 2);
        diagram.Wire(add, 1, diagram.Var("sum", {2, 0}), 1);
        built.Main().Diagram(diagram.Text());
        built.AddFunction("Scale", "REAL").Input("x", "REAL");
        built.AddBlock("Valve")
            .Input("open", "BOOL", TPinParam::RisingEdge)
            .Output("done", "BOOL")
            .Var("count", "DINT");
        // A diagram whose page is not open, which reads the global a.
        UnitBuilder mixer = built.AddBlock("Mixer").Var("m", "INT");
        DiagramBuilder mixing{built.Program(), &mixer.Unit()};
        auto& move = mixing.Function("MOVE_INT", {1, 0});
        mixing.Wire(mixing.Var("a", {0, 0}), 1, move, 1);
        mixing.Wire(move, 1, mixing.Var("m", {2, 0}), 1);
        mixer.Diagram(mixing.Text());
        TProgram* const program = New<TProgram>(nullptr);
        ProgramFromText(*program, UnitToText(built.Program()));
        program->PublishUnitTemplates();
        program->SetChanged(false);
        window_ = new TfmCustomIecEditor{&sheet_};
        sheet_.SetEditor(window_);
        window_->SetProgramItem(&item_);
        window_->SetUnit(program);
        window_->ActivateEditorNotifyLink();
        list_.OnGetProgramItem = [this](TfrUnitVarLists&) { return &item_; };
        list_.SetProgram(program);
        sheet_.resize(800, 600);
        Show(sheet_);
        ProcessEvents();
        heard_.kind = static_cast<int>(UnitNotifyLinkKind::Declarations);
        heard_.handler = [this](TObject*, TObject*, int code, const std::any& argument) {
            if (code != static_cast<int>(UnitNotifyCode::DeclarationsChanged)) return;
            if (const auto* const record = NotifyArgument<const TUnitChangeRecord*>(argument)) {
                records_.push_back({record->kind, record->object, record->oldName});
            }
        };
        GetUnitNotifyCenter().AddLink(heard_);
    }
    ~VarList() override {
        GetUnitNotifyCenter().RemoveLink(heard_);
        SetFbdViewFactory(nullptr);
    }

    TProgram& Program() const { return *window_->Unit(); }
    TCustomUnitContainer& Unit(std::string_view name) const { return *Program().FindUnitByName(name); }
    QTreeWidgetItem& Row(std::string_view name) const {
        for (QTreeWidgetItemIterator it{&list_.Tree()}; *it != nullptr; ++it) {
            if (FromQt((*it)->text(0)) == name &&
                dynamic_cast<TCustomDeclaration*>(TfrUnitVarLists::ObjectOf(*it)) != nullptr) {
                return **it;
            }
        }
        throw std::runtime_error{"no row " + std::string{name}};
    }
    QTreeWidgetItem& Section(Kind kind) const {
        for (QTreeWidgetItemIterator it{&list_.Tree()}; *it != nullptr; ++it) {
            if (TfrUnitVarLists::KindOf(*it) == kind) return **it;
        }
        throw std::runtime_error{"no section"};
    }
    template <class T = TCustomVar>
    T& Item(std::string_view name) const {
        return dynamic_cast<T&>(*TfrUnitVarLists::ObjectOf(&Row(name)));
    }
    bool Type(std::string_view name, Column column, std::string_view text) {
        return list_.ApplyCellText(Row(name), column, text);
    }
    std::string LastMessage() const { return messageBoxes.empty() ? std::string{} : messageBoxes.back().text; }
    // As Check syntax does, from what the open pages show.
    bool Compiles() const {
        window_->FlushViews();
        const bool clean = CheckUnitSyntax(&Program()) == TCompileResult::Success;
        for (const TCompileMessage& message : clean ? std::vector<TCompileMessage>{} : GetCompilerMessages())
            std::cerr << message.location << ":" << message.line << ": " << message.text << "\n";
        return clean;
    }

    PointsItem item_;
    TVelTabSheet sheet_;
    TfmCustomIecEditor* window_;
    TfrUnitVarLists list_;
    TUnitNotifyLink heard_;
    std::vector<HeardRecord> records_;
};

TEST_F(VarList, RowsFollowTheProgramAndTheUnitInTheirOrder) {
    const QTreeWidget& tree = list_.Tree();
    ASSERT_EQ(tree.topLevelItemCount(), 2) << "the embedded constants and the program";
    EXPECT_EQ(TfrUnitVarLists::KindOf(tree.topLevelItem(0)), Kind::EmbeddedRoot);
    EXPECT_GT(tree.topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(Section(Kind::GlobalVars).childCount(), 4);
    EXPECT_EQ(FromQt(Row("share").text(Column::TypeColumn)), "Percent");

    list_.SetUnit(&Unit("Scale"));
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_EQ(TfrUnitVarLists::KindOf(&Row("x")), Kind::FnInput);
    const std::string result = Unit("Scale").Template()->Outputs().GetItem(0).VarName();
    EXPECT_EQ(TfrUnitVarLists::KindOf(&Row(result)), Kind::FnResult) << "a function's first output is its result";
    list_.SetUnit(&Unit("Valve"));
    EXPECT_EQ(TfrUnitVarLists::KindOf(&Row("open")), Kind::BlInput);
    EXPECT_EQ(FromQt(Row("open").text(Column::PinColumn)), "R_EDGE");
    list_.SetUnit(nullptr);
    EXPECT_EQ(tree.topLevelItemCount(), 2);

    // A diagram that declares a variable for a free pin tells the lists with a repaint.
    Program().Template()->Locals().AddVar("pin", vcGlobal, kBoolType);
    NotifyUnits(nullptr, &Program(), UnitNotifyCode::RepaintDeclarations);
    EXPECT_EQ(Section(Kind::GlobalVars).childCount(), 5);
    EXPECT_EQ(TfrUnitVarLists::KindOf(&Row("pin")), Kind::GlobalVar);
}

// As in a grid, every cell has its lines: one under the row and one to the right of the column.
TEST_F(VarList, CellsAreDrawnWithTheLinesOfAGrid) {
    QTreeWidget& tree = list_.Tree();
    list_.resize(900, 500);
    list_.show();
    QTreeWidgetItem& row = Row("share");
    tree.scrollToItem(&row);
    const QRect cell = tree.visualItemRect(&row);
    const int right =
        tree.header()->sectionViewportPosition(Column::TypeColumn) + tree.header()->sectionSize(Column::TypeColumn) - 1;
    const QImage image = tree.viewport()->grab().toImage();
    const QColor line = tree.palette().color(QPalette::Midlight);
    EXPECT_EQ(image.pixelColor(right - 20, cell.bottom()), line) << "under the row";
    EXPECT_EQ(image.pixelColor(right, cell.center().y()), line) << "right of the cell";
    EXPECT_NE(image.pixelColor(right - 20, cell.center().y()), line) << "not inside it";
    list_.SetUnit(&Unit("Scale"));
    for (int top = 0; top < tree.topLevelItemCount(); ++top) {
        EXPECT_TRUE(tree.topLevelItem(top)->isFirstColumnSpanned()) << "a title spans the columns, without their lines";
    }
}

// The workbench's panel: the list follows the active window and its page, is read-only while it debugs, shows the
// program's own view when its unit goes, and empties when the window goes.
TEST_F(VarList, ThePanelFollowsTheWindowItsPageItsDebuggingAndItsEnd) {
    TfrVarsIEC panel;
    TfrUnitVarLists& vars = panel.VarList();
    EXPECT_EQ(vars.Program(), nullptr);
    NotifyUnits(nullptr, window_, UnitNotifyCode::ActiveEditorChanged);
    EXPECT_EQ(vars.Program(), &Program());
    NotifyUnits(window_, &Unit("Valve"), UnitNotifyCode::ActivePageUnit);
    EXPECT_EQ(vars.GetUnit(), &Unit("Valve"));
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::DebugModeChanged, 1);
    EXPECT_TRUE(vars.ReadOnly());
    EXPECT_FALSE(vars.CanNewVar(TNewDataObjectType::ndoSimple));
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::DebugModeChanged, 0);
    EXPECT_FALSE(vars.ReadOnly());
    NotifyUnits(nullptr, &Unit("Scale"), UnitNotifyCode::UnitDeleting);
    EXPECT_EQ(vars.GetUnit(), &Unit("Valve")) << "another unit goes";
    NotifyUnits(nullptr, &Unit("Valve"), UnitNotifyCode::UnitDeleting);
    EXPECT_EQ(vars.GetUnit(), nullptr);
    // A point renamed on the server shows under its new name; other changes repaint nothing.
    ASSERT_TRUE(Type("a", Column::PointColumn, "LEVEL"));
    vars.RefreshTexts();
    QTreeWidgetItem* const bound = vars.RowOf(&Item("a"));
    item_.points[0].name = "TANK";
    item_.callback->NotifyChange(nullptr, TreeChangeCode(TreeTable::Points, TreeChange::Added), 1, 0);
    EXPECT_EQ(FromQt(bound->text(Column::PointColumn)), "LEVEL");
    item_.callback->NotifyChange(nullptr, TreeChangeCode(TreeTable::Points, TreeChange::Changed), 1, 0);
    EXPECT_EQ(FromQt(bound->text(Column::PointColumn)), "TANK");

    delete window_;
    window_ = nullptr;
    EXPECT_EQ(vars.Program(), nullptr);
    EXPECT_EQ(vars.Tree().topLevelItemCount(), 0);
}

// Another window made active: the list shows its program and hears the server of its program item, not the first's.
TEST_F(VarList, ThePanelMovesToTheNextWindowAndItsServer) {
    ASSERT_TRUE(Type("a", Column::PointColumn, "LEVEL"));
    PointsItem otherItem;
    TVelTabSheet otherSheet;
    TProgram* const otherProgram = New<TProgram>(nullptr);
    ProgramFromText(*otherProgram, UnitToText(Program()));
    auto* const other = new TfmCustomIecEditor{&otherSheet};
    otherSheet.SetEditor(other);
    other->SetProgramItem(&otherItem);
    other->SetUnit(otherProgram);

    TfrVarsIEC panel;
    TfrUnitVarLists& vars = panel.VarList();
    NotifyUnits(nullptr, window_, UnitNotifyCode::ActiveEditorChanged);
    NotifyUnits(nullptr, other, UnitNotifyCode::ActiveEditorChanged);
    ASSERT_EQ(vars.Program(), otherProgram);
    QTreeWidgetItem* bound = nullptr;
    for (QTreeWidgetItemIterator it{&vars.Tree()}; *it != nullptr && bound == nullptr; ++it) {
        if (FromQt((*it)->text(0)) == "a" && dynamic_cast<TCustomDeclaration*>(TfrUnitVarLists::ObjectOf(*it)))
            bound = *it;
    }
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(FromQt(bound->text(Column::PointColumn)), "LEVEL");
    otherItem.points[0].name = "TANK";
    item_.callback->NotifyChange(nullptr, TreeChangeCode(TreeTable::Points, TreeChange::Changed), 1, 0);
    EXPECT_EQ(FromQt(bound->text(Column::PointColumn)), "LEVEL") << "the first window's server is no longer heard";
    otherItem.callback->NotifyChange(nullptr, TreeChangeCode(TreeTable::Points, TreeChange::Deleted), 1, 0);
    EXPECT_EQ(FromQt(bound->text(Column::PointColumn)), "TANK");
}

TEST_F(VarList, ARenameSendsItsRecordAndTheDiagramStillCompiles) {
    TCustomVar& a = Item("a");
    ASSERT_TRUE(Type("a", Column::NameColumn, " level "));
    EXPECT_EQ(a.VarName(), "level");
    ASSERT_EQ(records_.size(), 1u);
    EXPECT_EQ(records_[0].kind, TUnitChangeKind::VarRenamed);
    EXPECT_EQ(records_[0].object, &a);
    EXPECT_EQ(records_[0].oldName, "a");
    EXPECT_TRUE(Compiles()) << "the open diagram's element and the stored one of Mixer follow the name";

    EXPECT_TRUE(Type("level", Column::NameColumn, "LEVEL"));
    EXPECT_EQ(a.VarName(), "LEVEL");
    EXPECT_EQ(records_.size(), 1u) << "a change of letter case sends nothing";

    EXPECT_FALSE(Type("LEVEL", Column::NameColumn, "while"));
    EXPECT_EQ(LastMessage(),
              "Нельзя использовать имя \"WHILE\" для глобальной переменной, так как \"WHILE\" является "
              "зарезервированным словом."_cp);
    EXPECT_FALSE(Type("LEVEL", Column::NameColumn, "b"));
    EXPECT_NE(LastMessage().find("Нельзя использовать имя \"B\" для глобальной переменной, так как уже существует"_cp),
              std::string::npos);
    EXPECT_FALSE(Type("K", Column::NameColumn, "Scale"));
    EXPECT_EQ(a.VarName(), "LEVEL");
    EXPECT_EQ(records_.size(), 1u);
}

TEST_F(VarList, ValuesAreReadByTheTypeAndIntegersKeepTheBaseTheyWereWrittenIn) {
    TCustomVar& a = Item("a");
    ASSERT_TRUE(Type("a", Column::ValueColumn, "16#FF"));
    EXPECT_EQ(a.InitValue().GetValue().Get<std::int16_t>(), 255);
    EXPECT_EQ(a.IntCalcBase(), cbHex);
    EXPECT_EQ(records_.back().kind, TUnitChangeKind::VarInitValueChanged);
    // A copy is written in the same base.
    list_.Focus(&Row("a"));
    list_.Duplicate();
    EXPECT_EQ(Item("a_2").IntCalcBase(), cbHex);
    EXPECT_EQ(Row("a_2").text(Column::ValueColumn), Row("a").text(Column::ValueColumn));
    ASSERT_TRUE(Type("a", Column::ValueColumn, "255"));
    EXPECT_EQ(a.IntCalcBase(), cbDec);
    EXPECT_FALSE(Type("a", Column::ValueColumn, "many"));
    EXPECT_FALSE(LastMessage().empty());

    EXPECT_FALSE(Type("share", Column::ValueColumn, "150"));
    EXPECT_EQ(LastMessage(), "\"150\" выходит за границы диапазона допустимых значений."_cp);
    EXPECT_FALSE(Type("share", Column::ValueColumn, "half"));
    EXPECT_EQ(LastMessage(), "\"half\" - недопустимое представление INT/DINT-значения."_cp);
    EXPECT_TRUE(Type("share", Column::ValueColumn, "40"));
    EXPECT_EQ(Item("share").InitValue().GetOrdValue(), 40);
}

TEST_F(VarList, ATypeChangeKeepsOnlyThePinProcessingThatTheNewTypeAllows) {
    list_.SetUnit(&Unit("Valve"));
    TCustomVar& open = Item("open");
    ASSERT_TRUE(Type("open", Column::TypeColumn, "INT"));
    EXPECT_EQ(open.PinParam(), TPinParam::None);
    EXPECT_EQ(records_.back().kind, TUnitChangeKind::VarTypeChanged);
    ASSERT_TRUE(Type("open", Column::PinColumn, "NOT"));
    EXPECT_EQ(records_.back().kind, TUnitChangeKind::InterfaceChanged);
    ASSERT_TRUE(Type("open", Column::TypeColumn, "DINT"));
    EXPECT_EQ(open.PinParam(), TPinParam::Not);

    const std::size_t heard = records_.size();
    EXPECT_FALSE(Type("open", Column::TypeColumn, std::string{kUnknownText}));
    EXPECT_FALSE(Type("open", Column::TypeColumn, "NOSUCH"));
    EXPECT_EQ(LastMessage(), "\"NOSUCH\" - неизвестный тип данных."_cp);
    EXPECT_EQ(records_.size(), heard);

    list_.SetUnit(&Unit("Scale"));
    ASSERT_TRUE(Type(Unit("Scale").Template()->Outputs().GetItem(0).VarName(), Column::TypeColumn, "LREAL"));
    EXPECT_EQ(Unit("Scale").Template()->Outputs().GetItem(0).TypeNo(), kLrealType);
    EXPECT_FALSE(list_.ApplyCellText(Row("K"), Column::TypeColumn, "Percent"));
    EXPECT_EQ(LastMessage(), "Тип данных \"Percent\" не может быть использован для константы."_cp);
}

TEST_F(VarList, BindingAPointTakesTheFieldAndAccessOfWhatIsBound) {
    TCustomVar& a = Item("a");
    ASSERT_TRUE(Type("a", Column::PointColumn, "level"));
    EXPECT_EQ(a.PointId(), 1);
    EXPECT_EQ(a.PointField(), 44);
    EXPECT_EQ(a.PointAccess(), kPointAccessRead) << "LEVEL is an input";
    EXPECT_EQ(records_.back().kind, TUnitChangeKind::VarPointChanged);
    EXPECT_EQ(FromQt(Row("a").text(Column::PointColumn)), "LEVEL");
    ASSERT_TRUE(Type("b", Column::PointColumn, "PUMP"));
    EXPECT_EQ(Item("b").PointAccess(), kPointAccessWrite);
    ASSERT_TRUE(Type("a", Column::PointColumn, ""));
    EXPECT_EQ(a.PointId(), 0);
    EXPECT_EQ(a.PointField(), 0);
    EXPECT_EQ(a.PointAccess(), 0);
    EXPECT_FALSE(Type("a", Column::PointColumn, "NOPE"));
    EXPECT_EQ(LastMessage(), "Точка \"NOPE\" не найдена."_cp);

    auto& k = Item<TCustomConst>("K");
    ASSERT_TRUE(Type("K", Column::PointColumn, "SETPOINT"));
    EXPECT_EQ(k.PointField(), 1);
    EXPECT_EQ(k.PointAccess(), kPointAccessRead);
    EXPECT_EQ(records_.back().kind, TUnitChangeKind::ConstPointChanged);
    EXPECT_FALSE(Type("K", Column::AccessColumn, "Запись"_cp));
    EXPECT_EQ(LastMessage(), "\"Запись\" - недопустимый значение для поля \"Доступ\"."_cp);
    EXPECT_FALSE(Type("K", Column::FieldColumn, "NOFIELD"));

    list_.SetUnit(&Unit("Scale"));
    EXPECT_EQ(list_.CellMode(Row("x"), Column::PointColumn), (std::pair{0, 0})) << "a function binds nothing";
}

// A point chosen by the cell's button waits for Enter as typing does, so that Undo does not go on under it.
TEST_F(VarList, APointChosenByTheCellsButtonWaitsForEnterAsTypingDoes) {
    item_.browsed = 3;
    Show(list_);
    QTreeWidget& tree = list_.Tree();
    tree.setFocus();
    tree.setCurrentItem(&Row("b"), Column::PointColumn);
    ProcessEvents();
    PressKey(TKey::F2);
    auto* const edit = dynamic_cast<TCustomTreeEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->RunButtonAction();
    EXPECT_EQ(FromQt(edit->text()), "SETPOINT");
    EXPECT_TRUE(edit->isModified()) << "held from Undo";
    EXPECT_EQ(Item("b").PointId(), 0) << "not stored yet";
    PressKey(TKey::Return);
    EXPECT_EQ(Item("b").PointId(), 3);
}

// OK in the values dialog of an array stores them at once: the open cell shows them, and Enter keeps them.
TEST_F(VarList, TheOpenCellShowsTheArrayValuesThatItsDialogStored) {
    TTypeList& types = Program().Types();
    TDataType& type = *TDataType::CreateType(&types, {}, {}, "Row", tcArray, types.GetFreeTypeNo(kFirstProgramTypeNo));
    type.AsArray()->SetElementTypeNo(kIntType);
    type.AsArray()->SetShape(TArrayShape{.dimCount = 1, .dims = {TDimPair{.low = 1, .count = 3}}});
    Program().Template()->Locals().AddVar("row", vcGlobal, type.TypeNo());
    NotifyUnits(nullptr, &Program(), UnitNotifyCode::RepaintDeclarations);
    const std::string before = Item("row").GetValueText();

    Show(list_);
    QTreeWidget& tree = list_.Tree();
    tree.setFocus();
    tree.setCurrentItem(&Row("row"), Column::ValueColumn);
    ProcessEvents();
    PressKey(TKey::F2);
    auto* const edit = dynamic_cast<TCustomTreeEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    QTimer::singleShot(0, [] {
        auto* const dialog = dynamic_cast<TfmArrayValuesDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        Show(*dialog);
        TGridView& grid = dialog->Frame().Grid();
        grid.SetFocus();
        grid.SetCursorCell({1, 1});
        PressKey(TKey::F2);
        TypeText("7");
        for (QPushButton* const button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == "OK") button->click();
        }
    });
    edit->RunButtonAction();
    const std::string stored = Item("row").GetValueText();
    ASSERT_NE(stored, before) << "the dialog stored the element typed";
    EXPECT_EQ(FromQt(edit->text()), stored);
    Show(list_);
    edit->setFocus();
    PressKey(TKey::Return);
    EXPECT_EQ(Item("row").GetValueText(), stored);
    EXPECT_EQ(FromQt(Row("row").text(Column::ValueColumn)), stored);
}

TEST_F(VarList, NewItemsDeletesAndMovesKeepTheFunctionsResultFirst) {
    list_.SetUnit(&Unit("Scale"));
    list_.Focus(&Section(Kind::FnOutputs));
    TCustomDeclaration* const added = list_.NewItem(false, TNewDataObjectType::ndoSimple);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->TypeNo(), kBoolType);
    EXPECT_EQ(TfrUnitVarLists::KindOf(list_.FocusedRow()), Kind::FnOutput);
    EXPECT_EQ(records_.back().kind, TUnitChangeKind::InterfaceChanged);
    EXPECT_FALSE(list_.CanMoveObject(false)) << "nothing goes above the result";
    EXPECT_FALSE(list_.CanNewVar(TNewDataObjectType::ndoLinkedWithPoint));

    const std::string result = Unit("Scale").Template()->Outputs().GetItem(0).VarName();
    list_.Focus(&Row(result));
    EXPECT_FALSE(list_.CanExecuteCommand(TCommonActionType::Delete));
    answers.push_back(TModalResult::mrYes);
    list_.DeleteAll();
    ASSERT_EQ(Unit("Scale").Template()->Outputs().GetCount(), 1);
    EXPECT_EQ(Unit("Scale").Template()->Outputs().GetItem(0).VarName(), result);

    list_.SetUnit(nullptr);
    list_.Focus(&Row("b"));
    ASSERT_TRUE(list_.CanMoveObject(false));
    list_.MoveObject(false);
    EXPECT_EQ(Program().Template()->Locals().GetItem(0).VarName(), "b");
    EXPECT_EQ(Section(Kind::GlobalVars).child(0), &Row("b"));
    answers.push_back(TModalResult::mrYes);
    list_.Delete();
    EXPECT_EQ(records_.back().kind, TUnitChangeKind::VarDeleted);
    EXPECT_EQ(Program().Template()->Locals().IndexOfName("b"), -1);
    EXPECT_EQ(list_.FocusedRow(), &Row("a")) << "the next row takes the focus";
}

// Two user types numbered 10000 and 10001 in the other project: the receiving one holds 10000 already, so the first
// becomes 10001 there, which must not then be taken for the second.
TEST_F(VarList, VariablesOfTwoUserTypesFromAnotherProjectKeepEachItsOwnType) {
    ProgramBuilder other{"Other"};
    other.AddSubrange("Small", 0, 9);
    other.AddSubrange("Large", 0, 9999);
    other.Main().Var("few", "Small").Var("many", "Large");
    TProgram& source = other.Program();
    ASSERT_EQ(source.Types().FindByName("Small")->TypeNo(), 10000);
    std::vector<TCustomVar*> chosen{&source.Template()->Locals().GetItem(0), &source.Template()->Locals().GetItem(1)};
    const std::string text = VariablesTransferText(chosen, {.projectGuid = "{00000000-0000-4000-8000-0000000000AA}"});
    ASSERT_EQ(Program().Types().FindByName("Percent")->TypeNo(), 10000);

    list_.Focus(&Section(Kind::GlobalVars));
    list_.PasteText(text, false);
    const TDataType* const few = Item("few").FindType();
    const TDataType* const many = Item("many").FindType();
    ASSERT_TRUE(few != nullptr && many != nullptr);
    EXPECT_NE(few, many);
    EXPECT_EQ(few->GetDefinitionText(), source.Types().FindByName("Small")->GetDefinitionText());
    EXPECT_EQ(many->GetDefinitionText(), source.Types().FindByName("Large")->GetDefinitionText());
    EXPECT_EQ(Item("share").FindType()->TypeName(), "Percent") << "the program's own type stays";
    EXPECT_TRUE(Compiles());
}

TEST_F(VarList, APasteIntoOutputsStopsAtThirtyTwoAndADuplicateGoesRightAfterItsOriginal) {
    list_.SetUnit(&Unit("Valve"));
    TVarList& outputs = Unit("Valve").Template()->Outputs();
    for (int index = outputs.GetCount(); index < 30; ++index) outputs.AddVar(Format("o%d", index), vcOut, kBoolType);
    list_.SetUnit(nullptr);
    list_.SetUnit(&Unit("Valve"));
    std::vector<TCustomVar*> five;
    for (int index = 0; index < 5; ++index) five.push_back(&outputs.GetItem(index));
    const std::string text = VariablesTransferText(five, {});
    list_.Focus(&Section(Kind::BlOutputs));
    list_.PasteText(text, false);
    EXPECT_EQ(outputs.GetCount(), 32);
    EXPECT_FALSE(list_.CanNewVar(TNewDataObjectType::ndoSimple));
    list_.Focus(&Row("done"));
    list_.Duplicate();
    EXPECT_EQ(outputs.GetCount(), 32);
    EXPECT_NE(LastMessage().find("Невозможно создать копию выходной переменной"_cp), std::string::npos);

    list_.Focus(&Row("count"));
    list_.Duplicate();
    TVarList& locals = Unit("Valve").Template()->Locals();
    ASSERT_EQ(locals.GetCount(), 2);
    EXPECT_EQ(locals.GetItem(1).VarName(), "count_2");
    EXPECT_NE(locals.GetItem(1).ObjectMark(), locals.GetItem(0).ObjectMark());
    EXPECT_EQ(Section(Kind::BlLocals).child(1), &Row("count_2"));
}

// The file dialog answers with a fixed path.
struct SaveTo : TDialogService {
    std::filesystem::path path;
    TFileDialog asked;
    int shown = 0;
    bool ChooseFile(TFileDialog& dialog) override {
        ++shown;
        asked = dialog;
        dialog.fileName = path;
        return true;
    }
};

TEST_F(VarList, ExportWritesTheSectionAndReportsAFileThatCannotBeWritten) {
    const ScratchFolder folder;
    SaveTo files;
    files.path = folder.Path() / "globals.ivf";
    TDialogService* const saved = InstallDialogs(&files);
    list_.Focus(&Section(Kind::GlobalVars));
    list_.Export();
    EXPECT_EQ(files.asked.fileName, "Main_GlobalVars.ivf");
    const std::string text = ReadWholeFile(files.path).value_or("");
    EXPECT_TRUE(IsTransferText(text, transfer_format::kIecVar));
    EXPECT_NE(text.find("Percent"), std::string::npos) << "the variables bring their type";

    list_.SetUnit(&Unit("Valve"));
    list_.Focus(&Section(Kind::BlConsts));
    list_.Export();
    EXPECT_EQ(files.shown, 1) << "an empty constant section opens no dialog";

    files.path = folder.Path() / "missing" / "folder" / "a.ivf";
    list_.Focus(&Row("count"));
    list_.Export();
    InstallDialogs(saved);
    EXPECT_EQ(LastMessage(), Format("Не удается записать файл %s."_cp, files.path.string()));
    EXPECT_EQ(messageBoxes.back().icon, TMessageIcon::Error);
}

TEST_F(VarList, ReplaceRenamesWithTheRecordOfACellRenameAndRefusesATakenName) {
    const TFindOptions options;
    TCustomVar& sum = Item("sum");
    EXPECT_EQ(list_.ReplaceInRow(Row("sum"), "U", "uu", options), "");
    EXPECT_EQ(sum.VarName(), "suum");
    ASSERT_FALSE(records_.empty());
    EXPECT_EQ(records_.back().kind, TUnitChangeKind::VarRenamed);
    EXPECT_EQ(records_.back().oldName, "sum");
    EXPECT_TRUE(Compiles()) << "the diagram follows the replaced name";

    const std::string refused = list_.ReplaceInRow(Row("b"), "b", "a", options);
    EXPECT_EQ(refused.substr(0, refused.find("\r\n")),
              "Не удается заменить имя переменной b на a из-за следующей ошибки:"_cp);
    EXPECT_EQ(Item("b").VarName(), "b");
    EXPECT_EQ(list_.ReplaceInRow(Row("b"), "b", std::string(40, 'b'), options), "");
    EXPECT_EQ(Item(std::string(35, 'b')).VarName().size(), 35u) << "cut to the longest name";
}

// Within one project a copied variable's type is found by its mark and reused; the copy of a function's result is an
// ordinary output right after it.
TEST_F(VarList, ACopyPastedInTheSameProjectReusesItsTypeAndTheResultDuplicatesIntoAnOutput) {
    list_.Focus(&Row("share"));
    list_.Copy();
    ASSERT_TRUE(list_.CanExecuteCommand(TCommonActionType::Paste));
    const int types = Program().Types().GetCount();
    list_.Paste();
    EXPECT_EQ(Item("share_2").FindType(), Item("share").FindType());
    EXPECT_EQ(Program().Types().GetCount(), types);
    list_.Focus(&Section(Kind::GlobalConsts));
    EXPECT_FALSE(list_.CanExecuteCommand(TCommonActionType::Paste)) << "variables do not go among constants";

    list_.Focus(&Row("share_2"));
    list_.Cut();
    EXPECT_EQ(Program().Template()->Locals().IndexOfName("share_2"), -1);
    EXPECT_EQ(records_.back().kind, TUnitChangeKind::VarDeleted);

    list_.SetUnit(&Unit("Scale"));
    const std::string result = Unit("Scale").Template()->Outputs().GetItem(0).VarName();
    list_.Focus(&Row(result));
    list_.Duplicate();
    TVarList& outputs = Unit("Scale").Template()->Outputs();
    ASSERT_EQ(outputs.GetCount(), 2);
    EXPECT_EQ(TfrUnitVarLists::KindOf(&Row(outputs.GetItem(1).VarName())), Kind::FnOutput);
}

TEST_F(VarList, APointDroppedOnASectionMakesABoundItemAndOnAnItemBindsIt) {
    list_.SetUnit(&Unit("Valve"));
    QTreeWidgetItem& inputs = Section(Kind::BlInputs);
    ASSERT_TRUE(list_.CanDropPoint(&inputs));
    list_.DropPoint(inputs, 3, "SETPOINT", kLrealType);
    TCustomVar& setpoint = Item("SETPOINT");
    EXPECT_EQ(setpoint.VarClass(), vcIn);
    EXPECT_EQ(setpoint.TypeNo(), kLrealType);
    EXPECT_EQ(setpoint.PointField(), 44);
    EXPECT_EQ(setpoint.PointAccess(), kPointAccessRead | kPointAccessWrite);
    EXPECT_EQ(records_.back().kind, TUnitChangeKind::InterfaceChanged);

    list_.DropPoint(Row("K"), 1, "LEVEL", kLrealType);
    EXPECT_EQ(Item<TCustomConst>("K").PointId(), 1);
    EXPECT_EQ(Item<TCustomConst>("K").PointField(), 1);
    EXPECT_FALSE(list_.CanDropPoint(&Row("share"))) << "a subrange is bound to no point";
    list_.SetUnit(&Unit("Scale"));
    EXPECT_FALSE(list_.CanDropPoint(&Section(Kind::FnInputs)));
}

TEST_F(VarList, ALocatedDeclarationIsFocusedAndAMissingOneReported) {
    const TDeclarationLocation sum{.declarationClass = 2, .name = "SUM"};
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::LocateVariable, &sum);
    EXPECT_EQ(list_.FocusedRow(), &Row("sum"));
    const TDeclarationLocation missing{.declarationClass = 2, .name = "nothing"};
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::LocateConstant, &missing);
    EXPECT_EQ(LastMessage(), "Не удается найти константу nothing"_cp);
}

}  // namespace
}  // namespace velmora::test
