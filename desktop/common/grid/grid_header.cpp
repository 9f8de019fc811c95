#include "desktop/common/grid/grid_header.h"

#include "desktop/common/grid/grid_view.h"
#include "platform/components/class_builder.h"
#include "platform/controls/popup_menu.h"

namespace velmora {
namespace {

constexpr int kMaxSectionWidth = 10000;

}  // namespace

// A section

VELMORA_DESCRIBE(TGridHeaderSection) {
    using T = TGridHeaderSection;
    c.Property("Alignment", &T::Alignment, &T::SetAlignment).Default(TAlignment::taLeftJustify);
    c.Property("Caption", &T::Caption, &T::SetCaption);
    c.Property("Width", &T::Width, &T::SetWidth).StoredIf(&T::WidthStored);
    c.Property("WordWrap", &T::WordWrap, &T::SetWordWrap).Default(false);
    c.Object("Sections", &T::Sections).StoredIf(&T::HasSubsections);
}

TGridHeaderSection::TGridHeaderSection() = default;
TGridHeaderSection::~TGridHeaderSection() = default;

TGridHeaderSections& TGridHeaderSection::Sections() {
    if (!sections_) {
        auto* owner = dynamic_cast<TGridHeaderSections*>(Collection());
        sections_ = std::make_unique<TGridHeaderSections>(owner != nullptr ? owner->Header() : nullptr, this);
    }
    return *sections_;
}

bool TGridHeaderSection::HasSubsections() const {
    return sections_ && sections_->Count() > 0;
}

int TGridHeaderSection::SubsectionCount() const {
    return sections_ ? sections_->Count() : 0;
}

TGridHeaderSection& TGridHeaderSection::Subsection(int index) const {
    return (*sections_)[index];
}

void TGridHeaderSection::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Changed();
}

void TGridHeaderSection::SetAlignment(TAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    Changed();
}

void TGridHeaderSection::SetWordWrap(bool wrap) {
    if (wrap == wordWrap_) return;
    wordWrap_ = wrap;
    Changed();
}

int TGridHeaderSection::Width() const {
    if (HasSubsections()) {
        int sum = 0;
        for (int i = 0; i < sections_->Count(); ++i) sum += (*sections_)[i].Width();
        return sum;
    }
    const TCustomGridView* grid = Grid();
    if (grid != nullptr && leafColumn_ >= 0 && leafColumn_ < grid->Columns().Count())
        return grid->Columns()[leafColumn_].Width();
    return width_;
}

void TGridHeaderSection::SetWidth(int width) {
    if (width < 0 || width == Width()) return;
    TCustomGridView* grid = Grid();
    if (grid != nullptr && HasSubsections() && leafColumn_ >= grid->Columns().Count()) {
        TGridHeaderSection& last = (*sections_)[sections_->Count() - 1];
        last.SetWidth(width + last.Width() - Width());
        return;
    }
    width_ = std::min(width, kMaxSectionWidth);
    Changed();
}

TGridHeaderSection* TGridHeaderSection::ParentSection() const {
    const auto* owner = dynamic_cast<const TGridHeaderSections*>(Collection());
    return owner != nullptr ? owner->OwnerSection() : nullptr;
}

int TGridHeaderSection::Depth() const {
    const TGridHeaderSection* parent = ParentSection();
    return parent != nullptr ? parent->Depth() + 1 : 0;
}

TCustomGridHeader* TGridHeaderSection::OwnerHeader() const {
    const auto* owner = dynamic_cast<const TGridHeaderSections*>(Collection());
    return owner != nullptr ? owner->Header() : nullptr;
}

TCustomGridView* TGridHeaderSection::Grid() const {
    const TCustomGridHeader* header = OwnerHeader();
    return header != nullptr ? header->Grid() : nullptr;
}

bool TGridHeaderSection::IsShown() const {
    if (HasSubsections()) {
        for (int i = 0; i < sections_->Count(); ++i)
            if ((*sections_)[i].IsShown()) return true;
        return false;
    }
    const TCustomGridView* grid = Grid();
    if (grid != nullptr && leafColumn_ >= 0 && leafColumn_ < grid->Columns().Count())
        return grid->Columns()[leafColumn_].Visible();
    return true;
}

