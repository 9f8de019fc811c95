// The band of captions above a grid's cells. Sections form a tree: a section over several columns holds subsections,
// and the leaves stand for the columns in order. The header follows the columns (synchronised) or is edited freely.
#pragma once

#include <functional>
#include <string>

#include "platform/components/collection.h"
#include "platform/components/values/font.h"
#include "platform/controls/geometry.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/controls/graphics/text_metrics.h"

namespace velmora {

class TCustomGridHeader;
class TCustomGridView;
class TGridHeaderSections;
class TPopupMenu;

class TGridHeaderSection : public TCollectionItem {
    VELMORA_CLASS(TGridHeaderSection, TCollectionItem)

    static constexpr int kDefaultWidth = 64;

    TGridHeaderSection();
    ~TGridHeaderSection() override;

    void Assign(const TPersistent& source) override;

    // Made when first asked for.
    TGridHeaderSections& Sections();
    bool HasSubsections() const;
    int SubsectionCount() const;
    TGridHeaderSection& Subsection(int index) const;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);
    // A parent's is the sum of its subsections', a leaf's that of its column (0 when hidden).
    int Width() const;
    void SetWidth(int width);
    bool WidthStored() const { return !HasSubsections() && Width() != kDefaultWidth; }

    // A leaf: the index of its column; a parent: that of its last subsection.
    int LeafColumn() const { return leafColumn_; }
    // In unscrolled client coordinates.
    const TRect& BoundsRect() const { return bounds_; }

    TGridHeaderSection* ParentSection() const;
    int Depth() const;
    TCustomGridHeader* OwnerHeader() const;
    TCustomGridView* Grid() const;
    bool IsShown() const;
    bool OverFixedColumns() const;
    bool Clickable() const;
    // The column that the section's right border sizes.
    int SizingColumn() const;
    // Where it lies in the client area now, scrolled.
    TRect ShownBox() const;

private:
    friend class TCustomGridHeader;
    friend class TGridHeaderSections;

    TGridHeaderSections* OwnSections() const { return sections_.get(); }

    std::unique_ptr<TGridHeaderSections> sections_;
    std::string caption_;
    int width_ = kDefaultWidth;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    bool wordWrap_ = false;
    TRect bounds_;
    int leafColumn_ = 0;
};

class TGridHeaderSections : public TCollection {
    VELMORA_CLASS(TGridHeaderSections, TCollection)

    TGridHeaderSections(TCustomGridHeader* header, TGridHeaderSection* ownerSection);

    TCustomGridHeader* Header() const { return header_; }
    TGridHeaderSection* OwnerSection() const { return ownerSection_; }
    TGridHeaderSection& operator[](int index) const { return static_cast<TGridHeaderSection&>(Item(index)); }
    TGridHeaderSection& Add() override;
    // The deepest level below, 0 for one level.
    int MaxDepth() const;

protected:
    void Update(TCollectionItem* item) override;

private:
    TCustomGridHeader* const header_;
    TGridHeaderSection* const ownerSection_;
};

class TCustomGridHeader : public TPersistent {
    VELMORA_CLASS(TCustomGridHeader, TPersistent)

    static constexpr int kDefaultSectionHeight = 17;

    explicit TCustomGridHeader(TCustomGridView* grid = nullptr);
    ~TCustomGridHeader() override;

    void Assign(const TPersistent& source) override;
    TPersistent* GetOwner() const override;

    TCustomGridView* Grid() const { return grid_; }
    TGridHeaderSections& Sections() { return sections_; }
    const TGridHeaderSections& Sections() const { return sections_; }
    void SetSections(const TGridHeaderSections& sections);
    int SectionHeight() const { return sectionHeight_; }
    void SetSectionHeight(int height);
    bool AutoHeight() const { return autoHeight_; }
    void SetAutoHeight(bool automatic);
    bool Synchronized() const { return synchronized_; }
    void SetSynchronized(bool synchronized);
    bool AutoSynchronize() const { return autoSynchronize_; }
    void SetAutoSynchronize(bool automatic);
    bool FullSynchronizing() const { return fullSynchronizing_; }
    void SetFullSynchronizing(bool full);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool GridColor() const { return gridColor_; }
    void SetGridColor(bool follow);
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font) { font_.Assign(font); }
    bool GridFont() const { return gridFont_; }
    void SetGridFont(bool follow);
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    // A flat header takes no clicks and shows no hot section.
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    TPopupMenu* PopupMenu() const;
    void SetPopupMenu(TPopupMenu* menu);

    int TotalHeight() const { return (sections_.MaxDepth() + 1) * sectionHeight_; }
    int TotalWidth() const;

    virtual void Changed();
    virtual void TakeGridColor(TColor color);
    virtual void TakeGridFont(const TFont& font);
    virtual void LayoutSections();
    // Makes the sections follow the columns.
    void MirrorColumns();
    // Whether the stored text needs the sections: not when the columns describe them completely.
    bool SectionsStored() const;

    std::function<void(TCustomGridHeader& sender)> onChange;

private:
    void ReapplyHeight() { SetSectionHeight(sectionHeight_); }
    bool GridBusy() const;

    TCustomGridView* const grid_;
    TGridHeaderSections sections_;
    int sectionHeight_ = kDefaultSectionHeight;
    bool autoHeight_ = true;
    bool synchronized_ = true;
    bool autoSynchronize_ = true;
    bool fullSynchronizing_ = false;
    TColor color_ = clBtnFace;
    bool gridColor_ = false;
    TFont font_;
    bool gridFont_ = true;
    Ref<TImageList> images_;
    bool flat_ = true;
    Ref<TComponent> popupMenu_;
    bool takingFont_ = false;
};

class TGridHeader : public TCustomGridHeader {
    VELMORA_CLASS(TGridHeader, TCustomGridHeader)
    using TCustomGridHeader::TCustomGridHeader;
};

}  // namespace velmora
