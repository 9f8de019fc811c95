// The coils or the holding registers that the task writes to one unit: their image, a word each, and what is due.
// Within an output turn: Put the values, Send, ask IsPending for what failed, then EndTurn. Nothing is tried again.
#pragma once

#include <vector>

#include "runtime/io/modbus/master_lines.h"
#include "runtime/io/modbus/register_table.h"

namespace velmora::modbus {

constexpr int kFunctionByCount = 0;  // a single write for one item, a multiple write for more

struct WriteRules {
    int runLimit = 0;  // items in one request
    int function = kFunctionByCount;
};

class OutputTable {
public:
    RegisterTable& Map() { return map_; }
    const RegisterTable& Map() const { return map_; }

    void IoBuildRanges(int limit);

    // Stores a value, to be carried along when its neighbours are written; MarkPending has it written itself.
    void Put(const RegisterAddress& address, const RegisterPlace& place, const UnitLayout& layout, double value);
    void MarkPending(const RegisterAddress& address, const RegisterPlace& place, bool maskWrite);

    // Writes runs of consecutive pending items, waiting for each. Stops when the driver takes no request.
    void Send(int line, int unit, TableKind kind, const WriteRules& rules);

    bool IsPending(const RegisterPlace& place) const { return items_[place.position].pending != Pending::None; }
    void EndTurn();

private:
    enum class Pending : std::uint8_t { None, Value, MaskedBits, Pair };

    struct Item {
        std::uint16_t index = 0;
        std::uint16_t mask = 0;  // the bits that belong to points
        Pending pending = Pending::None;
    };

    struct Run {
        int position = 0;
        int count = 0;
    };

    int RunLength(int position, int limit) const;
    Function FunctionFor(Run run, TableKind kind, int configured) const;
    WriteOutcome Write(int line, int unit, Function function, Run run) const;

    RegisterTable map_;
    std::vector<Item> items_;  // by position
    bool anyPending_ = false;
};

}  // namespace velmora::modbus
