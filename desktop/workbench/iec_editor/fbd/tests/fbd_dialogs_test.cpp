// The four dialogs of diagram elements, driven as the engineer drives them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "desktop/iec/model/catalogue/template_store.h"
#include "desktop/iec/model/language_model.h"
#include "desktop/iec/model/units/unit_template.h"
#include "desktop/workbench/iec_editor/fbd/calc_order_dialog.h"
#include "desktop/workbench/iec_editor/fbd/const_value_dialog.h"
#include "desktop/workbench/iec_editor/fbd/fbd_registrations.h"
#include "desktop/workbench/iec_editor/fbd/pin_negation_dialog.h"
#include "desktop/workbench/iec_editor/fbd/select_object_dialog.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/iec/diagram_builder.h"
#include "tests/support/iec/program_builder.h"

namespace velmora::test {
namespace {

class FbdDialogs : public testing::Test, public UiTestBed {
protected:
    void SetUp() override {
        InitLanguageModel();
        RegisterFbdDesignTime();
        program_.Main().Var("a", "INT").Var("timer", "TON").Const("LIMIT", "INT", "40");
        program_.AddFunction("Clip", "INT").Input("Value", "INT").Const("LIMIT", "INT", "7");
    }

    TCustomUnitContainer* Clip() { return program_.Program().FindUnitByName("Clip"); }

