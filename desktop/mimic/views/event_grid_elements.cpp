#include "desktop/mimic/views/event_grid_elements.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/media/sound_store.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "desktop/mimic/views/event_grid_toolbars.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"
#include "platform/controls/control_helpers.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/glyph_strip.h"
#include "platform/controls/published.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kUnscaledRowHeight = 16;
constexpr std::string_view kColumnLayoutKey = "ColumnLayout";
constexpr std::string_view kViewModeKey = "ViewMode";

// The alarm pictures of the live grid: an unlit lamp, a warning and an alarm.
enum AlarmPicture : int { kUnlitPicture = 0, kWarningPicture = 1, kAlarmPicture = 2 };
constexpr int kAlarmPictureCount = 3;
constexpr int kPictureSide = 16;
constexpr std::int32_t kFirstWarningSeverity = 1;
constexpr std::int32_t kFirstAlarmSeverity = 800;
constexpr std::int32_t kLastProcessSeverity = 1000;

TBitmap AlarmPictures() {
    TBitmap strip{kPictureSide * kAlarmPictureCount, kPictureSide, clFuchsia};
    GlyphStrip g{strip, kPictureSide};
    const TColor fills[kAlarmPictureCount] = {TColor{0xC0C0C0}, TColor{0x00C0FF}, TColor{0x0000E0}};
    // A round lamp: a dark rim, the lit glass, and a highlight at its upper left.
    const auto disc = [&](int picture, double radius, TColor color) {
        constexpr double kCentre = 7.5;
        for (int y = 0; y < kPictureSide; ++y) {
            const double dy = y - kCentre;
            if (std::abs(dy) > radius) continue;
            const int half = static_cast<int>(std::lround(std::sqrt(radius * radius - dy * dy)));
            if (half > 0) g.Box(picture, 8 - half, y, 7 + half, y, color);
        }
    };
    for (int picture = 0; picture < kAlarmPictureCount; ++picture) {
        disc(picture, 6.5, TColor{0x505050});
        disc(picture, 5.5, fills[picture]);
        g.Box(picture, 5, 5, 6, 6, clWhite);
    }
    return strip.WithColorKey(clFuchsia);
}

bool IsSuperseded(const TEventRecord& record) {
    return (record.state.Bits() & kEventSuperseded) != 0;
}

}  // namespace

bool AwaitsAcknowledgement(const EventListEntry& entry) {
    return entry.Record.ackCookie != 0 && entry.Record.ackUserNo == 0;
}

// --- column ---

VELMORA_DESCRIBE(TMsEventColumn) {
    c.Property("OrigWidth", &TMsEventColumn::OrigWidth, &TMsEventColumn::SetOrigWidth)
        .StoredIf(&TMsEventColumn::StoresOrigWidth);
}

TMsEventColumn::TMsEventColumn() : origWidth_{std::abs(EventFieldDefaultWidth(FieldNo()))} {}

double TMsEventColumn::Scale() const {
    const auto* const grid = dynamic_cast<const TMsCustomEventGrid*>(Grid());
    return grid == nullptr ? 1.0 : grid->Scale();
}

bool TMsEventColumn::StoresOrigWidth() const {
    return origWidth_ != std::abs(EventFieldDefaultWidth(FieldNo()));
}

void TMsEventColumn::SetOrigWidth(int width) {
    if (width == origWidth_) return;
    origWidth_ = width;
    SetDefaultColumn(false);
    ApplyScale();
}

void TMsEventColumn::ApplyScale() {
    scaling_ = true;
    TEventColumn::SetWidth(RoundOutward(origWidth_ * Scale()));
    scaling_ = false;
}

void TMsEventColumn::SetDefaults() {
    TEventColumn::SetDefaults();
    origWidth_ = std::abs(EventFieldDefaultWidth(FieldNo()));
    ApplyScale();
}

void TMsEventColumn::SetWidth(int width) {
    TEventColumn::SetWidth(width);
    if (!scaling_) origWidth_ = static_cast<int>(std::lround(DefWidth() / Scale()));
}

void TMsEventColumn::Assign(const TPersistent& source) {
    if (const auto* const other = dynamic_cast<const TMsEventColumn*>(&source)) origWidth_ = other->origWidth_;
    TEventColumn::Assign(source);
    ApplyScale();
}

