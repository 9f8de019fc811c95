// The base of the inspector panes: the selector of the active editor's objects above a page of properties and a page
// of actions, and the sort order of the properties. The property grid, the designer and the editor belong to the
// subclasses of the IEC editor and the mimic designer, which override the virtual operations.
#pragma once

#include <QComboBox>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/designer/base/design_classes.h"
#include "platform/ui/actions.h"

namespace velmora {

class IPropertyInspector;
class TObject;
class TVelDesigner;

using TObjectList = std::vector<TObject*>;

enum TInspectorSortMode : int { kSortByCategories = 0, kSortAlphabetically = 1 };

// A tree that says so when it is empty.
class TEmptyTextTree : public QTreeWidget {
public:
    explicit TEmptyTextTree(std::string_view emptyText, QWidget* parent = nullptr);
    const QString& EmptyText() const { return emptyText_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString emptyText_;
};

class TfrObjectInspector : public QWidget {
public:
    explicit TfrObjectInspector(QWidget* parent = nullptr);
    ~TfrObjectInspector() override;

    QComboBox& cbObjects() { return *objects_; }
    QTabWidget& PageControl() { return *pages_; }
    QWidget& PropertiesPage() { return *propertiesPage_; }
    QWidget& ActionsPage() { return *actionsPage_; }
    Action& aProps_Categories() { return *categories_; }
    Action& aProps_Alpha() { return *alpha_; }
    Action& aProps_Sort() { return *sort_; }

    // The host's answers while no designer is attached.
    std::function<void(TfrObjectInspector&sender, TObjectList&list)> OnGetObjects, OnGetSelection;

    virtual IPropertyInspector* GetInspector() { return nullptr; }
    virtual bool TryGetInspector(IPropertyInspector*& inspector) {
        inspector = nullptr;
        return false;
    }
    virtual QWidget* GetEditor() { return nullptr; }
    virtual int GetSortMode() { return kSortAlphabetically; }
    virtual void SetSelection(const TObjectList& /*list*/) {}
    virtual void SelectionChanged() {}
    virtual void SetEditor(QWidget* /*editor*/) {}
    virtual void ShowObjects(const TObjectList& /*list*/, bool /*select*/) {}
    virtual void SetSortMode(int /*mode*/) {}
    virtual void RefreshObjects() {}
    virtual void RefreshSelection() {}
    virtual void RefreshValues() {}
    virtual void SetDesigner(TVelDesigner* /*designer*/) {}

    void DoGetObjects(TObjectList& list);
    void DoGetSelection(TObjectList& list);
    // Shows the entry of the list's only object; none for an empty list or several.
    void SyncObjectCombo(const TObjectList& list);
    // The object of the chosen entry, or none, becomes the selection.
    void ObjectChosen();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The entries a subclass puts above the sort submenu of the pop-up menu.
    virtual void FillPopup(QMenu& /*menu*/) {}

    // What the selector offers: the designer's root, then each of its components that the designer designs or that
    // alsoOffered accepts; without a designer, the host's objects.
    TComponentSelection OfferedObjects(TVelDesigner* designer,
                                       const std::function<bool(TComponent&)>& alsoOffered = {});
    // The designer's selection, or the host's without a designer, sorted by name.
    TComponentSelection SelectedObjects(TVelDesigner* designer);
    // The components among the objects, in their order.
    static TComponentSelection ComponentsOf(const TObjectList& list);
    // Gives the designer the selection, which it does not announce, and redraws its selection marks.
    static void SelectInDesigner(TVelDesigner& designer, const TComponentSelection& selection);
    // Sorts the objects by name and fills the selector with a "name  class" entry for each. The objects of the last
    // fill, in the same order and with the same names, leave the selector as it is, so that a click from element to
    // element does not fill it again: false then.
    bool FillObjectBox(TComponentSelection& objects);
    // The next fill fills the selector whatever it offers.
    void ForgetObjectBox() { offeredFilled_ = false; }

private:
    QComboBox* objects_;
    QTabWidget* pages_;
    QWidget* propertiesPage_;
    QWidget* actionsPage_;
    Action* categories_;
    Action* alpha_;
    Action* sort_;
    TObjectList selection_;  // scratch space of a choice
    bool syncing_ = false;
    std::vector<std::pair<TComponent*, std::string>> offered_;  // in the designer's order, as last filled
    bool offeredFilled_ = false;
};

// The pane without an editor.
class TfrObjectInspectorNone : public TfrObjectInspector {
public:
    explicit TfrObjectInspectorNone(QWidget* parent = nullptr);
    TEmptyTextTree& Properties() { return *properties_; }

private:
    TEmptyTextTree* properties_;
};

}  // namespace velmora
