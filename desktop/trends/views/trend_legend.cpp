#include "desktop/trends/views/trend_legend.h"

#include <array>
#include <cmath>

#include "core/time/date_time.h"
#include "desktop/common/point_fields/point_fields.h"
#include "desktop/designer/base/design_utils.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/published.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kMarkerSize = 16;
constexpr int kPointFieldCaptions = 41;  // the captions a legend column may take from the point fields

struct DefaultColumnEntry {
    int field;
    std::string_view caption;
    int width;
};

constexpr std::array kDefaultColumns{
    DefaultColumnEntry{kLegendName, "Канал"_cp, 100},
    DefaultColumnEntry{kLegendDescription, "Описание"_cp, 360},
    DefaultColumnEntry{kLegendEuMin, "ТЕ мин."_cp, 80},
    DefaultColumnEntry{kLegendEuMax, "ТЕ макс."_cp, 80},
    DefaultColumnEntry{kLegendTime, "Время изменения"_cp, 160},
    DefaultColumnEntry{kLegendValue, "Значение"_cp, 120},
    DefaultColumnEntry{kLegendStatus, "Статус"_cp, 100},
};

const DefaultColumnEntry* FindDefault(int field) {
    for (const DefaultColumnEntry& entry : kDefaultColumns) {
        if (entry.field == field) return &entry;
    }
    return nullptr;
}

}  // namespace

// --- column ---

VELMORA_DESCRIBE(TTrendLegendColumn2) {
    c.Property("Alignment", &TTrendLegendColumn2::Alignment, &TTrendLegendColumn2::SetAlignment)
        .Default(TAlignment::taLeftJustify);
    c.Property("FieldNo", &TTrendLegendColumn2::FieldNo, &TTrendLegendColumn2::SetFieldNo).Default(0);
    c.Property("FixedSize", &TTrendLegendColumn2::FixedSize, &TTrendLegendColumn2::SetFixedSize).Default(false);
    c.Property("OrigWidth", &TTrendLegendColumn2::OrigWidth, &TTrendLegendColumn2::SetOrigWidth)
        .StoredIf(&TTrendLegendColumn2::StoresOrigWidth);
    c.Property("DefaultColumn", &TTrendLegendColumn2::DefaultColumn, &TTrendLegendColumn2::SetDefaultColumn)
        .Default(true);
    c.Property("Visible", &TTrendLegendColumn2::Visible, &TTrendLegendColumn2::SetVisible)
        .StoredIf(&TTrendLegendColumn2::StoresVisible);
}

TTrendLegendColumn2::TTrendLegendColumn2() {
    SetDefaults();
    defaultColumn_ = true;
}

TTrendLegend2* TTrendLegendColumn2::Legend() const {
    return dynamic_cast<TTrendLegend2*>(Grid());
}

std::string TTrendLegendColumn2::DefaultCaption(int field) {
    if (const DefaultColumnEntry* const entry = FindDefault(field)) return std::string{entry->caption};
    const auto idents = GetPointFieldIdents();
    for (std::size_t i = 0; i < idents.size() && i < kPointFieldCaptions; ++i) {
        if (idents[i].field == field) return std::string{idents[i].caption};
    }
    return {};
}

int TTrendLegendColumn2::DefaultWidth(int field) {
    const DefaultColumnEntry* const entry = FindDefault(field);
    return entry == nullptr ? TCustomGridColumn::kDefaultWidth : entry->width;
}

void TTrendLegendColumn2::SetDefaults() {
    settingDefaults_ = true;
    TCustomGridColumn::SetAlignment(TAlignment::taLeftJustify);
    TCustomGridColumn::SetCaption(DefaultCaption(fieldNo_));
    const int width = DefaultWidth(fieldNo_);
    origWidth_ = std::abs(width);
    SetMinWidth(TCustomGridColumn::kDefaultWidth);
    TCustomGridColumn::SetVisible(width > 0);
    TCustomGridColumn::SetFixedSize(false);
    const TTrendLegend2* const legend = Legend();
    SetWidth(RoundOutward(origWidth_ * (legend == nullptr ? 1.0 : legend->GetScale())));
    settingDefaults_ = false;
}