VELMORA_DESCRIBE(TMsEventColumns) {
    c.Property("ColumnCount", &TMsEventColumns::Count, &TMsEventColumns::SetColumnCount).Stored(false);
}

void TMsEventColumns::Update(TCollectionItem* item) {
    const auto* const grid = dynamic_cast<const TMsCustomEventGrid*>(Grid());
    if (grid != nullptr && grid->Rescaling()) return TGridColumns::Update(item);
    TEventColumns::Update(item);
}

// --- element base ---

VELMORA_DESCRIBE(TMsCustomEventGrid) {
    using T = TMsCustomEventGrid;
    c.Property("ContextMenu", &T::ContextMenu, &T::SetContextMenu);
    c.Property("ContextMenuName", &T::ContextMenuName, &T::SetContextMenuName);
    c.Object("OrigFont", [](T& self) -> TElementFontParams& { return self.origFont_; }).StoredIf([](T& self) {
        return !self.useParentFont_;
    });
    c.Object("OrigSize", [](T& self) -> TOriginalSize& { return self.origSize_; });
    publish::ParentColor(c).Default(false);
    c.Object("Toolbar", [](T& self) -> TEventGridToolbar* { return self.toolbar_; });
    c.Property("UseParentFont", &T::UseParentFont, &T::SetUseParentFont).Default(true);
}

TMsCustomEventGrid::TMsCustomEventGrid() {
    origFont_.OnChange = [this](TObject&) { FontParamsChanged(); };
}

void TMsCustomEventGrid::Init() {
    Inherited::Init();
    SetControlOption(TControlOption::csAcceptsControls);
    SetControlOption(TControlOption::csOpaque);
    SetDefaultRect(TRect::At({Left(), Top()}, {kNewWidth, kNewHeight}), true);
    toolbar_ = CreateToolbar();
    toolbar_->SetSubComponent(true);
    toolbar_->SetAlign(TAlign::alTop);
    toolbar_->SetParent(this);
    ApplyScaledFont();
    RescaleColumns();
}

void TMsCustomEventGrid::Done() {
    SetEventServer(nullptr);
    Inherited::Done();
}

TEventGridToolbar* TMsCustomEventGrid::CreateToolbar() {
    return New<TEventGridToolbar>(this);
}

std::unique_ptr<TGridColumns> TMsCustomEventGrid::CreateColumns() {
    return std::make_unique<TMsEventColumns>(this);
}

const ClassInfo& TMsCustomEventGrid::GetColumnClass() const {
    return TMsEventColumn::StaticClass();
}

void TMsCustomEventGrid::ApplyScale() {
    SetBounds(origSize_.ScaleRect(origSize_.OrigRect()));
    Invalidate();
}

void TMsCustomEventGrid::SetOrigRect(const TRect& rect) {
    if (rect == origSize_.OrigRect()) return;
    origSize_.SetOrigRect(rect);
    ApplyScale();
}

void TMsCustomEventGrid::SetDefaultRect(const TRect& rect, bool alsoOrig) {
    origSize_.SetDefaultRect(rect);
    if (alsoOrig) SetOrigRect(rect);
}

void TMsCustomEventGrid::SetOrigFont(TElementFontParams* font) {
    if (font != nullptr) origFont_.Assign(*font);
}

void TMsCustomEventGrid::SetScale(double value) {
    origSize_.SetScale(value);
    ApplyScaledFont();
    RescaleColumns();
    ApplyScale();
}

void TMsCustomEventGrid::ApplyScaledFont() {
    Font().SetData(origFont_.ScaledData(origSize_.Scale()));
}

void TMsCustomEventGrid::RescaleColumns() {
    const int height = RoundOutward(kUnscaledRowHeight * origSize_.Scale());
    LockUpdate();
    Rows().SetAutoHeight(false);
    Rows().SetHeight(height);
    Header().SetAutoHeight(false);
    Header().SetSectionHeight(height);
    // Widths that follow the scale are not the user's layout.
    rescaling_ = true;
    for (int i = 0; i < Columns().Count(); ++i) Column(i).ApplyScale();
    rescaling_ = false;
    UnLockUpdate(true);
}