    ProgramBuilder program_;
};

TEST_F(FbdDialogs, AnIntStepsUpWrappingInItsBase) {
    DiagramBuilder diagram{program_.Program()};
    auto& literal = diagram.Const("LIMIT", {0, 0});
    literal.SetConstName({});
    literal.SetTypeNo(kIntType);
    literal.SetIntCalcBase(cbHex);
    TfmConstValueDlg dialog;
    dialog.Open(literal, &program_.Program(), nullptr, false);
    ASSERT_FALSE(dialog.Named());
    dialog.Edit1().setText("16#7FFF");
    dialog.Step(1);
    EXPECT_EQ(dialog.Value().Get<std::int16_t>(), -32768);
    EXPECT_EQ(FromQt(dialog.Edit1().text()), "16#8000");
    EXPECT_TRUE(dialog.BaseButton(cbHex).isChecked());
    dialog.BaseButton(cbDec).click();
    EXPECT_TRUE(dialog.UnnamedButton().isChecked()) << "a base is no choice between a name and a value";
    dialog.ChooseBase(cbHex);

    dialog.Edit1().setText("12");
    dialog.ChooseBase(cbDec);
    EXPECT_FALSE(messageBoxes.empty()) << "a hexadecimal reading wants its prefix";
    EXPECT_EQ(dialog.CalcBase(), cbHex);
}

TEST_F(FbdDialogs, AChosenGlobalConstantBindsToTheGlobalOneThoughALocalHasItsName) {
    DiagramBuilder diagram{program_.Program(), Clip()};
    auto& element = diagram.Const("LIMIT", {0, 0});
    ASSERT_EQ(element.ConstClass(), ccLocal);
    TfmConstValueDlg dialog;
    dialog.Open(element, &program_.Program(), Clip(), false);
    QTreeWidgetItem* global = nullptr;
    for (QTreeWidgetItemIterator it{&dialog.tvObjects()}; *it != nullptr; ++it) {
        if (NodeCode(*it) == SelectNode::GlobalConst) global = *it;
    }
    ASSERT_NE(global, nullptr);
    dialog.tvObjects().setCurrentItem(global);
    ASSERT_TRUE(dialog.Confirm());
    dialog.Apply(element);
    EXPECT_EQ(element.ConstClass(), ccGlobal);
    EXPECT_EQ(element.Value().Get<std::int16_t>(), 40);
}

TEST_F(FbdDialogs, FindInTheConstantTreeStepsBetweenEqualNamesAndOnlyWhileNamed) {
    DiagramBuilder diagram{program_.Program(), Clip()};
    auto& element = diagram.Const("LIMIT", {0, 0});
    TfmConstValueDlg dialog;
    dialog.Open(element, &program_.Program(), Clip(), false);
    ASSERT_EQ(NodeCode(dialog.tvObjects().currentItem()), SelectNode::LocalConst);
    EXPECT_TRUE(dialog.aFind().isEnabled());
    EXPECT_EQ(ShortCutToText(dialog.aFindAgain().ShortCuts().at(0)), "F3");
    EXPECT_EQ(ShortCutToText(dialog.aFindAgainBack().ShortCuts().at(0)), "Shift+F3");

    ASSERT_TRUE(dialog.FindText("limit", {}));
    EXPECT_EQ(NodeCode(dialog.tvObjects().currentItem()), SelectNode::GlobalConst) << "searching up from the local";
    EXPECT_EQ(FromQt(dialog.Edit1().text()), "40") << "a found constant is loaded";
    ASSERT_TRUE(dialog.FindText("LIMIT", {TFindOption::frDown}));
    EXPECT_EQ(NodeCode(dialog.tvObjects().currentItem()), SelectNode::LocalConst);
    EXPECT_FALSE(dialog.FindText("LIMIT", {TFindOption::frDown}));

    dialog.SetNamed(false);
    EXPECT_FALSE(dialog.aFind().isEnabled());
    EXPECT_FALSE(dialog.aFindAgain().isEnabled());
    EXPECT_FALSE(dialog.FindText("LIMIT", {}));
}

TEST_F(FbdDialogs, AConstantThatIsGoneLeavesNothingChosenUntilUnnamedIsChosen) {
    DiagramBuilder diagram{program_.Program()};
    auto& element = diagram.Const("LIMIT", {0, 0});
    const std::string text = diagram.Text();
    ProgramBuilder other;
    Owned<TFbdContainer> orphan = LoadFbdDiagram(text, other.Program(), nullptr);
    auto* const lost = dynamic_cast<TIecNamedConstElement*>(orphan->FindComponent(element.Name()));
    ASSERT_NE(lost, nullptr);
    TfmConstValueDlg dialog;
    dialog.Open(*lost, &other.Program(), nullptr, false);
    EXPECT_TRUE(dialog.Named());
    EXPECT_FALSE(dialog.CanConfirm());
    EXPECT_FALSE(dialog.aOk().isEnabled());
    dialog.SetNamed(false);
    EXPECT_TRUE(dialog.CanConfirm());

    EXPECT_EQ(FromQt(dialog.cbDataType().currentText()), "LREAL") << "a named element stores no type of its own";
}

TEST_F(FbdDialogs, EdgeInputsStayReadOnlyAndNegationSwapsNot) {
    program_.AddBlock("Edge")
        .Input("CLK", "BOOL", TPinParam::RisingEdge)
        .Input("EN", "BOOL")
        .Output("Q", "DINT", TPinParam::Not);
    const TCustomUnitTemplate* const unit = program_.Program().FindUnitByName("Edge")->Template();
    TfmArgumentsExtDataDlg dialog;
    dialog.Open(unit, &program_.Program(), false, 0, 0);
    EXPECT_EQ(dialog.Pages().currentIndex(), 1);
    EXPECT_FALSE(dialog.CanInvert(true, 0));
    dialog.Toggle(true, 0);
    EXPECT_EQ(dialog.InputMask(), 0u);
    EXPECT_EQ(dialog.Grid(true).topLevelItem(0)->flags() & Qt::ItemIsUserCheckable, 0);

    dialog.Toggle(true, 1);
    EXPECT_EQ(dialog.InputMask(), 0b10u);
    EXPECT_EQ(FromQt(dialog.Grid(true).topLevelItem(1)->text(4)), PinNegationToStr(TPinParam::Not));
    dialog.Toggle(false, 0);
    EXPECT_EQ(dialog.OutputMask(), 1u);
    EXPECT_EQ(FromQt(dialog.Grid(false).topLevelItem(0)->text(4)), PinNegationToStr(TPinParam::None));
    EXPECT_NE(FromQt(dialog.L_Prompt().text()).find("функционального блока Edge"_cp), std::string::npos);
}

TEST_F(FbdDialogs, SelectionPreselectsByClassAndFindsTheLastNodeOfAName) {
    TfmSelectObjectDlg variables{SelectKind::Variable};
    variables.FillVariables(&program_.Program(), Clip(), false);
    variables.Preselect("Clip.value", static_cast<int>(vcIn));
    std::string name;
    int declarationClass = 0;
    ASSERT_TRUE(variables.Result(name, declarationClass));
    EXPECT_EQ(name, "Value");
    EXPECT_EQ(declarationClass, static_cast<int>(vcIn));
    for (QTreeWidgetItemIterator it{&variables.tvObjects()}; *it != nullptr; ++it) {
        EXPECT_NE(FromQt((*it)->text(0)), "timer") << "block instances are the instance dialog's";
    }

    TfmSelectObjectDlg blocks{SelectKind::BlockInstance};
    blocks.FillVariables(&program_.Program(), nullptr, true);
    blocks.Preselect("timer", static_cast<int>(vcGlobal));
    ASSERT_TRUE(blocks.Result(name, declarationClass));
    EXPECT_EQ(name, "timer");

    TfmSelectObjectDlg functions{SelectKind::Function};
    functions.FillUnits(&program_.Program(), false);
    functions.Preselect("main", 0);
    EXPECT_FALSE(functions.Result(name, declarationClass)) << "the program's group is found, which is no choice";
    EXPECT_TRUE(FromQt(functions.FolderEdit().text()).empty());
    std::vector<std::string> captions;
    for (const QLabel* const label : functions.findChildren<QLabel*>()) {
        if (label->buddy() == &functions.FolderEdit()) captions.push_back(FromQt(label->text()));
    }
    EXPECT_EQ(captions, std::vector<std::string>{"&Функция:"_cp}) << "the edit has one caption, the dialog's own";
    functions.Preselect("Clip", 0);
    ASSERT_TRUE(functions.Result(name, declarationClass));
    EXPECT_EQ(name, "Clip");
}

// Labels are offered as the diagram stacks them, the front one last, whatever order they were made in.
TEST_F(FbdDialogs, LabelsAreListedInTheDiagramsStackingOrder) {
    DiagramBuilder diagram{program_.Program()};
    auto& first = diagram.Label("first", {0, 0});
    diagram.Label("second", {0, 1});
    diagram.Label("", {0, 2});
    first.BringToFront();
    TfmSelectObjectDlg labels{SelectKind::Label};
    labels.FillLabels(diagram.Diagram());
    std::vector<std::string> names;
    for (QTreeWidgetItemIterator it{&labels.tvObjects()}; *it != nullptr; ++it) {
        if ((*it)->parent() != nullptr) names.push_back(FromQt((*it)->text(0)));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"second", "first"}));
}

