#include "desktop/common/grid/grid_columns.h"

#include <charconv>
#include <cstdlib>
#include <limits>

#include "desktop/common/grid/grid_published.h"
#include "desktop/common/grid/grid_view.h"
#include "platform/components/class_builder.h"

namespace velmora {
namespace {

constexpr int kRowLimit = std::numeric_limits<std::int32_t>::max() - 2;  // 2^31 - 3

// A number, or nothing for an entry that is not one.
std::optional<int> ParseWidth(std::string_view entry) {
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    int value = 0;
    const char* end = entry.data() + entry.size();
    const auto [stop, error] = std::from_chars(entry.data() + (entry.starts_with('+') ? 1 : 0), end, value);
    if (error != std::errc{} || stop != end || entry.empty()) return std::nullopt;
    return value;
}

// Keeps a width-change depth raised while the column re-applies its own width.
class WidthChange {
public:
    explicit WidthChange(int& depth) : depth_{depth} { ++depth_; }
    WidthChange(const WidthChange&) = delete;
    WidthChange& operator=(const WidthChange&) = delete;
    ~WidthChange() { --depth_; }

private:
    int& depth_;
};

}  // namespace

VELMORA_DESCRIBE(TCustomGridColumn) {}

VELMORA_DESCRIBE(TGridColumn) {
    PublishGridColumn(c);
}

TCustomGridColumn::TCustomGridColumn() = default;

TCustomGridView* TCustomGridColumn::GetGrid() const {
    const auto* columns = dynamic_cast<const TGridColumns*>(Collection());
    return columns != nullptr ? columns->Grid() : nullptr;
}

std::string TCustomGridColumn::GetDisplayName() const {
    return caption_.empty() ? std::string{Class().Name()} : caption_;
}

void TCustomGridColumn::ColumnChanged(bool allItems) {
    if (TCustomGridView* grid = Grid(); grid != nullptr && allItems) grid->InvalidateColumnSums();
    Changed(allItems);
}

void TCustomGridColumn::SetCaption(const std::string& caption) {
    Change(caption_, caption);
}

void TCustomGridColumn::ApplyWidth(int width) {
    width = std::min(std::max(width, minWidth_), maxWidth_);
    Change(defWidth_, width, true);
}

void TCustomGridColumn::SetWidth(int width) {
    ApplyWidth(width);
}

void TCustomGridColumn::SetMinWidth(int width) {
    width = std::min(std::max(width, 0), maxWidth_);
    if (width == minWidth_) return;
    minWidth_ = width;
    const WidthChange change{widthChangeDepth_};
    SetWidth(defWidth_);
}

void TCustomGridColumn::SetMaxWidth(int width) {
    width = std::min(std::max(width, minWidth_), kMaxWidthLimit);
    if (width == maxWidth_) return;
    maxWidth_ = width;
    const WidthChange change{widthChangeDepth_};
    SetWidth(defWidth_);
}

void TCustomGridColumn::SetFixedSize(bool fixed) {
    Change(fixedSize_, fixed);
}

void TCustomGridColumn::SetMaxLength(int length) {
    Change(maxLength_, length);
}

void TCustomGridColumn::SetAlignment(TAlignment alignment) {
    Change(alignment_, alignment);
}

void TCustomGridColumn::SetReadOnly(bool readOnly) {
    Change(readOnly_, readOnly);
}

void TCustomGridColumn::SetEditStyle(TGridEditStyle style) {
    Change(editStyle_, style);
}

void TCustomGridColumn::SetEditMask(const std::string& mask) {
    Change(editMask_, mask);
}

void TCustomGridColumn::SetVisible(bool visible) {
    Change(visible_, visible, true);
}

TStringList& TCustomGridColumn::PickList() {
    if (!pickList_) pickList_ = std::make_unique<TStringList>();
    return *pickList_;
}

void TCustomGridColumn::SetPickList(const TStringList* list) {
    if (list == nullptr) {
        pickList_.reset();
        return;
    }
    if (list != pickList_.get()) PickList().Assign(*list);
}

void TCustomGridColumn::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TCustomGridColumn*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    TCollection* columns = Collection();
    if (columns != nullptr) columns->BeginUpdate();
    caption_ = other->caption_;
    SetWidth(other->defWidth_);
    minWidth_ = other->minWidth_;
    maxWidth_ = other->maxWidth_;
    fixedSize_ = other->fixedSize_;
    maxLength_ = other->maxLength_;
    alignment_ = other->alignment_;
    readOnly_ = other->readOnly_;
    editStyle_ = other->editStyle_;
    editMask_ = other->editMask_;
    checkKind_ = other->checkKind_;
    checkAlignment_ = other->checkAlignment_;
    wantReturns_ = other->wantReturns_;
    wordWrap_ = other->wordWrap_;
    tabStop_ = other->tabStop_;
    visible_ = other->visible_;
    SetPickList(other->pickList_.get());
    tag_ = other->tag_;
    allowClick_ = other->allowClick_;
    allowEdit_ = other->allowEdit_;
    ColumnChanged(true);
    if (columns != nullptr) columns->EndUpdate();
}

