#include "desktop/designer/model/notify_center.h"

#include <algorithm>
#include <utility>

namespace velmora {

TNotifyLink::~TNotifyLink() {
    if (center_ != nullptr) center_->RemoveLink(*this);
}

void TNotifyLink::DoNotify(DesignEvent code, const TDesignNotifyRec& data) const {
    // A copy, since the handler may destroy this link.
    if (const auto handler = OnNotify) handler(code, data);
}

void TNotifyCenter::AddLink(TNotifyLink& link) {
    if (link.center_ == this) return;
    if (link.center_ != nullptr) link.center_->RemoveLink(link);
    links_.push_back({++lastSerial_, &link});
    link.center_ = this;
}

void TNotifyCenter::RemoveLink(TNotifyLink& link) {
    if (link.center_ != this) return;
    links_.erase(std::ranges::find(links_, &link, &Registration::link));
    link.center_ = nullptr;
}

void TNotifyCenter::Clear() {
    for (const Registration& registration : links_) registration.link->center_ = nullptr;
    links_.clear();
}

void TNotifyCenter::Broadcast(int channel, DesignEvent code, const TDesignNotifyRec& data) {
    const std::vector<Registration> atStart = links_;
    for (const auto& [serial, link] : atStart) {
        const bool stillRegistered = std::ranges::binary_search(links_, serial, {}, &Registration::serial);
        if (stillRegistered && (channel == kEveryChannel || link->Channel == channel)) link->DoNotify(code, data);
    }
}

TNotifyCenter& GetNotifyCenter() {
    static TNotifyCenter center;
    return center;
}

int NewNotifyChannel() {
    static int lastChannel = 0;
    return ++lastChannel;
}

void NotifyDesignEvent(int channel, DesignEvent code, TComponent* component, IVelDesigner* designer, TObject* sender,
                       Variant value) {
    GetNotifyCenter().Broadcast(channel, code, {component, designer, sender, std::move(value)});
}

}  // namespace velmora