void TMsCustomEventGrid::FontParamsChanged() {
    if (!takingParentFont_) useParentFont_ = false;
    ApplyScaledFont();
    Invalidate();
}

void TMsCustomEventGrid::SetUseParentFont(bool use) {
    useParentFont_ = use;
    if (Parent() != nullptr && !IsReading()) ParentOrigFontChanged();
}

void TMsCustomEventGrid::ParentOrigFontChanged() {
    if (!useParentFont_) return;
    auto* const parent = dynamic_cast<IVelScaleTool*>(Parent());
    TElementFontParams* const font = parent != nullptr ? parent->GetOrigFont() : nullptr;
    if (font == nullptr) return;
    takingParentFont_ = true;
    origFont_.Assign(*font);
    takingParentFont_ = false;
}

void TMsCustomEventGrid::ParentChanged() {
    Inherited::ParentChanged();
    if (!IsLoading()) ParentOrigFontChanged();
}

void TMsCustomEventGrid::Loaded() {
    Inherited::Loaded();
    ParentOrigFontChanged();
    ApplyScaledFont();
    RescaleColumns();
}

std::string TMsCustomEventGrid::ContextMenuName() const {
    return contextMenu_ ? contextMenu_->Name() : std::string{};
}

void TMsCustomEventGrid::SetContextMenuName(std::string_view name) {
    if (IsLoading()) pendingMenuName_ = name;
}

void TMsCustomEventGrid::ResolveContextMenu(std::string_view name, TComponent* component) {
    auto* const menu = dynamic_cast<TContextMenu*>(component);
    if (menu == nullptr || pendingMenuName_.empty() || !EqualsNoCase(pendingMenuName_, name)) return;
    pendingMenuName_.clear();
    contextMenu_ = menu;
}

bool TMsCustomEventGrid::GetContextMenuNames(TStringList& names) {
    names.Clear();
    if (!pendingMenuName_.empty()) names.Add(pendingMenuName_);
    return !names.Empty();
}

void TMsCustomEventGrid::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    if (operation == TOperation::opRemove && &component == contextMenu_.Get()) contextMenu_ = nullptr;
}

void TMsCustomEventGrid::SetDesignState(bool value, bool /*setChildren*/) {
    SetDesigning(value);
}

void TMsCustomEventGrid::SetDesignFrame(bool on) {
    if (on == designFrame_) return;
    designFrame_ = on;
    Invalidate();
    for (TControl* const child : Controls()) child->Invalidate();
}

void TMsCustomEventGrid::PaintAboveChildren(TCanvas& canvas) {
    Inherited::PaintAboveChildren(canvas);
    if (designFrame_) DrawAllElementCorners(canvas, *this);
}

bool TMsCustomEventGrid::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind != param_kind::kFont) return false;
    auto* const font = std::any_cast<TFont*>(&value);
    if (font == nullptr || *font == nullptr) return false;
    origFont_.ApplyToFont(**font);
    return true;
}

bool TMsCustomEventGrid::SetParam(const std::any& value, TElementParamKinds kind) {
    if (kind != param_kind::kFont) return false;
    const auto* const font = std::any_cast<TFont*>(&value);
    if (font == nullptr || *font == nullptr) return false;
    origFont_.AssignFromFont(*font);
    return true;
}

void TMsCustomEventGrid::AlignControls(TRect& rect) {
    Inherited::AlignControls(rect);
    // The grid's own parts are made after the first alignment.
    if (toolbar_ == nullptr) return;
    RecalcScrollRanges();
    RecalcVisibleArea();
    if (IsCellValid(CursorCell())) ScrollToCell(CursorCell(), true);
    Invalidate();
}

bool TMsCustomEventGrid::ContextPopup(std::optional<TPoint> position) {
    if (!IsRunTime() || !contextMenu_) return Inherited::ContextPopup(position);
    constexpr TPoint kKeyboardPoint{10, 10};
    const TPoint screen = ClientToScreen(position.value_or(kKeyboardPoint));
    const Ref<TContextMenu> menu = contextMenu_;
    menu->Popup(*this, screen.x, screen.y);
    return true;
}

bool TMsCustomEventGrid::WantsRefresh() {
    return IsRunTime();
}

