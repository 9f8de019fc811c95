// Whatever an engineer can build from the catalogue's templates, with their defaults, the family's task must accept.
#include <gmock/gmock.h>

#include "platform/os/cp1251.h"
#include "runtime/io/frame/chain_matcher.h"
#include "runtime/io/testing/stepped_io.h"
#include "server/sql/device_catalogue.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using testing::ContainsRegex;
using testing::Not;

// The family is every template whose TASK_ID is the program's first, with all that can stand above and below it.
struct Family {
    IoProgram program;
    std::string options = {};  // put before those of its first template, to keep the task off real hardware
};

const Family kFamilies[] = {
    {{"signalgen", 19}},     {{"modbusio", 34, 35}},  {{"modbusgate", 39}},
    {{"framegate", 3}},      {{"iecgate", 76}},       {{"iecio", 80, 81}},
    {{"velda3gate", 42}},    {{"velda4io", 72, 73}},  {{"optilogicio", 84, 85}, "ModbusGateway=1"},
    {{"gascalcio", 53}},     {{"heatcalcio", 27}},    {{"snmpio", 51, 69}},
    {{"upsio", 17, 68}},     {{"smsio", 30, 31}},     {{"smsgate", 32}},
    {{"alarmcidio", 78}},    {{"diagio", 18}},        {{"isomonitorio", 88}},
    {{"dimetixio", 62, 63}}, {{"energometerio", 79}}, {{"sharedmemio", 25, 26}},
    {{"nmeaio", 44}},        {{"superflo21io", 64}},  {{"superflo2eio", 47}},
    {{"pschmeterio", 52}},   {{"mercuryio", 54}},     {{"isolinkio", 70, 71}},
    {{"fileio", 20}},        {{"kmunitio", 5, 6}},    {{"kmbusio", 45, 46}},
};

using Chain = std::vector<int>;  // of ADDR_IDs, from the top

const DeviceTemplate& Template(int id) {
    return BuiltInCatalogue().at(id);
}

void CollectFrom(Chain chain, std::vector<Chain>& chains) {
    chains.push_back(chain);
    const int parent = chain.back();
    chain.push_back(0);
    for (const auto& [id, child] : BuiltInCatalogue()) {
        if (!child.parents.contains(parent)) continue;
        chain.back() = id;
        CollectFrom(chain, chains);
    }
}

void CollectThrough(const Chain& chain, std::vector<Chain>& chains) {
    const std::set<int>& parents = Template(chain.front()).parents;
    if (parents.empty()) CollectFrom(chain, chains);
    for (const int parent : parents) {
        Chain longer = chain;
        longer.insert(longer.begin(), parent);
        CollectThrough(longer, chains);
    }
}

class Catalogue : public testing::TestWithParam<Family> {
protected:
    static std::vector<Chain> Chains() {
        std::vector<Chain> chains;
        for (const auto& [id, device] : BuiltInCatalogue()) {
            if (Starts(device)) CollectThrough({id}, chains);
        }
        return chains;
    }

    static bool Starts(const DeviceTemplate& device) { return device.Integer("TASK_ID") == GetParam().program.inputId; }

    // Makes the chain the whole configuration, and returns its last device.
    DeviceRecord& Build(const Chain& chain) {
        io.config = NodeConfig{};
        DeviceRecord* last = nullptr;
        for (const int id : chain) last = &AddDevice(Template(id), last ? last->deviceNo : 0);
        return *last;
    }

    DeviceRecord& AddDevice(const DeviceTemplate& from, int parentNo) {
        DeviceRecord& device = io.config.Add<DeviceRecord>();
        device.nodeNo = SteppedNode::kOwnNode;
        device.parentNo = parentNo;
        device.ieType = static_cast<DeviceGroup>(from.Integer("IE_TYPE"));
        device.ioType = static_cast<IoType>(from.Integer("IO_TYPE"));
        device.daType = static_cast<TBasicType>(from.Integer("DA_TYPE"));
        device.hwType = from.Integer("HW_TYPE");
        device.nIndex = from.Integer("N_INDEX");
        device.sIndex = device.hwType == kHwSerialPort ? port.Path() : from.Text("S_INDEX");
        device.options = (Starts(from) ? GetParam().options + "\r\n" : "") + from.Text("OPTIONS");
        device.irMin = from.columns.at("IR_MIN").AsDouble();
        device.irMax = from.columns.at("IR_MAX").AsDouble();
        return device;
    }

    void ExpectLinked(const Chain& chain, IoType direction, const std::string& counted) {
        DeviceRecord& device = Build(chain);
        PointRecord& point = io.config.AddPoint("Point");
        point.ioType = direction;
        if (direction == IoType::Output) {
            device.pointNo = point.pointNo;
        } else {
            point.deviceNo = device.deviceNo;
        }
        io.Reload();
        const std::string journal = ToUtf8(io.TakeJournal());
        EXPECT_THAT(journal, ContainsRegex("SHM [Uu]pdate: .*" + counted + " 1[,\n]")) << testing::PrintToString(chain);
        EXPECT_THAT(journal, Not(ContainsRegex("disabled:|invalid|Intersection"))) << testing::PrintToString(chain);
        ++linked;
    }

    Pty port;
    SteppedIo io{GetParam().program};
    int linked = 0;
};

TEST_P(Catalogue, EveryDefaultChainIsLinkedByItsTask) {
    io.Start();
    io.TakeJournal();
    for (const Chain& chain : Chains()) {
        const DeviceTemplate& last = Template(chain.back());
        const auto direction = static_cast<IoType>(last.Integer("IO_TYPE"));
        if (direction == IoType::Input) ExpectLinked(chain, direction, "input points");
        if (direction == IoType::Output) ExpectLinked(chain, direction, "output( points:)?");
        if (last.Integer("IO_DIAG") != 0) ExpectLinked(chain, IoType::Diagnostic, "diagnostic");
    }
    EXPECT_GT(linked, 0);
}

INSTANTIATE_TEST_SUITE_P(Family, Catalogue, testing::ValuesIn(kFamilies),
                         [](const auto& info) { return info.param.program.name; });

}  // namespace
}  // namespace velmora
