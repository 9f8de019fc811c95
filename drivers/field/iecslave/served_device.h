// One common address as one master sees it: five transmit queues that the task fills, and the ASDUs made of them.
// It has no lock of its own; see Station.
#pragma once

#include <array>
#include <deque>

#include "drivers/common/callback.h"
#include "drivers/common/line_log.h"
#include "drivers/field/iec60870/asdu.h"
#include "drivers/field/iecslave/iecslave.h"

namespace velmora::iec60870 {

inline constexpr std::array kQueueKinds{IecQueueKind::Request, IecQueueKind::Class1, IecQueueKind::Class2,
                                        IecQueueKind::Sporadic, IecQueueKind::Interrogation};

struct StationProcedures {
    Callback<Iec870sGetObjectProc> getObjects;
    Callback<Iec870sSetObjectProc> setObject;
    Callback<Iec870sFreeObjectProc> freeObjects;
    Callback<Iec870sServingProc> serving;

    bool CanServe(int line) const {
        const auto bound = serving.Get();
        return !bound || bound(line) != 0;
    }
};

// The master that is being served, and the task that serves it.
struct Master {
    int line = 0;
    int connection = 0;
    const LineLog& log;
    const StationProcedures& procedures;
};

// What the link layer of a serial line remembers of a device.
struct SecondaryState {
    struct Answer {
        int function = 0;
        bool accessDemand = false;
        Bytes asdu{};
    };

    bool linkReset = false;
    bool lastFcb = false;
    int lastFunction = 0;
    Answer lastAnswer{};
    // Each until a class 2 request fetches it, in the order they were made: answers to requests at once, and those
    // of commands once the task has decided them. A master that sends more without fetching them is told the link
    // is busy.
    std::deque<Bytes> confirmations{};
    static constexpr std::size_t kMaxConfirmations = 64;
};

class ServedDevice {
public:
    ServedDevice(const Master& master, int address) : master_{master}, address_{address} {}
    ServedDevice(const ServedDevice&) = delete;
    ServedDevice& operator=(const ServedDevice&) = delete;
    ~ServedDevice();

    int Address() const { return address_; }
    const Master& Peer() const { return master_; }
    std::size_t Count(IecQueueKind kind) const { return QueueOf(kind).objects.size(); }
    bool Holds(IecQueueKind kind) const { return Count(kind) != 0; }

    void FlagNewData(IecQueueKind kind) { QueueOf(kind).newData = 1; }

    // These ask the task, and are true when the queue then holds objects. The first does so only for a queue that is
    // empty and flagged, so that data are taken at the moment when they can be sent.
    bool Refill(IecQueueKind kind);
    bool BeginRead(int objectAddress);
    bool BeginInterrogation(int objectAddress, int qualifier);

    // Makes the next ASDU of a queue that holds objects. False when all that was left had to be skipped.
    bool BuildAsdu(IecQueueKind kind, IecFieldSizes sizes, std::size_t room, Bytes& asdu);
    void Clear(IecQueueKind kind);

    int delayMs = 0;  // of the transmission, added to the time of a clock synchronisation
    SecondaryState link;

private:
    struct Queue {
        IecObjects objects;
        std::size_t next = 0;
        int newData = 0;
        double cursor = -1;
        int cause = kSpontaneous;

        bool IsSent() const { return next == objects.size(); }
    };

    Queue& QueueOf(IecQueueKind kind) { return queues_[static_cast<std::size_t>(kind)]; }
    const Queue& QueueOf(IecQueueKind kind) const { return queues_[static_cast<std::size_t>(kind)]; }

    bool Fetch(IecQueueKind kind, int typeId, int objectAddress, int qualifier);
    void SkipUnknownTypes(Queue& queue) const;
    void WriteRun(Queue& queue, IecFieldSizes sizes, std::size_t room, Bytes& asdu) const;
    void Complete(IecQueueKind kind);

    const Master& master_;
    const int address_;
    std::array<Queue, kQueueKinds.size()> queues_;
};

}  // namespace velmora::iec60870