std::string TMsCustomEventGrid::GetNamePath() const {
    return FindOwnerScheme(this) == nullptr ? Inherited::GetNamePath() : SchemeNamePath(*this);
}

TCustomScheme* TMsCustomEventGrid::RunningScheme() const {
    return IsRunTime() ? FindOwnerScheme(this) : nullptr;
}

void TMsCustomEventGrid::LoadState(const TCustomIniFile& file, std::string_view section) {
    Columns().SetWidthsText(file.ReadString(section, kColumnLayoutKey, Columns().GetWidthsText()));
}

void TMsCustomEventGrid::SaveState(TCustomIniFile& file, std::string_view section) {
    file.WriteString(section, kColumnLayoutKey, Columns().GetWidthsText());
}

// --- live grid ---

VELMORA_DESCRIBE(TMsEventGrid) {
    using T = TMsEventGrid;
    c.Property("AutoScroll", &T::AutoScroll, &T::SetAutoScroll).Default(true);
    c.Property("PlaySound", &T::PlaySound, &T::SetPlaySound).Default(true);
    c.Property("ViewMode", &T::ViewMode, &T::SetViewMode).Default(TMsEventViewMode::vmAllEvents);
}

TMsEventGrid::TMsEventGrid() = default;

void TMsEventGrid::Done() {
    blink_.Stop();
    Inherited::Done();
}

TEventGridToolbar* TMsEventGrid::CreateToolbar() {
    return New<TMsEventGridToolbar>(this);
}

void TMsEventGrid::CreateImages() {
    alarmImages_ = std::make_unique<TImageList>();
    alarmImages_->Add(AlarmPictures());
    SetImages(alarmImages_.get());
    SetImageIndexDef(-1);
}

void TMsEventGrid::SetDefaultColumns() {
    // The grid's default set with the alarm column moved in front; the layout counts as the default one afterwards.
    Inherited::SetDefaultColumns();
    Columns().BeginUpdate();
    static_cast<TEventColumn&>(Columns().Add()).SetFieldNo(kFieldAlarm);
    Columns()[Columns().Count() - 1].SetIndex(0);
    Columns().EndUpdate();
}

TMsEventViewMode TMsEventGrid::ViewMode() const {
    switch (const_cast<TMsEventGrid*>(this)->Index().ViewMode()) {
        case EventViewMode::Current: return TMsEventViewMode::vmActiveAlarms;
        case EventViewMode::Unacknowledged: return TMsEventViewMode::vmUnackedAlarms;
        default: return TMsEventViewMode::vmAllEvents;
    }
}

void TMsEventGrid::SetViewMode(TMsEventViewMode mode) {
    switch (mode) {
        case TMsEventViewMode::vmAllEvents: return Index().SetViewMode(EventViewMode::Journal);
        case TMsEventViewMode::vmActiveAlarms: return Index().SetViewMode(EventViewMode::Current);
        case TMsEventViewMode::vmUnackedAlarms: return Index().SetViewMode(EventViewMode::Unacknowledged);
        default: return;
    }
}

void TMsEventGrid::PrepareElement() {
    TCustomScheme* const scheme = RunningScheme();
    SetEventServer(scheme == nullptr ? nullptr : dynamic_cast<TEventServer*>(scheme->EventServer()));
}

void TMsEventGrid::GetHintLines(TStringList& lines) {
    if (IsDesignTime()) AddElementHint(lines, *this, ContextMenu(), "События оперативные"_cp);
}

void TMsEventGrid::LoadState(const TCustomIniFile& file, std::string_view section) {
    Inherited::LoadState(file, section);
    const int mode = file.ReadInteger(section, kViewModeKey, static_cast<int>(ViewMode()));
    SetViewMode(static_cast<TMsEventViewMode>(mode));
    Filter().LoadFromIni(file, section);
    Index().Rebuild();
}

void TMsEventGrid::SaveState(TCustomIniFile& file, std::string_view section) {
    Inherited::SaveState(file, section);
    file.WriteInteger(section, kViewModeKey, static_cast<int>(ViewMode()));
    Filter().SaveToIni(file, section);
}

EventListEntry* TMsEventGrid::FocusedEntry() const {
    return Rows().Count() == 0 ? nullptr : Entry(Row());
}

