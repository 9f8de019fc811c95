// The base of the inspector panes: the selector of the active editor's objects above a page of properties and a page
// of actions, and the sort order of the properties. The property grid, the designer and the editor belong to the
// subclasses of the IEC editor and the mimic designer, which override the virtual operations.
#pragma once

#include <QComboBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <vector>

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
