#include "desktop/events/views/event_grid.h"

#include <algorithm>
#include <cstdlib>

#include "desktop/events/views/event_grid_toolbar.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/glyph_strip.h"
#include "platform/controls/published.h"

namespace velmora {
namespace {

constexpr int kDefaultMinWidth = TCustomGridColumn::kDefaultWidth;

TEventGrid::FilterEditor& InstalledFilterEditor() {
    static TEventGrid::FilterEditor editor;
    return editor;
}

constexpr int kPictureSide = 16;
constexpr int kGridPictures = 3;

}  // namespace

TBitmap EventGridPictures() {
    TBitmap strip{kPictureSide * kGridPictures, kPictureSide, clFuchsia};
    GlyphStrip g{strip, kPictureSide};
    const TColor fills[kGridPictures] = {clRed, clYellow, clGreen};
    for (int picture = 0; picture < kGridPictures; ++picture) {
        for (int y = 3; y <= 12; ++y) {
            const int half = std::min(y - 2, 13 - y) + 1;
            g.Box(picture, 8 - half, y, 7 + half, y, fills[picture]);
        }
        g.Frame(picture, 4, 3, 11, 12, clBlack);
    }
    return strip.WithColorKey(clFuchsia);
}

// --- column ---

VELMORA_DESCRIBE(TEventColumn) {
    c.Property("Alignment", &TEventColumn::Alignment, &TEventColumn::SetAlignment).Default(TAlignment::taLeftJustify);
    c.Property("FieldNo", &TEventColumn::FieldNo, &TEventColumn::SetFieldNo).Default(0);
    c.Property("FixedSize", &TEventColumn::FixedSize, &TEventColumn::SetFixedSize)
        .StoredIf(&TEventColumn::StoresFixedSize);
    c.Property("DefaultColumn", &TEventColumn::DefaultColumn, &TEventColumn::SetDefaultColumn).Default(true);
    c.Property("Visible", &TEventColumn::Visible, &TEventColumn::SetVisible).StoredIf(&TEventColumn::StoresVisible);
}

TEventColumn::TEventColumn() {
    SetDefaults();
    defaultColumn_ = true;
}

void TEventColumn::SetDefaults() {
    settingDefaults_ = true;
    TCustomGridColumn::SetAlignment(TAlignment::taLeftJustify);
    TCustomGridColumn::SetCaption(EventFieldCaption(fieldNo_));
    const int width = EventFieldDefaultWidth(fieldNo_);
    const bool alarm = fieldNo_ == kFieldAlarm;
    // The limit first: the alarm column is narrower than the others' minimum.
    SetMinWidth(alarm ? 0 : kDefaultMinWidth);
    SetWidth(std::abs(width));
    TCustomGridColumn::SetVisible(width > 0);
    TCustomGridColumn::SetFixedSize(alarm);
    settingDefaults_ = false;
}

void TEventColumn::Customised() {
    if (!settingDefaults_) defaultColumn_ = false;
}

void TEventColumn::SetFieldNo(int field) {
    if (field == fieldNo_) return;
    fieldNo_ = field;
    if (defaultColumn_) {
        SetDefaults();
        defaultColumn_ = true;
    }
    Changed(false);
}

void TEventColumn::SetDefaultColumn(bool on) {
    if (on) SetDefaults();
    defaultColumn_ = on;
}

void TEventColumn::SetAlignment(TAlignment alignment) {
    if (alignment == Alignment()) return;
    Customised();
    TCustomGridColumn::SetAlignment(alignment);
}

void TEventColumn::SetCaption(const std::string& caption) {
    if (caption == Caption()) return;
    Customised();
    TCustomGridColumn::SetCaption(caption);
}

void TEventColumn::SetFixedSize(bool fixed) {
    if (fixed == FixedSize()) return;
    Customised();
    TCustomGridColumn::SetFixedSize(fixed);
}

void TEventColumn::SetVisible(bool visible) {
    if (visible == Visible()) return;
    Customised();
    TCustomGridColumn::SetVisible(visible);
}

void TEventColumn::Assign(const TPersistent& source) {
    if (const auto* const other = dynamic_cast<const TEventColumn*>(&source)) SetFieldNo(other->fieldNo_);
    TCustomGridColumn::Assign(source);
}

// --- columns ---

VELMORA_DESCRIBE(TEventColumns) {}

void TEventColumns::Update(TCollectionItem* item) {
    if (auto* const grid = dynamic_cast<TEventGrid*>(Grid())) grid->MarkCustomised();
    TGridColumns::Update(item);
}

// --- grid ---

VELMORA_DESCRIBE(TEventGrid) {
    using T = TEventGrid;
    c.Property("BorderStyle", &T::BorderStyle, &T::SetBorderStyle).Default(TBorderStyle::bsSingle);
    publish::Color(c);
    // The columns are stored only once the user changed them.
    c.Object("Columns", [](const T& self) -> const TGridColumns& {
         return self.Columns();
     }).StoredIf([](const T& self) { return !self.defaultLayout_; });
    c.Property("DefaultLayout", &T::DefaultLayout, &T::SetDefaultLayout).Default(true);
    c.Object("Filter", [](const T& self) -> const TEventFilter& { return self.Filter(); });
    c.Property("GridLines", &T::GridLines, &T::SetGridLines).Default(true);
    publish::TabOrder(c);
    c.Property("TabStop", &T::TabStop, &T::SetTabStop).Default(true);
    for (const char* name : {"Left", "Top", "Width", "Height"}) c.Redeclare(name).Stored(false);
}

void TEventGrid::InstallFilterEditor(FilterEditor editor) {
    InstalledFilterEditor() = std::move(editor);
}

TEventGrid::TEventGrid() {
    index_.OnChange = [this](TObject&) { RowsChanged(); };
    index_.OnMatch = [this](TEventFilter&, const EventListEntry& entry, bool& accept) { accept = MatchEvent(entry); };
}

void TEventGrid::Init() {
    Inherited::Init();
    Header().SetFullSynchronizing(true);
    SetColumnsFullDrag(true);
    SetRowSelect(true);
    SetShowCellTips(true);
    SetDefaultLayout(true);
    CreateImages();
}

void TEventGrid::CreateImages() {
    images_ = std::make_unique<TImageList>();
    images_->Add(EventGridPictures());
    SetImages(images_.get());
    // The pictures are for the grids that mark alarms; a plain row shows none.
    SetImageIndexDef(-1);
}

void TEventGrid::Done() {
    index_.SetList(nullptr);
    SetImages(nullptr);
    Inherited::Done();
}

void TEventGrid::SetEventServer(TEventServer* server) {
    if (server == server_.Get()) return;
    if (TEventServer* const old = server_) old->RemoveFreeNotification(*this);
    index_.SetList(nullptr);
    server_ = server;
    if (server != nullptr) {
        server->FreeNotification(*this);
        index_.SetList(&server->Events());
    }
}

void TEventGrid::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    if (operation == TOperation::opRemove && &component == server_.Get()) {
        server_ = nullptr;
        index_.SetList(nullptr);
    }
}