void TMsEventGrid::RowsChanged() {
    if (IsLoading()) return;
    LockUpdate();
    Inherited::RowsChanged();
    if (autoScroll_) {
        if (Rows().Count() > 0) MoveCursor(MakeCell(std::max(Col(), 0), 0), CursorSelected(), true);
    } else {
        KeepPlace();
    }
    UnLockUpdate(true);
    // A timer started afresh on every change would never tick under a steady flow of events.
    if (!blink_.Active()) blink_.Start(kBlinkPeriod, [this] { BlinkStep(); });
}

void TMsEventGrid::KeepPlace() {
    if (Rows().Count() == 0) return;
    int position = 0;
    if (focusSequenceNo_ > 0 && Index().Find(focusSequenceNo_, position) && position < Rows().Count()) {
        MoveCursor(MakeCell(0, position), CursorSelected(), false);
        SetTopRow(std::max(position - focusOffset_, 0));
        return;
    }
    MoveCursor(MakeCell(0, std::min(TopRow() + focusOffset_, Rows().Count() - 1)), false, false);
}

void TMsEventGrid::Paint(TCanvas& canvas) {
    Inherited::Paint(canvas);
    const EventListEntry* const focused = FocusedEntry();
    focusSequenceNo_ = focused == nullptr ? -1 : focused->SequenceNo;
    focusOffset_ = focused == nullptr ? 0 : Row() - TopRow();
}

void TMsEventGrid::BlinkStep() {
    blinkPhase_ = 1 - blinkPhase_;
    if (Columns().Count() > 0) InvalidateColumn(0);
}

int TMsEventGrid::GetCellImage(TGridCell cell, int& overlayIndex) {
    overlayIndex = -1;
    if (cell.Col < 0 || cell.Col >= Columns().Count() || Column(cell.Col).FieldNo() != kFieldAlarm) return -1;
    const EventListEntry* const entry = Entry(cell.Row);
    if (entry == nullptr) return -1;
    const TEventRecord& record = entry->Record;
    const bool awaits = AwaitsAcknowledgement(*entry);
    if (!record.state.Has(EventState::Active) && !awaits) return -1;
    int picture = kUnlitPicture;
    if (!IsSuperseded(record)) {
        if (record.severity >= kFirstWarningSeverity && record.severity < kFirstAlarmSeverity) {
            picture = kWarningPicture;
        } else if (record.severity >= kFirstAlarmSeverity && record.severity <= kLastProcessSeverity) {
            picture = kAlarmPicture;
        }
    }
    return awaits ? picture * blinkPhase_ : picture;
}

bool TMsEventGrid::IsMarked(const EventListEntry& entry) const {
    return marked_.Record.ackCookie != 0 && entry.EventNo == marked_.EventNo &&
           entry.Record.ackCookie == marked_.Record.ackCookie;
}

void TMsEventGrid::GetCellColors(TGridCell cell, TCanvas& canvas) {
    Inherited::GetCellColors(cell, canvas);
    const EventListEntry* const entry = Entry(cell.Row);
    if (entry == nullptr || !IsMarked(*entry)) return;
    TFontStyles style = canvas.font.style;
    style.Set(TFontStyle::fsBold, !style.Has(TFontStyle::fsBold));
    canvas.font.style = style;
}

void TMsEventGrid::RepaintEntry(const EventListEntry& /*entry*/) {
    // The rows of one activation may lie anywhere in the journal; the whole grid is cheaper than a search.
    Invalidate();
}

void TMsEventGrid::ClearMark() {
    if (marked_.Record.ackCookie != 0) RepaintEntry(marked_);
    marked_ = {};
}

void TMsEventGrid::MarkOrAcknowledge(const EventListEntry* entry) {
    if (entry == nullptr || entry->Record.ackCookie == 0 || IsSuperseded(entry->Record)) return ClearMark();
    if (IsMarked(*entry)) {
        const EventListEntry copy = *entry;
        Acknowledge(copy);
        return ClearMark();
    }
    ClearMark();
    marked_ = *entry;
    RepaintEntry(marked_);
}

