#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "desktop/iec/model/types/data_type.h"
#include "desktop/iec/model/types/type_bodies.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/workbench/iec_editor/declarations/structure_frame.h"
#include "desktop/workbench/iec_editor/declarations/type_dialogs_forms.h"
#include "desktop/workbench/iec_editor/declarations/type_list_frame.h"
#include "desktop/workbench/iec_editor/declarations/unit_list_actions.h"
#include "desktop/workbench/iec_editor/tests/editor_fixture.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "platform/os/files.h"
#include "platform/ui/qt_values.h"
#include "tests/support/sandbox.h"

namespace velmora::test {
namespace {

class TypeList : public EditorTest {
protected:
    TypeList() {
        window_ = new TfmCustomIecEditor{&sheet_};
        sheet_.SetEditor(window_);
        window_->SetProgramItem(&item_);
        window_->SetUnit(MakeProgram("Boiler", "", {}, {"Pump"}));
        window_->ActivateEditorNotifyLink();
        TTypeList& types = Program().Types();
        TEnumDataTypeContainer& color = *NewType("Color", tcEnum).AsEnum();
        color.AddEnum("RED");
        color.AddEnum("GREEN");
        NewType("Level", tcSubrange).AsSubrange()->SetBounds(0, 100);
        TArrayDataTypeContainer& vector = *NewType("Vector", tcArray).AsArray();
        vector.SetElementTypeNo(kIntType);
        vector.SetShape({.dimCount = 1, .dims = {{{1, 3}}}});
        EXPECT_NE(types.FindByTypeNo(kFirstUserUnitId), nullptr) << "the block's type, which the list hides";
        frame_.OnGetProgramItem = [this](TfrUnitTypesList&) { return &item_; };
        frame_.SetContainer(&Program());
        link_.kind = 99;
        link_.handler = [this](TObject*, TObject*, int code, const std::any& argument) {
            if (code != static_cast<int>(UnitNotifyCode::DataTypeChanged)) return;
            const auto* const notice = std::any_cast<const TypeChangeNotice*>(argument);
            notices.push_back(static_cast<int>(notice->kind));
            if (notice->oldType != nullptr) oldDefinitions.push_back(notice->oldType->GetDefinitionText());
        };
        GetUnitNotifyCenter().AddLink(link_);
        Show(sheet_);
    }
    ~TypeList() override { GetUnitNotifyCenter().RemoveLink(link_); }

    TProgram& Program() const { return *window_->Unit(); }
    TDataType& NewType(std::string_view name, TTypeClass typeClass) const {
        TTypeList& types = Program().Types();
        return *TDataType::CreateType(&types, {}, {}, name, typeClass, types.GetFreeTypeNo(kFirstProgramTypeNo));
    }
    TDataType& Type(std::string_view name) const { return *FindTypeByName(name, &Program()); }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        QTreeWidgetItem* const program = frame_.Tree().topLevelItem(0);
        for (int index = 0; program != nullptr && index < program->childCount(); ++index) {
            rows.push_back(FromQt(program->child(index)->text(0)));
        }
        return rows;
    }
    std::string LastBox() const { return messageBoxes.empty() ? std::string{} : messageBoxes.back().text; }

    FakeProgramItem item_;
    TVelTabSheet sheet_;
    TfmCustomIecEditor* window_;
    TfrUnitTypesList frame_;
    TUnitNotifyLink link_;
    std::vector<int> notices;
    std::vector<std::string> oldDefinitions;
};

// The structure panel: the type list follows the active window, is read-only while it debugs and empties when it goes.
TEST_F(TypeList, ThePanelShowsTheWindowsOwnTypesReadOnlyWhileDebuggedAndNothingWhenItGoes) {
    TfrStructUnitsTypes panel;
    TfrUnitTypesList& list = panel.TypeList();
    NotifyUnits(nullptr, window_, UnitNotifyCode::ActiveEditorChanged);
    ASSERT_EQ(list.Program(), &Program());
    EXPECT_EQ(list.Tree().topLevelItem(0)->childCount(), 3) << "the block's type is not shown";

    NotifyUnits(nullptr, nullptr, UnitNotifyCode::DebugModeChanged, 1);
    EXPECT_TRUE(list.ReadOnly());
    list.Focus(list.RowOf(&Type("Vector")));
    EXPECT_FALSE(list.CanExecuteCommand(TCommonActionType::Delete));
    EXPECT_FALSE(list.CanAddType());
    EXPECT_TRUE(list.CanExecuteCommand(TCommonActionType::Copy));
    EXPECT_TRUE(list.CanExecuteCommand(TCommonActionType::Export));
    EXPECT_EQ(list.CellEditKind(Type("Vector"), TfrUnitTypesList::NameColumn), TfrUnitTypesList::EditKind::Text);
    EXPECT_FALSE(list.ApplyName(Type("Vector"), "Other")) << "no edit while read-only";
    EXPECT_EQ(Type("Vector").TypeName(), "Vector");
    item_.readOnly = true;
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::DebugModeChanged, 0);
    EXPECT_TRUE(list.ReadOnly()) << "a read-only project stays read-only";
    item_.readOnly = false;
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::DebugModeChanged, 0);
    EXPECT_FALSE(list.ReadOnly());

    delete window_;
    window_ = nullptr;
    EXPECT_EQ(list.Program(), nullptr);
    EXPECT_EQ(list.Tree().topLevelItemCount(), 0);
}

