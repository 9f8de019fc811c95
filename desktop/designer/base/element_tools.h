// The contracts between elements and the designer. An element offers what it can do by deriving from these
// interfaces; the designer asks with dynamic_cast (ToolOf) and never owns what it gets. Each keeps the identifier
// under which other modules know it.
#pragma once

#include <any>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "desktop/designer/base/design_types.h"
#include "platform/base/object.h"
#include "platform/components/values/cursor.h"
#include "platform/controls/geometry.h"

namespace velmora {

class TComponent;
class TElementFontParams;
class TStringList;
class TVelCustomDock;
struct TPendingDockLink;

// The parameters that verbs and dialogs read and write without knowing the element's class; one bit each.
using TElementParamKinds = std::int64_t;
namespace param_kind {
inline constexpr TElementParamKinds kAnimation = 1;
inline constexpr TElementParamKinds kText = 2;           // std::string
inline constexpr TElementParamKinds kTextAlignment = 4;  // TPlace
inline constexpr TElementParamKinds kImage = 8;
inline constexpr TElementParamKinds kPressedImage = 16;
inline constexpr TElementParamKinds kLine = 32;   // TElementLineParams
inline constexpr TElementParamKinds kFill = 64;   // TElementFillParams
inline constexpr TElementParamKinds kFont = 128;  // TFont*, read into or taken from
inline constexpr TElementParamKinds kInsertNode = 256;
inline constexpr TElementParamKinds kContinueLine = 512;
inline constexpr TElementParamKinds kContinueTube = 1024;
inline constexpr TElementParamKinds kColorZones = 2048;
inline constexpr TElementParamKinds kTubeParams = 4096;
inline constexpr TElementParamKinds kTrendChannels = 8192;
inline constexpr TElementParamKinds kChannelGrouping = 16384;
inline constexpr TElementParamKinds kMenuEditor = 32768;
inline constexpr TElementParamKinds kCurrentValue = 65536;
inline constexpr TElementParamKinds kPressedCondition = 131072;
inline constexpr TElementParamKinds kMinimumValue = 262144;
inline constexpr TElementParamKinds kMaximumValue = 524288;
inline constexpr TElementParamKinds kCheckedCondition = 1048576;
inline constexpr TElementParamKinds kEnabledCondition = 2097152;
inline constexpr TElementParamKinds kSound = 4194304;
inline constexpr TElementParamKinds kPlaybackCondition = 8388608;
inline constexpr TElementParamKinds kPlayAndStop = 16777216;
inline constexpr TElementParamKinds kAddPage = 0x4000000;
inline constexpr TElementParamKinds kNextPage = 0x8000000;
inline constexpr TElementParamKinds kPreviousPage = 0x10000000;
}  // namespace param_kind

// The sides that selection marks let the user drag.
enum TSideBit : std::uint8_t { kSideLeft = 1, kSideTop = 2, kSideRight = 4, kSideBottom = 8, kAllSides = 15 };

template <class Tool, class Object>
Tool* ToolOf(Object* object) {
    return FastCast<Tool>(object);
}

class IVelScaleTool {
public:
    static constexpr std::string_view kIid = "{93A8A296-A010-4327-BA48-01BC1F2B3E8E}";
    virtual ~IVelScaleTool() = default;

    virtual TRect GetOrigRect() = 0;
    virtual TElementFontParams* GetOrigFont() = 0;
    virtual double GetScale() = 0;
    virtual void SetOrigRect(const TRect& rect) = 0;
    virtual void SetDefaultRect(const TRect& rect, bool alsoOrig) = 0;
    virtual void SetOrigFont(TElementFontParams* font) = 0;
    virtual void SetScale(double value) = 0;
    virtual void UpdateScale() = 0;
};

class IVelParamsTool {
public:
    static constexpr std::string_view kIid = "{24088DA6-21A2-4784-AB0C-528102234801}";
    virtual ~IVelParamsTool() = default;

    virtual TElementParamKinds GetParamKinds() = 0;
    virtual TElementParamKinds GetParamKinds2() = 0;
    // `value` holds what the kind says; a kind that the element does not know answers false.
    virtual bool GetParam(std::any& value, TElementParamKinds kind) = 0;
    virtual bool SetParam(const std::any& value, TElementParamKinds kind) = 0;
};

class IVelDesignTool {
public:
    static constexpr std::string_view kIid = "{46CCB7C6-55BC-4383-A7D5-177848FFEBE2}";
    virtual ~IVelDesignTool() = default;

    // Points in the element's client coordinates, rectangles in its parent's.
    virtual bool IsTransparentAt(TPoint point) = 0;
    virtual bool HitTest(TPoint point) = 0;
    virtual bool HitTestRect(const TRect& rect) = 0;
    virtual void SetDesignState(bool value, bool setChildren) = 0;
    virtual void ResolveContextMenu(std::string_view name, TComponent* component) = 0;
    virtual bool GetContextMenuNames(TStringList& names) = 0;
    // Right after the designer made and named a new element.
    virtual void InitNewElement() = 0;
    virtual bool GetSelected() = 0;
    virtual void SetSelected(bool value) = 0;
    // The host editor can open what the element stands for.
    virtual bool CanOpen() = 0;
    virtual int GetDesignValue() = 0;
    // Which point of an element made by a click lies at the click.
    virtual TPlace GetInsertPlace() = 0;
    virtual std::uint8_t GetSizeableSides() = 0;
};

class IVelSmoothEdgesTool {
public:
    static constexpr std::string_view kIid = "{6EDB7E0A-D173-484B-8D08-C595CB61056F}";
    virtual ~IVelSmoothEdgesTool() = default;