bool TGridHeaderSection::OverFixedColumns() const {
    if (HasSubsections()) return (*sections_)[0].OverFixedColumns();
    const TCustomGridView* grid = Grid();
    return grid != nullptr && leafColumn_ < grid->Fixed().Count();
}

bool TGridHeaderSection::Clickable() const {
    const TCustomGridView* grid = Grid();
    if (grid == nullptr || leafColumn_ < 0 || leafColumn_ >= grid->Columns().Count()) return false;
    return grid->Columns()[leafColumn_].AllowClick();
}

int TGridHeaderSection::SizingColumn() const {
    if (sections_)
        for (int i = sections_->Count() - 1; i >= 0; --i)
            if ((*sections_)[i].IsShown()) return (*sections_)[i].SizingColumn();
    return leafColumn_;
}

TRect TGridHeaderSection::ShownBox() const {
    const TCustomGridView* grid = Grid();
    if (grid == nullptr) return {};
    const TRect header = grid->GetHeaderRect();
    TRect box = bounds_.Moved(header.left, header.top);
    if (!OverFixedColumns()) box = box.Moved(-grid->HorzScrollBar().Position(), 0);
    return box;
}

void TGridHeaderSection::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TGridHeaderSection*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    if (other->sections_) {
        Sections().Assign(*other->sections_);
    } else if (sections_) {
        sections_->Clear();
    }
    caption_ = other->caption_;
    width_ = other->width_;
    alignment_ = other->alignment_;
    wordWrap_ = other->wordWrap_;
    Changed();
}

// A collection of sections

VELMORA_DESCRIBE(TGridHeaderSections) {}

TGridHeaderSections::TGridHeaderSections(TCustomGridHeader* header, TGridHeaderSection* ownerSection)
    : TCollection{header, TGridHeaderSection::StaticClass()}, header_{header}, ownerSection_{ownerSection} {}

TGridHeaderSection& TGridHeaderSections::Add() {
    if (header_ != nullptr && header_->Grid() != nullptr) return header_->Grid()->CreateHeaderSection(*this);
    return static_cast<TGridHeaderSection&>(TCollection::Add());
}

int TGridHeaderSections::MaxDepth() const {
    int depth = 0;
    for (int i = 0; i < Count(); ++i) {
        const TGridHeaderSection& section = (*this)[i];
        if (section.HasSubsections()) depth = std::max(depth, 1 + section.OwnSections()->MaxDepth());
    }
    return depth;
}

void TGridHeaderSections::Update(TCollectionItem* /*item*/) {
    if (ownerSection_ != nullptr) {
        if (TCollection* parent = ownerSection_->Collection()) parent->BeginUpdate(), parent->EndUpdate();
        return;
    }
    if (header_ != nullptr) header_->Changed();
}

// The header

VELMORA_DESCRIBE(TCustomGridHeader) {}

VELMORA_DESCRIBE(TGridHeader) {
    using T = TCustomGridHeader;
    c.Property("AutoHeight", &T::AutoHeight, &T::SetAutoHeight).Default(true);
    c.Property("AutoSynchronize", &T::AutoSynchronize, &T::SetAutoSynchronize).Default(true);
    c.Property("Color", &T::Color, &T::SetColor).Default(clBtnFace).StoredIf([](T& h) { return !h.GridColor(); });
    c.Property("Images", &T::Images, &T::SetImages);
    c.Property("Flat", &T::Flat, &T::SetFlat).Default(true);
    c.Object(
         "Font", [](T& h) -> TFont& { return h.Font(); }, &T::SetFont)
        .StoredIf([](T& h) { return !h.GridFont(); });
    c.Property("FullSynchronizing", &T::FullSynchronizing, &T::SetFullSynchronizing).Default(false);
    c.Property("GridColor", &T::GridColor, &T::SetGridColor).Default(false);
    c.Property("GridFont", &T::GridFont, &T::SetGridFont).Default(true);
    c.Property("PopupMenu", &T::PopupMenu, &T::SetPopupMenu);
    c.Object(
         "Sections", [](T& h) -> TGridHeaderSections& { return h.Sections(); }, &T::SetSections)
        .StoredIf(&T::SectionsStored);
    c.Property("SectionHeight", &T::SectionHeight, &T::SetSectionHeight).StoredIf([](T& h) {
        return !h.AutoHeight() && h.SectionHeight() != TCustomGridHeader::kDefaultSectionHeight;
    });
    c.Property("Synchronized", &T::Synchronized, &T::SetSynchronized).Default(true);
}

