#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include "desktop/common/grid/grid_view.h"
#include "desktop/iec/compiler/compile.h"
#include "desktop/iec/model/types/data_type.h"
#include "desktop/iec/model/types/type_bodies.h"
#include "desktop/workbench/iec_editor/declarations/structure_frame.h"
#include "desktop/workbench/iec_editor/declarations/unit_list_actions.h"
#include "desktop/workbench/iec_editor/declarations/unit_params_dialog.h"
#include "desktop/workbench/iec_editor/declarations/unit_tree_frame.h"
#include "desktop/workbench/iec_editor/fbd/fbd_page.h"
#include "desktop/workbench/iec_editor/find/find_replace.h"
#include "desktop/workbench/iec_editor/tests/editor_fixture.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "platform/base/scope_exit.h"
#include "platform/os/files.h"
#include "platform/ui/qt_values.h"
#include "tests/support/sandbox.h"

namespace velmora::test {
namespace {

using Kind = TfrBlockFunctions::NodeKind;

class UnitTree : public EditorTest {
protected:
    UnitTree() {
        window_ = new TfmCustomIecEditor{&sheet_};
        sheet_.SetEditor(window_);
        window_->SetProgramItem(&item_);
        window_->SetUnit(MakeProgram("Boiler", "", {"Scale", "Limit", "Clamp"}, {"Pump"}));
        window_->ActivateEditorNotifyLink();
        frame_.OnGetProgramItem = [this](TfrBlockFunctions&) { return &item_; };
        frame_.SetProgram(&Program());
        Show(sheet_);
    }

    TProgram& Program() const { return *window_->Unit(); }
    QTreeWidgetItem* Node(std::string_view name) const { return frame_.NodeOf(Program().FindUnitByName(name)); }
    void FocusOn(std::string_view name) { frame_.Focus(Node(name)); }
    void FocusOn(Kind group) {
        QTreeWidgetItem* const program = frame_.Tree().topLevelItem(0);
        frame_.Focus(program->child(group == Kind::Blocks ? 1 : 0));
    }
    int OpenPage(std::string_view name) {
        NotifyUnits(nullptr, Program().FindUnitByName(name), UnitNotifyCode::OpenUnitPage, 2);
        return window_->ActivePageIndex();
    }
    LinesView& PageText(int page) const { return *MadeViews()[page]; }
    std::vector<std::string> Names(bool blocks) const {
        std::vector<std::string> names;
        for (const TCustomUnitContainer* const unit : Program().Units()) {
            if ((dynamic_cast<const TBlock*>(unit) != nullptr) == blocks) names.push_back(unit->GetProgramName());
        }
        return names;
    }
    bool Compiles() const { return CheckUnitSyntax(&Program()) == TCompileResult::Success; }

    FakeProgramItem item_;
    TVelTabSheet sheet_;
    TfmCustomIecEditor* window_;
    TfrBlockFunctions frame_;
};

// The workbench's panel: the tree follows the active window, is read-only while it debugs and empties when it goes.
TEST_F(UnitTree, ThePanelShowsTheActiveWindowsProgramReadOnlyWhileDebuggedAndNothingWhenItGoes) {
    TfrStructUnitsTypes panel;
    TfrBlockFunctions& tree = panel.UnitTree();
    EXPECT_EQ(tree.Program(), nullptr);
    NotifyUnits(nullptr, window_, UnitNotifyCode::ActiveEditorChanged);
    EXPECT_EQ(tree.Program(), &Program());
    EXPECT_EQ(tree.Tree().topLevelItem(0)->child(0)->childCount(), 3);

    NotifyUnits(nullptr, nullptr, UnitNotifyCode::DebugModeChanged, 1);
    EXPECT_TRUE(tree.ReadOnly());
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::DebugModeChanged, std::string{"not a mode"});
    EXPECT_TRUE(tree.ReadOnly());
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::DebugModeChanged, 0);
    EXPECT_FALSE(tree.ReadOnly());

    tree.Focus(tree.Tree().topLevelItem(0)->child(0)->child(0));
    window_->PageUnit(0).SetChanged(true);
    tree.ExecuteCommand(TCommonActionType::Save);
    EXPECT_EQ(item_.saved, 1);

