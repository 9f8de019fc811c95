// A dock is a point at which an element connects to another: a line end to a pin of a block. Links are symmetric,
// and only docks of different kinds link. The owner numbers its docks from 1 and answers IVelDockTool.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "desktop/designer/base/element_tools.h"
#include "desktop/designer/model/change_component.h"
#include "platform/controls/control.h"

namespace velmora {

enum class TDockKind : std::uint8_t {
    Single = 0,    // holds one link at most: a line end
    Multiple = 1,  // holds any number: a pin or a junction
};

struct TDockLink {
    Ref<TControl> element;
    int dockIndex = 0;
};

// A dock's links in the order they were made. Nearly every dock holds one or two, which live inside the dock; the
// links of a dock that holds more live on the heap.
class TDockLinks {
public:
    TDockLinks() = default;
    TDockLinks(const TDockLinks&) = default;
    TDockLinks& operator=(const TDockLinks&) = default;
    // The list moved from is left empty, as a vector is.
    TDockLinks(TDockLinks&& other) noexcept;
    TDockLinks& operator=(TDockLinks&& other) noexcept;
    ~TDockLinks() = default;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const TDockLink* begin() const { return Data(); }
    const TDockLink* end() const { return Data() + size_; }
    const TDockLink& operator[](std::size_t index) const { return Data()[index]; }
    // Throws std::out_of_range past the end.
    const TDockLink& at(std::size_t index) const;

    void push_back(TDockLink link);
    void erase(std::size_t index);
    void clear();

private:
    static constexpr std::size_t kInside = 2;

    const TDockLink* Data() const { return onHeap_ ? heap_.data() : inside_.data(); }

    std::array<TDockLink, kInside> inside_;
    std::vector<TDockLink> heap_;
    std::size_t size_ = 0;
    bool onHeap_ = false;
};

// A link read from stored text, kept until the peer it names is found.
struct TPendingDockLink {
    static constexpr std::size_t kNameLimit = 255;

    int ownIndex = 0;
    std::string peerName;
    int peerIndex = 0;
    bool operator==(const TPendingDockLink&) const = default;
};

class TVelCustomDock : public TChangePersistent {
    VELMORA_CLASS(TVelCustomDock, TChangePersistent)

    // Throws EInvalidOperation unless the owner answers IVelDockTool.
    TVelCustomDock(TControl* owner, int index, TDockKind kind);
    // For an owner that gives its docking side itself, which spares a cast per dock of a large diagram.
    TVelCustomDock(TControl& owner, IVelDockTool& tool, int index, TDockKind kind);
    ~TVelCustomDock() override;

    TControl& Owner() const { return *owner_; }
    IVelDockTool& OwnerTool() const { return *tool_; }
    int Index() const { return index_; }
    TDockKind Kind() const { return kind_; }
    bool KindDiffers(TDockKind kind) const { return kind != kind_; }

    // In the parent's design units.
    TPoint GetPosition() const;
    // The position ± 4, the area in which another dock lies at this one.
    TRect GetHitRect() const;
    TRect GetMarkRect() const;

    int GetLinkCount() const { return static_cast<int>(links_.size()); }
    const TDockLink& GetLink(int index) const { return links_.at(index); }
    int IndexOfLink(const TControl* element, int dockIndex) const;
    // The index of an equal link if there is one.
    int AddLink(TControl& element, int dockIndex);
    // This side only.
    void DeleteLink(int index);
    // Both sides.
    void RemoveLink(int index);
    void RemoveLinkTo(const TControl* element, int dockIndex);
    void UnlinkPeer(const TDockLink& link);
    // Takes this dock out of every peer; its own records stay.
    void UnlinkAll();
    void ClearLinks();
    // Drops the links whose peer has no dock here that links back.
    void ValidateLinks();
    // Repaints the dock marks of the element, or of the owner.
    void NotifyElement(TControl* element) const;

private:
    TControl* owner_;
    IVelDockTool* tool_;
    int index_;
    TDockKind kind_;
    TDockLinks links_;
};

// The control's docking side; null for none and for a control that is being destroyed.
IVelDockTool* DockToolOf(TControl* control);

}  // namespace velmora