TGridHeaderSection* TCustomGridColumn::LeafSection() const {
    TCustomGridView* grid = Grid();
    return grid != nullptr ? grid->FindSection(Index(), -1) : nullptr;
}

std::string TCustomGridColumn::CaptionPath() const {
    TGridHeaderSection* section = LeafSection();
    std::string path = caption_;
    if (section == nullptr) return path;
    if (!section->Caption().empty()) path = section->Caption();
    for (TGridHeaderSection* parent = section->ParentSection(); parent != nullptr; parent = parent->ParentSection())
        path = parent->Caption() + " - " + path;
    return path;
}

// The collection

VELMORA_DESCRIBE(TGridColumns) {}

TGridColumns::TGridColumns(TCustomGridView* grid)
    : TCollection{grid, grid != nullptr ? grid->GetColumnClass() : TGridColumn::StaticClass()}, grid_{grid} {}

const ClassInfo& TGridColumns::ItemClass() const {
    return grid_ != nullptr ? grid_->GetColumnClass() : TGridColumn::StaticClass();
}

TCustomGridColumn& TGridColumns::Add() {
    if (grid_ != nullptr) return grid_->CreateColumn(*this);
    return static_cast<TCustomGridColumn&>(TCollection::Add());
}

void TGridColumns::Added(TCollectionItem& /*item*/) {
    if (grid_ != nullptr) grid_->InvalidateColumnSums();
}

void TGridColumns::Deleting(TCollectionItem& /*item*/) {
    if (grid_ != nullptr) grid_->InvalidateColumnSums();
}

void TGridColumns::Update(TCollectionItem* /*item*/) {
    if (grid_ != nullptr) grid_->InvalidateColumnSums();
    if (onChange) onChange(*this);
}

