// The data flow of a diagram, rebuilt from geometry: lines and crossings make nets, the pins at their ends are the
// sources and receivers, and every good net, with exactly one source and a receiver, becomes one record. Pins, line
// ends and crossings are found through an index by point, so the work grows with the diagram, not with its square.
#pragma once

#include <array>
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
    // A record of an element, as the look-ups below list them.
    struct RecordOf {
        const TControl* element;
        const FbdPinRec* record;
    };
    // The records with a receiver on the element, or with their source on it; each record once, in the records'
    // order.
    std::span<const RecordOf> ByReceiver(const TControl* element) const;
    std::span<const RecordOf> BySource(const TControl* element) const;

private:
    struct Item {
        FbdLinkRec link;
        int junction = -1;  // the crossing that a junction item leads to
        bool operator==(const Item&) const = default;
    };
    // A net's items, held in place while they are few, as most nets' are.
    class TItems {
    public:
        const Item* begin() const { return heap_ ? spilled_.data() : held_.data(); }
        const Item* end() const { return begin() + size(); }
        std::size_t size() const { return heap_ ? spilled_.size() : count_; }
        bool empty() const { return size() == 0; }
        const Item& operator[](std::size_t index) const { return begin()[index]; }
        void push_back(const Item& item) {
            if (!heap_ && count_ < kHeld) {
                held_[count_++] = item;
                return;
            }
            Spill(item);
        }
        void erase(std::size_t index);
        void clear();

    private:
        void Spill(const Item& item);

        static constexpr std::size_t kHeld = 4;
        std::array<Item, kHeld> held_{};
        std::vector<Item> spilled_;
        std::size_t count_ = 0;
        bool heap_ = false;
    };
    struct Net {
        int line = -1;      // the owner: a line,
        int junction = -1;  // or a crossing
        TItems items;
        int useCount = 0;
        bool absorbed = false;  // merged into another crossing's net

        void Add(const Item& item);
    };

    void TakeLineShapes(const TFbdElements& elements);
    void IndexPins(const TFbdElements& elements);
    void AddItemsAtPoint(TPoint point, Net& net) const;
    void JoinLinesToCrossings(TFbdElements& elements, std::vector<Net>& lineNets);
    bool CheckCrossingNet(int junction, const std::vector<Net>& crossNets);
    void CollectReachable(int junction, const std::vector<Net>& crossNets, Net& into);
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
    // The lines that pass through each crossing, as positions in the line list: a crossing's run is
    // crossedLines_[crossedFirst_[j] .. crossedFirst_[j + 1]).
    std::vector<int> crossedLines_;
    std::vector<int> crossedFirst_;
    std::span<const int> CrossedLines(int junction) const {
        return {crossedLines_.data() + crossedFirst_[junction],
                static_cast<std::size_t>(crossedFirst_[junction + 1] - crossedFirst_[junction])};
    }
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
    // The records of each element, in order of the records until the flow is built, then grouped by element with
    // each group still in that order. records_ has room for a record of every net before the first is made, so
    // that the addresses stay.
    std::vector<RecordOf> byReceiver_;
    std::vector<RecordOf> bySource_;
    static std::span<const RecordOf> RecordsOf(const std::vector<RecordOf>& index, const TControl* element);
    bool ok_ = true;
};

// The names the messages use.
std::string CalleeName(const TControl* element);
std::string InputPinName(const TControl* element, int pin);
std::string OutputPinName(const TControl* element, int pin);
// A constant's shown text, or a variable's name.
std::string DataElementText(const TControl* element);

}  // namespace velmora
