// Draws a function block diagram in code for a unit of a program: elements in the cells of a grid, lines from an
// output pin to an input pin, and the stored text that the unit keeps. Names are those of the program's
// declarations, which must exist before the element that refers to them is placed.
//
//     DiagramBuilder diagram{program.Program()};
//     auto& add = diagram.Function("ADD", {1, 0});
//     diagram.Wire(diagram.Var("a", {0, 0}), 1, add, 1);
//     diagram.Wire(add, 1, diagram.Var("sum", {2, 0}), 1);
//     program.Main().Diagram(diagram.Text());
#pragma once

#include <string>
#include <string_view>

#include "desktop/iec/fbd/data_elements.h"
#include "desktop/iec/fbd/fbd_container.h"
#include "desktop/iec/fbd/line_elements.h"
#include "desktop/iec/fbd/unit_elements.h"

namespace velmora::test {

class DiagramBuilder {
public:
    // A cell of the grid, in unscaled units.
    static constexpr int kColumn = 200;
    static constexpr int kRow = 100;

    // For the unit's body, or the program's own when the unit is null.
    explicit DiagramBuilder(TProgram& program, TCustomUnitContainer* unit = nullptr);

    // Bound by name, the unit's own declarations first.
    TIecVarElement& Var(std::string_view name, TPoint cell);
    TIecConstElement& Literal(IecTypeNo typeNo, std::string_view value, TPoint cell);
    TIecNamedConstElement& Const(std::string_view name, TPoint cell);
    // `inputs` changes the number of inputs of a function that extends them.
    TIecFunctionElement& Function(std::string_view name, TPoint cell, int inputs = 0);
    // A block with an instance variable, or a hidden instance when `instance` is empty.
    TIecBlockElement& Block(std::string_view block, std::string_view instance, TPoint cell);
    TIecLabelElement& Label(std::string_view name, TPoint cell);
    TIecGotoElement& Goto(std::string_view label, TPoint cell);
    TIecReturnElement& Return(TPoint cell);
    TIecLineCrossElement& Crossing(TPoint centre);
    TIecTextElement& Comment(std::string_view text, TPoint cell);
    // From the output pin of one element to the input pin of another, as two docked line ends.
    TIecLineElement& Wire(TIecPinnedElement& from, int output, TIecPinnedElement& to, int input);
    TIecLineElement& Line(TPoint from, TPoint to);

    TFbdContainer& Diagram() const { return *diagram_; }
    // Docked and numbered.
    std::string Text();

private:
    template <class T>
    T& Place(TPoint cell);

    Owned<TFbdContainer> diagram_;
};

}  // namespace velmora::test
