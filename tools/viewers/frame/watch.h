// The modes that follow a running node: polling records in shared memory, and reading a link queue.
// A watch ends with the administrator, with its reader, or after one pass when the interval is 0.
#pragma once

#include <chrono>
#include <unordered_set>

#include "core/queues/link_queues.h"
#include "tools/viewers/frame/selection.h"

namespace velmora {

using WatchInterval = std::chrono::milliseconds;
constexpr WatchInterval kDefaultWatchInterval{250};

// `pass` prints what is new and returns the text that follows the time in the progress line.
void Watch(const Viewer& viewer, WatchInterval interval, const std::function<std::string()>& pass);

// Shows each record at first, and again whenever it differs from what was last shown.
template <class Read, class Differs, class Show>
void WatchRecords(const Viewer& viewer, const Selection& records, WatchInterval interval, Read read, Differs differs,
                  Show show) {
    std::vector<std::optional<decltype(read(0))>> shown(records.size());
    Watch(viewer, interval, [&] {
        for (std::size_t i = 0; i < records.size(); ++i) {
            const auto present = read(records[i]);
            if (shown[i] && !differs(present, *shown[i])) continue;
            shown[i] = present;
            show(records[i], present);
        }
        return StrPrintf("C %d", viewer.shm.header->cycleNo);
    });
}

// The POINTS or the EVENTS queue.
struct QueueAccess {
    std::string_view name;
    int version;
    decltype(&LinkOpenPointsQueue) open;
    decltype(&LinkGetPointsPacket) nextPacket;
    decltype(&LinkGetPointsData) lastKnown;
};

// `show` gets the bytes of each new packet.
void WatchQueue(const Viewer& viewer, const QueueAccess& access, WatchInterval interval,
                const std::function<void(ByteView packet)>& show);

// One packet with the state of the listed records, or of all when the list is empty.
LinkPacket ReadLastKnown(const Viewer& viewer, const QueueAccess& access, const Selection& listed);

template <class Record>
using RecordVisitor = std::function<void(int number, const Record& record)>;
template <class Record>
using PacketReader = void (*)(std::span<const std::byte> packet, RecordVisitor<Record> visit);

// Shows the records of each new packet that are listed, or all of them when none is.
template <class Record>
void WatchPackedRecords(const Viewer& viewer, const QueueAccess& access, const Selection& listed,
                        WatchInterval interval, PacketReader<Record> read, const RecordVisitor<Record>& show) {
    const std::unordered_set<int> wanted{listed.begin(), listed.end()};
    WatchQueue(viewer, access, interval, [&](ByteView packet) {
        read(packet, [&](int number, const Record& record) {
            if (wanted.empty() || wanted.contains(number)) show(number, record);
        });
    });
}

// Shows the last known state of the listed records, or of all, and how many there were.
template <class Record>
void PrintLastKnownRecords(const Viewer& viewer, const QueueAccess& access, const Selection& listed,
                           PacketReader<Record> read, const RecordVisitor<Record>& show, const TableTexts& texts) {
    std::size_t count = 0;
    read(ReadLastKnown(viewer, access, listed).Bytes(), [&](int number, const Record& record) {
        show(number, record);
        ++count;
    });
    PrintCount(count, texts);
}

}  // namespace velmora