    virtual bool GetSmoothEdges() = 0;
};

class IElementHint {
public:
    static constexpr std::string_view kIid = "{7E504936-50D6-412A-9988-3AA682751F16}";
    virtual ~IElementHint() = default;

    virtual void AddHint(TStringList& lines) = 0;
};

class IVelFlipTool {
public:
    virtual ~IVelFlipTool() = default;

    virtual bool CanFlip(TFlipType flip) = 0;
    virtual bool CanRotate(TRotateType rotate) = 0;
    virtual void Flip(TFlipType flip) = 0;
    virtual void Rotate(TRotateType rotate) = 0;
};

// A node's new place, for SetNodePositions.
struct TNodePosition {
    int index = 0;
    int x = 0;
    int y = 0;
};

// The nodes of a polyline element, in its own design units.
class IVelNodeTool {
public:
    virtual ~IVelNodeTool() = default;

    virtual void AddNode(int x, int y) = 0;
    virtual void AssignNodes(std::span<const TPoint> points, bool reverse) = 0;
    virtual void ClearNodes() = 0;
    virtual void DeleteNode(int index) = 0;
    virtual void DeleteNodeList(std::span<const int> indexes) = 0;
    virtual bool TryGetNode(int index, TPoint& point) = 0;
    virtual TCursor GetNodeCursor(TPoint point) = 0;
    virtual TColor GetLineColor() = 0;
    virtual int GetMinNodeCount() = 0;
    virtual TPoint GetNode(int index) = 0;
    virtual bool FindNodeAt(TPoint point, int& index) = 0;
    virtual TRect GetNodesBounds() = 0;
    virtual bool FindSegmentAt(TPoint point, int& first, int& second) = 0;
    virtual int GetNodeMargin() = 0;
    virtual void InsertNode(int index, int x, int y) = 0;
    virtual bool IsClosed() = 0;
    virtual void SetNode(int index, int dx, int dy) = 0;
    virtual void MoveBy(int dx, int dy) = 0;
    virtual void MoveNodes(std::span<const int> indexes, int dx, int dy) = 0;
    virtual int GetNodeCount() = 0;
    virtual void SelectAllNodes(bool value) = 0;
    // Mode 0 selects only the nodes inside; any other adds them to the selection.
    virtual bool SelectNodesInRect(const TRect& rect, int mode) = 0;
    virtual bool IsSelectedSegmentAt(TPoint point, int& first, int& second) = 0;
    virtual int GetSelectedNodeCount() = 0;
    virtual bool IsNodeSelected(int index) = 0;
    virtual bool ToggleNodeSelection(int index, int& selectedCount) = 0;
    virtual void MoveSelectedNodes(int dx, int dy) = 0;
    virtual void SetNodeSelected(int index, bool value, bool clearOthers) = 0;
    virtual void SetLineColorTool(TColor color) = 0;
    virtual void SetNodePositions(std::span<const TNodePosition> items) = 0;
    virtual void SetNodeXY(int index, int x, int y) = 0;
    virtual void SetNodePoint(int index, TPoint point) = 0;
    virtual void FitNodesToRect(const TRect& rect) = 0;
};

using TDockList = std::vector<TVelCustomDock*>;
using TControlCandidates = std::vector<class TControl*>;

// Points at which elements connect. Positions are in the parent's design units.
class IVelDockTool {
public:
    static constexpr std::string_view kIid = "{7E75B345-03D6-4D75-973D-310419F860F2}";
    virtual ~IVelDockTool() = default;

    virtual bool TryLinkDock(int dockIndex, TVelCustomDock& other) = 0;
    virtual void RemoveLinksTo(TVelCustomDock& other) = 0;
    virtual void UnlinkAllDocks() = 0;
    // By list position.
    virtual TVelCustomDock* GetDock(int position) = 0;
    virtual int GetDockCount() = 0;
    virtual TPoint GetDockPoint(int dockIndex) = 0;
    virtual bool FindDocksAt(TPoint point, TDockList& docks) = 0;
    virtual std::vector<TPendingDockLink>& GetPendingLinks() = 0;
    virtual void CreateDocks() = 0;
    virtual void UpdateDocks() = 0;
    // `point` in the parent's pixels.
    virtual bool DockAt(TPoint point, bool mode) = 0;
    virtual bool HasDockAt(TPoint point) = 0;
    // Null candidates mean all the parent's controls.
    virtual void SetDockLink(TVelCustomDock& dock, bool link, const TControlCandidates* candidates) = 0;
    virtual void SetAllDockLinks(bool link, const TControlCandidates* candidates) = 0;
    virtual void FollowDock(TVelCustomDock& dock) = 0;
};

// What the parent tells its elements, in place of messages.
class IElementParentNotices {
public:
    virtual ~IElementParentNotices() = default;

    // Take the parent's original font if UseParentFont is on.
    virtual void ParentOrigFontChanged() = 0;
    // Take the parent's SmoothEdges if ParentSmoothEdges is on.
    virtual void ParentSmoothEdgesChanged() = 0;
};

}  // namespace velmora