void TTrendLegendColumn2::SetFieldNo(int field) {
    if (field == fieldNo_) return;
    fieldNo_ = field;
    if (defaultColumn_) {
        SetDefaults();
        defaultColumn_ = true;
    }
    Changed(false);
}

void TTrendLegendColumn2::SetOrigWidth(int width) {
    if (width == origWidth_) return;
    origWidth_ = width;
    defaultColumn_ = false;
    const TTrendLegend2* const legend = Legend();
    SetWidth(RoundOutward(width * (legend == nullptr ? 1.0 : legend->GetScale())));
}

void TTrendLegendColumn2::SetDefaultColumn(bool on) {
    if (on == defaultColumn_) return;
    if (on) SetDefaults();
    defaultColumn_ = on;
}

bool TTrendLegendColumn2::StoresOrigWidth() const {
    return origWidth_ != std::abs(DefaultWidth(fieldNo_));
}

bool TTrendLegendColumn2::StoresVisible() const {
    return Visible() != (DefaultWidth(fieldNo_) > 0);
}

void TTrendLegendColumn2::SetAlignment(TAlignment alignment) {
    if (alignment == Alignment()) return;
    if (!settingDefaults_) defaultColumn_ = false;
    TCustomGridColumn::SetAlignment(alignment);
}

void TTrendLegendColumn2::SetCaption(const std::string& caption) {
    if (caption == Caption()) return;
    if (!settingDefaults_) defaultColumn_ = false;
    TCustomGridColumn::SetCaption(caption);
}

void TTrendLegendColumn2::SetFixedSize(bool fixed) {
    if (fixed == FixedSize()) return;
    if (!settingDefaults_) defaultColumn_ = false;
    TCustomGridColumn::SetFixedSize(fixed);
}

void TTrendLegendColumn2::SetVisible(bool visible) {
    if (visible == Visible()) return;
    if (!settingDefaults_) defaultColumn_ = false;
    TCustomGridColumn::SetVisible(visible);
}

void TTrendLegendColumn2::Assign(const TPersistent& source) {
    if (const auto* const other = dynamic_cast<const TTrendLegendColumn2*>(&source)) {
        fieldNo_ = other->fieldNo_;
        origWidth_ = other->origWidth_;
    }
    TCustomGridColumn::Assign(source);
}

// --- columns ---

VELMORA_DESCRIBE(TTrendLegendColumns2) {
    c.Property("ColumnCount", &TTrendLegendColumns2::Count, &TTrendLegendColumns2::SetColumnCount).Stored(false);
}

void TTrendLegendColumns2::Update(TCollectionItem* item) {
    if (auto* const legend = dynamic_cast<TTrendLegend2*>(Grid())) legend->MarkCustomised();
    TGridColumns::Update(item);
}

// --- legend ---

VELMORA_DESCRIBE(TTrendLegend2) {
    c.Property("BevelKind", &TTrendLegend2::BevelKind, &TTrendLegend2::SetBevelKind).Default(TBevelKind::bkNone);
    // The columns are stored only once the user changed them.
    c.Object("Columns", [](const TTrendLegend2& self) -> const TGridColumns& {
         return self.Columns();
     }).StoredIf([](const TTrendLegend2& self) { return !self.defaultLayout_; });
    c.Property("DefaultLayout", &TTrendLegend2::DefaultLayout, &TTrendLegend2::SetDefaultLayout).Default(true);
    c.Object("OrigFont", [](const TTrendLegend2& self) -> const TElementFontParams& {
         return self.origFont_;
     }).StoredIf([](const TTrendLegend2& self) { return !self.useParentFont_; });
    c.Property("OrigHeight", &TTrendLegend2::OrigHeight, &TTrendLegend2::SetOrigHeight).Default(kDefaultHeight);
    c.Property("ShowGrid", &TTrendLegend2::ShowGrid, &TTrendLegend2::SetShowGrid).Default(true);
    c.Property("ShowHeader", &TTrendLegend2::ShowHeader, &TTrendLegend2::SetShowHeader).Default(true);
    c.Property("ShowMarker", &TTrendLegend2::ShowMarker, &TTrendLegend2::SetShowMarker).Default(true);
    c.Property("UseParentFont", &TTrendLegend2::UseParentFont, &TTrendLegend2::SetUseParentFont).Default(true);
    publish::Visible(c);
}