// The cases of the declaration translator, typed into the definition cell of one type after the other.
TEST_F(TypeList, TypedDeclarationsRedefineTheTypeOrAreRefusedWithOneBox) {
    struct Case {
        const char* type;
        const char* text;
        const char* definition;  // afterwards
        std::vector<int> notices;
        const char* box;  // the start of the one box, or none
    };
    const std::string reversed = "Размерность по X: нижняя граница 5 больше верхней границы 1."_cp;
    const std::string repeated = "Имя \"red2\" элемента перечисления уже использовано"_cp;
    const std::string syntax = "Ошибка разбора объявления типа данных:\r\n\r\nНайдено INT, Ожидается: OF"_cp;
    const std::string tooLarge = "Недопустимое число элементов массива"_cp;
    const std::string notBasic = "Тип Color не является базовым типом данных."_cp;
    const Case cases[] = {
        {"Color", "array [1..5] of int", "ARRAY [1..5] of INT", {5}, nullptr},
        {"Color", "ARRAY [1..5] OF INT", "ARRAY [1..5] of INT", {}, nullptr},
        {"Vector", "ARRAY [0..1, 0..2, 0..3] OF REAL", "ARRAY [0..1, 0..2, 0..3] of REAL", {4}, nullptr},
        {"Vector", "ARRAY [1..10] INT", "ARRAY [0..1, 0..2, 0..3] of REAL", {}, syntax.c_str()},
        {"Vector", "ARRAY [5..1] OF INT", "ARRAY [0..1, 0..2, 0..3] of REAL", {}, reversed.c_str()},
        {"Vector", "ARRAY [0..2147483647] OF INT", "ARRAY [0..1, 0..2, 0..3] of REAL", {}, tooLarge.c_str()},
        {"Vector", "ARRAY [1..2] OF Color", "ARRAY [0..1, 0..2, 0..3] of REAL", {}, notBasic.c_str()},
        {"Level", "SUBRANGE (0..10) anything", "SUBRANGE (0..10)", {4}, nullptr},
        {"Level", "ENUMERATED (RED2, GREEN2, red2)", "SUBRANGE (0..10)", {}, repeated.c_str()},
        {"Level", "ENUMERATED (ON, OFF)", "ENUMERATED (ON, OFF)", {5}, nullptr},
        {"Level", "ENUMERATED (ON, OFF)", "ENUMERATED (ON, OFF)", {}, nullptr},
        {"Level", "(* note *) DINT // note", "DINT", {5}, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        notices.clear();
        const std::size_t boxes = messageBoxes.size();
        frame_.ApplyDefinition(Type(test.type), test.text);
        EXPECT_EQ(Type(test.type).GetDefinitionText(), test.definition);
        EXPECT_EQ(notices, test.notices);
        if (test.box != nullptr) {
            ASSERT_EQ(messageBoxes.size(), boxes + 1);
            EXPECT_EQ(LastBox().substr(0, std::string_view{test.box}.size()), test.box);
        }
    }
    EXPECT_EQ(oldDefinitions.front(), "ARRAY [1..3] of INT") << "kind 4 carries the type as it was";
    EXPECT_EQ(FromQt(frame_.RowOf(&Type("Level"))->text(1)), "DINT") << "the row shows the new definition";
}

TEST_F(TypeList, NamesAndInitialValuesTypedIntoTheCells) {
    TDataType& level = Type("Level");
    EXPECT_FALSE(frame_.ApplyName(level, "Color"));
    EXPECT_EQ(LastBox().substr(0, 25),
              std::string{"Нельзя использовать имя \"COLOR\" для глобального"_cp}.substr(0, 25));
    EXPECT_NE(LastBox().find("COLOR"), std::string::npos);
    EXPECT_TRUE(frame_.ApplyName(level, "LEVEL"));
    EXPECT_EQ(level.TypeName(), "LEVEL");
    EXPECT_EQ(notices, std::vector<int>{2});

    notices.clear();
    EXPECT_FALSE(frame_.ApplyValue(level, "101"));
    EXPECT_EQ(LastBox(), "Значение 101 выходит за границы диапазона начений 0..100."_cp);
    EXPECT_FALSE(frame_.ApplyValue(level, "0")) << "the value it has";
    EXPECT_TRUE(frame_.ApplyValue(level, "42"));
    EXPECT_EQ(level.AsSubrange()->InitValue(), 42);
    EXPECT_FALSE(frame_.ApplyValue(Type("Color"), "BLUE"));
    EXPECT_EQ(LastBox(), "Неизвестный элемент перечисления (BLUE)."_cp);
    EXPECT_TRUE(frame_.ApplyValue(Type("Color"), "GREEN"));
    EXPECT_EQ(notices, (std::vector<int>{3, 3}));
    EXPECT_EQ(FromQt(frame_.RowOf(&Type("Color"))->text(2)), "GREEN");
}

TEST_F(TypeList, ReplaceRenamesTheTypesWhoseNamesHoldTheTextUnlessTheNewNameIsTaken) {
    const auto replace = [this](std::string_view type, std::string_view from, std::string_view to) {
        return frame_.ReplaceInRow(*frame_.RowOf(&Type(type)), from, to, {});
    };
    EXPECT_EQ(replace("Vector", "vec", "Line"), "");
    EXPECT_EQ(Type("Linetor").TypeNo(), kFirstProgramTypeNo + 2);
    EXPECT_EQ(FromQt(frame_.RowOf(&Type("Linetor"))->text(0)), "Linetor");
    EXPECT_TRUE(notices.empty()) << "a rename by Replace is not announced";
    EXPECT_EQ(replace("Level", "Level", "Color"),
              "Не удается заменить имя типа данных \"Level\" на \"Color\" из-за следующей ошибки:\r\n\r\n"
              "Уже существует глобальный тип данных с именем Color."_cp);
    EXPECT_NE(replace("Level", "Level", "WHILE").find("зарезервированным словом"_cp), std::string::npos);
    EXPECT_EQ(Type("Level").TypeName(), "Level");
}

TEST_F(TypeList, DeletingAParentAsksTheLongerQuestionAndTheOnlyTypeLeavesTheProgramFocused) {
    frame_.Focus(frame_.Tree().topLevelItem(0));
    frame_.AddDerivedType(true, Type("Level").TypeNo());
    frame_.Focus(frame_.RowOf(&Type("Level")));
    answers = {TModalResult::mrNo};
    frame_.Delete();
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_NE(LastBox().find("является родительским для других типов данных"_cp), std::string::npos);
    EXPECT_EQ(Rows().size(), 4u);

    answers = {TModalResult::mrYes};
    frame_.DeleteAll();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(notices, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(Program().Types().FindByTypeNo(kFirstUserUnitId)->TypeClass(), tcBlock) << "the block keeps its type";
    EXPECT_EQ(frame_.Tree().currentItem(), frame_.Tree().topLevelItem(0));
}

TEST_F(TypeList, NewTypesAreNamedFromTheBaseAndADialogCancelledAddsNothing) {
    frame_.Focus(frame_.Tree().topLevelItem(0));
    ASSERT_NE(frame_.AddNewType(tcArray), nullptr);
    ASSERT_NE(frame_.AddNewType(tcArray), nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Color", "Level", "Vector", "TArrayType", "TArrayType_2"}));
    EXPECT_EQ(Type("TArrayType").TypeNo(), kFirstProgramTypeNo + 3);
    EXPECT_TRUE(notices.empty()) << "added types are not announced";

    frame_.SetCreateByDialog(true);
    WhenShown<TfmCreateEnumDlg>([](TfmCreateEnumDlg& dialog) { dialog.SetModalResult(TModalResult::mrCancel); });
    EXPECT_EQ(frame_.AddNewType(tcEnum), nullptr);
    EXPECT_EQ(Rows().size(), 5u);
}

// The toolbar's items carry captions of their own and run the actions they stand for.
TEST_F(TypeList, TheAddMenuOfThePanelNamesEachNewType) {
    TdmUnitListActions actions;
    SetUnitListActions(&actions);
    TfrStructUnitsTypes panel;
    Show(panel);
    TfrUnitTypesList& list = panel.TypeList();
    NotifyUnits(nullptr, window_, UnitNotifyCode::ActiveEditorChanged);
    QMenu* const add = list.findChild<QMenu*>(QString{}, Qt::FindDirectChildrenOnly);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(FromQt(add->title()), "Добавить тип"_cp);
    std::vector<std::string> captions;
    for (const QAction* const item : add->actions()) captions.push_back(FromQt(item->text()));
    EXPECT_EQ(captions, (std::vector<std::string>{"Новый тип ARRAY"_cp, "Новый тип ENUMERATION"_cp,
                                                  "Новый тип SUBRANGE"_cp, "Новый производный тип"_cp}));
    list.Focus(list.Tree().topLevelItem(0));
    list.Tree().setFocus();
    ASSERT_TRUE(ProcessEventsUntil([&list] { return QApplication::focusWidget() == &list.Tree(); }));
    add->actions().front()->trigger();
    EXPECT_NE(FindTypeByName("TArrayType", &Program()), nullptr);
}

// The copy goes right after its original, past the hidden types of the blocks; a copy that could not be inserted is
// reported, and nothing moves.
TEST_F(TypeList, DuplicatePlacesTheCopyAfterItsOriginalAndReportsACopyThatCannotBeInserted) {
    TTypeList& types = Program().Types();
    types.Move(types.IndexOfItem(&Type("Color")), types.GetCount() - 1);
    frame_.RefreshTypes();
    ASSERT_EQ(Rows(), (std::vector<std::string>{"Level", "Vector", "Color"}));
    frame_.Focus(frame_.RowOf(&Type("Vector")));
    frame_.Duplicate();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Level", "Vector", "Vector_2", "Color"}));
    EXPECT_EQ(types.IndexOfItem(&Type("Vector_2")), types.IndexOfItem(&Type("Vector")) + 1);
    EXPECT_EQ(Type("Vector_2").GetDefinitionText(), "ARRAY [1..3] of INT");
    EXPECT_EQ(frame_.FocusedType(), &Type("Vector_2"));

    // Every number a program type could take is taken.
    for (int typeNo = types.GetFreeTypeNo(kFirstProgramTypeNo); typeNo < kDeletedType;
         typeNo = types.GetFreeTypeNo(typeNo)) {
        TDataType::CreateType(&types, {}, {}, "T" + std::to_string(typeNo), tcBasic, static_cast<IecTypeNo>(typeNo))
            ->SetVisible(false);
    }
    const int count = types.GetCount();
    frame_.Focus(frame_.RowOf(&Type("Level")));
    frame_.Duplicate();
    EXPECT_EQ(types.GetCount(), count);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Level", "Vector", "Vector_2", "Color"}));
    EXPECT_NE(LastBox().find("Нет свободного номера для нового типа данных"_cp), std::string::npos) << LastBox();
}

TEST_F(TypeList, ExportWritesTheTypesEvenReadOnlyAndAFailedWriteIsShown) {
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
    TDialogService* const saved = InstallDialogs(&files);
    frame_.SetReadOnly(true);
    frame_.Focus(frame_.Tree().topLevelItem(0));
    files.path = folder.Path() / "types.itf";
    frame_.Export();
    EXPECT_EQ(files.asked.fileName, "Boiler_Types.itf");
    const std::string text = ReadWholeFile(files.path).value_or("");
    EXPECT_NE(text.find("Format=VelIecType_2"), std::string::npos);
    EXPECT_NE(text.find("Vector"), std::string::npos);
    EXPECT_EQ(text.find("Pump"), std::string::npos) << "no block type";
    EXPECT_TRUE(messageBoxes.empty());

    files.path = folder.Path() / "missing" / "types.itf";
    frame_.Export();
    InstallDialogs(saved);
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_NE(LastBox().find("types.itf"), std::string::npos);

    frame_.SetReadOnly(false);
    frame_.Focus(frame_.RowOf(&Type("Vector")));
    answers = {TModalResult::mrYes};
    frame_.Delete();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Color", "Level"}));
    EXPECT_EQ(notices, std::vector<int>{1});
    EXPECT_EQ(frame_.FocusedType(), &Type("Level")) << "the previous row, as there is no next one";
    frame_.ImportTypes(text);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Color", "Level", "Color_2", "Level_2", "Vector"}))
        << "an exported type is marked to be inserted anew";
}

TEST_F(TypeList, ArrayDialogRefusesASizeThatNoImageHoldsBeforeMakingIt) {
    TDataType& vector = Type("Vector");
    TfmCreateArrayDlg dialog{TTypeDialogMode::Params, &Program(), vector};
    EXPECT_EQ(FromQt(dialog.Counter().text()), "3");
    for (int dim = 0; dim < 3; ++dim) dialog.Count(dim).setValue(10000);
    EXPECT_TRUE(messageBoxes.empty());
    EXPECT_EQ(FromQt(dialog.Counter().text()), "10000");
    dialog.Dimensions().setCurrentIndex(2);
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(LastBox().substr(0, 30), std::string{"Недопустимое число элементов массива"_cp}.substr(0, 30));
    EXPECT_EQ(dialog.Dimensions().currentIndex(), 0) << "the fields go back to the array as it is";
    EXPECT_EQ(dialog.Working().AsArray()->Holder().ArrayLen(), 10000);

    dialog.Count(0).setValue(2);
    dialog.Dimensions().setCurrentIndex(1);
    dialog.Count(1).setValue(2);
    EXPECT_EQ(FromQt(dialog.Counter().text()), "4");
    dialog.Store();
    EXPECT_EQ(vector.GetDefinitionText(), "ARRAY [1..2, 0..1] of INT");
}

TEST_F(TypeList, OpeningAnArrayBeyondTheArrowsAndPressingOkKeepsItsBoundsAndCounts) {
    TDataType& vector = Type("Vector");
    ASSERT_TRUE(frame_.ApplyDefinition(vector, "ARRAY [20000..20001, 0..20000, 5..6] OF INT"));
    const std::string definition = vector.GetDefinitionText();
    for (const TTypeDialogMode mode : {TTypeDialogMode::Params, TTypeDialogMode::InitValues}) {
        TfmCreateArrayDlg dialog{mode, &Program(), vector};
        EXPECT_EQ(FromQt(dialog.Counter().text()), "80004");
        ASSERT_TRUE(dialog.Accept());
        dialog.Store();
        EXPECT_EQ(vector.GetDefinitionText(), definition);
    }
    EXPECT_TRUE(messageBoxes.empty());
}

TEST_F(TypeList, TheValueDialogsEditACopyAndCheckOnOk) {
    TDataType& color = Type("Color");
    {
        TfmCreateEnumDlg dialog{TTypeDialogMode::Params, &Program(), color};
        dialog.Values().DeleteAll(false);
        for (int i = 0; i < 3; ++i) dialog.Values().Add();
        EXPECT_EQ(color.AsEnum()->GetEnumValueCount(), 2) << "the type is untouched until OK";
        EXPECT_FALSE(dialog.Values().Rename(0, "Enum_3"));
        EXPECT_EQ(LastBox(), "Текущий тип данных уже содержит элемент с именем Enum_3."_cp);
        EXPECT_TRUE(dialog.Values().Rename(0, "ENUM"));
        const auto enabled = [&dialog](const char* name) {
            return dialog.Values().findChild<QAction*>(name)->isEnabled();
        };
        dialog.Values().Grid().setCurrentCell(0, 0);
        EXPECT_FALSE(enabled("aEnum_Up"));
        EXPECT_TRUE(enabled("aEnum_Down") && enabled("aEnum_Delete") && enabled("aEnum_SetDefault"));
        dialog.Values().Grid().setCurrentCell(2, 0);
        EXPECT_TRUE(enabled("aEnum_Up"));
        EXPECT_FALSE(enabled("aEnum_Down"));
        dialog.Store();
    }
    EXPECT_EQ(color.GetDefinitionText(), "ENUMERATED (ENUM, Enum_2, Enum_3)");

    TDataType& level = Type("Level");
    TfmCreateRangeDlg dialog{TTypeDialogMode::Params, &Program(), level};
    ASSERT_TRUE(dialog.Values().SetCell(0, "5") && dialog.Values().SetCell(1, "1"));
    EXPECT_FALSE(dialog.Accept());
    EXPECT_EQ(LastBox(), "Левая граница диапазона не может быть больше правой границы диапазона значений."_cp);
    EXPECT_EQ(dialog.Values().Grid().currentRow(), 0);
    ASSERT_TRUE(dialog.Values().SetCell(0, "1") && dialog.Values().SetCell(1, "5") && dialog.Values().SetCell(2, "7"));
    EXPECT_FALSE(dialog.Accept());
    EXPECT_EQ(LastBox(), "Начальное значение 7 выходит за границы диапазона значений 1..5."_cp);
    EXPECT_EQ(dialog.Values().Grid().currentRow(), 2);
    auto& setInit = *dialog.Values().findChild<QAction*>("aSetInit");
    dialog.Values().Grid().setCurrentCell(2, 1);
    EXPECT_FALSE(setInit.isEnabled());
    dialog.Values().Grid().setCurrentCell(1, 1);
    ASSERT_TRUE(setInit.isEnabled());
    setInit.trigger();
    EXPECT_EQ(dialog.Values().Value(2), 5);
    EXPECT_FALSE(dialog.Values().SetCell(2, "x"));
    EXPECT_EQ(LastBox(), "Недопустимое представление целого числа (x)."_cp);
    EXPECT_EQ(level.GetDefinitionText(), "SUBRANGE (0..100)") << "nothing reaches the type before OK";
}

// A number the values refuse leaves the keyboard on its cell, wherever the box that said so left it.
TEST_F(TypeList, ARefusedRangeValueKeepsTheKeyboardOnItsCell) {
    TfmCreateRangeDlg dialog{TTypeDialogMode::Params, &Program(), Type("Level")};
    Show(dialog);
    dialog.NameEdit().setFocus();
    EXPECT_FALSE(dialog.Values().SetCell(1, "1x"));
    EXPECT_EQ(QApplication::focusWidget(), &dialog.Values().Grid());
    EXPECT_EQ(dialog.Values().Grid().currentRow(), 1);
    EXPECT_EQ(dialog.Values().Grid().currentColumn(), 1);
}

TEST_F(TypeList, TabLeadsFromTheNameThroughTheDialogsOwnControlsToOkAndCancel) {
    TfmCreateRangeDlg dialog{TTypeDialogMode::Params, &Program(), Type("Level")};
    Show(dialog);
    const auto focused = [] { return QApplication::focusWidget(); };
    dialog.NameEdit().setFocus();
    PressKey(TKey::Tab);
    EXPECT_EQ(focused(), &dialog.Values().Grid());
    dialog.NameEdit().setFocus();
    PressKey(TKey::Tab, {TShift::ssShift});
    ASSERT_NE(qobject_cast<QPushButton*>(focused()), nullptr);
    EXPECT_EQ(FromQt(qobject_cast<QPushButton*>(focused())->text()), "Отмена"_cp);
}

TEST_F(TypeList, ADerivedTypeCannotTakeATypeDerivedFromItAsParent) {
    frame_.Focus(frame_.Tree().topLevelItem(0));
    frame_.AddDerivedType(true, kIntType);
    TDataType& user = Type("TUserType");
    frame_.AddDerivedType(true, user.TypeNo());
    TDataType& child = Type("TUserType_2");
    frame_.Focus(frame_.RowOf(&user));
    EXPECT_THROW(frame_.SetTypeParent(user, &child), Exception);
    EXPECT_EQ(user.ParentTypeNo(), kIntType);

    TfmCreateDerivedTypeDlg dialog{TTypeDialogMode::Params, &Program(), user};
    const int at = dialog.Parents().findText(ToQt(child.TypeName()), Qt::MatchStartsWith);
    ASSERT_GE(at, 0);
    dialog.ChooseParent(at);
    EXPECT_NE(LastBox().find("ссылаются друг на друга"_cp), std::string::npos);
    EXPECT_EQ(dialog.ParentTypeNo(), kIntType);
}

}  // namespace
}  // namespace velmora::test