TEST_F(FbdDialogs, TheOrderDialogMovesRowsOnlyInTheUsersOrder) {
    DiagramBuilder diagram{program_.Program()};
    auto& first = diagram.Function("ADD_INT", {0, 0});
    auto& second = diagram.Label("again", {0, 1});
    static_cast<void>(diagram.Text());
    std::vector<TIecExecElement*> applied;
    bool appliedUser = false;
    TfmCalcOrderDlg dialog;
    dialog.Setup(
        {&first, &second}, ucProgram, "Main",
        [&](TfmCalcOrderDlg&, const auto& list, bool user) {
            applied = list;
            appliedUser = user;
        },
        false, "again");
    EXPECT_EQ(dialog.SelectedRow(), 1);
    EXPECT_FALSE(dialog.CanMoveUp());
    dialog.SetUserOrder(true);
    EXPECT_TRUE(dialog.CanMoveUp());
    dialog.aElement_Up().OnExecute();
    EXPECT_EQ(dialog.Elements().front(), &second);
    EXPECT_EQ(FromQt(dialog.lvElements().topLevelItem(0)->text(1)), "again");
    dialog.Confirm();
    EXPECT_TRUE(appliedUser);
    EXPECT_EQ(applied, (std::vector<TIecExecElement*>{&second, &first}));

    TfmCalcOrderDlg empty;
    bool called = false;
    empty.Setup({}, ucFunction, "Clip",
                [&](TfmCalcOrderDlg&, const auto& list, bool user) { called = list.empty() && !user; }, false, {});
    empty.Confirm();
    EXPECT_TRUE(called);
    EXPECT_EQ(FromQt(empty.windowTitle()), "Порядок исполнения для функции"_cp);
}

QImage PictureOf(const QTreeWidgetItem& node, int column = 0) {
    return node.icon(column).pixmap(16).toImage();
}

// Groups show a folder, entries the shape or the library of what they name, and the order list the kind of each row.
TEST_F(FbdDialogs, RowsCarryThePicturesOfWhatTheyName) {
    std::string hostFunction;
    const TTemplateStore& store = GetTemplateStore();
    for (int p = 0; p < store.GetPageCount() && hostFunction.empty(); ++p) {
        const TTemplatePage& page = store.GetPage(p);
        for (int i = 0; i < page.GetCount() && hostFunction.empty(); ++i) {
            if (page.Kind() == TemplatePageKind::Host && page.GetTemplate(i).UnitClass() == ucFunction)
                hostFunction = page.GetTemplate(i).UnitName();
        }
    }
    ASSERT_FALSE(hostFunction.empty());
    TfmSelectObjectDlg functions{SelectKind::Function};
    functions.FillUnits(&program_.Program(), false);
    std::map<std::string, QImage> pictures;
    for (QTreeWidgetItemIterator it{&functions.tvObjects()}; *it != nullptr; ++it) {
        ASSERT_FALSE((*it)->icon(0).isNull()) << FromQt((*it)->text(0));
        pictures[FromQt((*it)->text(0))] = PictureOf(**it);
    }
    EXPECT_NE(pictures.at("ADD_INT"), pictures.at(hostFunction));
    EXPECT_NE(pictures.at("ADD_INT"), pictures.at("Clip"));
    EXPECT_NE(pictures.at(hostFunction), pictures.at("Clip"));

    DiagramBuilder diagram{program_.Program()};
    std::vector<TIecExecElement*> elements{&diagram.Function("ADD_INT", {0, 0}), &diagram.Label("again", {0, 1}),
                                           &diagram.Goto("again", {0, 2}), &diagram.Return({0, 3})};
    static_cast<void>(diagram.Text());
    TfmCalcOrderDlg order;
    order.Setup(elements, ucProgram, "Main", {}, false, {});
    std::vector<QImage> rows;
    for (int row = 0; row < order.lvElements().topLevelItemCount(); ++row) {
        ASSERT_FALSE(order.lvElements().topLevelItem(row)->icon(0).isNull()) << row;
        rows.push_back(PictureOf(*order.lvElements().topLevelItem(row)));
    }
    EXPECT_EQ(rows.front(), pictures.at("ADD_INT"));
    for (std::size_t row = 1; row < rows.size(); ++row) EXPECT_NE(rows[row - 1], rows[row]) << row;
}

}  // namespace
}  // namespace velmora::test
