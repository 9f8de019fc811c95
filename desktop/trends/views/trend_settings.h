// Keeps an operator's arrangement of a line trend in an ini-style store: its channels (points, colours, widths,
// markers, ranges) and its layout (scale mode, value scale and legend sizes, legend columns, zoom and position).
// Also the short lists and samples of line widths, marker types and sizes that tool bars and dialogs offer.
#pragma once

#include <string>
#include <string_view>

#include "desktop/trends/views/trend_channels.h"
#include "platform/base/ini_file.h"
#include "platform/base/string_list.h"
#include "platform/controls/geometry.h"

namespace velmora {

class TCanvas;
class TLineTrendView;

// "P\N", or N alone for an empty prefix.
std::string SectionName(std::string_view prefix, std::string_view name);

void SaveTrendChannels(TCustomIniFile& ini, TLineTrendView& view, std::string_view prefix);
void LoadTrendChannels(const TCustomIniFile& ini, TLineTrendView& view, std::string_view prefix);
void SaveTrendViewSettings(TCustomIniFile& ini, TLineTrendView& view, std::string_view prefix);
void LoadTrendViewSettings(const TCustomIniFile& ini, TLineTrendView& view, std::string_view prefix);

int FillLineWidths(TStringList& strings);
int FillMarkerTypes(TStringList& strings, bool withNone);
int FillMarkerSizes(TStringList& strings);
int LineWidthOfIndex(int index);
int IndexOfLineWidth(int width);
TChannelMarkerType MarkerTypeOfIndex(int index);
int IndexOfMarkerType(TChannelMarkerType type);
int MarkerSizeOfIndex(int index);
int IndexOfMarkerSize(int size);

// A colour dialog with the custom colours shown; true and the colour on OK.
bool ChooseColor(TColor& color);
void DrawLineSample(TCanvas& canvas, const TRect& rect, int width, std::string_view text);
void DrawMarkerSample(TCanvas& canvas, const TRect& rect, TChannelMarkerType type, std::string_view text, int size);
// A channel's marker centred on a point, half `half` wide, outlined with `outline` pixels; `smooth` draws its slanted
// and round edges anti-aliased.
void DrawTrendMarker(TCanvas& canvas, TChannelMarkerType type, TPoint point, int half, TColor color, TColor fill,
                     int outline = 1, bool smooth = false);

}  // namespace velmora
