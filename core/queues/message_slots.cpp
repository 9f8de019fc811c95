#include "core/queues/message_slots.h"

#include <algorithm>
#include <vector>

#include "core/queues/publish.h"

namespace velmora {

void PublishState(MqSlot& slot, MqSlotState state) {
    PublishBarrier();
    slot.state = state;
    PublishBarrier();
}

MessageSlots::MessageSlots(MqHeader& header)
    : header_{header}, slots_{reinterpret_cast<MqSlot*>(&header + 1), static_cast<std::size_t>(header.capacity)} {}

MqSlot* MessageSlots::At(int index) const {
    return index >= 0 && index < std::ssize(slots_) ? &slots_[static_cast<std::size_t>(index)] : nullptr;
}

std::span<std::byte> MessageSlots::Payload(const MqSlot& slot) const {
    const auto size = static_cast<std::size_t>(header_.payloadSize);
    auto* payloads = reinterpret_cast<std::byte*>(slots_.data() + slots_.size());
    return {payloads + static_cast<std::size_t>(slot.index) * size, size};
}

void MessageSlots::Enqueue(MqSlot& slot) {
    PublishState(slot, MqSlotState::Queued);
    Remove(header_.free, slot);
    Append(header_.used, slot);
}

void MessageSlots::Free(MqSlot& slot) {
    slot.replyBy = 0;  // for a sender that does not set it
    PublishState(slot, MqSlotState::Free);
    Remove(header_.used, slot);
    Append(header_.free, slot);
}

void MessageSlots::RebuildLists() {
    header_.free = header_.used = {.first = kMqNoSlot, .last = kMqNoSlot};
    std::vector<MqSlot*> used;
    for (MqSlot& slot : slots_) {
        slot.index = static_cast<std::int32_t>(&slot - slots_.data());
        if (slot.state == MqSlotState::Free) {
            Append(header_.free, slot);
        } else {
            used.push_back(&slot);
        }
    }
    // By age and not by ID, because IDs wrap.
    const auto age = [this](const MqSlot* slot) { return header_.lastMessageId - slot->messageId; };
    std::ranges::sort(used, std::greater{}, age);
    for (MqSlot* slot : used) Append(header_.used, *slot);
}

void MessageSlots::Append(MqList& list, MqSlot& slot) {
    slot.previous = list.last;
    slot.next = kMqNoSlot;
    if (MqSlot* last = At(list.last)) {
        last->next = slot.index;
    } else {
        list.first = slot.index;
    }
    list.last = slot.index;
    ++list.count;
}

void MessageSlots::Remove(MqList& list, const MqSlot& slot) {
    if (MqSlot* previous = At(slot.previous)) {
        previous->next = slot.next;
    } else {
        list.first = slot.next;
    }
    if (MqSlot* next = At(slot.next)) {
        next->previous = slot.previous;
    } else {
        list.last = slot.previous;
    }
    --list.count;
}

}  // namespace velmora
