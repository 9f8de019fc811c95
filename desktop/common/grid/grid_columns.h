// The model of a grid's cells: the columns, the row count and height, and the fixed columns on the left.
// Each object belongs to one grid and reports every change to it through one callback; the grid stores no cells.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/string_list.h"
#include "platform/components/collection.h"
#include "platform/components/values/font.h"
#include "platform/controls/graphics/text_metrics.h"

namespace velmora {

class TCustomGridView;
class TGridHeaderSection;

VELMORA_ENUM(TGridEditStyle, geSimple, geEllipsis, gePickList, geDataList, geUserDefine);
VELMORA_ENUM(TGridEditWordWrap, ewAuto, ewEnabled, ewDisabled);
VELMORA_ENUM(TGridCheckKind, gcNone, gcCheckBox, gcRadioButton, gcUserDefine);

class TCustomGridColumn : public TCollectionItem {
    VELMORA_CLASS(TCustomGridColumn, TCollectionItem)

    static constexpr int kDefaultWidth = 64;
    static constexpr int kMaxWidthLimit = 10000;

    TCustomGridColumn();

    void Assign(const TPersistent& source) override;
    std::string GetDisplayName() const;

    TCustomGridView* GetGrid() const;
    TCustomGridView* Grid() const { return GetGrid(); }
    const std::string& Caption() const { return caption_; }
    virtual void SetCaption(const std::string& caption);
    // 0 for a hidden column; DefWidth otherwise.
    int Width() const { return visible_ ? defWidth_ : 0; }
    virtual void SetWidth(int width);
    int DefWidth() const { return defWidth_; }
    void SetDefWidth(int width) { SetWidth(width); }
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int width);
    int MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int width);
    bool FixedSize() const { return fixedSize_; }
    virtual void SetFixedSize(bool fixed);
    // -1 makes the editor read-only.
    int MaxLength() const { return maxLength_; }
    virtual void SetMaxLength(int length);
    TAlignment Alignment() const { return alignment_; }
    virtual void SetAlignment(TAlignment alignment);
    bool ReadOnly() const { return readOnly_; }
    virtual void SetReadOnly(bool readOnly);
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool want) { Change(wantReturns_, want); }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap) { Change(wordWrap_, wrap); }
    TGridEditStyle EditStyle() const { return editStyle_; }
    virtual void SetEditStyle(TGridEditStyle style);
    const std::string& EditMask() const { return editMask_; }
    virtual void SetEditMask(const std::string& mask);
    TGridEditWordWrap EditWordWrap() const { return editWordWrap_; }
    void SetEditWordWrap(TGridEditWordWrap wrap) { Change(editWordWrap_, wrap); }
    TGridCheckKind CheckKind() const { return checkKind_; }
    void SetCheckKind(TGridCheckKind kind) { Change(checkKind_, kind); }
    TAlignment CheckAlignment() const { return checkAlignment_; }
    void SetCheckAlignment(TAlignment alignment) { Change(checkAlignment_, alignment); }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool stop) { Change(tabStop_, stop); }
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    // Made when first asked for.
    TStringList& PickList();
    void SetPickList(const TStringList* list);
    void AssignPickList(const TStringList& list) { SetPickList(&list); }
    bool HasPickList() const { return pickList_ && !pickList_->Empty(); }
    int PickCount() const { return pickList_ ? pickList_->Count() : 0; }
    bool AllowClick() const { return allowClick_; }
    void SetAllowClick(bool allow) { Change(allowClick_, allow); }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    bool AlignEdit() const { return alignEdit_; }
    void SetAlignEdit(bool align) { Change(alignEdit_, align); }
    bool AllowEdit() const { return allowEdit_; }
    void SetAllowEdit(bool allow) { Change(allowEdit_, allow); }
    bool DefaultPopup() const { return defaultPopup_; }
    void SetDefaultPopup(bool listed) { Change(defaultPopup_, listed); }

    TAlignment EditorAlignment() const { return alignEdit_ ? alignment_ : TAlignment::taLeftJustify; }
    // The first leaf section at or after this column; null without a grid.
    TGridHeaderSection* LeafSection() const;
    // "Temperature - Min": the section's caption (or the column's) after those of its parent sections.
    std::string CaptionPath() const;

    // Above 0 while the column itself re-applies a width: descendants tell such changes from the user's.
    int WidthChangeDepth() const { return widthChangeDepth_; }

protected:
    template <class Value>
    void Change(Value& field, const Value& value, bool allItems = false) {
        if (field == value) return;
        field = value;
        ColumnChanged(allItems);
    }
    void ColumnChanged(bool allItems);