TCustomGridHeader::TCustomGridHeader(TCustomGridView* grid) : grid_{grid}, sections_{this, nullptr} {
    font_.OnChange = [this](TObject&) {
        if (takingFont_) return;
        gridFont_ = false;
        ReapplyHeight();
        Changed();
    };
}

TCustomGridHeader::~TCustomGridHeader() {
    onChange = nullptr;
    font_.OnChange = nullptr;
    if (images_) images_->UnregisterChanges(*this);
}

TPersistent* TCustomGridHeader::GetOwner() const {
    return grid_;
}

bool TCustomGridHeader::GridBusy() const {
    return grid_ == nullptr || grid_->IsLoading() || grid_->IsReading();
}

bool TCustomGridHeader::SectionsStored() const {
    return !(sections_.MaxDepth() == 0 && fullSynchronizing_ && synchronized_);
}

void TCustomGridHeader::Changed() {
    LayoutSections();
    if (onChange) onChange(*this);
}

int TCustomGridHeader::TotalWidth() const {
    int sum = 0;
    for (int i = 0; i < sections_.Count(); ++i) sum += sections_[i].Width();
    return sum;
}

void TCustomGridHeader::SetSections(const TGridHeaderSections& sections) {
    sections_.Assign(sections);
    SetSynchronized(false);
}

void TCustomGridHeader::SetSectionHeight(int height) {
    if (autoHeight_ && grid_ != nullptr) height = grid_->AutoSectionHeight();
    height = std::max(height, 0);
    if (height == sectionHeight_) return;
    sectionHeight_ = height;
    Changed();
}

void TCustomGridHeader::SetAutoHeight(bool automatic) {
    if (automatic == autoHeight_) return;
    autoHeight_ = automatic;
    if (automatic) ReapplyHeight();
}

void TCustomGridHeader::SetSynchronized(bool synchronized) {
    if (synchronized == synchronized_) return;
    synchronized_ = synchronized;
    if ((synchronized || autoSynchronize_) && grid_ != nullptr) {
        synchronized_ = true;
        MirrorColumns();
    }
}

void TCustomGridHeader::SetAutoSynchronize(bool automatic) {
    if (automatic == autoSynchronize_) return;
    autoSynchronize_ = automatic;
    if (automatic) SetSynchronized(true);
}

void TCustomGridHeader::SetFullSynchronizing(bool full) {
    if (full == fullSynchronizing_) return;
    fullSynchronizing_ = full;
    if (full) SetSynchronized(false);
}

void TCustomGridHeader::SetColor(TColor color) {
    if (color == color_ && !gridColor_) return;
    color_ = color;
    gridColor_ = false;
    Changed();
}

void TCustomGridHeader::SetGridColor(bool follow) {
    if (follow == gridColor_) return;
    gridColor_ = follow;
    if (grid_ != nullptr) TakeGridColor(grid_->Color());
    ReapplyHeight();
    Changed();
}

void TCustomGridHeader::SetGridFont(bool follow) {
    if (follow == gridFont_) return;
    gridFont_ = follow;
    if (grid_ != nullptr) TakeGridFont(grid_->Font());
    Changed();
}

void TCustomGridHeader::SetImages(TImageList* images) {
    if (images == images_) return;
    if (images_) images_->UnregisterChanges(*this);
    images_ = images;
    if (images_) images_->RegisterChanges(*this, [this] { Changed(); });
    ReapplyHeight();
    Changed();
}

void TCustomGridHeader::SetFlat(bool flat) {
    if (flat == flat_) return;
    flat_ = flat;
    if (flat && grid_ != nullptr) grid_->Fixed().SetFlat(true);
    ReapplyHeight();
    Changed();
}

TPopupMenu* TCustomGridHeader::PopupMenu() const {
    return dynamic_cast<TPopupMenu*>(popupMenu_.Get());
}

void TCustomGridHeader::SetPopupMenu(TPopupMenu* menu) {
    popupMenu_ = menu;
}

void TCustomGridHeader::TakeGridColor(TColor color) {
    if (gridColor_) color_ = color;
}

