// iecslaveprobe: an IEC 60870-5 station whose objects are kept by hand. It refuses every command.
#include <algorithm>
#include <mutex>

#include "core/time/date_time.h"
#include "drivers/field/iec60870/types.h"
#include "drivers/field/iecslave/iecslave.h"
#include "platform/os/random.h"
#include "tools/probes/iec60870/line_dialogue.h"

namespace velmora::probe {
namespace {

using namespace iec60870;

constexpr IecRole kStation{.isMaster = false,
                           .highestCommonAddress = 255,
                           .checkOptions = Iec870sCheckLineOptions,
                           .createLine = Iec870sCreateLine,
                           .deleteLine = Iec870sDeleteLine,
                           .setOptions = Iec870sSetLineOptions,
                           .createDevice = Iec870sCreateDevice};

constexpr std::size_t kMostObjects = 1024;
constexpr int kHighestType = 40;
constexpr std::int32_t kChanged = 1;  // in an object's status, until the driver has collected it

// Only the dialogue adds and removes objects, so it looks for them without the lock.
class ObjectTable {
public:
    void Add(int commonAddress) {
        if (objects_.size() == kMostObjects) AbortCommand("Too many objects (%d)\n", kMostObjects);
        if (AskAddress() != objects_.end()) AbortCommand("Object address %d already exists\n", lastAddress_);
        const int typeId = AskWithin("object type", 1, kHighestType, "invalid object type");
        const double value = AskReal("object value", {});

        const std::scoped_lock lock{mutex_};
        objects_.push_back({typeId, commonAddress, lastAddress_, DtGetUtcTime(), value, kChanged});
    }

    void Delete() {
        const auto object = AskExisting();
        const std::scoped_lock lock{mutex_};
        objects_.erase(object);
    }

    void ChangeValue() {
        AskExisting();
        ChangeLast(AskReal("object value", "0"));
    }

    // The object whose address was typed last, if it exists.
    void ChangeLast(double value) {
        const std::scoped_lock lock{mutex_};
        if (const auto object = FindLast(); object != objects_.end()) {
            object->value = value;
            object->status = kChanged;
        }
    }

    void Collect(int typeId, int address, IecObjects& wanted) {
        const std::scoped_lock lock{mutex_};
        for (IecInfoObject& object : objects_) {
            if (typeId == kIecNewData && object.status == kChanged) {
                wanted.push_back(object);
                object.status = 0;
            } else if (typeId == kInterrogation ||
                       (typeId == kRead && address != 0 && address == object.objectAddress)) {
                wanted.emplace_back(object).status = 0;
            }
        }
    }

private:
    IecObjects::iterator FindLast() { return std::ranges::find(objects_, lastAddress_, &IecInfoObject::objectAddress); }

    IecObjects::iterator AskAddress() {
        lastAddress_ = AskWithin("object address", 0, kHighestObjectAddress, "invalid object address");
        return FindLast();
    }

    IecObjects::iterator AskExisting() {
        const auto object = AskAddress();
        if (object == objects_.end()) AbortCommand("Object address %d does not exists\n", lastAddress_);
        return object;
    }

    std::mutex mutex_;
    IecObjects objects_;
    int lastAddress_ = 0;
};

int GetObjects(int, int, int, int address, int typeId, int, IecObjects* objects, int* newData, double*, void* table) {
    if (newData) *newData = 0;
    try {
        static_cast<ObjectTable*>(table)->Collect(typeId, address, *objects);
        return static_cast<int>(objects->size());
    } catch (const std::bad_alloc&) {
        const std::string_view asked = typeId == kRead ? "read" : "interrogation";
        Print("ERROR: not enough memory to store %s data\n", typeId == kIecNewData ? "sporadic" : asked);
        return 0;
    }
}

int RefuseCommand(int, int, int cause, int, int, const IecInfoObject&, void*) {
    return cause == kActivation ? -kActivationConfirmed : -kDeactivationConfirmed;
}

void Emulate(ObjectTable& table, const Action& send) {
    Print("Emulating sporadic data, press ESC to cancel...\n");
    const Keyboard keyboard;
    do {
        table.ChangeLast(Rand());
        send();
    } while (!keyboard.EscapePressed(std::chrono::seconds{1}));
}

void RunSlaveProbe() {
    ObjectTable table;
    Iec870sSetGetObjectProc(GetObjects, &table);
    Iec870sSetSetObjectProc(RefuseCommand, nullptr);
    IecLineDialogue line{kStation};
    const Action send = [&] { Iec870sSendNewData(line.Handle(), line.Device()); };
    line.Run({
        {'a', "Add object", [&] { table.Add(line.CommonAddress()); }},
        {'d', "Delete object", [&] { table.Delete(); }},
        {'v', "Change object value", [&] { table.ChangeValue(); }},
        {'s', "Send changed objects", send},
        {'e', "Emulate sporadic data", [&] { Emulate(table, send); }},
    });
}

}  // namespace
}  // namespace velmora::probe

int main() {
    return velmora::probe::RunProbe({velmora::Iec870sSetLogProc}, velmora::probe::RunSlaveProbe);
}
