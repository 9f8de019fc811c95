// The element palette of schemes: the pages of scheme elements, following the active designer window. Enter, a
// double click or "Вставить в мнемосхему" puts the chosen element at the top left of the visible part of the scheme.
#pragma once

#include <QPointer>

#include "desktop/common/datatree/data_tree.h"
#include "desktop/designer/model/notify_center.h"
#include "desktop/workbench/mimic_designer/windows/target_interfaces.h"
#include "desktop/workbench/shell/frames/palette_frame.h"

namespace velmora {

class TfmCustomSchemeDesigner;

class TfrElementPaletteScheme : public TfrElementPalette, public IElementInsertTarget, public IDataTreeView {
public:
    explicit TfrElementPaletteScheme(QWidget* parent = nullptr);
    ~TfrElementPaletteScheme() override;

    TfmCustomSchemeDesigner* Editor() const { return editor_.data(); }
    void AttachEditor(TfmCustomSchemeDesigner* window);
    // Over all pages in order; the last match wins.
    bool SelectEntryByNumber(int number);
    void SelectNone();

    // IElementInsertTarget
    bool CanInsert() override;
    void Insert() override;

    // IDataTreeView: the item of the attached window's scheme; with kFocusedOnly only while the palette has the focus.
    TDataTreeSource* GetDataSource() override;
    TDataTreeItem* GetSelectedItem(int flags) override;
    bool SelectItem(TDataTreeItem* /*item*/) override { return false; }
    int GetItemsCount() override { return 0; }
    int GetSelCount() override { return 0; }

    void InsertSelected() override { Insert(); }
    void FillPalette() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<TfmCustomSchemeDesigner> editor_;
    QMetaObject::Connection editorGone_;
    TNotifyLink link_;
    bool built_ = false;
};

}  // namespace velmora
