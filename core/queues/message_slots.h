// The slots of a message queue and the two lists that index them. The caller holds the queue's mutex.
// A slot counts as used from the store of its state, so the lists can always be rebuilt from the states.
#pragma once

#include <cstddef>
#include <span>

#include "core/records/message_queue_area.h"

namespace velmora {

class MessageSlots {
public:
    static std::int64_t SectionSize(std::int64_t capacity, std::int64_t payloadSize) {
        return std::int64_t{sizeof(MqHeader)} + capacity * (std::int64_t{sizeof(MqSlot)} + payloadSize);
    }

    explicit MessageSlots(MqHeader& header);

    MqSlot* At(int index) const;  // null outside the queue
    std::span<std::byte> Payload(const MqSlot& slot) const;

    // Null when the queue is full. The slot stays free until it is filled and handed to Enqueue.
    MqSlot* FirstFree() const { return At(header_.free.first); }
    void Enqueue(MqSlot& slot);
    void Free(MqSlot& slot);

    void RebuildLists();

    // Both go from the oldest message; `visit` may free the slot that it is given.
    template <class Predicate>
    MqSlot* FindUsed(Predicate matches) const {
        MqSlot* slot = At(header_.used.first);
        while (slot && !matches(*slot)) slot = At(slot->next);
        return slot;
    }

    template <class Visitor>
    void ForEachUsed(Visitor visit) const {
        for (MqSlot* slot = At(header_.used.first); slot;) {
            MqSlot* next = At(slot->next);
            visit(*slot);
            slot = next;
        }
    }

private:
    void Append(MqList& list, MqSlot& slot);
    void Remove(MqList& list, const MqSlot& slot);

    MqHeader& header_;
    std::span<MqSlot> slots_;
};

// Everything stored before is complete when the state shows, and nothing stored after shows before it.
void PublishState(MqSlot& slot, MqSlotState state);

}  // namespace velmora
