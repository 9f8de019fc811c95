#include "drivers/field/iecslave/served_device.h"

#include <unordered_map>

#include "drivers/field/iec60870/asdu_text.h"

namespace velmora::iec60870 {
namespace {

std::string_view NameOf(IecQueueKind kind) {
    constexpr std::string_view kNames[] = {"REQUEST", "CLASS1", "CLASS2", "SPORADIC", "GI/GROUP"};
    return kNames[static_cast<std::size_t>(kind)];
}

bool CanBeSent(int typeId) {
    return typeId == kInterrogation || (IsMonitored(typeId) && TypeOf(typeId).IsCoded());
}

// Keeps a queue that goes out later from carrying an older value than one that has been sent.
void CarryOver(const IecObjects& sent, std::span<IecInfoObject> waiting) {
    std::unordered_map<int, const IecInfoObject*> byAddress{sent.size()};
    for (const IecInfoObject& object : sent) byAddress[object.objectAddress] = &object;

    for (IecInfoObject& object : waiting) {
        const auto found = byAddress.find(object.objectAddress);
        if (found == byAddress.end() || object.typeId == kInterrogation) continue;
        object.time = found->second->time;
        object.value = found->second->value;
        object.status = found->second->status;
    }
}

}  // namespace

ServedDevice::~ServedDevice() {
    for (const IecQueueKind kind : kQueueKinds) Clear(kind);
}

bool ServedDevice::Refill(IecQueueKind kind) {
    if (Holds(kind)) return true;
    return QueueOf(kind).newData != 0 && Fetch(kind, kIecNewData, 0, IecRefillQualifier(kind));
}

bool ServedDevice::BeginRead(int objectAddress) {
    QueueOf(IecQueueKind::Request).cause = kRequested;
    return Fetch(IecQueueKind::Request, kRead, objectAddress, 0);
}

bool ServedDevice::BeginInterrogation(int objectAddress, int qualifier) {
    QueueOf(IecQueueKind::Interrogation).cause = qualifier;
    return Fetch(IecQueueKind::Interrogation, kInterrogation, objectAddress, qualifier);
}

bool ServedDevice::Fetch(IecQueueKind kind, int typeId, int objectAddress, int qualifier) {
    Queue& queue = QueueOf(kind);
    int* newData = typeId == kIecNewData ? &queue.newData : nullptr;
    const auto get = master_.procedures.getObjects.Get();
    const int count = get ? get(master_.line, master_.connection, address_, objectAddress, typeId, qualifier,
                                &queue.objects, newData, &queue.cursor)
                          : 0;
    if (count <= 0) queue.objects.clear();
    if (queue.objects.empty()) return false;

    if (typeId == kInterrogation) {
        for (IecInfoObject& object : queue.objects) object.typeId = UntimedType(object.typeId);
        queue.objects.push_back({.typeId = kInterrogation, .commonAddress = address_, .value = 1.0 * qualifier});
    }
    master_.log.Debug("Put %d objects to %s queue of device %d", queue.objects.size(), NameOf(kind), address_);
    return true;
}

bool ServedDevice::BuildAsdu(IecQueueKind kind, IecFieldSizes sizes, std::size_t room, Bytes& asdu) {
    Queue& queue = QueueOf(kind);
    master_.log.Debug("Processing %s queue of device %d, object %d of %d", NameOf(kind), address_, queue.next + 1,
                      queue.objects.size());
    asdu.clear();
    SkipUnknownTypes(queue);
    if (!queue.IsSent()) WriteRun(queue, sizes, room, asdu);
    if (queue.IsSent()) Complete(kind);
    return !asdu.empty();
}

void ServedDevice::SkipUnknownTypes(Queue& queue) const {
    for (; !queue.IsSent() && !CanBeSent(queue.objects[queue.next].typeId); ++queue.next) {
        const IecInfoObject& object = queue.objects[queue.next];
        master_.log.Rejected("Unknown object type %d, object addr %d, object skipped", object.typeId,
                             object.objectAddress);
    }
}

// The next objects of one type, as many as fit.
void ServedDevice::WriteRun(Queue& queue, IecFieldSizes sizes, std::size_t room, Bytes& asdu) const {
    const IecInfoObject& first = queue.objects[queue.next];
    const TypeInfo& type = TypeOf(first.typeId);
    const DataUnitId head{.typeId = type.id,
                          .cause = type.id == kInterrogation ? kActivationTerminated : queue.cause,
                          .commonAddress = first.commonAddress};
    ByteWriter out{asdu};
    IecWriteDataUnitId(out, head, sizes);

    const auto fitting = static_cast<int>((room - asdu.size()) / (sizes.objectAddress + type.ElementSize()));
    const int most = std::min(fitting, kMostObjectsInAsdu);
    const bool logged = LogEnabled(kLogDebug);
    int count = 0;
    for (; count < most && !queue.IsSent() && queue.objects[queue.next].typeId == type.id; ++count) {
        const IecInfoObject& object = queue.objects[queue.next++];
        const Element element = ElementOf(type, object);
        IecWriteAddress(out, sizes.objectAddress, object.objectAddress);
        WriteElement(out, type, element);
        if (logged) {
            master_.log.Debug("Send %s packet, %s%s", type.mnemonic, AddressText(head, object.objectAddress),
                              ElementText(type, element));
        }
    }
    SetObjectCount(asdu, count);
}

void ServedDevice::Complete(IecQueueKind kind) {
    const IecObjects& sent = QueueOf(kind).objects;
    for (const IecQueueKind later : kQueueKinds) {
        Queue& queue = QueueOf(later);
        if (later > kind && Holds(later) && queue.objects.front().commonAddress == sent.front().commonAddress) {
            CarryOver(sent, std::span{queue.objects}.subspan(queue.next));
        }
    }
    Clear(kind);
    master_.log.Debug("Queue %s of device %d is complete", NameOf(kind), address_);
}

void ServedDevice::Clear(IecQueueKind kind) {
    if (!Holds(kind)) return;
    Queue& queue = QueueOf(kind);
    if (const auto free = master_.procedures.freeObjects.Get()) free(master_.line, master_.connection, &queue.objects);
    queue.objects.clear();
    queue.next = 0;
}

}  // namespace velmora::iec60870
