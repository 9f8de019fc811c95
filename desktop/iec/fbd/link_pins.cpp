#include "desktop/iec/fbd/link_pins.h"

#include "desktop/common/messages/message_boxes.h"
#include "desktop/iec/fbd/data_elements.h"
#include "desktop/iec/fbd/fbd_container.h"
#include "desktop/iec/fbd/line_elements.h"

namespace velmora {
namespace {

// How far from the element the new one stands, and the grid it is put on.
constexpr int kGap = 40;
constexpr int kGrid = 10;
constexpr int kHalfGrid = 5;
constexpr int kBandReach = 4;

// A remainder of half a step or more rounds up; a negative value goes toward zero.
int SnapToGrid(int value) {
    const int snapped = value / kGrid * kGrid;
    return value % kGrid >= kHalfGrid ? snapped + kGrid : snapped;
}

std::vector<FbdPinAt> PinsToLink(TIecExecElement& element, const TLinkPinsRequest& request) {
    std::vector<FbdPinAt> pins;
    if (request.mode == TLinkPinsMode::PinAtPoint) {
        if (const std::optional<FbdPinAt> pin = PinAtPoint(element, request.point)) pins.push_back(*pin);
        return pins;
    }
    for (const auto& [side, count] : {std::pair{FbdPinSide::Input, element.GetInputCount()},
                                      std::pair{FbdPinSide::Output, element.GetOutputCount()}}) {
        for (int pin = 1; pin <= count; ++pin) {
            if (element.IsPinFree(pin, side)) pins.push_back({side, pin});
        }
    }
    return pins;
}

template <class Make>
bool LinkPins(TFbdContainer& diagram, const TLinkPinsRequest& request, std::vector<TControl*>& made, Make make) {
    TIecExecElement& element = *request.element;
    const std::size_t first = made.size();
    try {
        for (const FbdPinAt pin : PinsToLink(element, request)) {
            const TPoint end = element.GetDockPoint(*element.PinToDock(pin.pin, pin.side));
            TIecDataElement& data = make(pin);
            made.push_back(&data);
            const TRect& own = element.OrigSize().OrigRect();
            const TSize size = data.OrigSize().OrigRect().Size();
            const bool input = pin.side == FbdPinSide::Input;
            const int left = input ? own.left - kGap - size.width : own.right + kGap;
            data.SetScale(diagram.GetScale());
            data.SetOrigRect(TRect::At({SnapToGrid(left), SnapToGrid(end.y - size.height / 2)}, size));
            data.CreateDocks();
            data.SetParent(&diagram);

            // The line runs left to right, between the pin's dock and the middle of the new element's near side;
            // a rectangle ends one unit past its right edge, a dock lies on it.
            const TRect& placed = data.OrigSize().OrigRect();
            const TPoint side{input ? placed.right - 1 : placed.left, placed.top + placed.Height() / 2};
            auto* const line = New<TIecLineElement>(&diagram);
            made.push_back(line);
            line->SetScale(diagram.GetScale());
            line->SetOrigRect({});
            line->AssignNodes(input ? std::vector<TPoint>{side, end} : std::vector<TPoint>{end, side}, false);
            line->CreateDocks();
            line->SetParent(&diagram);
        }
        return true;
    } catch (const std::exception& error) {
        while (made.size() > first) {
            made.back()->Free();
            made.pop_back();
        }
        ShowErrorMsg(error.what());
        return false;
    }
}

}  // namespace

std::optional<FbdPinAt> PinAtPoint(TIecPinnedElement& element, TPoint point) {
    const TOriginalSize& size = element.OrigSize();
    const TRect body = size.ScaleRect(element.Face().bodyRect);
    const TPoint origin = size.OrigRect().TopLeft();
    const auto band = [&](FbdPinSide side, int pin) {
        const TPoint end = element.GetDockPoint(*element.PinToDock(pin, side)) - origin;
        const int x = size.ScaleValue(end.x);
        const int y = size.ScaleValue(end.y);
        // The stub from its end to the body, widened up and down only.
        const TRect rect = side == FbdPinSide::Input ? TRect{x, y, body.left, y} : TRect{body.right, y, x, y};
        return rect.Inflated(0, kBandReach);
    };
    for (const auto& [side, count] : {std::pair{FbdPinSide::Input, element.GetInputCount()},
                                      std::pair{FbdPinSide::Output, element.GetOutputCount()}}) {
        for (int pin = 1; pin <= count; ++pin) {
            if (element.PinToDock(pin, side) && band(side, pin).Contains(point)) return FbdPinAt{side, pin};
        }
    }
    return std::nullopt;
}

bool LinkPinsToConstants(TFbdContainer& diagram, const TLinkPinsRequest& request, std::vector<TControl*>& made) {
    return LinkPins(diagram, request, made, [&](FbdPinAt pin) -> TIecDataElement& {
        TIecConstElement* const constant =
            request.named ? New<TIecNamedConstElement>(&diagram) : New<TIecConstElement>(&diagram);
        TTypeClass typeClass = tcNone;
        IecTypeNo typeNo = kNoType;
        if (request.element->GetPinType(pin.pin, pin.side, typeClass, typeNo)) constant->SetTypeNo(typeNo);
        return *constant;
    });
}

bool LinkPinsToVariables(TFbdContainer& diagram, const TLinkPinsRequest& request, std::vector<TControl*>& made) {
    return LinkPins(diagram, request, made,
                    [&](FbdPinAt) -> TIecDataElement& { return *New<TIecVarElement>(&diagram); });
}

}  // namespace velmora
