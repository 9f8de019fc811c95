#include "desktop/common/client/receiver_list.h"

#include "platform/base/exception_handler.h"
#include "platform/base/scope_exit.h"

namespace velmora {

void Receiver::Detach() {
    if (list_) list_->Remove(*this);
}

ReceiverList::~ReceiverList() {
    for (Receiver* receiver : slots_) {
        if (receiver) receiver->list_ = nullptr;
    }
}

void ReceiverList::Add(Receiver& receiver) {
    if (receiver.list_ == this) return;
    receiver.Detach();
    receiver.slot_ = slots_.size();
    slots_.push_back(&receiver);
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
    for (Receiver* const receiver : slots_) {
        if (receiver == nullptr) continue;
        receiver->slot_ = kept;
        slots_[kept++] = receiver;
    }
    slots_.resize(kept);
    empty_ = 0;
}

void ReceiverList::Visit(const std::function<void(Receiver&)>& call) {
    ++visits_;
    const ScopeExit compact{[this] {
        if (--visits_ == 0 && empty_ * 2 >= slots_.size()) Compact();
    }};
    const std::size_t count = slots_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (slots_[i]) RunHandlingExceptions([&] { call(*slots_[i]); });
    }
}

}  // namespace velmora