    delete window_;
    window_ = nullptr;
    EXPECT_EQ(tree.Program(), nullptr);
    EXPECT_EQ(panel.Window(), nullptr);
}

TEST_F(UnitTree, AFreshTreeAddsFbdUnitsBeforeAnyNodeIsClicked) {
    InstallFbdPageView();
    const ScopeExit uninstall{[] { SetFbdViewFactory(nullptr); }};
    ASSERT_TRUE(frame_.CanAddBlock() && frame_.CanAddFunction());
    frame_.AddBlock(IecLangType::Fbd);
    frame_.AddFunction(IecLangType::Fbd);
    EXPECT_EQ(Names(true).back(), "FBD_Block");
    EXPECT_EQ(Names(false).back(), "FBD_Function");
    EXPECT_EQ(window_->ActivePageIndex(), window_->PageCount() - 1) << "the new diagram's page is shown";
}

TEST_F(UnitTree, TwoNewStFunctionsAreNamedFromTheBaseWithTheSecondNumbered) {
    ASSERT_EQ(frame_.Tree().topLevelItem(0)->child(0)->childCount(), 3);
    FocusOn(Kind::Functions);
    TCustomUnitContainer* const first = frame_.AddUnit(IecLangType::St, false);
    TCustomUnitContainer* const second = frame_.AddUnit(IecLangType::St, false);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    EXPECT_EQ(first->GetProgramName(), "ST_Function");
    EXPECT_EQ(second->GetProgramName(), "ST_Function_2");
    EXPECT_EQ(second->GetStText(), "FUNCTION ST_Function_2\r\n\r\nEND_FUNCTION;\r\n");
    EXPECT_EQ(first->GetUnitId(), kFirstUserUnitId + 4);
    EXPECT_EQ(window_->PageCount(), 3) << "each opens its page";
    EXPECT_EQ(frame_.FocusedUnit(), second);
    EXPECT_EQ(FromQt(frame_.FocusedUnit() ? Node("ST_Function_2")->text(1) : QString{}), "ST");
}

// The cell, Properties and Replace all rename the unit, its open page's header and tab, and the block's data type.
TEST_F(UnitTree, EveryWayOfRenamingABlockReachesItsPageAndItsType) {
    const int page = OpenPage("Pump");
    TCustomUnitContainer& pump = *Program().FindUnitByName("Pump");
    const auto typeName = [&] { return Program().Types().FindByTypeNo(pump.GetUnitId())->TypeName(); };
    const auto expectName = [&](std::string_view name) {
        EXPECT_EQ(pump.GetProgramName(), name);
        EXPECT_EQ(typeName(), name);
        EXPECT_EQ(FromQt(window_->PageTab(page).text()).substr(0, name.size()), name);
        EXPECT_EQ(PageText(page).Lines()[0], "FUNCTION_BLOCK " + std::string{name});
        EXPECT_EQ(FromQt(Node(name)->text(0)), name);
        EXPECT_TRUE(Compiles());
    };

    EXPECT_TRUE(frame_.AcceptName(pump, " Valve "));
    expectName("Valve");

    FocusOn("Valve");
    WhenShown<TfmUnitParamsDlg>([](TfmUnitParamsDlg& dialog) {
        dialog.NameEdit().setText("Gate");
        dialog.OkAction().trigger();
    });
    frame_.Properties();
    expectName("Gate");

    EXPECT_EQ(frame_.ReplaceInNode(*Node("Gate"), "ate", "rid", {}), "");
    expectName("Grid");
}

TEST_F(UnitTree, ReplaceAllRenamesEveryMatchingUnitAndSaysNothingWhenItDid) {
    const int page = OpenPage("Clamp");
    frame_.Focus(frame_.Tree().topLevelItem(0));
    TFindReplace& find = frame_.FindReplace();
    find.FindText = "am";
    find.ReplaceText = "um";
    find.ReplaceOptions = TFindOptions{TFindOption::frDown, TFindOption::frReplaceAll};
    find.DoReplace();
    EXPECT_EQ(Names(false), (std::vector<std::string>{"Scale", "Limit", "Clump"}));
    EXPECT_EQ(PageText(page).Lines()[0], "FUNCTION Clump");
    EXPECT_TRUE(messageBoxes.empty()) << messageBoxes.front().text;
    find.FindText = "Nothing";
    answers = {TModalResult::mrOk};
    find.DoReplace();
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes.back().text, "Не удается найти \"Nothing\"."_cp);
}

