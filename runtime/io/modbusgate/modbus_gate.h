// The Modbus data server: shows points in the registers of units that the node plays, and makes commands of what
// masters write. Writes arrive on the driver's threads and are handled under the command lock.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <span>
#include <tuple>
#include <vector>

#include "drivers/field/modbusslave/modbusslave.h"
#include "runtime/io/frame/line_set.h"
#include "runtime/io/frame/link_table.h"
#include "runtime/io/frame/server_frame.h"
#include "runtime/io/modbusgate/local_unit.h"

namespace velmora::modbus {

struct SlaveDriver {
    using Line = IoLine<ModbusSlaveLineOptions, LocalUnit, ModbusLineType>;
    static constexpr LineWording kWording{};

    static constexpr auto CreateLine = ModbusSlaveCreateLine;
    static constexpr auto SetLineOptions = ModbusSlaveSetLineOptions;
    static constexpr auto DeleteLine = ModbusSlaveDeleteLine;
    static constexpr auto GetLineState = ModbusSlaveGetLineState;
    static constexpr auto DeleteDevice = ModbusSlaveDeleteDevice;

    static int CreateDevice(const Line& line, const LocalUnit& unit) {
        return ModbusSlaveCreateDevice(line.handle, unit.address);
    }
    static void SetUpDevice(const Line& line, const LocalUnit& unit) { unit.InstallRanges(line.handle, line.name); }
};

class ModbusGate : public ServerFrame {
public:
    explicit ModbusGate(const TaskFrame& frame);
    ~ModbusGate() override;

    void Work(int entry) override;
    void Dump() override;

private:
    using Line = SlaveDriver::Line;

    struct Address {
        const Line* line = nullptr;
        LocalUnit* unit = nullptr;
        RegisterAddress value;
        RegisterPlace place;
        int commandMode = kDirectLevel;
        bool bad = false;  // its point's value is not good
    };

    using Link = AddressedLink<Address>;
    using RegisterKey = std::tuple<const LocalUnit*, TableKind, int>;

    // A master's write, with a coil as the word 0 or 1.
    struct Write {
        std::string client;
        int function = 0;
        TableKind table = TableKind::Coils;
        int first = 0;
        std::vector<std::uint16_t> words;
    };

    void Rebuild() override;
    void Reconcile() override;
    Address Resolve(DeviceChain& chain, RowCache<UnitRow>& unitRows);
    void IndexLinks();
    void LeaveCommandOnlyRegistersToMasters();
    void Serve(int pointNo, const PointRuntime& point);

    static int OnWrite(int line, int client, int unit, int function, int first, int count, ByteView data, void* gate);
    static int OnRequest(int line, int client, ByteView request, std::span<std::byte> reply, void* gate);
    void Renew();
    bool ImagesAreOld() const;
    CommandEnd Accept(int lineHandle, int unitAddress, const Write& write);
    void KeepWhatMastersOwn(int lineHandle, int unitAddress, const Write& write, const std::vector<bool>& taken);
    // The number of registers of the write, from this one on, that a command was made of: 0, 1, or 2 for a pair.
    std::size_t CommandRegister(const LocalUnit& unit, const Write& write, std::size_t item,
                                std::vector<DirectCommand>& orders);

    const ChainMatcher chains_;
    LineSet<SlaveDriver> lines_;
    LinkTable<Address> links_;
    std::multimap<RegisterKey, Link*> commanded_;
    std::vector<std::span<Link* const>> servedByPoint_;
    std::vector<int> servedPoints_;
    double packetNo_ = kNoPacket;
    // The images hold what the queue had at the last turn. Once the turns have begun, an image that no turn has
    // renewed for several of the administrator's cycles is not served: the task that keeps it is held up, and masters
    // would read old values as new.
    using Clock = std::chrono::steady_clock;
    std::atomic<std::int32_t> renewedCycle_ = 0;
    std::atomic<Clock::time_point> renewedAt_{Clock::time_point::max()};
    std::atomic<bool> refusing_ = false;
};

}  // namespace velmora::modbus
