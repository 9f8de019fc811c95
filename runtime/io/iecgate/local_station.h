// A station that the node plays: the image of the objects that it serves, ready to be sent, and its commands.
// A point is converted once, when it changes, however many masters ask. The image is guarded by the task's points
// lock, and the commands and the selection by its command lock.
#pragma once

#include <map>
#include <vector>

#include "drivers/field/iecslave/iecslave.h"
#include "runtime/io/frame/link_table.h"
#include "runtime/io/frame/server_queues.h"
#include "runtime/io/iec60870/station_chain.h"

namespace velmora::iec60870 {

// The requests that an object answers. Groups 1 to 16 are the low bits.
enum class Transmit : std::uint32_t {
    Class1 = 1 << 16,
    Class2 = 1 << 17,
    Station = 1 << 18,
    Spontaneous = 1 << 19,
    Read = 1 << 20,
};
VELMORA_FLAGS(Transmit);

constexpr Transmit TransmitOfGroup(int group) {
    return group >= 1 && group <= kLastGroup ? static_cast<Transmit>(1U << (group - 1)) : Transmit::Station;
}

class LocalStation;

struct LocalAddress {
    std::string_view lineName;
    LocalStation* station = nullptr;
    int typeId = 0;
    int objectAddress = 0;
    int group = 0;
    bool impulse = false;
    std::size_t place = 0;  // in the station's image
    double lastRaw = 0;     // sent or received

    bool IsCommand() const { return IsProcessCommand(typeId); }
};

using LocalLink = AddressedLink<LocalAddress>;

// What a master has sent, and where the log says it came from.
struct MasterCommand {
    std::string_view master;
    int cause = 0;
    int qualifier = 0;
    bool select = false;
    IecInfoObject object;
};

class LocalStation : public StationBase {
public:
    // Of a point's links to this station only the first can be commanded.
    void Attach(LocalLink& link, bool firstOfPoint);

    // `packetNo` is that of a POINTS packet that is not older than the value.
    void Store(LocalLink& link, const PointRuntime& point, double packetNo);

    // Both add objects that have had a value: those with the flag that changed after a packet, or those of one point.
    void Collect(Transmit flag, double after, IecObjects& objects) const;
    void CollectReadable(int pointNo, IecObjects& objects) const;
    std::optional<int> PointAt(int objectAddress) const;

    // Returns the cause of the confirmation, negated for a refusal. A command that is obeyed adds what it sends to
    // `orders`: then the cause holds only if every one is taken, and is negated otherwise.
    int Obey(const MasterCommand& command, std::vector<DirectCommand>& orders);

    void Dump() const;

private:
    struct Served {
        IecInfoObject object;
        double packetNo = kNoPacket;  // none before its first value
        FlagSet<Transmit> flags;
        const LocalLink* link = nullptr;
    };

    using CommandKey = std::pair<int, int>;  // object address and type

    int SetClock(const MasterCommand& command, std::vector<DirectCommand>& orders) const;
    int Select(const MasterCommand& command);
    int Execute(const MasterCommand& command, std::vector<DirectCommand>& orders);
    bool UseSelection(const MasterCommand& command);
    void DropSelection(std::string_view master);
    std::span<LocalLink* const> Targets(const MasterCommand& command) const;

    std::vector<Served> served_;
    std::map<CommandKey, std::vector<LocalLink*>> commanded_;
    std::optional<IecInfoObject> selection_;
};

}  // namespace velmora::iec60870