private:
    friend class TGridColumns;
    friend class TCustomGridView;

    void ApplyWidth(int width);

    std::string caption_;
    int defWidth_ = kDefaultWidth;
    int minWidth_ = 0;
    int maxWidth_ = kMaxWidthLimit;
    bool fixedSize_ = false;
    int maxLength_ = 0;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    bool readOnly_ = false;
    bool wantReturns_ = false;
    bool wordWrap_ = false;
    TGridEditStyle editStyle_ = TGridEditStyle::geSimple;
    std::string editMask_;
    TGridEditWordWrap editWordWrap_ = TGridEditWordWrap::ewAuto;
    TGridCheckKind checkKind_ = TGridCheckKind::gcNone;
    TAlignment checkAlignment_ = TAlignment::taLeftJustify;
    bool tabStop_ = true;
    bool visible_ = true;
    std::unique_ptr<TStringList> pickList_;
    bool allowClick_ = true;
    int tag_ = 0;
    bool alignEdit_ = false;
    bool allowEdit_ = true;
    bool defaultPopup_ = true;
    int widthChangeDepth_ = 0;
};

class TGridColumn : public TCustomGridColumn {
    VELMORA_CLASS(TGridColumn, TCustomGridColumn)
};

class TGridColumns : public TCollection {
    VELMORA_CLASS(TGridColumns, TCollection)

    explicit TGridColumns(TCustomGridView* grid);

    TCustomGridView* Grid() const { return grid_; }
    const ClassInfo& ItemClass() const override;
    TCustomGridColumn& Add() override;
    TCustomGridColumn& operator[](int index) const { return static_cast<TCustomGridColumn&>(Item(index)); }
    TCustomGridColumn& GetColumn(int index) const { return (*this)[index]; }
    // Adds new columns at the end or removes the last ones; a negative count changes nothing.
    void SetColumnCount(int count);

    // "64,-80,120": DefWidth of each column, negated for a hidden one.
    std::string GetWidthsText() const;
    void SetWidthsText(std::string_view text);

    std::function<void(TGridColumns& sender)> onChange;

protected:
    void Added(TCollectionItem& item) override;
    void Deleting(TCollectionItem& item) override;
    void Update(TCollectionItem* item) override;

private:
    TCustomGridView* const grid_;
};

class TCustomGridRows : public TPersistent {
    VELMORA_CLASS(TCustomGridRows, TPersistent)

    static constexpr int kDefaultHeight = 17;

    explicit TCustomGridRows(TCustomGridView* grid = nullptr) : grid_{grid} {}
    ~TCustomGridRows() override;

    void Assign(const TPersistent& source) override;
    TPersistent* GetOwner() const override;

    TCustomGridView* Grid() const { return grid_; }
    int Count() const { return count_; }
    virtual void SetCount(int count);
    int Height() const { return height_; }
    void SetHeight(int height);
    bool AutoHeight() const { return autoHeight_; }
    void SetAutoHeight(bool automatic);
    int MaxRowCount() const;

    std::function<void(TCustomGridRows& sender)> onChange;

protected:
    virtual void Changed();

private:
    TCustomGridView* const grid_;
    int count_ = 0;
    int height_ = kDefaultHeight;
    bool autoHeight_ = true;
};

class TGridRows : public TCustomGridRows {
    VELMORA_CLASS(TGridRows, TCustomGridRows)
    using TCustomGridRows::TCustomGridRows;
};

class TCustomGridFixed : public TPersistent {
    VELMORA_CLASS(TCustomGridFixed, TPersistent)

    explicit TCustomGridFixed(TCustomGridView* grid = nullptr);
    ~TCustomGridFixed() override;

    void Assign(const TPersistent& source) override;
    TPersistent* GetOwner() const override;

    TCustomGridView* Grid() const { return grid_; }
    int Count() const { return count_; }
    virtual void SetCount(int count);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool GridColor() const { return gridColor_; }
    void SetGridColor(bool follow);
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font) { font_.Assign(font); }
    bool GridFont() const { return gridFont_; }
    void SetGridFont(bool follow);
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    bool ShowDivider() const { return showDivider_; }
    void SetShowDivider(bool show);

    virtual void TakeGridColor(TColor color);
    virtual void TakeGridFont(const TFont& font);

    std::function<void(TCustomGridFixed& sender)> onChange;

protected:
    virtual void Changed();

private:
    TCustomGridView* const grid_;
    int count_ = 0;
    TColor color_ = clBtnFace;
    bool gridColor_ = false;
    TFont font_;
    bool gridFont_ = true;
    bool flat_ = true;
    bool showDivider_ = true;
    bool takingFont_ = false;
};

class TGridFixed : public TCustomGridFixed {
    VELMORA_CLASS(TGridFixed, TCustomGridFixed)
    using TCustomGridFixed::TCustomGridFixed;
};

}  // namespace velmora
