#include "desktop/common/client/receiver_list.h"

namespace velmora {

void Receiver::Detach() {
    if (list_) list_->Remove(*this);
}

ReceiverList::~ReceiverList() {
    for (Receiver* receiver : slots_) {
        if (receiver) receiver->list_ = nullptr;
    }
}

void ReceiverList::Add(Receiver& receiver, std::int32_t mark) {
    if (receiver.list_ == this) {
        marks_[receiver.slot_] = mark;
        return;
    }
    receiver.Detach();
    receiver.slot_ = slots_.size();
    slots_.push_back(&receiver);
    marks_.push_back(mark);
    receiver.list_ = this;
}

void ReceiverList::Remove(Receiver& receiver) {
    if (receiver.list_ != this) return;
    receiver.list_ = nullptr;
    slots_[receiver.slot_] = nullptr;
    ++empty_;
    if (visits_ == 0 && empty_ * 2 >= slots_.size()) Compact();
}

void ReceiverList::Compact() {
    std::size_t kept = 0;
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
        Receiver* const receiver = slots_[slot];
        if (receiver == nullptr) continue;
        receiver->slot_ = kept;
        marks_[kept] = marks_[slot];
        slots_[kept++] = receiver;
    }
    slots_.resize(kept);
    marks_.resize(kept);
    empty_ = 0;
}

ReceiverList::VisitScope::~VisitScope() {
    if (--list_.visits_ == 0 && list_.empty_ * 2 >= list_.slots_.size()) list_.Compact();
}

void ReceiverList::Visit(const std::function<void(Receiver&)>& call) {
    const VisitScope scope{*this};
    const std::size_t count = slots_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (slots_[i]) RunHandlingExceptions([&] { call(*slots_[i]); });
    }
}

}  // namespace velmora
