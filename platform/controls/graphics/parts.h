// The pieces that controls are drawn from: edges, buttons, checks, arrows and sliders, classic or themed.
// None of these functions changes the canvas's pen, brush or font.
#pragma once

#include "platform/base/enum_set.h"
#include "platform/components/values/color.h"
#include "platform/controls/geometry.h"

namespace velmora {

class TCanvas;

VELMORA_ENUM(TBevelEdge, beLeft, beTop, beRight, beBottom);
using TBevelEdges = EnumSet<TBevelEdge>;
inline constexpr TBevelEdges kAllEdges{TBevelEdge::beLeft, TBevelEdge::beTop, TBevelEdge::beRight,
                                       TBevelEdge::beBottom};

// The first four are one pixel wide, the rest two.
enum class TEdge { RaisedOuter, RaisedInner, SunkenOuter, SunkenInner, Raised, Sunken, Etched, Bump };

// Both return what is left inside.
TRect DrawEdge(TCanvas& canvas, const TRect& rect, TEdge edge, TBevelEdges sides = kAllEdges);
TRect Frame3D(TCanvas& canvas, const TRect& rect, TColor topLeft, TColor bottomRight, int width = 1,
              TBevelEdges sides = kAllEdges);

enum class TDirection { Up, Down, Left, Right };

// A solid triangle of that many rows, in the middle of the rectangle.
void DrawArrow(TCanvas& canvas, const TRect& rect, TDirection direction, TColor color, int rows = 4);

enum class TPart {
    PushButton,
    ToolButton,  // flat unless hot, pressed or checked
    CheckBox,
    RadioButton,
    ArrowUp,  // the four arrow buttons serve spinners, scroll bars and drop-downs
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    SliderTrack,
    SliderThumb,
    ScrollTrack,
    ScrollThumb,
    EditFrame,  // two pixels wide; the inside is left alone
    GroupFrame,
    HeaderSection,
    Tab,
    TabPane,
};

enum class TPartState { Disabled, Hot, Pressed, Checked, Grayed, Focused, Default, Flat, Vertical };
using TPartStates = EnumSet<TPartState>;

enum class TLook { Classic, Themed };

// Whether the application draws with a theme: false without a display, or when switched off.
bool ThemesEnabled();
void SetThemesEnabled(bool enabled);
inline TLook DefaultLook() {
    return ThemesEnabled() ? TLook::Themed : TLook::Classic;
}

void DrawPart(TCanvas& canvas, TPart part, const TRect& rect, TPartStates states = {}, TLook look = DefaultLook());

}  // namespace velmora
