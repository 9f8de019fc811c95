#include <gtest/gtest.h>

#include "desktop/iec/fbd/data_elements.h"
#include "desktop/iec/fbd/line_elements.h"
#include "desktop/iec/fbd/palette_items.h"
#include "desktop/iec/fbd/unit_elements.h"
#include "desktop/iec/model/language_model.h"
#include "tests/support/iec/diagram_builder.h"
#include "tests/support/iec/program_builder.h"

namespace velmora {
namespace {

TEST(PaletteItems, NameTheirElementAndHowItIsDrawn) {
    const TIecLineElementItem line;
    EXPECT_EQ(line.elementType, 10);
    EXPECT_EQ(line.creationKind, TCreationKind::Nodes);
    EXPECT_EQ(line.elementClass, &TIecLineElement::StaticClass());
    const TIecBlockElementItem block;
    EXPECT_EQ(block.elementType, 25);
    EXPECT_EQ(block.creationKind, TCreationKind::ClickRect);
    EXPECT_EQ(block.kind, TElementItemKind::Element);
}

TEST(PaletteItems, BindTheElementMadeFromThemToWhatTheyCarry) {
    test::ProgramBuilder program;
    program.Main().Var("Level", "REAL").Const("HIGH", "REAL", "55.0");
    test::DiagramBuilder diagram{program.Program()};
    // Elements as the designer makes them from an item: new, on the diagram, bound by the item afterwards.
    const auto placed = [&]<class Element>(Element* element) -> Element& {
        element->SetParent(&diagram.Diagram());
        return *element;
    };
    TIecVarElement& level = placed(New<TIecVarElement>(&diagram.Diagram()));
    TIecVarElementItem variable;
    variable.InitComponent(level);  // no record: nothing is bound
    EXPECT_TRUE(level.VarName().empty());
    variable.SetDeclaration(FbdItemTag::Variable, "Level", static_cast<int>(vcGlobal));
    variable.InitComponent(level);
    EXPECT_EQ(level.VarName(), "Level");

    TIecNamedConstElement& high = placed(New<TIecNamedConstElement>(&diagram.Diagram()));
    TIecNamedConstElementItem constant;
    constant.SetDeclaration(FbdItemTag::Constant, "HIGH", static_cast<int>(ccGlobal));
    constant.InitComponent(high);
    EXPECT_EQ(high.ConstName(), "HIGH");

    TIecVarElementItem longName;
    longName.SetDeclaration(FbdItemTag::Variable, std::string(50, 'x'), static_cast<int>(vcGlobal));
    EXPECT_EQ(std::any_cast<TFbdDeclarationRecord>(longName.data).name.size(), kFbdItemNameLimit);
}

}  // namespace
}  // namespace velmora