TEST_F(UnitTree, ReservedAndTakenNamesAreRefusedAndACaseChangeIsTaken) {
    TCustomUnitContainer& scale = *Program().FindUnitByName("Scale");
    answers = {TModalResult::mrOk};
    EXPECT_FALSE(frame_.AcceptName(scale, "Function"));
    EXPECT_EQ(messageBoxes.back().text,
              "Нельзя использовать имя \"FUNCTION\" для функции, так как \"FUNCTION\" является зарезервированным "
              "словом."_cp);
    answers = {TModalResult::mrOk};
    EXPECT_FALSE(frame_.AcceptName(scale, "Limit"));
    EXPECT_EQ(scale.GetProgramName(), "Scale");
    EXPECT_TRUE(frame_.AcceptName(scale, "SCALE"));
    EXPECT_EQ(scale.GetProgramName(), "SCALE");
    const std::string error = frame_.ReplaceInNode(*Node("Limit"), "Limit", "Clamp", {});
    EXPECT_EQ(error.substr(0, 20), std::string{"Не удается заменить имя функции Limit на Clamp"_cp}.substr(0, 20));
}

TEST_F(UnitTree, DuplicateAndExportCarryTheOpenPagesUnstoredEdits) {
    const int page = OpenPage("Limit");
    PageText(page).Type(1, "Limit := 1.0;");
    FocusOn("Limit");
    frame_.Duplicate();
    EXPECT_EQ(Names(false), (std::vector<std::string>{"Scale", "Limit", "Limit_2", "Clamp"}));
    TCustomUnitContainer& copy = *Program().FindUnitByName("Limit_2");
    EXPECT_EQ(copy.SourceText()[1], "Limit := 1.0;");
    EXPECT_NE(copy.GetUnitId(), Program().FindUnitByName("Limit")->GetUnitId());
    EXPECT_NE(copy.GetUnitMark(), Program().FindUnitByName("Limit")->GetUnitMark());
    EXPECT_EQ(frame_.FocusedUnit(), &copy);

    PageText(page).Type(1, " (* more *)");
    const ScratchFolder folder;
    struct SaveTo : TDialogService {
        std::filesystem::path path;
        TFileDialog asked;
        bool ChooseFile(TFileDialog& dialog) override {
            asked = dialog;
            dialog.fileName = path;
            return true;
        }
    } files;
    files.path = folder.Path() / "limit.iff";
    TDialogService* const saved = InstallDialogs(&files);
    FocusOn("Limit");
    frame_.Export();
    InstallDialogs(saved);
    EXPECT_EQ(files.asked.fileName, "Limit.iff");
    const std::string text = ReadWholeFile(files.path).value_or("");
    EXPECT_NE(text.find("Limit := 1.0; (* more *)"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("Format=VelIecFunction_2"), std::string::npos);
}

TEST_F(UnitTree, APastedBlockTakesAFreeNameIdAndMark) {
    FocusOn("Pump");
    const std::string text = frame_.TransferText({Program().FindUnitByName("Pump")}, true);
    const std::vector<TCustomUnitContainer*> added = frame_.InsertFromText(text, true);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->GetProgramName(), "Pump_2");
    EXPECT_EQ(added[0]->Template()->UnitKind(), ukUser);
    EXPECT_NE(added[0]->GetUnitMark(), Program().FindUnitByName("Pump")->GetUnitMark());
    EXPECT_NE(Program().Types().FindByTypeNo(added[0]->GetUnitId()), nullptr);
    EXPECT_THROW(frame_.InsertFromText(text, false), Exception) << "blocks are no functions";
}

TEST_F(UnitTree, CopyAndPasteThroughTheClipboardAndCutDeletesAfterTheCopy) {
    FocusOn("Scale");
    frame_.ExecuteCommand(TCommonActionType::Copy);
    FocusOn(Kind::Functions);
    ASSERT_TRUE(frame_.CanExecuteCommand(TCommonActionType::Paste));
    frame_.ExecuteCommand(TCommonActionType::Paste);
    EXPECT_EQ(Names(false), (std::vector<std::string>{"Scale", "Limit", "Clamp", "Scale_2"}));
    FocusOn(Kind::Blocks);
    EXPECT_FALSE(frame_.CanExecuteCommand(TCommonActionType::Paste)) << "functions go among the functions only";
    FocusOn("Clamp");
    frame_.ExecuteCommand(TCommonActionType::Cut);
    EXPECT_EQ(Names(false), (std::vector<std::string>{"Scale", "Limit", "Scale_2"}));
    FocusOn(Kind::Functions);
    frame_.ExecuteCommand(TCommonActionType::Paste);
    EXPECT_EQ(Names(false).back(), "Clamp");
}