TTrendLegend2::TTrendLegend2() {
    origFont_.OnChange = [this](TObject&) {
        if (takingFont_) return;
        useParentFont_ = false;
        ApplyFont();
        Invalidate();
    };
}

void TTrendLegend2::Init() {
    Inherited::Init();
    view_ = dynamic_cast<TCustomTrendView*>(Owner());
    SetSubComponent(true);
    SetControlOption(TControlOption::csNoDesignVisible);
    SetBorderStyle(TBorderStyle::bsNone);
    SetHeight(kDefaultHeight);
    // The header's captions and alignments come from the columns, which take them from their fields.
    Header().SetFullSynchronizing(true);
    SetRowSelect(true);
    SetShowCellTips(true);
    SetColumnsFullDrag(true);
    SetParentColor(true);
    rebuilding_ = true;
    SetDefaultLayout(false);
    defaultLayout_ = false;
    SetDefaultLayout(true);
    rebuilding_ = false;
}

double TTrendLegend2::GetScale() const {
    return view_ == nullptr ? 1.0 : view_->GetScale();
}

int TTrendLegend2::Scaled(double length) const {
    return RoundOutward(length * GetScale());
}

void TTrendLegend2::SetDefaultLayout(bool on) {
    if (on == defaultLayout_) return;
    if (on) {
        rebuilding_ = true;
        Columns().BeginUpdate();
        Columns().Clear();
        for (const DefaultColumnEntry& entry : kDefaultColumns) {
            auto& column = static_cast<TTrendLegendColumn2&>(Columns().Add());
            column.SetFieldNo(entry.field);
        }
        Columns().EndUpdate();
        rebuilding_ = false;
    }
    defaultLayout_ = on;
}

void TTrendLegend2::SetOrigHeight(int height) {
    origHeight_ = height;
    SetHeight(Scaled(height));
}

void TTrendLegend2::SetUseParentFont(bool use) {
    if (use == useParentFont_) return;
    useParentFont_ = use;
    if (!IsReading()) ParentOrigFontChanged();
    ReportChange();
}

void TTrendLegend2::SetShowMarker(bool show) {
    if (SetAndInvalidate(showMarker_, show)) ReportChange();
}

void TTrendLegend2::SetShowGrid(bool show) {
    if (show == GridLines()) return;
    SetGridLines(show);
    ReportChange();
}

void TTrendLegend2::ReportChange() {
    if (view_ != nullptr) view_->SetChanged(true);
}

void TTrendLegend2::HeaderChange(TCustomGridHeader& sender) {
    Inherited::HeaderChange(sender);
    ReportChange();
}

void TTrendLegend2::ParentOrigFontChanged() {
    if (!useParentFont_) return;
    auto* const tool = dynamic_cast<IVelScaleTool*>(Parent());
    TElementFontParams* const font = tool == nullptr ? nullptr : tool->GetOrigFont();
    if (font == nullptr) return;
    takingFont_ = true;
    origFont_.Assign(*font);
    takingFont_ = false;
    ApplyFont();
}

void TTrendLegend2::ApplyFont() {
    TFont font;
    origFont_.ApplyScaledToFont(font, GetScale());
    SetFont(font);
}

void TTrendLegend2::ScaleColumns() {
    markerSize_ = Scaled(kMarkerSize);
    // The text of the first column starts after the marker, at any scale.
    CheckBoxWidth = CheckBoxHeight = markerSize_;
    const bool wasDefault = defaultLayout_;
    rebuilding_ = true;
    Columns().BeginUpdate();
    for (int i = 0; i < Columns().Count(); ++i) Column(i).SetWidth(Scaled(Column(i).OrigWidth()));
    Columns().EndUpdate();
    rebuilding_ = false;
    defaultLayout_ = wasDefault;
}

