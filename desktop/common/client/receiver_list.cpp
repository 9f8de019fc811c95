#include "desktop/common/client/receiver_list.h"

#include <algorithm>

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
    slots_.push_back(&receiver);
    receiver.list_ = this;
}

void ReceiverList::Remove(Receiver& receiver) {
    if (receiver.list_ != this) return;
    receiver.list_ = nullptr;
    *std::ranges::find(slots_, &receiver) = nullptr;
    if (visits_ == 0) std::erase(slots_, nullptr);
}

void ReceiverList::Visit(const std::function<void(Receiver&)>& call) {
    ++visits_;
    const ScopeExit compact{[this] {
        if (--visits_ == 0) std::erase(slots_, nullptr);
    }};
    const std::size_t count = slots_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (slots_[i]) RunHandlingExceptions([&] { call(*slots_[i]); });
    }
}

}  // namespace velmora