TEST_F(UnitTree, ATextThatHoldsAForeignObjectInsertsNothingAndSaysWhy) {
    std::string text = frame_.TransferText({Program().FindUnitByName("Pump")}, true);
    EXPECT_THROW(frame_.InsertFromText(text.replace(text.find("eoBlock"), 7, "eoConst"), true), Exception);
    EXPECT_EQ(Names(true), std::vector<std::string>{"Pump"});
}

TEST_F(UnitTree, DeleteAllOnAFunctionDeletesEveryFunctionAndClosesTheirPages) {
    OpenPage("Scale");
    FocusOn("Limit");
    answers = {TModalResult::mrYes};
    frame_.DeleteAll();
    EXPECT_TRUE(Names(false).empty());
    EXPECT_EQ(Names(true), std::vector<std::string>{"Pump"});
    EXPECT_EQ(window_->PageCount(), 1);
}

TEST_F(UnitTree, AProgramThatGoesLeavesAnEmptyTree) {
    TProgram* const program = MakeProgram("Other", "", {"One"});
    frame_.SetProgram(program);
    ASSERT_NE(frame_.Tree().topLevelItem(0), nullptr);
    program->Free();
    EXPECT_EQ(frame_.Program(), nullptr);
    EXPECT_EQ(frame_.Tree().topLevelItemCount(), 0);
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::UnitRenamed);  // would touch the units that went
}

TEST_F(UnitTree, MovingKeepsTheProgramAndTheTreeInOneOrder) {
    FocusOn("Scale");
    EXPECT_FALSE(frame_.CanMoveObject(false));
    frame_.MoveObject(false);
    EXPECT_EQ(Names(false), (std::vector<std::string>{"Scale", "Limit", "Clamp"}));
    frame_.MoveObject(true);
    EXPECT_EQ(Names(false), (std::vector<std::string>{"Limit", "Scale", "Clamp"}));
    EXPECT_EQ(FromQt(frame_.Tree().topLevelItem(0)->child(0)->child(1)->text(0)), "Scale");
    EXPECT_TRUE(Program().IsChanged());
}

TEST_F(UnitTree, AReadOnlyTreeRefusesChangesButCopiesAndExports) {
    frame_.SetReadOnly(true);
    FocusOn("Scale");
    EXPECT_FALSE(frame_.CanAddFunction());
    EXPECT_FALSE(frame_.CanExecuteCommand(TCommonActionType::Delete));
    EXPECT_FALSE(frame_.CanExecuteCommand(TCommonActionType::Paste));
    EXPECT_TRUE(frame_.CanExecuteCommand(TCommonActionType::Copy));
    EXPECT_TRUE(frame_.CanExecuteCommand(TCommonActionType::Export));
    EXPECT_EQ(frame_.DraggedObject(), nullptr);
}

TEST_F(UnitTree, ExportingTheBlocksGroupOffersTheProgramsNameWithBlocks) {
    struct Cancel : TDialogService {
        TFileDialog asked;
        bool ChooseFile(TFileDialog& dialog) override {
            asked = dialog;
            return false;
        }
    } files;
    TDialogService* const saved = InstallDialogs(&files);
    FocusOn(Kind::Blocks);
    frame_.Export();
    InstallDialogs(saved);
    EXPECT_EQ(files.asked.fileName, "Boiler_Blocks.ibf");
    EXPECT_EQ(files.asked.defaultExt, "ibf");
}

class UnitParams : public EditorTest {
protected:
    UnitParams() : program_{MakeProgram("Main", "", {"Scale"}, {"Pump"})} {
        TTypeList& types = program_->Types();
        TDataType::CreateType(&types, {}, {}, "Percent", tcSubrange, types.GetFreeTypeNo(kFirstProgramTypeNo))
            ->AsSubrange()
            ->SetBounds(0, 10);
    }
    ~UnitParams() override { program_->Free(); }

