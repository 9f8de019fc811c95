// The base of the element palettes: a tree of groups and elements, the element armed for the designer's next
// insertion, the repeat ("sticky") mode that keeps it armed, dragging an element onto a design surface and finding
// one by its text. The FBD and scheme palettes fill it and insert.
#pragma once

#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>
#include <memory>
#include <set>

#include "desktop/common/commands/common_action_target.h"
#include "desktop/common/commands/find_options.h"
#include "desktop/designer/base/element_palette.h"
#include "platform/components/component.h"

namespace velmora {

class TFindReplace;
class TVelDesigner;

class TPaletteTree : public QTreeWidget {
public:
    explicit TPaletteTree(QWidget* parent = nullptr);
    std::function<bool(QMouseEvent& event)> OnPress;  // true takes the press
    std::function<bool(QKeyEvent& event)> OnKey;      // true takes the key
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class TfrElementPalette : public QWidget, public ICommonActionTarget {
public:
    explicit TfrElementPalette(QWidget* parent = nullptr);
    ~TfrElementPalette() override;

    QToolButton& btSelectNone() { return *selectNone_; }
    TPaletteTree& vtPalette() { return *tree_; }
    TElements& Elements() { return elements_; }
    TVelDesigner* Designer() const { return designer_; }
    bool Sticky() const { return sticky_; }
    TElementItem* StickyElement() const { return stickyElement_; }
    TElementItem* DraggedElement() const { return dragged_; }
    std::set<int>& DraggableKinds() { return draggableKinds_; }
    // The end of a drag that a subclass began with DraggedElement.
    void EndDrag() { dragged_ = nullptr; }
    // The search behind Find, FindNext and FindPrev, with its dialog and its last text and options.
    TFindReplace& FindReplace() { return *find_; }

    // A group, and an element in it; the caption is cut to 255 characters.
    QTreeWidgetItem& AddGroup(std::string_view caption);
    QTreeWidgetItem& AddElement(QTreeWidgetItem& group, TElementItem& element);
    static TElementItem* ElementOf(const QTreeWidgetItem* node);
    TElementItem* FocusedElement() const;

    virtual bool CanInsert() { return false; }
    virtual void InsertSelected() {}
    virtual void FillPalette() {}
    // From the focused node on in tree order, groups folded or not, the next caption that holds the text (backwards
    // without frDown); the node found is focused and selected. 0 when found, else -1.
    virtual int FindText(const std::string& text, TFindOptions options);
    virtual void ResetSelection();
    virtual void SetDesignerElement(TElementItem* element);

    // Fills the tree in one update.
    void Loaded();
    void SetDesigner(TVelDesigner* designer);
    // Called by the designer after it inserted an element.
    void DesignerInserted();
    void SetSticky(bool sticky);
    void SelectionChange();

    bool IsActive() override;
    bool CanExecuteCommand(TCommonActionType command) override;
    void ExecuteCommand(TCommonActionType command) override;
    bool HandlesCommand(TCommonActionType command) override;

private:
    bool Press(QMouseEvent& event);
    void UpdateCaption(QTreeWidgetItem* node);

    QToolButton* selectNone_;
    TPaletteTree* tree_;
    TElements elements_;
    TVelDesigner* designer_ = nullptr;
    bool sticky_ = false;
    TElementItem* stickyElement_ = nullptr;
    TElementItem* dragged_ = nullptr;
    std::set<int> draggableKinds_;
    Owned<TFindReplace> find_;
};

// The palette without an editor.
class TfrElementPaletteNone : public TfrElementPalette {
public:
    explicit TfrElementPaletteNone(QWidget* parent = nullptr);
};

}  // namespace velmora