void TGridColumns::SetColumnCount(int count) {
    if (count < 0 || count == Count()) return;
    BeginUpdate();
    try {
        while (Count() > count) Delete(Count() - 1);
        while (Count() < count) Add();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::string TGridColumns::GetWidthsText() const {
    std::string text;
    for (int i = 0; i < Count(); ++i) {
        const TCustomGridColumn& column = (*this)[i];
        if (i > 0) text += ',';
        text += std::to_string(column.Visible() ? column.DefWidth() : -column.DefWidth());
    }
    return text;
}

void TGridColumns::SetWidthsText(std::string_view text) {
    BeginUpdate();
    try {
        TStringList entries;
        entries.SetCommaText(text);
        for (int i = 0; i < std::min(entries.Count(), Count()); ++i) {
            TCustomGridColumn& column = (*this)[i];
            const int value = ParseWidth(entries[i]).value_or(column.DefWidth());
            const WidthChange change{column.widthChangeDepth_};
            column.SetWidth(std::abs(value));
            column.SetVisible(value > 0);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Rows

VELMORA_DESCRIBE(TCustomGridRows) {}

VELMORA_DESCRIBE(TGridRows) {
    using T = TCustomGridRows;
    c.Property("AutoHeight", &T::AutoHeight, &T::SetAutoHeight).Default(true);
    c.Property("Count", &T::Count, &T::SetCount).Default(0);
    c.Property("Height", &T::Height, &T::SetHeight).StoredIf([](T& rows) {
        return !rows.AutoHeight() && rows.Height() != TCustomGridRows::kDefaultHeight;
    });
}

TCustomGridRows::~TCustomGridRows() {
    onChange = nullptr;
}

TPersistent* TCustomGridRows::GetOwner() const {
    return grid_;
}

int TCustomGridRows::MaxRowCount() const {
    return height_ <= 0 ? kRowLimit : kRowLimit / height_ - 2;
}

void TCustomGridRows::SetCount(int count) {
    count = std::clamp(count, 0, MaxRowCount());
    if (count == count_) return;
    count_ = count;
    Changed();
}

void TCustomGridRows::SetHeight(int height) {
    if (autoHeight_ && grid_ != nullptr) height = grid_->AutoRowHeight();
    height = std::max(height, 0);
    if (height == height_) return;
    height_ = height;
    if (MaxRowCount() < count_) {
        SetCount(count_);
    } else {
        Changed();
    }
}

void TCustomGridRows::SetAutoHeight(bool automatic) {
    if (automatic == autoHeight_) return;
    autoHeight_ = automatic;
    if (automatic) SetHeight(height_);
}

void TCustomGridRows::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TCustomGridRows*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    SetCount(other->count_);
    SetHeight(other->height_);
}

void TCustomGridRows::Changed() {
    if (onChange) onChange(*this);
}

// The fixed columns

VELMORA_DESCRIBE(TCustomGridFixed) {}

VELMORA_DESCRIBE(TGridFixed) {
    using T = TCustomGridFixed;
    c.Property("Color", &T::Color, &T::SetColor).Default(clBtnFace).StoredIf([](T& f) { return !f.GridColor(); });
    c.Property("Count", &T::Count, &T::SetCount).Default(0);
    c.Property("Flat", &T::Flat, &T::SetFlat).Default(true);
    c.Object(
         "Font", [](T& f) -> TFont& { return f.Font(); }, &T::SetFont)
        .StoredIf([](T& f) { return !f.GridFont(); });
    c.Property("GridColor", &T::GridColor, &T::SetGridColor).Default(false);
    c.Property("GridFont", &T::GridFont, &T::SetGridFont).Default(true);
    c.Property("ShowDivider", &T::ShowDivider, &T::SetShowDivider).Default(true);
}

TCustomGridFixed::TCustomGridFixed(TCustomGridView* grid) : grid_{grid} {
    font_.OnChange = [this](TObject&) {
        if (takingFont_) return;
        gridFont_ = false;
        Changed();
    };
}

TCustomGridFixed::~TCustomGridFixed() {
    onChange = nullptr;
    font_.OnChange = nullptr;
}

TPersistent* TCustomGridFixed::GetOwner() const {
    return grid_;
}

void TCustomGridFixed::SetCount(int count) {
    if (grid_ != nullptr) count = std::min(count, grid_->Columns().Count() - 1);
    count = std::max(count, 0);
    if (count == count_) return;
    count_ = count;
    Changed();
}

void TCustomGridFixed::SetColor(TColor color) {
    if (color == color_ && !gridColor_) return;
    color_ = color;
    gridColor_ = false;
    Changed();
}

void TCustomGridFixed::SetGridColor(bool follow) {
    if (follow == gridColor_) return;
    gridColor_ = follow;
    if (grid_ != nullptr) TakeGridColor(grid_->Color());
    Changed();
}

void TCustomGridFixed::SetGridFont(bool follow) {
    if (follow == gridFont_) return;
    gridFont_ = follow;
    if (grid_ != nullptr) TakeGridFont(grid_->Font());
    Changed();
}

void TCustomGridFixed::SetFlat(bool flat) {
    if (flat == flat_) return;
    flat_ = flat;
    if (!flat && grid_ != nullptr) grid_->Header().SetFlat(false);
    Changed();
}

void TCustomGridFixed::SetShowDivider(bool show) {
    if (show == showDivider_) return;
    showDivider_ = show;
    Changed();
}

void TCustomGridFixed::TakeGridColor(TColor color) {
    if (gridColor_) color_ = color;
}

void TCustomGridFixed::TakeGridFont(const TFont& font) {
    if (!gridFont_) return;
    takingFont_ = true;
    font_.Assign(font);
    takingFont_ = false;
}

void TCustomGridFixed::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TCustomGridFixed*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    SetCount(other->count_);
    SetColor(other->color_);
    SetGridColor(other->gridColor_);
    SetFont(other->font_);
    SetGridFont(other->gridFont_);
}

void TCustomGridFixed::Changed() {
    if (onChange) onChange(*this);
}

}  // namespace velmora