    std::unique_ptr<TfmUnitParamsDlg> Open(std::string_view unit, bool readOnly = false) {
        TCustomUnitContainer* const found = program_->FindUnitByName(unit);
        return std::make_unique<TfmUnitParamsDlg>(found->Template(), found, program_, readOnly);
    }

    TProgram* program_;
};

constexpr int kIn = 0;
constexpr int kOut = 1;

TEST_F(UnitParams, NewInputsTakeTheFirstFreeNumberAndStopAtThirtyTwo) {
    const auto dialog = Open("Scale");
    dialog->AddVar(kIn);
    EXPECT_EQ(dialog->CellText(kIn, 0, 0), "IN1");
    EXPECT_EQ(dialog->CellText(kIn, 1, 0), "LREAL");
    dialog->AddVar(kIn);
    EXPECT_EQ(dialog->CellText(kIn, 0, 1), "IN2");
    ASSERT_TRUE(dialog->SetCellText(kIn, 0, 0, "IN3"));
    dialog->AddVar(kIn);
    EXPECT_EQ(dialog->CellText(kIn, 0, 2), "IN1");
    for (int count = 3; count < 32; ++count) dialog->AddVar(kIn);
    dialog->UpdateActions();
    EXPECT_FALSE(dialog->ListAction(kIn, "Add").isEnabled());
}

TEST_F(UnitParams, AFunctionKeepsItsResultFirst) {
    const auto dialog = Open("Scale");
    dialog->AddVar(kOut);
    dialog->Grid(kOut).SetRow(0);
    dialog->UpdateActions();
    EXPECT_FALSE(dialog->ListAction(kOut, "Delete").isEnabled());
    EXPECT_FALSE(dialog->ListAction(kOut, "Down").isEnabled());
    dialog->Grid(kOut).SetRow(1);
    dialog->UpdateActions();
    EXPECT_FALSE(dialog->ListAction(kOut, "Up").isEnabled());
    dialog->DeleteAllVars(kOut, false);
    EXPECT_EQ(dialog->Copy()->Outputs().GetCount(), 1);
    EXPECT_EQ(dialog->CellText(kOut, 0, 0), "Result");
}

TEST_F(UnitParams, AVariableCannotTakeTheNameOfOneOfTheOtherList) {
    const auto dialog = Open("Scale");
    dialog->AddVar(kIn);
    answers = {TModalResult::mrOk};
    EXPECT_FALSE(dialog->SetCellText(kIn, 0, 0, "result"));
    EXPECT_EQ(messageBoxes.back().text,
              "Нельзя использовать имя \"result\" для входной переменной, так как уже существует выходная "
              "переменная с таким именем."_cp);
    EXPECT_EQ(dialog->CellText(kIn, 0, 0), "IN1");
}

TEST_F(UnitParams, EdgesAreForBoolInputsOfBlocksAndGoWithTheType) {
    const auto block = Open("Pump");
    block->AddVar(kIn);
    ASSERT_TRUE(block->SetCellText(kIn, 1, 0, "BOOL"));
    EXPECT_EQ(block->PickList(kIn, 3, 0).size(), 4u);
    ASSERT_TRUE(block->SetCellText(kIn, 3, 0, "R_EDGE"));
    ASSERT_TRUE(block->SetCellText(kIn, 1, 0, "INT"));
    EXPECT_EQ(block->CellText(kIn, 3, 0), "(Нет)"_cp);
    const auto function = Open("Scale");
    function->AddVar(kIn);
    ASSERT_TRUE(function->SetCellText(kIn, 1, 0, "BOOL"));
    EXPECT_EQ(function->PickList(kIn, 3, 0), (std::vector<std::string>{"(Нет)"_cp, "NOT"}));
}

TEST_F(UnitParams, TheTypeListOffersTheValueTypesThenTheProgramsOwn) {
    const auto dialog = Open("Pump");
    dialog->AddVar(kIn);
    const std::vector<std::string> types = dialog->PickList(kIn, 1, 0);
    EXPECT_EQ(types, (std::vector<std::string>{"BOOL", "INT", "DINT", "REAL", "LREAL", "TIME", "DATE_AND_TIME",
                                               "ANY_ENUM", "ANY_SUBRANGE", "ANY_ARRAY", "Percent"}));
}