void TTrendLegend2::ApplyScale() {
    ApplyFont();
    ScaleColumns();
    SetHeight(Scaled(origHeight_));
    UpdateHeightConstraints();
}

void TTrendLegend2::UpdateHeightConstraints() {
    const int bar = HorzBar().Visible() ? TScrollBar::kThickness + 1 : 1;
    const int row = Rows().Height();
    const int least = HeaderHeight() + row + bar + 1;
    const int most = std::max(least, HeaderHeight() + (row + 1) * Rows().Count() + bar);
    minHeight_ = least;
    maxHeight_ = most;
}

void TTrendLegend2::ChannelsChanged() {
    Rows().SetCount(view_ == nullptr ? 0 : view_->Channels().Count());
    UpdateHeightConstraints();
    Invalidate();
}

void TTrendLegend2::InvalidateValueColumns() {
    for (int i = 0; i < Columns().Count(); ++i) {
        const int field = Column(i).FieldNo();
        if ((field == kLegendStatus || field == kLegendValue || field == kLegendTime) && IsColumnVisible(i)) {
            InvalidateColumn(i);
        }
    }
}

void TTrendLegend2::Loaded() {
    Inherited::Loaded();
    ApplyScale();
}

std::unique_ptr<TGridColumns> TTrendLegend2::CreateColumns() {
    return std::make_unique<TTrendLegendColumns2>(this);
}

const ClassInfo& TTrendLegend2::GetColumnClass() const {
    return TTrendLegendColumn2::StaticClass();
}

void TTrendLegend2::ColumnResize(int column, int& width) {
    Inherited::ColumnResize(column, width);
    // Only the unscaled width is stored.
    if (column >= 0 && column < Columns().Count()) {
        TTrendLegendColumn2& item = Column(column);
        const int orig = static_cast<int>(std::lround(width / GetScale()));
        if (orig != item.OrigWidth()) {
            item.SetOrigWidth(orig);
            defaultLayout_ = false;
        }
    }
}

void TTrendLegend2::CellClick(TGridCell cell, TShiftState shift, int x, int y) {
    Inherited::CellClick(cell, shift, x, y);
    if (view_ == nullptr || !shift.Has(TShift::ssLeft) || !shift.Has(TShift::ssDouble)) return;
    if (cell.Row == view_->SelectedChannelIndex()) {
        view_->UnselectChannel(-1);
    } else {
        view_->SelectChannel(cell.Row);
    }
}

void TTrendLegend2::KeyDown(TKeyEvent& event) {
    Inherited::KeyDown(event);
    if (event.key == TKey::Space && !IsNoCell(CursorCell())) {
        CellClick(CursorCell(), TShiftState{TShift::ssLeft, TShift::ssDouble}, 0, 0);
        event.handled = true;
    }
}

void TTrendLegend2::GetCellColors(TGridCell cell, TCanvas& canvas) {
    Inherited::GetCellColors(cell, canvas);
    if (view_ != nullptr && cell.Row == view_->SelectedChannelIndex()) {
        canvas.font.style.Set(TFontStyle::fsBold, !canvas.font.style.Has(TFontStyle::fsBold));
    }
}

TGridCheckKind TTrendLegend2::GetCheckKind(TGridCell cell) {
    int first = -1;
    for (int i = 0; i < Columns().Count(); ++i) {
        if (Columns()[i].Visible()) {
            first = i;
            break;
        }
    }
    return showMarker_ && cell.Col == first ? TGridCheckKind::gcUserDefine : TGridCheckKind::gcNone;
}

TPoint TTrendLegend2::GetCheckIndent(TGridCell /*cell*/) {
    return {Scaled(2), (Rows().Height() - markerSize_) / 2};
}

