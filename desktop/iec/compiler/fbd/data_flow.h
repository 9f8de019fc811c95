// The data flow of a diagram, rebuilt from geometry: lines and crossings make nets, the pins at their ends are the
// sources and receivers, and every good net, with exactly one source and a receiver, becomes one record. Pins, line
// ends and crossings are found through an index by point, so the work grows with the diagram, not with its square.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "desktop/iec/fbd/cell_index.h"
#include "desktop/iec/fbd/data_elements.h"
#include "desktop/iec/fbd/exec_elements.h"
#include "desktop/iec/fbd/line_elements.h"

namespace velmora {

// A connection point: a crossing of the diagram, or one made at a docked pin, whose link names that pin.
struct TFbdJunction {
    TPoint centre;
    FbdLinkRec link;
    const TIecLineCrossElement* element = nullptr;  // null for one made at a pin
    std::vector<int> crossedLines;                  // positions in the line list
};

// The elements that take part, as collection found them.
struct TFbdElements {
    std::vector<TIecExecElement*> exec;  // in execution order
    std::vector<TIecLineElement*> lines;
    std::vector<TFbdJunction> junctions;
    std::vector<TIecDataElement*> data;
};

class TFbdDataFlow {
public:
    // Reports every faulty net; false when any error was reported.
    bool Build(TFbdElements& elements);

    const std::vector<FbdPinRec>& Records() const { return records_; }
    // The records with a receiver on the element, or with their source on it; each record once.
    std::vector<const FbdPinRec*> ByReceiver(const TControl* element) const;
    std::vector<const FbdPinRec*> BySource(const TControl* element) const;

private:
    struct Item {
        FbdLinkRec link;
        int junction = -1;  // the crossing that a junction item leads to
        bool operator==(const Item&) const = default;
    };
    struct Net {
        int line = -1;      // the owner: a line,
        int junction = -1;  // or a crossing
        std::vector<Item> items;
        int useCount = 0;

        void Add(const Item& item);
    };

    void TakeLineShapes(const TFbdElements& elements);
    void IndexPins(const TFbdElements& elements);
    void AddItemsAtPoint(TPoint point, Net& net) const;
    void JoinLinesToCrossings(TFbdElements& elements, std::vector<Net>& lineNets);
    bool CheckCrossingNet(int junction, const std::vector<Net*>& crossNets);
    void CollectReachable(int junction, const std::vector<Net*>& crossNets, Net& into);
    bool BuildPinRec(const Net& net, bool checkOnly);

    struct NetSubject {
        const FbdLinkRec* link = nullptr;
        const TControl* element = nullptr;
        int pin = 0;
        FbdElementKind kind = FbdElementKind::None;
    };
    NetSubject Subject(const Net& net) const;
    std::string NetName(const Net& net) const;
    std::string SourcesText(const std::vector<FbdLinkRec>& sources, const FbdLinkRec* except) const;
    void ReportNoSource(const Net& net);
    void ReportNoReceiver(const Net& net);
    void ReportTooManySources(const Net& net, const std::vector<FbdLinkRec>& sources);

    const TFbdElements* elements_ = nullptr;
    // Each line's vertices in the diagram's unscaled coordinates, taken once: the searches by point read them often.
    struct LineShape {
        TRect rect;
        int first = 0;  // in vertices_
        int count = 0;
    };
    std::vector<LineShape> lineShapes_;
    std::vector<TPoint> vertices_;
    std::span<const TPoint> VerticesOf(int line) const {
        return {vertices_.data() + lineShapes_[line].first, static_cast<std::size_t>(lineShapes_[line].count)};
    }
    struct PinEntry {
        std::int64_t cell;
        TPoint point;  // the pin's dock, as the element placed it
        FbdLinkRec link;
        int order;  // exec elements first, then data, as the search goes
    };
    struct CrossingEntry {
        std::int64_t cell;
        int junction;
    };
    TCellIndex<PinEntry> pins_;
    TCellIndex<CrossingEntry> crossings_;
    // Lent to each search by point, which runs twice a line.
    mutable std::vector<const PinEntry*> hits_;
    mutable std::vector<int> nearJunctions_;
    // A crossing is visited in the current walk when its mark is the walk's number.
    std::vector<int> visitMarks_;
    int walk_ = 0;
    // Lent to each net as its pins are sorted into sources and receivers.
    std::vector<FbdLinkRec> sources_;
    std::vector<FbdLinkRec> receivers_;
    // Lent to each crossing's walk.
    Net reachable_;
    std::vector<FbdPinRec> records_;
    // The records of each element, as (element, record) in order of the records until the flow is built, then
    // grouped by element with each group still in that order.
    struct RecordOf {
        const TControl* element;
        int record;
    };
    std::vector<RecordOf> byReceiver_;
    std::vector<RecordOf> bySource_;
    std::vector<const FbdPinRec*> RecordsOf(const std::vector<RecordOf>& index, const TControl* element) const;
    bool ok_ = true;
};

// The names the messages use.
std::string CalleeName(const TControl* element);
std::string InputPinName(const TControl* element, int pin);
std::string OutputPinName(const TControl* element, int pin);
// A constant's shown text, or a variable's name.
std::string DataElementText(const TControl* element);

}  // namespace velmora