TEST_F(UnitParams, ASubrangeValueOutsideItsBoundsIsRefused) {
    const auto dialog = Open("Pump");
    dialog->AddVar(kIn);
    ASSERT_TRUE(dialog->SetCellText(kIn, 1, 0, "Percent"));
    answers = {TModalResult::mrOk};
    EXPECT_FALSE(dialog->SetCellText(kIn, 2, 0, "11"));
    EXPECT_EQ(messageBoxes.back().text, "Значение 11 выходит за границы диапазона 0..10."_cp);
    EXPECT_TRUE(dialog->SetCellText(kIn, 2, 0, "7"));
    EXPECT_EQ(dialog->CellText(kIn, 2, 0), "7");
}

TEST_F(UnitParams, TheFaceNarrowsTenAtATimeDownToForty) {
    const auto dialog = Open("Pump");
    dialog->Copy()->SetUnitWidth(45);
    dialog->ChangeFaceWidth(-10);
    EXPECT_EQ(dialog->FaceWidth(), 40);
    dialog->UpdateActions();
    EXPECT_FALSE(dialog->findChild<QAction*>("aFace_WidthDec")->isEnabled());
}

TEST_F(UnitParams, ARenameToAnotherCaseOfTheOwnNameIsTakenAndATakenOneIsNot) {
    const auto dialog = Open("Pump");
    dialog->NameEdit().setText("PUMP");
    EXPECT_TRUE(dialog->AcceptName());
    dialog->NameEdit().setText("Scale");
    answers = {TModalResult::mrOk};
    EXPECT_FALSE(dialog->AcceptName());
}

TEST_F(UnitParams, EscCancelsAndLeavesTheTemplateAsItWas) {
    const auto dialog = Open("Pump");
    dialog->AddVar(kIn);
    QTimer::singleShot(0, dialog.get(), [&] {
        QKeyEvent escape{QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier};
        QApplication::sendEvent(dialog.get(), &escape);
    });
    QTimer::singleShot(2000, dialog.get(), [&] { dialog->SetModalResult(TModalResult::mrAbort); });  // no hang
    EXPECT_EQ(dialog->ShowModal(), TModalResult::mrCancel);
    EXPECT_EQ(program_->FindUnitByName("Pump")->Template()->Inputs().GetCount(), 0);
}

TEST_F(UnitParams, AReadOnlyDialogSaysSoAndRefusesEveryEdit) {
    const auto dialog = Open("Pump", true);
    EXPECT_EQ(FromQt(dialog->windowTitle()), "Свойства функционального блока (только просмотр)"_cp);
    EXPECT_FALSE(dialog->OkAction().isVisible());
    EXPECT_EQ(FromQt(dialog->CancelAction().text()), "OK");
    dialog->AddVar(kIn);
    EXPECT_EQ(dialog->Copy()->Inputs().GetCount(), 0);
    // The face is only shown: none of its commands is offered.
    for (const char* const name :
         {"aFace_WidthInc", "aFace_BackColorSelect", "aFace_FontSelect", "aFace_ArgNamesShow"}) {
        EXPECT_FALSE(dialog->findChild<QAction*>(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(dialog->findChild<QCheckBox*>("cbShowArgNames")->isEnabled());
    // Boxes that only show are painted in the button face.
    for (const char* const name : {"edName", "edKind"}) {
        const QPalette palette = dialog->findChild<QLineEdit*>(name)->palette();
        EXPECT_EQ(palette.color(QPalette::Base), palette.color(QPalette::Button)) << name;
    }
    const auto writable = Open("Pump");
    const QPalette name = writable->NameEdit().palette();
    EXPECT_NE(name.color(QPalette::Base), name.color(QPalette::Button));
    EXPECT_EQ(FromQt(writable->findChild<QToolButton*>("btFontSelect")->text()), "&Шрифт..."_cp);
    EXPECT_TRUE(writable->findChild<QAction*>("aFace_WidthInc")->isEnabled());
    EXPECT_TRUE(writable->findChild<QCheckBox*>("cbShowArgNames")->isEnabled());
}

}  // namespace
}  // namespace velmora::test
