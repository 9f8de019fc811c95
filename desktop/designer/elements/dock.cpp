#include "desktop/designer/elements/dock.h"

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>
#include <utility>

#include "platform/components/class_builder.h"

namespace velmora {
namespace {

constexpr int kHitAllowance = 4;
constexpr int kMarkAllowance = 2;

}  // namespace

IVelDockTool* DockToolOf(TControl* control) {
    return control != nullptr && !control->IsDestroying() ? FastCast<IVelDockTool>(control) : nullptr;
}

TDockLinks::TDockLinks(TDockLinks&& other) noexcept
    : inside_{std::move(other.inside_)}, heap_{std::move(other.heap_)}, size_{other.size_}, onHeap_{other.onHeap_} {
    other.clear();
}

TDockLinks& TDockLinks::operator=(TDockLinks&& other) noexcept {
    if (this == &other) return *this;
    inside_ = std::move(other.inside_);
    heap_ = std::move(other.heap_);
    size_ = other.size_;
    onHeap_ = other.onHeap_;
    other.clear();
    return *this;
}

const TDockLink& TDockLinks::at(std::size_t index) const {
    if (index >= size_) throw std::out_of_range{"dock link index"};
    return Data()[index];
}

void TDockLinks::push_back(TDockLink link) {
    if (!onHeap_) {
        if (size_ < kInside) {
            inside_[size_++] = std::move(link);
            return;
        }
        heap_.reserve(2 * kInside);
        for (TDockLink& inside : inside_) heap_.push_back(std::exchange(inside, {}));
        onHeap_ = true;
    }
    heap_.push_back(std::move(link));
    size_ = heap_.size();
}

void TDockLinks::erase(std::size_t index) {
    if (onHeap_) {
        heap_.erase(heap_.begin() + static_cast<std::ptrdiff_t>(index));
        size_ = heap_.size();
        return;
    }
    std::move(inside_.begin() + static_cast<std::ptrdiff_t>(index) + 1,
              inside_.begin() + static_cast<std::ptrdiff_t>(size_),
              inside_.begin() + static_cast<std::ptrdiff_t>(index));
    inside_[--size_] = {};
}

void TDockLinks::clear() {
    for (TDockLink& inside : inside_) inside = {};
    heap_.clear();
    size_ = 0;
    onHeap_ = false;
}

VELMORA_DESCRIBE(TVelCustomDock) {}

TVelCustomDock::TVelCustomDock(TControl* owner, int index, TDockKind kind)
    : owner_{owner}, tool_{FastCast<IVelDockTool>(owner)}, index_{index}, kind_{kind} {
    if (tool_ == nullptr) throw EInvalidOperation{"DockOwner must supports IVelDockTool"};
}

TVelCustomDock::TVelCustomDock(TControl& owner, IVelDockTool& tool, int index, TDockKind kind)
    : owner_{&owner}, tool_{&tool}, index_{index}, kind_{kind} {}

TVelCustomDock::~TVelCustomDock() {
    // Freed with its owner and every peer, as the docks of a whole diagram are: nobody is left to unlink or repaint.
    const auto gone = [](const TDockLink& link) { return DockToolOf(link.element.Get()) == nullptr; };
    if (owner_->IsDestroying() && std::ranges::all_of(links_, gone)) return;
    UnlinkAll();
    ClearLinks();
}

TPoint TVelCustomDock::GetPosition() const {
    return tool_->GetDockPoint(index_);
}

TRect TVelCustomDock::GetHitRect() const {
    return TRect::At(GetPosition(), {}).Inflated(kHitAllowance);
}

TRect TVelCustomDock::GetMarkRect() const {
    return TRect::At(GetPosition(), {}).Inflated(kMarkAllowance);
}

int TVelCustomDock::IndexOfLink(const TControl* element, int dockIndex) const {
    for (int i = 0; i < GetLinkCount(); ++i) {
        if (links_[i].element.Get() == element && links_[i].dockIndex == dockIndex) return i;
    }
    return -1;
}

int TVelCustomDock::AddLink(TControl& element, int dockIndex) {
    int index = IndexOfLink(&element, dockIndex);
    if (index < 0) {
        links_.push_back({&element, dockIndex});
        index = GetLinkCount() - 1;
    }
    NotifyElement(&element);
    NotifyElement(owner_);
    return index;
}

void TVelCustomDock::DeleteLink(int index) {
    links_.erase(static_cast<std::size_t>(index));
    NotifyElement(owner_);
}

void TVelCustomDock::RemoveLink(int index) {
    const TDockLink link = links_.at(index);
    UnlinkPeer(link);
    const int present = IndexOfLink(link.element.Get(), link.dockIndex);
    if (present >= 0) DeleteLink(present);
}

void TVelCustomDock::RemoveLinkTo(const TControl* element, int dockIndex) {
    const int index = IndexOfLink(element, dockIndex);
    if (index >= 0) DeleteLink(index);
}

void TVelCustomDock::UnlinkPeer(const TDockLink& link) {
    TControl* const peer = link.element.Get();
    if (IVelDockTool* const tool = DockToolOf(peer)) {
        tool->RemoveLinksTo(*this);
        NotifyElement(peer);
    }
    NotifyElement(owner_);
}

void TVelCustomDock::UnlinkAll() {
    // Walks a copy: a peer that is this dock's own owner takes its links out of this list as it goes. Most docks hold
    // a link or two, so the copy usually lies on the stack.
    constexpr std::size_t kFewLinks = 4;
    std::array<TDockLink, kFewLinks> few;
    std::vector<TDockLink> many;
    std::span<const TDockLink> links;
    if (links_.size() <= few.size()) {
        std::copy(links_.begin(), links_.end(), few.begin());
        links = std::span{few}.first(links_.size());
    } else {
        many.assign(links_.begin(), links_.end());
        links = many;
    }
    for (const TDockLink& link : links) UnlinkPeer(link);
    NotifyElement(owner_);
}

void TVelCustomDock::ClearLinks() {
    const TDockLinks links = std::move(links_);
    links_.clear();
    for (const TDockLink& link : links) NotifyElement(link.element.Get());
    NotifyElement(owner_);
}

void TVelCustomDock::ValidateLinks() {
    const TPoint position = GetPosition();
    for (int i = GetLinkCount() - 1; i >= 0; --i) {
        if (i >= GetLinkCount()) continue;
        bool linkedBack = false;
        if (IVelDockTool* const peer = DockToolOf(links_[i].element.Get())) {
            TDockList found;
            if (peer->FindDocksAt(position, found)) {
                for (const TVelCustomDock* dock : found) {
                    if (dock->IndexOfLink(owner_, index_) >= 0) linkedBack = true;
                }
            }
        }
        if (!linkedBack) RemoveLink(i);
    }
    NotifyElement(owner_);
}

void TVelCustomDock::NotifyElement(TControl* element) const {
    if (IVelDockTool* const tool = DockToolOf(element != nullptr ? element : owner_)) tool->UpdateDocks();
}

}  // namespace velmora
