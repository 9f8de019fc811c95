// What the hints of diagram elements say, and the execution order that undo steps carry.
#include <gtest/gtest.h>

#include "desktop/iec/fbd/user_order.h"
#include "desktop/iec/model/language_model.h"
#include "platform/os/cp1251.h"
#include "tests/support/iec/diagram_builder.h"
#include "tests/support/iec/program_builder.h"

namespace velmora::test {
namespace {

class FbdHints : public testing::Test {
protected:
    void SetUp() override {
        InitLanguageModel();
        RegisterFbdClasses();
        program_.Main().Var("a", "INT").Var("sum", "INT");
        DiagramBuilder diagram{program_.Program()};
        auto& add = diagram.Function("ADD_INT", {1, 0});
        add.SetName("Add");
        diagram.Var("a", {0, 0}).SetName("A");
        diagram.Wire(Find<TIecVarElement>(diagram.Diagram(), "A"), 1, add, 1).SetName("Wire");
        diagram.Function("MAX_INT", {1, 2}).SetName("Max");
        diagram.Crossing({700, 50}).SetName("Cross");
        diagram.Line({690, 50}, {760, 50}).SetName("Through");
        diagram.Line({600, 400}, {640, 400}).SetName("Loose");
        diagram_ = LoadFbdDiagram(diagram.Text(), program_.Program(), nullptr);
    }

    template <class T>
    static T& Find(TFbdContainer& diagram, std::string_view name) {
        return dynamic_cast<T&>(*diagram.FindComponent(name));
    }
    std::vector<std::string> Hint(std::string_view name) {
        TStringList lines;
        dynamic_cast<IElementHint&>(*diagram_->FindComponent(name)).AddHint(lines);
        return {lines.begin(), lines.end()};
    }

    ProgramBuilder program_{"Main"};
    Owned<TFbdContainer> diagram_;
};

// A line's ends name the pins they lie on: a data element's without a number, a call's with it. Entries with blanks
// are quoted with blanks, which doubles theirs.
TEST_F(FbdHints, ALineNamesThePinsAtItsEnds) {
    EXPECT_EQ(Hint("Wire"),
              (std::vector<std::string>{"Линия: Wire"_cp, "Начало: a  (A).OUT"_cp, "Конец: ADD_INT  (Add).IN1"_cp}));
    EXPECT_EQ(Hint("Loose"), (std::vector<std::string>{"Линия: Loose"_cp, "Начало: "_cp, "Конец: "_cp}));
    EXPECT_EQ(Hint("Cross"), (std::vector<std::string>{"Пересечение линий: Cross"_cp, "Линии: Through"_cp}));
}

TEST_F(FbdHints, VariablesAndCallsTellWhatTheyAreBoundTo) {
    EXPECT_EQ(Hint("A"), (std::vector<std::string>{"Переменная: a (A)"_cp, "Тип: INT"_cp, "Объявлена: Глобальная"_cp,
                                                   "Привязка к точке: (Нет)"_cp}));
    const std::vector<std::string> call = Hint("Add");
    ASSERT_EQ(call.size(), 3U);
    EXPECT_EQ(call[0], "Функция: ADD_INT (Add)"_cp);
    EXPECT_EQ(call[1], "Объявлена: Арифметика (Стандарт IEC 61131-3)"_cp);
}

// A library's short text is shown as the library gives it; only a user's description is cut to its first paragraph.
TEST_F(FbdHints, ALibraryUnitsDescriptionIsShownWhole) {
    TCustomUnitTemplate& add = *Find<TIecFunctionElement>(*diagram_, "Add").Template();
    const std::string saved = add.UnitDescript();
    const std::string text = "Sum of the inputs.\r\n\r\n" + std::string(150, 'x');
    add.SetUnitDescript(text);
    const std::vector<std::string> call = Hint("Add");
    add.SetUnitDescript(saved);
    EXPECT_EQ(call.at(2), "Описание: "_cp + text);
}

TEST_F(FbdHints, APointBindingNamesThePointFieldAndAccess) {
    EXPECT_EQ(diagram_->DescribePointBinding(0, 0, 0),
              std::string("(Нет), поле (Нет), доступ "_cp) + PointAccessToStr(0));
    EXPECT_EQ(diagram_->DescribePointBinding(7, 0, 1).substr(0, 2), "7,");
    diagram_->OnGetPointName = [](std::int32_t id, std::string& name, std::int32_t& number) {
        name = "LEVEL";
        number = 3;
        return id == 7;
    };
    EXPECT_TRUE(diagram_->DescribePointBinding(7, 0, 1).starts_with("LEVEL (номер 7), поле (Нет), "_cp));
    EXPECT_TRUE(diagram_->DescribePointBinding(8, 0, 1).starts_with("(Точка удалена), "_cp));
}

// An element that the step does not name goes after those it names.
TEST_F(FbdHints, TheUserOrderComesBackFromAnUndoStep) {
    diagram_->ExecIndexes().SetExecKind(TFbdExecKind::feUser);
    auto& add = Find<TIecFunctionElement>(*diagram_, "Add");
    auto& max = Find<TIecFunctionElement>(*diagram_, "Max");
    add.SetExecIndex(2);
    max.SetExecIndex(1);
    TVelDesignerUndoData step{DesignerUndoKind::Changed};
    SaveUserOrder(*diagram_, step);
    EXPECT_EQ(step.Block2Tag(), kUserOrderTag);
    add.SetExecIndex(1);
    max.SetExecIndex(2);
    RestoreUserOrder(*diagram_, step);
    EXPECT_EQ(max.ExecIndex(), 1);
    EXPECT_EQ(add.ExecIndex(), 2);

    TVelDesignerUndoData partial{DesignerUndoKind::Changed};
    const std::string onlyAdd = "Add\r\n";
    partial.SetBlock2(kUserOrderTag, AsBytes(std::string_view{onlyAdd.c_str(), onlyAdd.size() + 1}));
    RestoreUserOrder(*diagram_, partial);
    EXPECT_EQ(add.ExecIndex(), 1);
    EXPECT_EQ(max.ExecIndex(), 2);
    // In automatic order a step carries nothing.
    diagram_->ExecIndexes().SetExecKind(TFbdExecKind::feAutoTopLeft);
    TVelDesignerUndoData automatic{DesignerUndoKind::Changed};
    SaveUserOrder(*diagram_, automatic);
    EXPECT_EQ(automatic.Block2Size(), 0);
}

}  // namespace
}  // namespace velmora::test
