#include "tests/support/iec/diagram_builder.h"

#include <stdexcept>

#include "platform/base/format.h"

namespace velmora::test {
namespace {

// Where a cell's element begins: clear of the lines that run between the columns.
constexpr int kCellMargin = 40;

std::string_view NamePrefix(FbdElementKind kind) {
    switch (kind) {
        case FbdElementKind::Line: return "FbdLine";
        case FbdElementKind::Cross: return "FbdLineCross";
        case FbdElementKind::Label: return "FbdLabel";
        case FbdElementKind::Var: return "FbdVar";
        case FbdElementKind::Const: return "FbdConst";
        case FbdElementKind::NamedConst: return "FbdNamedConst";
        case FbdElementKind::Goto: return "FbdGoto";
        case FbdElementKind::Return: return "FbdReturn";
        case FbdElementKind::Function: return "FbdFunction";
        case FbdElementKind::Block: return "FbdBlock";
        default: return "FbdText";
    }
}

TPoint PinPoint(TIecPinnedElement& element, int pin, FbdPinSide side) {
    const std::optional<int> dock = element.PinToDock(pin, side);
    if (!dock) throw std::invalid_argument{Format("%s has no pin %d there", element.Name(), pin)};
    return element.GetDockPoint(*dock);
}

}  // namespace

DiagramBuilder::DiagramBuilder(TProgram& program, TCustomUnitContainer* unit) : diagram_{NewOwned<TFbdContainer>()} {
    diagram_->SetName(unit == nullptr                            ? "FbdProgram"
                      : unit->Template()->UnitClass() == ucBlock ? "FbdBlock"
                                                                 : "FbdFunction");
    diagram_->SetProgram(&program);
    if (unit != nullptr) diagram_->SetUnit(unit);
}

template <class T>
T& DiagramBuilder::Place(TPoint cell) {
    T* const element = New<T>(diagram_.Get());
    element->SetName(Format("%s%d", NamePrefix(element->ElementKind()), diagram_->ControlCount() + 1));
    element->SetParent(diagram_.Get());
    const TRect& rect = element->OrigSize().OrigRect();
    element->SetOrigRect(TRect::At({cell.x * kColumn + kCellMargin, cell.y * kRow + kCellMargin}, rect.Size()));
    return *element;
}

TIecVarElement& DiagramBuilder::Var(std::string_view name, TPoint cell) {
    TIecVarElement& element = Place<TIecVarElement>(cell);
    element.SetVarName(name);
    if (element.VarName().empty()) throw std::invalid_argument{Format("no variable is named %s", name)};
    return element;
}

TIecConstElement& DiagramBuilder::Literal(IecTypeNo typeNo, std::string_view value, TPoint cell) {
    TIecConstElement& element = Place<TIecConstElement>(cell);
    element.SetTypeNo(typeNo);
    element.SetValue(value);
    return element;
}

TIecNamedConstElement& DiagramBuilder::Const(std::string_view name, TPoint cell) {
    TIecNamedConstElement& element = Place<TIecNamedConstElement>(cell);
    element.SetConstName(name);
    if (element.ConstName().empty()) throw std::invalid_argument{Format("no constant is named %s", name)};
    return element;
}

TIecFunctionElement& DiagramBuilder::Function(std::string_view name, TPoint cell, int inputs) {
    TIecFunctionElement& element = Place<TIecFunctionElement>(cell);
    element.SetFnName(name);
    if (element.Untemplated()) throw std::invalid_argument{Format("no function is named %s", name)};
    if (inputs > 0) element.SetInputCount(inputs);
    return element;
}

TIecBlockElement& DiagramBuilder::Block(std::string_view block, std::string_view instance, TPoint cell) {
    TIecBlockElement& element = Place<TIecBlockElement>(cell);
    if (instance.empty()) {
        element.SetBlockName(block);
    } else {
        element.SetBlockVarName(instance);
    }
    if (element.Untemplated()) throw std::invalid_argument{Format("no block %s or instance %s", block, instance)};
    return element;
}

TIecLabelElement& DiagramBuilder::Label(std::string_view name, TPoint cell) {
    TIecLabelElement& element = Place<TIecLabelElement>(cell);
    element.SetLabelName(name);
    return element;
}

TIecGotoElement& DiagramBuilder::Goto(std::string_view label, TPoint cell) {
    TIecGotoElement& element = Place<TIecGotoElement>(cell);
    element.SetLabelName(label);
    return element;
}

TIecReturnElement& DiagramBuilder::Return(TPoint cell) {
    return Place<TIecReturnElement>(cell);
}

TIecLineCrossElement& DiagramBuilder::Crossing(TPoint centre) {
    TIecLineCrossElement& element = Place<TIecLineCrossElement>({});
    element.MoveTo(centre);
    return element;
}

TIecTextElement& DiagramBuilder::Comment(std::string_view text, TPoint cell) {
    TIecTextElement& element = Place<TIecTextElement>(cell);
    element.SetText(text);
    return element;
}

TIecLineElement& DiagramBuilder::Wire(TIecPinnedElement& from, int output, TIecPinnedElement& to, int input) {
    return Line(PinPoint(from, output, FbdPinSide::Output), PinPoint(to, input, FbdPinSide::Input));
}

TIecLineElement& DiagramBuilder::Line(TPoint from, TPoint to) {
    TIecLineElement& line = Place<TIecLineElement>({});
    line.SetOrigRect({});
    const TPoint bend{(from.x + to.x) / 2, from.y};
    const TPoint corner{bend.x, to.y};
    std::vector<TPoint> nodes{from};
    if (from.y != to.y) nodes.insert(nodes.end(), {bend, corner});
    nodes.push_back(to);
    line.AssignNodes(nodes, false);
    return line;
}

std::string DiagramBuilder::Text() {
    UpdateDiagramDocking(*diagram_);
    diagram_->UpdateExecOrder();
    return FbdContainerToText(*diagram_);
}

}  // namespace velmora::test