bool TMsEventGrid::Acknowledge(const EventListEntry& entry) {
    TCustomScheme* const scheme = RunningScheme();
    if (scheme == nullptr) return false;
    // The request may wait for a logon while events arrive: nothing of the list is held across it.
    const std::int32_t eventNo = entry.EventNo;
    const std::int32_t cookie = entry.Record.ackCookie;
    if (cookie == 0 || IsSuperseded(entry.Record)) return true;
    try {
        return scheme->AckEvent(eventNo, cookie);
    } catch (const std::exception& error) {
        scheme->DoLog(kLogRuntimeError,
                      Format("Ошибка квитирования события, событие %d. %s"_cp, eventNo, std::string{error.what()}));
        return false;
    }
}

bool TMsEventGrid::AcknowledgeFocused() {
    const EventListEntry* const entry = FocusedEntry();
    if (entry == nullptr) return false;
    const EventListEntry copy = *entry;
    return Acknowledge(copy);
}

bool TMsEventGrid::AcknowledgeAll() {
    for (int row = 0; row < Index().Count(); ++row) {
        const EventListEntry copy = Index().Items(row);
        if (!Acknowledge(copy)) return false;
    }
    return true;
}

bool TMsEventGrid::AcknowledgeVisible() {
    const int last = TopRow() + ViewExtent().Row;
    for (int row = TopRow(); row < std::min(last, Index().Count()); ++row) {
        const EventListEntry copy = Index().Items(row);
        if (!Acknowledge(copy)) return false;
    }
    return true;
}

void TMsEventGrid::KeyDown(TKeyEvent& event) {
    const TKey key = event.key;
    Inherited::KeyDown(event);
    if (key == TKey::Return && FocusedEntry() != nullptr) {
        MarkOrAcknowledge(FocusedEntry());
        event.handled = true;
    } else if (key == TKey::Escape) {
        ClearMark();
    }
}

void TMsEventGrid::MouseDown(const TMouseEvent& event) {
    Inherited::MouseDown(event);
    if (IsDestroying() || !event.IsLeft() || !event.IsDouble()) return;
    if (const EventListEntry* const entry = FocusedEntry()) {
        MarkOrAcknowledge(entry);
    } else {
        ClearMark();
    }
}

void TMsEventGrid::RefreshElement() {
    if (playSound_) PlayAlarmSound();
}

void TMsEventGrid::PlayAlarmSound() {
    TCustomScheme* const scheme = RunningScheme();
    if (scheme == nullptr || scheme->SoundStore() == nullptr || !IsControlShowing(*scheme)) return;
    // The requests go to the host: the walk runs over copies, not over entries that may go meanwhile.
    std::vector<EventListEntry> unacked;
    unacked.reserve(static_cast<std::size_t>(Index().UnackedCount()));
    for (int i = 0; i < Index().UnackedCount(); ++i) unacked.push_back(Index().UnackedItems(i));
    // The host reads the record's second number as the condition, the third as the severity.
    const auto eventSound = [&](const EventListEntry& entry) {
        return scheme->GetEventSound(entry.EventNo, entry.Record.conditionNo, entry.Record.severity);
    };
    std::int32_t level = 0;
    std::optional<EventListEntry> remembered;
    for (auto it = unacked.rbegin(); it != unacked.rend(); ++it) {
        const TEventRecord& record = it->Record;
        if (record.state.HasAll(EventState::Enabled | EventState::Active)) {
            if (record.severity < level) break;
            remembered = *it;
            level = record.severity;
            const auto sounds = eventSound(*it);
            if (sounds && sounds->first != 0) {
                if (TSoundStore* const store = scheme->SoundStore())
                    store->PlaySounds(sounds->first, sounds->second, 0);
                return;
            }
        } else if (record.ackCookie != 0 && level == 0) {
            remembered = *it;
            level = record.severity;
            break;
        }
    }
    if (level <= 0 || !remembered) return;
    TSoundStore* store = scheme->SoundStore();
    if (const auto sounds = eventSound(*remembered); sounds && sounds->first != 0) {
        if ((store = scheme->SoundStore()) != nullptr) store->PlaySounds(sounds->first, sounds->second, 0);
        return;
    }
    if (const auto sound = scheme->GetSeveritySound(level); sound && *sound != 0) {
        if ((store = scheme->SoundStore()) != nullptr) store->PlaySounds(*sound, 0, 0);
    }
}

}  // namespace velmora