void TEventGrid::Loaded() {
    Inherited::Loaded();
    // What changed while loading was not shown.
    RowsChanged();
}

void TEventGrid::SetDefaultLayout(bool on) {
    if (on == defaultLayout_) return;
    if (on) SetDefaultColumns();
    defaultLayout_ = on;
}

void TEventGrid::MarkCustomised() {
    if (!rebuilding_) defaultLayout_ = false;
}

void TEventGrid::SetDefaultColumns() {
    rebuilding_ = true;
    Columns().BeginUpdate();
    Columns().Clear();
    for (const int field : DefaultEventFields()) static_cast<TEventColumn&>(Columns().Add()).SetFieldNo(field);
    Columns().EndUpdate();
    rebuilding_ = false;
}

EventListEntry* TEventGrid::Entry(int row) const {
    return row >= 0 && row < index_.Count() ? &index_.Items(row) : nullptr;
}

bool TEventGrid::EditFilter() {
    const FilterEditor editor = InstalledFilterEditor();
    if (!editor || !editor(Filter())) return false;
    Filter().SetEnabled(true);
    index_.Rebuild();
    return true;
}

std::unique_ptr<TGridColumns> TEventGrid::CreateColumns() {
    return std::make_unique<TEventColumns>(this);
}

const ClassInfo& TEventGrid::GetColumnClass() const {
    return TEventColumn::StaticClass();
}

TRect TEventGrid::GetClientArea() const {
    TRect area = Inherited::GetClientArea();
    for (TControl* const child : Controls()) {
        if (dynamic_cast<TEventGridToolbar*>(child) != nullptr && child->Visible()) {
            area.top = std::min(area.bottom, std::max(area.top, child->Top() + child->Height()));
        }
    }
    return area;
}

void TEventGrid::RowsChanged() {
    if (IsLoading()) return;
    LockUpdate();
    Rows().SetCount(index_.Count());
    UnLockUpdate(true);
}

bool TEventGrid::MatchEvent(const EventListEntry& entry) {
    return MatchEventFields(Filter(), server_.Get(), entry);
}

bool TEventGrid::Highlighted(TGridCell cell) const {
    return const_cast<TEventGrid*>(this)->IsCellMarked(cell) && (HasFocusWithin() || !Themed());
}

void TEventGrid::GetCellColors(TGridCell cell, TCanvas& canvas) {
    Inherited::GetCellColors(cell, canvas);
    TEventServer* const server = server_;
    const EventListEntry* const entry = Entry(cell.Row);
    if (server == nullptr || entry == nullptr || Highlighted(cell)) return;
    std::int32_t text = -1;
    const std::int32_t background = server->GetSeverityColor(entry->Record.severity, text);
    // No range of that level: the row keeps the grid's own colours.
    if (background != -1) canvas.brush.color = TColor{background};
    if (text != -1) canvas.font.color = TColor{text};
}

std::string TEventGrid::GetCellText(TGridCell cell) {
    TEventServer* const server = server_;
    const EventListEntry* const entry = Entry(cell.Row);
    if (server == nullptr || entry == nullptr || cell.Col < 0 || cell.Col >= Columns().Count()) return {};
    return EventFieldText(*server, *entry, Column(cell.Col).FieldNo());
}

}  // namespace velmora
