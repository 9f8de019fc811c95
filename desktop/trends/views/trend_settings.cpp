#include "desktop/trends/views/trend_settings.h"

#include <algorithm>

#include "core/format/formats.h"
#include "desktop/trends/views/line_trends.h"
#include "desktop/trends/views/trend_legend.h"
#include "platform/base/number_text.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/services/desktop_services.h"

namespace velmora {
namespace {

constexpr int kLineWidths[] = {1, 2, 3, 4, 5};
constexpr int kMarkerSizes[] = {3, 5, 7, 9, 11};
constexpr int kMarkerTypeCount = 7;

std::string ChannelSection(std::string_view prefix, int index) {
    return SectionName(prefix, "Channels\\" + std::to_string(index));
}

// Positions read the same whatever the user chose: 15.03.2024 14:05:00.
FmtLocaleInfo PositionSettings() {
    FmtLocaleInfo settings = FmtGetLocaleInfo();
    settings.decimalSeparator = '.';
    settings.dateSeparator = '.';
    settings.timeSeparator = ':';
    settings.shortDatePicture = "dd/mm/yyyy";
    settings.longTimePicture = "hh:mm:ss";
    return settings;
}

std::string RealText(double value) {
    return FloatToStr(value);
}

double ReadReal(const TCustomIniFile& ini, std::string_view section, std::string_view key, double fallback) {
    const auto text = ini.FindValue(section, key);
    if (!text) return fallback;
    return TryStrToFloat(*text).value_or(fallback);
}

}  // namespace

std::string SectionName(std::string_view prefix, std::string_view name) {
    if (prefix.empty()) return std::string{name};
    return std::string{prefix} + "\\" + std::string{name};
}

void SaveTrendChannels(TCustomIniFile& ini, TLineTrendView& view, std::string_view prefix) {
    ini.EraseSection(SectionName(prefix, "Channels"));
    TCustomTrendServer* const server = view.TrendServer();
    for (int i = 0; i < view.Channels().Count(); ++i) {
        const TTrendViewChannel& channel = view.Channels()[i];
        TTrendServerChannel* data = nullptr;
        if (server == nullptr || channel.GetValueKind() != TTrendValueKind::tsPoint ||
            !server->TryFindChannel(channel.GetPointId(), data)) {
            continue;
        }
        try {
            const std::string section = ChannelSection(prefix, i);
            ini.WriteInteger(section, "PointId", data->PointId());
            ini.WriteString(section, "PointName", data->PointName());
            ini.WriteString(section, "Description", data->Description());
            ini.WriteInteger(section, "DataType", data->DataType());
            ini.WriteString(section, "EuUnits", data->EuUnits());
            ini.WriteString(section, "EuFormat", data->EuFormat());
            ini.WriteString(section, "EuMin", RealText(data->EuMin()));
            ini.WriteString(section, "EuMax", RealText(data->EuMax()));
            ini.WriteInteger(section, "LineColor", static_cast<std::int32_t>(channel.Color()));
            ini.WriteInteger(section, "LineWidth", channel.LineWidth());
            ini.WriteInteger(section, "MarkerColor", static_cast<std::int32_t>(channel.MarkerFillColor()));
            ini.WriteInteger(section, "MarkerType", static_cast<int>(channel.MarkerType()));
            ini.WriteInteger(section, "MarkerSize", channel.MarkerSize());
            ini.WriteString(section, "UserMin", RealText(channel.UserMin()));
            ini.WriteString(section, "UserMax", RealText(channel.UserMax()));
            ini.WriteInteger(section, "Interpolation", static_cast<int>(channel.Interpolation()));
            // A format of the channel's own is kept; without one the channel shows the point's format.
            if (channel.ValueFormat() != data->EuFormat())
                ini.WriteString(section, "ValueFormat", channel.ValueFormat());
        } catch (const std::exception&) {
            // One channel that cannot be written leaves the others alone.
        }
    }
}

void LoadTrendChannels(const TCustomIniFile& ini, TLineTrendView& view, std::string_view prefix) {
    std::vector<std::string> names = ini.ReadSubSections(SectionName(prefix, "Channels"));
    const auto number = [](const std::string& name) { return TryStrToInt(name).value_or(0); };
    std::ranges::stable_sort(names, {}, number);
    view.Channels().BeginUpdate();
    while (view.Channels().Count() > 0) view.DeleteChannel(view.Channels().Count() - 1);
    view.Channels().EndUpdate();
    TCustomTrendServer* const server = view.TrendServer();
    for (const std::string& name : names) {
        const std::string section = SectionName(prefix, "Channels\\" + name);
        try {
            const std::int32_t pointId = ini.ReadInteger(section, "PointId", 0);
            if (server != nullptr) {
                TTrendServerChannel* data = server->FindChannel(pointId);
                if (data == nullptr) {
                    data = &server->AcquireChannel(pointId, server->DefMaxDataCount());
                    data->Release();  // the view channel below holds it
                }
                // The stored parameters win over those of the server's source.
                data->BeginUpdate();
                data->SetPointId(pointId);
                data->SetPointName(ini.ReadString(section, "PointName", std::to_string(pointId)));
                data->SetDescription(ini.ReadString(section, "Description"));
                data->SetDataType(static_cast<std::int16_t>(ini.ReadInteger(section, "DataType", 3)));
                data->SetEuUnits(ini.ReadString(section, "EuUnits"));
                data->SetEuFormat(ini.ReadString(section, "EuFormat"));
                data->SetEuMin(ReadReal(ini, section, "EuMin", 0));
                data->SetEuMax(ReadReal(ini, section, "EuMax", 100));
                data->EndUpdate();
            }
            if (view.Channels().Count() >= kMaxTrendChannels) continue;
            view.Channels().SetChannelCount(view.Channels().Count() + 1);
            TTrendViewChannel& channel = view.Channels()[view.Channels().Count() - 1];
            try {
                TrendChannelRecord record;
                channel.GetSettings(record);
                record.Kind = TTrendValueKind::tsPoint;
                record.PointId = pointId;
                record.Color = TColor{ini.ReadInteger(section, "LineColor", 255)};
                record.LineWidth = std::max(1, ini.ReadInteger(section, "LineWidth", 1));
                record.MarkerFillColor = TColor{ini.ReadInteger(section, "MarkerColor", 16777215)};
                record.MarkerType = static_cast<TChannelMarkerType>(
                    std::clamp(ini.ReadInteger(section, "MarkerType", 1), 0, kMarkerTypeCount - 1));
                record.MarkerSize = std::max(1, ini.ReadInteger(section, "MarkerSize", kDefaultMarkerSize));
                record.UserMin = ReadReal(ini, section, "UserMin", 0);
                record.UserMax = ReadReal(ini, section, "UserMax", 0);
                record.ScaleMode = TTrendScaleMode::tsmUser;
                record.Interpolation = ini.ReadInteger(section, "Interpolation", 0) == 0
                                           ? TChannelInterpolation::ciNone
                                           : TChannelInterpolation::ciLine;
                record.ValueFormat = ini.ReadString(section, "ValueFormat");
                channel.SetSettings(record);
            } catch (const std::exception&) {
                view.DeleteChannel(view.Channels().Count() - 1);
            }
        } catch (const std::exception&) {
            // One channel that cannot be read leaves the others alone.
        }
    }
}

void SaveTrendViewSettings(TCustomIniFile& ini, TLineTrendView& view, std::string_view prefix) {
    const std::string section{prefix};
    ini.WriteInteger(section, "ScaleMode", static_cast<int>(view.ScaleMode()));
    if (TLineTrendValueScale* const scale = view.LineValueScale()) {
        ini.WriteInteger(section, "ScaleVisible", scale->Visible() ? 1 : 0);
        ini.WriteInteger(section, "ScaleSize", scale->Width());
    }
    if (TTrendLegend2* const legend = view.Legend()) {
        ini.WriteInteger(section, "LegendVisible", legend->Visible() ? 1 : 0);
        ini.WriteInteger(section, "LegendSize", legend->Height());
        ini.WriteString(section, "LegendLayout", legend->Columns().GetWidthsText());
    }
    ini.WriteInteger(section, "Zoom", view.Zoom());
    ini.WriteString(section, "Position", FmtDateTimeToStrEx("c", view.GetPositionTime(), PositionSettings()));
}

void LoadTrendViewSettings(const TCustomIniFile& ini, TLineTrendView& view, std::string_view prefix) {
    const std::string section{prefix};
    view.SetScaleMode(static_cast<TTrendScaleMode>(
        std::clamp(ini.ReadInteger(section, "ScaleMode", static_cast<int>(view.ScaleMode())), 0, 3)));
    if (TLineTrendValueScale* const scale = view.LineValueScale()) {
        scale->SetVisible(ini.ReadInteger(section, "ScaleVisible", scale->Visible() ? 1 : 0) != 0);
        scale->SetWidth(ini.ReadInteger(section, "ScaleSize", scale->Width()));
    }
    if (TTrendLegend2* const legend = view.Legend()) {
        legend->SetVisible(ini.ReadInteger(section, "LegendVisible", legend->Visible() ? 1 : 0) != 0);
        legend->SetHeight(ini.ReadInteger(section, "LegendSize", legend->Height()));
        const std::string layout = ini.ReadString(section, "LegendLayout");
        if (!layout.empty()) legend->Columns().SetWidthsText(layout);
    }
    view.SetZoom(ini.ReadInteger(section, "Zoom", view.Zoom()));
    double position = view.GetPositionTime();
    if (const auto text = ini.FindValue(section, "Position")) {
        int error = 0;
        const double parsed = DtStrToDateTimeEx(*text, &error, PositionSettings());
        if (error == 0) position = parsed;
    }
    view.SetPositionTime(position);
    view.Realign();
}

int FillLineWidths(TStringList& strings) {
    for (const int width : kLineWidths) strings.Add(std::to_string(width));
    return static_cast<int>(std::size(kLineWidths));
}

int FillMarkerTypes(TStringList& strings, bool withNone) {
    int added = 0;
    for (int type = withNone ? 0 : 1; type < kMarkerTypeCount; ++type, ++added) strings.Add(std::to_string(type));
    return added;
}

int FillMarkerSizes(TStringList& strings) {
    for (const int size : kMarkerSizes) strings.Add(std::to_string(size));
    return static_cast<int>(std::size(kMarkerSizes));
}

int LineWidthOfIndex(int index) {
    return index >= 0 && index < static_cast<int>(std::size(kLineWidths)) ? kLineWidths[index] : 1;
}

int IndexOfLineWidth(int width) {
    const auto found = std::ranges::find(kLineWidths, width);
    return found == std::end(kLineWidths) ? -1 : static_cast<int>(found - std::begin(kLineWidths));
}

TChannelMarkerType MarkerTypeOfIndex(int index) {
    return index >= 0 && index < kMarkerTypeCount ? static_cast<TChannelMarkerType>(index) : TChannelMarkerType::mtNone;
}

int IndexOfMarkerType(TChannelMarkerType type) {
    const int index = static_cast<int>(type);
    return index >= 0 && index < kMarkerTypeCount ? index : -1;
}

int MarkerSizeOfIndex(int index) {
    return index >= 0 && index < static_cast<int>(std::size(kMarkerSizes)) ? kMarkerSizes[index] : 1;
}

int IndexOfMarkerSize(int size) {
    const auto found = std::ranges::find(kMarkerSizes, size);
    return found == std::end(kMarkerSizes) ? -1 : static_cast<int>(found - std::begin(kMarkerSizes));
}

bool ChooseColor(TColor& color) {
    std::vector<TColor> custom;
    TColor chosen = color;
    if (!Dialogs().ChooseColor(chosen, custom)) return false;
    color = chosen;
    return true;
}

namespace {

// Writes the sample's number, if any, and gives where the sample itself starts.
int SampleStart(TCanvas& canvas, const TRect& rect, std::string_view text) {
    if (text.empty()) return rect.left;
    canvas.TextOut({rect.left + 4, rect.top}, text);
    return rect.left + 10;
}

}  // namespace

void DrawLineSample(TCanvas& canvas, const TRect& rect, int width, std::string_view text) {
    const int start = SampleStart(canvas, rect, text);
    const TCanvas::InkScope ink{canvas};
    const int middle = rect.top + rect.Height() / 2;
    canvas.pen = {.color = clBlack, .width = std::max(1, width), .cap = TPenCap::Flat};
    canvas.Line({start + 15, middle}, {rect.right - 15, middle});
}

void DrawMarkerSample(TCanvas& canvas, const TRect& rect, TChannelMarkerType type, std::string_view text, int size) {
    const int start = SampleStart(canvas, rect, text);
    const TCanvas::InkScope ink{canvas};
    const int middle = rect.top + rect.Height() / 2;
    canvas.FillRect({start + 15, middle, rect.right - 15, middle + 1}, clBlack);
    const int gap = (rect.right - start - 20) / 3;
    const int half = std::max(1, size / 2);
    DrawTrendMarker(canvas, type, {start + 10 + gap, middle}, half, clBlack, clWhite);
    DrawTrendMarker(canvas, type, {rect.right - 10 - gap, middle}, half, clBlack, clWhite);
}

void DrawTrendMarker(TCanvas& canvas, TChannelMarkerType type, TPoint point, int half, TColor color, TColor fill,
                     int outline, bool smooth) {
    const int c = half;
    const TRect square{point.x - c, point.y - c, point.x + c + 1, point.y + c + 1};
    const TCanvas::InkScope ink{canvas};
    const auto polygon = [&](std::span<const TPoint> shape) {
        canvas.pen = {.color = color, .width = outline};
        canvas.brush = {.color = fill};
        smooth ? canvas.SmoothPolygon(shape) : canvas.Polygon(shape);
    };
    const auto line = [&](TPoint from, TPoint to) {
        if (!smooth) return canvas.Line(from, to);
        canvas.SmoothLine({static_cast<float>(from.x), static_cast<float>(from.y)},
                          {static_cast<float>(to.x), static_cast<float>(to.y)});
    };
    switch (type) {
        case TChannelMarkerType::mtRect:
            canvas.FillRect(square.Inflated(outline - 1), color);
            canvas.FillRect(square.Inflated(-1), fill);
            break;
        case TChannelMarkerType::mtCircle:
            canvas.pen = {.color = color, .width = outline};
            canvas.brush = {.color = fill};
            if (smooth) {
                // Pixel centres: the circle of the square from (x - c, y - c), 2c wide.
                const auto f = [](int value) { return static_cast<float>(value); };
                canvas.SmoothEllipse({f(point.x - c), f(point.y - c), f(point.x + c), f(point.y + c)});
            } else {
                canvas.Ellipse(square);
            }
            break;
        case TChannelMarkerType::mtDiamond: {
            const TPoint shape[] = {
                {point.x, point.y - c}, {point.x + c, point.y}, {point.x, point.y + c}, {point.x - c, point.y}};
            polygon(shape);
            break;
        }
        case TChannelMarkerType::mtTriangle: {
            const TPoint shape[] = {{point.x, point.y - c}, {point.x + c, point.y + c}, {point.x - c, point.y + c}};
            polygon(shape);
            break;
        }
        case TChannelMarkerType::mtCross1:
            canvas.pen = {.color = color, .width = outline};
            if (smooth) {
                line({point.x - c, point.y - c}, {point.x + c, point.y + c});
                line({point.x - c, point.y + c}, {point.x + c, point.y - c});
            } else {
                line({square.left, square.top}, {square.right, square.bottom});
                line({square.left, square.bottom - 1}, {square.right, square.top - 1});
            }
            break;
        case TChannelMarkerType::mtCross2: {
            const int before = (outline - 1) / 2;
            canvas.FillRect({point.x - before, square.top, point.x - before + outline, square.bottom}, color);
            canvas.FillRect({square.left, point.y - before, square.right, point.y - before + outline}, color);
            break;
        }
        case TChannelMarkerType::mtNone: break;
    }
}

}  // namespace velmora