void TCustomGridHeader::TakeGridFont(const TFont& font) {
    if (!gridFont_) return;
    takingFont_ = true;
    font_.Assign(font);
    takingFont_ = false;
    ReapplyHeight();
}

void TCustomGridHeader::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TCustomGridHeader*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    sections_.Assign(other->sections_);
    SetSectionHeight(other->sectionHeight_);
    SetSynchronized(other->synchronized_);
    SetAutoSynchronize(other->autoSynchronize_);
    SetColor(other->color_);
    SetGridColor(other->gridColor_);
    SetFont(other->font_);
    SetGridFont(other->gridFont_);
}

// Layout

void TCustomGridHeader::LayoutSections() {
    if (GridBusy()) return;
    // Leaves first: widths of parents are read from their leaves' columns.
    struct Layout {
        static void Number(TGridHeaderSections& sections, int& next) {
            for (int i = 0; i < sections.Count(); ++i) {
                TGridHeaderSection& section = sections[i];
                if (section.HasSubsections()) {
                    Number(section.Sections(), next);
                    section.leafColumn_ = section.Sections()[section.SubsectionCount() - 1].leafColumn_;
                } else {
                    section.leafColumn_ = next++;
                }
            }
        }
        static void Place(TGridHeaderSections& sections, int left, int top, int bottom, int height) {
            for (int i = 0; i < sections.Count(); ++i) {
                TGridHeaderSection& section = sections[i];
                const int width = section.Width();
                if (section.HasSubsections()) {
                    section.bounds_ = {left, top, left + width, top + height};
                    Place(section.Sections(), left, top + height, bottom, height);
                } else {
                    section.bounds_ = {left, top, left + width, bottom};
                }
                left += width;
            }
        }
    };
    int next = 0;
    Layout::Number(sections_, next);
    // Relative to the header's corner, which ShownBox adds.
    Layout::Place(sections_, 0, 0, TotalHeight(), sectionHeight_);
}

void TCustomGridHeader::MirrorColumns() {
    LayoutSections();
    if (grid_ == nullptr || grid_->IsLoading()) return;
    const TGridColumns& columns = grid_->Columns();
    const int count = columns.Count();
    if (count == 0) return;
    sections_.BeginUpdate();
    try {
        if (sections_.Count() == 0) {
            for (int i = 0; i < count; ++i) {
                TGridHeaderSection& section = sections_.Add();
                section.width_ = columns[i].Width();
                section.caption_ = columns[i].Caption();
                section.alignment_ = columns[i].Alignment();
            }
        } else {
            LayoutSections();
            const int last = sections_[sections_.Count() - 1].LeafColumn();
            if (last < count - 1) {
                for (int i = last + 1; i < count; ++i) sections_.Add().width_ = columns[i].Width();
            } else if (last > count - 1) {
                struct Trim {
                    static void Run(TGridHeaderSections& sections, int count) {
                        for (int i = sections.Count() - 1; i >= 0; --i) {
                            TGridHeaderSection& section = sections[i];
                            if (section.HasSubsections()) {
                                Run(section.Sections(), count);
                                if (section.SubsectionCount() == 0 && section.LeafColumn() > count - 1)
                                    sections.Delete(i);
                            } else if (section.LeafColumn() > count - 1) {
                                sections.Delete(i);
                            }
                        }
                    }
                };
                Trim::Run(sections_, count);
            }
        }
        // Leaves take their columns' widths, and with full synchronising also caption and alignment.
        int next = 0;
        struct Copy {
            static void Run(TGridHeaderSections& sections, const TGridColumns& columns, int& next, bool full) {
                for (int i = 0; i < sections.Count(); ++i) {
                    TGridHeaderSection& section = sections[i];
                    if (section.HasSubsections()) {
                        Run(section.Sections(), columns, next, full);
                        continue;
                    }
                    const int index = next++;
                    if (index >= columns.Count()) continue;
                    section.width_ = columns[index].DefWidth();
                    if (full) {
                        section.caption_ = columns[index].Caption();
                        section.alignment_ = columns[index].Alignment();
                    }
                }
            }
        };
        Copy::Run(sections_, columns, next, fullSynchronizing_);
    } catch (...) {
        sections_.EndUpdate();
        throw;
    }
    sections_.EndUpdate();
}

}  // namespace velmora