void TTrendLegend2::GetCheckImage(TGridCell cell, TBitmap& checkImage) {
    if (view_ == nullptr || cell.Row < 0 || cell.Row >= view_->Channels().Count()) return;
    const TColor color = view_->Channels()[cell.Row].Color();
    const TColor key = TColor{static_cast<std::int32_t>(color) ^ (color == clWhite ? 0xC0C0C0 : 0xFFFFFF)};
    checkImage = TBitmap{markerSize_, markerSize_, key};
    const int pen = std::max(1, Scaled(1));
    const bool fills = color != clNone && color != clDefault;
    for (int y = pen; y < markerSize_ - pen; ++y) {
        for (int x = pen; x < markerSize_ - pen; ++x) {
            const bool edge = x < 2 * pen || y < 2 * pen || x >= markerSize_ - 2 * pen || y >= markerSize_ - 2 * pen;
            if (edge) {
                checkImage.SetPixel(x, y, ToPixel(clBlack));
            } else if (fills) {
                checkImage.SetPixel(x, y, ToPixel(color));
            }
        }
    }
    checkImage = checkImage.WithColorKey(key);
}

const TrendValueSample* TTrendLegend2::ShownSample(const TTrendViewChannel& /*channel*/,
                                                   const TTrendServerChannel& data) const {
    const TCustomTrendServer* const server = view_->EffectiveServer();
    const bool cursor = server != nullptr && server->CursorEnabled();
    if (cursor || (view_->PositionMode() && data.LoadState() == TrendLoadState::Ready)) {
        return data.CursorIndex() < 0 ? nullptr : &data.GetSample(data.CursorIndex());
    }
    if (!view_->PositionMode()) return data.LastSample();
    return nullptr;
}

std::string TTrendLegend2::GetCellText(TGridCell cell) {
    if (view_ == nullptr || view_->EffectiveServer() == nullptr || cell.Row < 0 ||
        cell.Row >= view_->Channels().Count() || cell.Col < 0 || cell.Col >= Columns().Count()) {
        return {};
    }
    const TTrendViewChannel& channel = view_->Channels()[cell.Row];
    const TTrendServerChannel* const data = channel.DataChannel();
    const bool runTime = !IsDesigning();
    const int dataType = data == nullptr ? static_cast<int>(TrendDataType::Lreal) : data->DataType();
    switch (Column(cell.Col).FieldNo()) {
        case kLegendEuMin:
            return FormatTrendValue(dataType, channel.ValueFormat(), data == nullptr ? 0 : data->EuMin());
        case kLegendEuMax:
            return FormatTrendValue(dataType, channel.ValueFormat(), data == nullptr ? 0 : data->EuMax());
        case kLegendName: return channel.GetName();
        case kLegendDescription: return channel.GetDescription();
        case kLegendStatus: {
            if (!runTime || data == nullptr || (data->Options() & kChannelShowStatus) == 0) return {};
            const TrendValueSample* const sample = ShownSample(channel, *data);
            if (sample == nullptr) return {};
            std::string text;
            view_->GetStatusText(sample->State, text);
            return text;
        }
        case kLegendValue: {
            if (!runTime || data == nullptr) return {};
            if (const TrendValueSample* const sample = ShownSample(channel, *data)) {
                return FormatTrendValue(dataType, channel.ValueFormat(), sample->Value);
            }
            switch (data->LoadState()) {
                case TrendLoadState::Loading: return "Загрузка..."_cp;
                case TrendLoadState::Failed: return "Ошибка загрузки"_cp;
                case TrendLoadState::OutOfMemory: return "Недостаточно памяти"_cp;
                default: return {};
            }
        }
        case kLegendTime: {
            if (!runTime || data == nullptr) return {};
            const TrendValueSample* const sample = ShownSample(channel, *data);
            if (sample == nullptr || sample->Time <= 0) return {};
            const double local = DtUtcTimeToTzTime(sample->Time, view_->EffectiveServer()->TimeZone());
            return FormatTrendValue(static_cast<int>(TrendDataType::DateAndTime), "", local);
        }
        default: return {};
    }
}

}  // namespace velmora
