#include "runtime/io/testing/stepped_io.h"

#include <algorithm>
#include <cstring>

namespace velmora {
namespace {

SegmentHeader HeaderFor(int rowCapacity) {
    SegmentHeader header = SteppedNode::SmallHeader();
    header.capacity.points = rowCapacity;
    header.capacity.devices = rowCapacity;
    return header;
}

template <class Record>
void Fill(std::span<Record> table, const NodeConfig& config) {
    std::ranges::fill(table, Record{});
    std::size_t number = 0;
    for (const Bytes& row : config.Rows(ConfTableOf<Record>())) std::memcpy(&table[++number], row.data(), row.size());
}

}  // namespace

SteppedIo::SteppedIo(IoProgram program, int rowCapacity) : program_{std::move(program)}, node_{HeaderFor(rowCapacity)} {
    node_.List(program_.inputId, program_.name);
    if (program_.outputId != 0) node_.List(program_.outputId, program_.name);
}

ChildProcess& SteppedIo::Start() {
    CopyRows();
    // The last entry is the last to report ready.
    return node_.Start(program_.outputId != 0 ? program_.outputId : program_.inputId, {program_.name, "-g", "7"});
}

void SteppedIo::Reload() {
    CopyRows();
    node_.Switch(program_.inputId, TableFlags::Points | TableFlags::Devices);
}

void SteppedIo::Cycle() {
    InputTurn();
    if (program_.outputId != 0) OutputTurn();
}

bool SteppedIo::CycleUntil(const std::function<bool()>& condition) {
    return WaitUntil([&] {
        Cycle();
        return condition();
    });
}

std::string SteppedIo::TakeJournal() {
    const std::string all = node_.JournalText();
    return all.substr(std::exchange(journalTaken_, all.size()));
}

std::string SteppedIo::Dump() {
    TakeJournal();
    node_.Send(program_.inputId, TaskEvt::LogCfg);
    if (!WaitUntil([&] { return node_.JournalText().find("End of", journalTaken_) != std::string::npos; })) return {};
    return TakeJournal();
}

void SteppedIo::CopyRows() {
    Fill(node_.Shm().points, config);
    Fill(node_.Shm().devices, config);
}

}  // namespace velmora
