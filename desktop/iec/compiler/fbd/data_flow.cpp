#include "desktop/iec/compiler/fbd/data_flow.h"

#include <algorithm>
#include <memory>

#include "desktop/designer/base/design_utils.h"
#include "desktop/iec/fbd/unit_elements.h"
#include "desktop/iec/model/language/messages.h"
#include "platform/base/format.h"
#include "platform/base/object.h"

namespace velmora {
namespace {

// Half the side of the square about a pin or a crossing in which a line end lies on it.
constexpr int kReach = 4;
constexpr int kCell = 16;
// The segment cells are wider: they are walked once for every crossing.
constexpr int kSegmentCell = 64;
constexpr int kSegmentTolerance = 2;
// A crossing's placed square about its centre.
constexpr int kCrossHalf = TIecLineCrossElement::kPlacedSide / 2;

// Every cell that the square of `reach` about the point touches.
template <class Visit>
void ForCellsAround(TPoint point, int reach, int cell, Visit visit) {
    const int left = CellOfCoordinate(point.x - reach, cell);
    const int right = CellOfCoordinate(point.x + reach, cell);
    const int top = CellOfCoordinate(point.y - reach, cell);
    const int bottom = CellOfCoordinate(point.y + reach, cell);
    for (int cx = left; cx <= right; ++cx) {
        for (int cy = top; cy <= bottom; ++cy) visit(CellKey(cx, cy));
    }
}

bool Near(TPoint centre, TPoint point) {
    return centre.x - kReach <= point.x && point.x < centre.x + kReach && centre.y - kReach <= point.y &&
           point.y < centre.y + kReach;
}

bool IsSource(FbdPinKind kind) {
    return kind == FbdPinKind::VarOutput || kind == FbdPinKind::ConstOutput || kind == FbdPinKind::UnitOutput;
}

bool IsReceiver(FbdPinKind kind) {
    return kind == FbdPinKind::VarInput || kind == FbdPinKind::UnitInput;
}

const TCustomUnitTemplate* CalleeOf(const TControl* element) {
    const auto* const call = FastCast<const TIecUnitElement>(element);
    return call != nullptr ? call->Template() : nullptr;
}

std::string VarNameOf(const TControl* element) {
    const auto* const variable = FastCast<const TIecVarElement>(element);
    return variable != nullptr ? variable->VarName() : std::string{};
}

}  // namespace

std::string CalleeName(const TControl* element) {
    const TCustomUnitTemplate* const callee = CalleeOf(element);
    return callee != nullptr ? callee->UnitName() : std::string{};
}

std::string InputPinName(const TControl* element, int pin) {
    const TCustomUnitTemplate* const callee = CalleeOf(element);
    if (callee == nullptr || pin < 1 || pin > callee->Inputs().GetCount()) return {};
    return callee->Inputs().GetItem(pin - 1).VarName();
}

std::string OutputPinName(const TControl* element, int pin) {
    const TCustomUnitTemplate* const callee = CalleeOf(element);
    if (callee == nullptr || pin < 1 || pin > callee->Outputs().GetCount()) return {};
    return callee->Outputs().GetItem(pin - 1).VarName();
}

std::string DataElementText(const TControl* element) {
    if (const auto* const constant = FastCast<const TIecConstElement>(element)) return constant->Text();
    return VarNameOf(element);
}

void TFbdDataFlow::TItems::Spill(const Item& item) {
    if (!heap_) {
        spilled_.reserve(2 * kHeld);
        spilled_.assign(held_.begin(), held_.end());
        heap_ = true;
    }
    spilled_.push_back(item);
}

void TFbdDataFlow::TItems::erase(std::size_t index) {
    if (heap_) {
        spilled_.erase(spilled_.begin() + static_cast<std::ptrdiff_t>(index));
        return;
    }
    std::copy(held_.begin() + static_cast<std::ptrdiff_t>(index) + 1,
              held_.begin() + static_cast<std::ptrdiff_t>(count_), held_.begin() + static_cast<std::ptrdiff_t>(index));
    --count_;
}

void TFbdDataFlow::TItems::clear() {
    spilled_.clear();
    count_ = 0;
}

void TFbdDataFlow::Net::Add(const Item& item) {
    if (std::find(items.begin(), items.end(), item) != items.end()) return;
    items.push_back(item);
}

void TFbdDataFlow::TakeLineShapes(const TFbdElements& elements) {
    lineShapes_.clear();
    vertices_.clear();
    lineShapes_.reserve(elements.lines.size());
    for (TIecLineElement* const line : elements.lines) {
        const TRect& rect = line->OrigSize().OrigRect();
        const std::vector<TPoint>& points = line->Points();
        lineShapes_.push_back({rect, static_cast<int>(vertices_.size()), static_cast<int>(points.size())});
        for (const TPoint point : points) vertices_.push_back(point + rect.TopLeft());
    }
}

void TFbdDataFlow::IndexPins(const TFbdElements& elements) {
    std::size_t pins = 0;
    for (const TIecPinnedElement* const element : elements.exec)
        pins += element->GetInputCount() + element->GetOutputCount();
    for (const TIecPinnedElement* const element : elements.data)
        pins += element->GetInputCount() + element->GetOutputCount();
    pins_.Reserve(pins);
    crossings_.Reserve(elements.junctions.size());
    int order = 0;
    const auto add = [&](TIecPinnedElement& element, FbdPinKind input, FbdPinKind output) {
        for (const auto& [side, kind, count] : {std::tuple{FbdPinSide::Input, input, element.GetInputCount()},
                                                std::tuple{FbdPinSide::Output, output, element.GetOutputCount()}}) {
            if (kind == FbdPinKind::None) continue;
            for (int pin = 1; pin <= count; ++pin) {
                const std::optional<int> dock = element.PinToDock(pin, side);
                if (!dock) continue;
                const TPoint point = element.GetDockPoint(*dock);
                ForCellsAround(point, 0, kCell, [&](std::int64_t key) {
                    pins_.Add({key, point, {.kind = kind, .element = &element, .pin = pin}, order});
                });
            }
            ++order;
        }
    };
    for (TIecExecElement* const element : elements.exec) add(*element, FbdPinKind::UnitInput, FbdPinKind::UnitOutput);
    for (TIecDataElement* const element : elements.data) {
        const bool isVar = element->ElementKind() == FbdElementKind::Var;
        add(*element, isVar ? FbdPinKind::VarInput : FbdPinKind::None,
            isVar ? FbdPinKind::VarOutput : FbdPinKind::ConstOutput);
    }
    for (int index = 0; index < std::ssize(elements.junctions); ++index) {
        ForCellsAround(elements.junctions[index].centre, 0, kCell, [&](std::int64_t key) {
            crossings_.Add({key, index});
        });
    }
    pins_.Seal();
    crossings_.Seal();
}

// Of one element's pins on one side the last that holds the point wins, as the element's own search finds it.
void TFbdDataFlow::AddItemsAtPoint(TPoint point, Net& net) const {
    std::vector<const PinEntry*>& hits = hits_;
    hits.clear();
    ForCellsAround(point, kReach, kCell, [&](std::int64_t key) {
        for (const PinEntry& entry : pins_.At(key)) {
            if (!Near(entry.point, point)) continue;
            if (std::ranges::find(hits, &entry) == hits.end()) hits.push_back(&entry);
        }
    });
    std::ranges::sort(hits, [](const PinEntry* a, const PinEntry* b) {
        return a->order != b->order ? a->order < b->order : a->link.pin > b->link.pin;
    });
    int lastOrder = -1;
    for (const PinEntry* const hit : hits) {
        if (hit->order == lastOrder) continue;
        lastOrder = hit->order;
        net.Add({.link = hit->link});
    }
    std::vector<int>& junctions = nearJunctions_;
    junctions.clear();
    ForCellsAround(point, kReach, kCell, [&](std::int64_t key) {
        for (const auto& [cell, index] : crossings_.At(key)) {
            if (Near(elements_->junctions[index].centre, point) &&
                std::ranges::find(junctions, index) == junctions.end())
                junctions.push_back(index);
        }
    });
    std::ranges::sort(junctions);
    for (const int index : junctions) net.Add({.link = {.kind = FbdPinKind::Junction}, .junction = index});
}

void TFbdDataFlow::JoinLinesToCrossings(TFbdElements& elements, std::vector<Net>& lineNets) {
    struct SegmentEntry {
        std::int64_t cell;
        int line;
        bool operator==(const SegmentEntry&) const = default;
    };
    TCellIndex<SegmentEntry> segments;
    // A segment of a line between two pins lies in a cell or two.
    constexpr std::size_t kUsualCells = 2;
    segments.Reserve(kUsualCells * vertices_.size());
    for (int index = 0; index < std::ssize(elements.lines); ++index) {
        const std::span<const TPoint> vertices = VerticesOf(index);
        for (std::size_t node = 0; node + 1 < vertices.size(); ++node) {
            const TPoint a = vertices[node];
            const TPoint b = vertices[node + 1];
            const int left = CellOfCoordinate(std::min(a.x, b.x) - kSegmentTolerance, kSegmentCell);
            const int right = CellOfCoordinate(std::max(a.x, b.x) + kSegmentTolerance, kSegmentCell);
            const int top = CellOfCoordinate(std::min(a.y, b.y) - kSegmentTolerance, kSegmentCell);
            const int bottom = CellOfCoordinate(std::max(a.y, b.y) + kSegmentTolerance, kSegmentCell);
            for (int cx = left; cx <= right; ++cx) {
                for (int cy = top; cy <= bottom; ++cy) segments.Add({CellKey(cx, cy), index});
            }
        }
    }
    // A cell lists each line once, in the lines' order.
    segments.Seal(TCellIndex<SegmentEntry>::TRepeats::Drop);
    crossedLines_.clear();
    crossedFirst_.assign(1, 0);
    crossedFirst_.reserve(elements.junctions.size() + 1);
    for (int junction = 0; junction < std::ssize(elements.junctions); ++junction) {
        const TPoint centre = elements.junctions[junction].centre;
        const TRect bounds{centre.x - kCrossHalf, centre.y - kCrossHalf, centre.x + kCrossHalf, centre.y + kCrossHalf};
        for (const auto& [cell, index] :
             segments.At(CellKey(CellOfCoordinate(centre.x, kSegmentCell), CellOfCoordinate(centre.y, kSegmentCell)))) {
            if (!lineShapes_[index].rect.Intersects(bounds)) continue;
            const std::span<const TPoint> vertices = VerticesOf(index);
            for (std::size_t node = 0; node + 1 < vertices.size(); ++node) {
                const TPoint a = vertices[node];
                const TPoint b = vertices[node + 1];
                if (!PointOnSegment(a.x, a.y, b.x, b.y, centre)) continue;
                crossedLines_.push_back(index);
                lineNets[index].Add({.link = {.kind = FbdPinKind::Junction}, .junction = junction});
                ++lineNets[index].useCount;
                break;
            }
        }
        crossedFirst_.push_back(static_cast<int>(crossedLines_.size()));
    }
}

void TFbdDataFlow::CollectReachable(int junction, const std::vector<Net>& crossNets, Net& into) {
    visitMarks_[junction] = walk_;
    for (const Item& item : crossNets[junction].items) {
        if (item.link.kind != FbdPinKind::Junction) {
            into.Add(item);
        } else if (item.junction >= 0 && visitMarks_[item.junction] != walk_) {
            CollectReachable(item.junction, crossNets, into);
        }
    }
}

bool TFbdDataFlow::CheckCrossingNet(int junction, const std::vector<Net>& crossNets) {
    Net& reachable = reachable_;
    reachable.items.clear();
    reachable.line = -1;
    reachable.junction = junction;
    reachable.useCount = 0;
    visitMarks_.resize(crossNets.size());
    ++walk_;
    CollectReachable(junction, crossNets, reachable);
    if (!reachable.items.empty()) return BuildPinRec(reachable, true);
    AddFbdHintAt(CrossedLines(junction).empty() ? "Точка пересечения не объединяет ни одной линии"_cp
                                                : "Точка пересечения объединяет линии, не организующие поток данных"_cp,
                 NetName(reachable));
    return true;
}

bool TFbdDataFlow::Build(TFbdElements& elements) {
    elements_ = &elements;
    ok_ = true;
    TakeLineShapes(elements);
    IndexPins(elements);

    std::vector<Net> lineNets(elements.lines.size());
    for (int index = std::ssize(elements.lines) - 1; index >= 0; --index) {
        const std::span<const TPoint> vertices = VerticesOf(index);
        Net& net = lineNets[index];
        net.line = index;
        if (vertices.empty()) continue;
        AddItemsAtPoint(vertices.front(), net);
        AddItemsAtPoint(vertices.back(), net);
    }
    JoinLinesToCrossings(elements, lineNets);

    std::vector<Net> crossNets(elements.junctions.size());
    for (int index = std::ssize(elements.junctions) - 1; index >= 0; --index) {
        const TFbdJunction& crossing = elements.junctions[index];
        Net& net = crossNets[index];
        net.junction = index;
        if (crossing.link.kind != FbdPinKind::None) net.Add({.link = crossing.link});
        for (const int line : CrossedLines(index)) {
            for (const Item& item : lineNets[line].items) net.Add(item);
            ++lineNets[line].useCount;
        }
    }

    for (int index = 0; index < std::ssize(crossNets); ++index) ok_ &= CheckCrossingNet(index, crossNets);

    for (Net& net : crossNets) {
        if (net.absorbed) continue;
        for (std::size_t i = 0; i < net.items.size();) {
            const Item item = net.items[i];
            if (item.link.kind != FbdPinKind::Junction) {
                ++i;
                continue;
            }
            net.items.erase(i);
            if (item.junction < 0 || item.junction == net.junction || crossNets[item.junction].absorbed) continue;
            Net& absorbed = crossNets[item.junction];
            absorbed.absorbed = true;
            for (const Item& other : absorbed.items) net.Add(other);
        }
    }
    std::erase_if(crossNets, [](const Net& net) { return net.absorbed; });

    for (int index = std::ssize(lineNets) - 1; index >= 0; --index) {
        Net& net = lineNets[index];
        if (net.items.empty()) {
            AddFbdHintAt("Линия не связана с источником или приемниками данных"_cp, NetName(net));
        } else if (net.useCount == 0) {
            crossNets.push_back(std::move(net));
        }
    }
    if (!ok_) return false;
    records_.reserve(crossNets.size());
    bySource_.reserve(crossNets.size());
    for (const Net& net : crossNets) ok_ &= BuildPinRec(net, false);
    for (std::vector<RecordOf>* const index : {&byReceiver_, &bySource_}) {
        std::ranges::stable_sort(*index, std::less{}, &RecordOf::element);
    }
    return ok_;
}

bool TFbdDataFlow::BuildPinRec(const Net& net, bool checkOnly) {
    if (net.items.empty()) return true;
    std::vector<FbdLinkRec>& sources = sources_;
    std::vector<FbdLinkRec>& receivers = receivers_;
    sources.clear();
    receivers.clear();
    bool ok = true;
    for (const Item& item : net.items) {
        if (IsSource(item.link.kind)) {
            sources.push_back(item.link);
        } else if (IsReceiver(item.link.kind)) {
            receivers.push_back(item.link);
        } else {
            FailWithFbdErrorAt(Format("Internal Error. Unknown Data Link Type (%d)", static_cast<int>(item.link.kind)),
                               NetName(net), ok);
        }
    }
    if (!ok) return false;
    if (receivers.empty()) {
        ReportNoReceiver(net);
        return false;
    }
    if (sources.empty()) {
        ReportNoSource(net);
        return false;
    }
    if (sources.size() > 1) {
        ReportTooManySources(net, sources);
        return false;
    }
    if (checkOnly) return true;

    const FbdLinkRec& source = sources.front();
    for (const FbdLinkRec& receiver : receivers) {
        if (receiver.kind != FbdPinKind::VarInput) continue;
        const std::string target = VarNameOf(receiver.element);
        if (source.kind == FbdPinKind::VarOutput) {
            FailWithFbdErrorAt(
                Format("На вход переменной %s подано значение переменной %s без использования функции MOVE"_cp, target,
                       VarNameOf(source.element)),
                receiver.element->Name(), ok);
        } else if (source.kind == FbdPinKind::ConstOutput) {
            FailWithFbdErrorAt(
                Format("На вход переменной %s подано значение константы %s без использования функции MOVE"_cp, target,
                       DataElementText(source.element)),
                receiver.element->Name(), ok);
        }
    }
    if (!ok) return false;
    const FbdPinRec& record = records_.emplace_back(FbdPinRec{.source = source, .receivers = receivers});
    bySource_.push_back({source.element, &record});
    const std::size_t first = byReceiver_.size();
    for (const FbdLinkRec& receiver : record.receivers) {
        const auto listed = std::ranges::find(byReceiver_.begin() + static_cast<std::ptrdiff_t>(first),
                                              byReceiver_.end(), receiver.element, &RecordOf::element);
        if (listed == byReceiver_.end()) byReceiver_.push_back({receiver.element, &record});
    }
    return true;
}

std::span<const TFbdDataFlow::RecordOf> TFbdDataFlow::RecordsOf(const std::vector<RecordOf>& index,
                                                                const TControl* element) {
    const auto [first, last] = std::ranges::equal_range(index, element, std::less{}, &RecordOf::element);
    return {first, last};
}

std::span<const TFbdDataFlow::RecordOf> TFbdDataFlow::ByReceiver(const TControl* element) const {
    return RecordsOf(byReceiver_, element);
}

std::span<const TFbdDataFlow::RecordOf> TFbdDataFlow::BySource(const TControl* element) const {
    return RecordsOf(bySource_, element);
}

std::string TFbdDataFlow::NetName(const Net& net) const {
    if (net.junction < 0) return net.line >= 0 ? elements_->lines[net.line]->Name() : std::string{};
    const TFbdJunction& crossing = elements_->junctions[net.junction];
    if (crossing.element != nullptr) return crossing.element->Name();
    const std::string owner = crossing.link.element != nullptr ? crossing.link.element->Name() : std::string{};
    return FbdPinName(crossing.link.kind, owner, crossing.link.pin);
}

std::string TFbdDataFlow::SourcesText(const std::vector<FbdLinkRec>& sources, const FbdLinkRec* except) const {
    std::string text;
    for (const FbdLinkRec& source : sources) {
        if (except != nullptr && source == *except) continue;
        std::string name;
        switch (GetElementKind(source.element)) {
            case FbdElementKind::Var: name = VarNameOf(source.element); break;
            case FbdElementKind::Const:
            case FbdElementKind::NamedConst: name = DataElementText(source.element); break;
            case FbdElementKind::Goto: name = "GOTO"; break;
            case FbdElementKind::Return: name = "RETURN"; break;
            case FbdElementKind::Function:
            case FbdElementKind::Block:
                name = CalleeName(source.element) + "." +
                       (source.kind == FbdPinKind::UnitInput ? InputPinName(source.element, source.pin)
                                                             : OutputPinName(source.element, source.pin));
                break;
            default: name = FbdPinName(source.kind, source.element->Name(), source.pin);
        }
        text = text.empty() ? name : text + ", " + name;
    }
    return text;
}

// What the wording of a net's messages goes by: the pin its crossing lies on, else the crossing, else the line.
TFbdDataFlow::NetSubject TFbdDataFlow::Subject(const Net& net) const {
    const TFbdJunction* const crossing = net.junction >= 0 ? &elements_->junctions[net.junction] : nullptr;
    if (crossing == nullptr) return {.kind = FbdElementKind::Line};
    const TControl* const element = crossing->link.element;
    return {.link = &crossing->link,
            .element = element,
            .pin = crossing->link.pin,
            .kind = element != nullptr ? GetElementKind(element) : FbdElementKind::Cross};
}

void TFbdDataFlow::ReportNoSource(const Net& net) {
    const auto [link, element, pin, kind] = Subject(net);
    std::string text;
    switch (kind) {
        case FbdElementKind::Line: text = "Линия не связана с источником данных"_cp; break;
        case FbdElementKind::Cross:
            text = "Точка пересечения объединяет линии, не связанные с источником данных"_cp;
            break;
        case FbdElementKind::Var:
            text = VarNameOf(element).empty()
                       ? "Вход не связан с источником данных"_cp
                       : Format("Вход переменной %s не связан с источником данных"_cp, VarNameOf(element));
            break;
        case FbdElementKind::Goto: text = "Вход GOTO не связан с источником данных"_cp; break;
        case FbdElementKind::Return: text = "Вход RETURN не связан с источником данных"_cp; break;
        case FbdElementKind::Function:
            text = Format("Вход %s функции %s не связан с источником данных"_cp, InputPinName(element, pin),
                          CalleeName(element));
            break;
        case FbdElementKind::Block:
            text = Format("Вход %s блока %s не связан с источником данных"_cp, InputPinName(element, pin),
                          CalleeName(element));
            break;
        default: text = "Вход не связан с источником данных"_cp;
    }
    FailWithFbdErrorAt(text, NetName(net), ok_);
}

void TFbdDataFlow::ReportNoReceiver(const Net& net) {
    const auto [link, element, pin, kind] = Subject(net);
    std::string text;
    switch (kind) {
        case FbdElementKind::Line: text = "Линия не связана ни с одним приемником данных"_cp; break;
        case FbdElementKind::Cross:
            text = "Точка пересечения объединяет линии, не связанные ни с одним приемником данных"_cp;
            break;
        case FbdElementKind::Var:
            text = VarNameOf(element).empty()
                       ? "Выход не связан ни с одним приемником данных"_cp
                       : Format("Выход переменной %s не связан ни с одним приемником данных"_cp, VarNameOf(element));
            break;
        case FbdElementKind::Const:
        case FbdElementKind::NamedConst:
            text = Format("Выход константы %s не связан ни с одним приемником данных"_cp, DataElementText(element));
            break;
        case FbdElementKind::Function:
            text = Format("Выход %s функции %s не связан ни с одним приемником данных"_cp, OutputPinName(element, pin),
                          CalleeName(element));
            break;
        case FbdElementKind::Block:
            text = Format("Выход %s блока %s не связан ни с одним приемником данных"_cp, OutputPinName(element, pin),
                          CalleeName(element));
            break;
        default: text = "Выход не связан ни с одним приемником данных"_cp;
    }
    FailWithFbdErrorAt(text, NetName(net), ok_);
}

void TFbdDataFlow::ReportTooManySources(const Net& net, const std::vector<FbdLinkRec>& sources) {
    const auto [link, element, pin, kind] = Subject(net);
    const std::string names = SourcesText(sources, link);
    const std::string plain = Format("Вход связан больше чем с одним источником данных [%s]"_cp, names);
    std::string text = plain;
    const FbdPinKind linkKind = link != nullptr ? link->kind : FbdPinKind::None;
    if (IsReceiver(linkKind)) {
        switch (kind) {
            case FbdElementKind::Var:
                if (!VarNameOf(element).empty()) {
                    text = Format("Вход переменной %s связан больше чем с одним источником данных [%s]"_cp,
                                  VarNameOf(element), names);
                }
                break;
            case FbdElementKind::Goto:
                text = Format("Вход GOTO связан больше чем с одним источником данных [%s]"_cp, names);
                break;
            case FbdElementKind::Return:
                text = Format("Вход RETURN связан больше чем с одним источником данных [%s]"_cp, names);
                break;
            case FbdElementKind::Function:
                text = Format("Вход %s функции %s связан больше чем с одним источником данных [%s]"_cp,
                              InputPinName(element, pin), CalleeName(element), names);
                break;
            case FbdElementKind::Block:
                text = Format("Вход %s блока %s связан больше чем с одним источником данных [%s]"_cp,
                              InputPinName(element, pin), CalleeName(element), names);
                break;
            default: break;
        }
    } else if (linkKind != FbdPinKind::None) {
        switch (kind) {
            case FbdElementKind::Cross:
                text =
                    Format("Точка пересечения объединяет линии, связанные больше чем с одним источником данных [%s]"_cp,
                           names);
                break;
            case FbdElementKind::Var:
                if (!VarNameOf(element).empty()) {
                    text = Format("Выход переменной %s объединен с другими источниками данных [%s]"_cp,
                                  VarNameOf(element), names);
                }
                break;
            case FbdElementKind::Const:
            case FbdElementKind::NamedConst:
                text = Format("Выход константы %s объединен с другими источниками данных [%s]"_cp,
                              DataElementText(element), names);
                break;
            case FbdElementKind::Function:
                text = Format("Выход %s функции %s объединен с другими источниками данных [%s]"_cp,
                              OutputPinName(element, pin), CalleeName(element), names);
                break;
            case FbdElementKind::Block:
                text = Format("Выход %s блока %s объединен с другими источниками данных [%s]"_cp,
                              OutputPinName(element, pin), CalleeName(element), names);
                break;
            default: break;
        }
    }
    FailWithFbdErrorAt(text, NetName(net), ok_);
}

}  // namespace velmora
