#include "desktop/common/datatree/views/data_tree_views.h"

#include <QDropEvent>
#include <QPainter>
#include <QPixmap>

#include "desktop/common/datatree/views/tree_view.h"
#include "platform/base/strings.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/os/cp1251.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"

namespace velmora {

void TDataTreeViewChangeLink::SetView(TDataTreeView* view) {
    if (view_ == view) return;
    if (view_ != nullptr) view_->RemoveViewLink(this);
    if (view != nullptr) view->AddViewLink(this);
}

namespace {

// A cut item looks faded, as in a file manager.
constexpr qreal kCutOpacity = 0.45;

QPixmap Picture(const TImageList& images, int index, int overlay, bool cut) {
    if (index < 0 || index >= images.Count()) return {};
    QPixmap pixmap{images.Width(), images.Height()};
    pixmap.fill(Qt::transparent);
    QPainter painter{&pixmap};
    if (cut) painter.setOpacity(kCutOpacity);
    painter.drawImage(0, 0, ViewOf(images.Image(index)));
    const int overlayImage = overlay >= 0 ? images.OverlayImage(overlay) : TImageList::kNoImage;
    if (overlayImage >= 0 && overlayImage < images.Count()) {
        painter.setOpacity(1);
        painter.drawImage(0, 0, ViewOf(images.Image(overlayImage)));
    }
    return pixmap;
}

}  // namespace

QIcon ItemIcon(const TImageList* images, int imageIndex, int selectedIndex, int overlay, bool cut) {
    if (images == nullptr) return {};
    const QPixmap normal = Picture(*images, imageIndex, overlay, cut);
    if (normal.isNull()) return {};
    QIcon icon{normal};
    if (selectedIndex != imageIndex) {
        const QPixmap selected = Picture(*images, selectedIndex, overlay, cut);
        if (!selected.isNull()) icon.addPixmap(selected, QIcon::Selected);
    }
    return icon;
}

namespace {

// A command that the item runs, and the capability that says whether the item claims it.
struct CommandRow {
    TCommonActionType command;
    TDataTreeCapability capability;
    bool (TDataTreeItem::*can)() const;
    void (*run)(TDataTreeItem& item);
};

const CommandRow kItemCommands[] = {
    {TCommonActionType::Undo, TDataTreeCapability::Undo, &TDataTreeItem::CanUndo, [](TDataTreeItem& x) { x.Undo(); }},
    {TCommonActionType::Redo, TDataTreeCapability::Redo, &TDataTreeItem::CanRedo, [](TDataTreeItem& x) { x.Redo(); }},
    {TCommonActionType::Cut, TDataTreeCapability::Cut, &TDataTreeItem::CanCut,
     [](TDataTreeItem& x) { x.CutToClipboard(); }},
    {TCommonActionType::Copy, TDataTreeCapability::Copy, &TDataTreeItem::CanCopy,
     [](TDataTreeItem& x) { x.CopyToClipboard(); }},
    {TCommonActionType::Paste, TDataTreeCapability::Paste, &TDataTreeItem::CanPaste,
     [](TDataTreeItem& x) { x.PasteFromClipboard(); }},
    {TCommonActionType::Delete, TDataTreeCapability::Delete, &TDataTreeItem::CanDelete,
     [](TDataTreeItem& x) { x.DeleteItem(); }},
    {TCommonActionType::Duplicate, TDataTreeCapability::Duplicate, &TDataTreeItem::CanDuplicate,
     [](TDataTreeItem& x) { x.Duplicate(); }},
    {TCommonActionType::Save, TDataTreeCapability::Save, &TDataTreeItem::CanSave,
     [](TDataTreeItem& x) { x.SaveChanges(false); }},
    {TCommonActionType::Import, TDataTreeCapability::Import, &TDataTreeItem::CanImport,
     [](TDataTreeItem& x) { x.ImportItem(); }},
};

const CommandRow* ItemCommand(TCommonActionType command) {
    for (const CommandRow& row : kItemCommands) {
        if (row.command == command) return &row;
    }
    return nullptr;
}

}  // namespace

bool IsFindCommand(TCommonActionType command) {
    using enum TCommonActionType;
    return command == Find || command == FindNo || command == FindNext || command == FindPrev;
}

std::optional<bool> CanItemCommand(TDataTreeItem& item, TCommonActionType command) {
    using enum TCommonActionType;
    if (const CommandRow* row = ItemCommand(command)) return (item.*row->can)();
    switch (command) {
        case Rename: return item.CanRename();
        case Export: return item.CanExport();
        case Print: return item.CanPrint();
        case PropsDlg: return true;
        case Help: return item.HelpContext() != 0;
        case GotoLink: return item.CanGotoLink();
        case ShowLink: return item.CanShowLink();
        default: return std::nullopt;
    }
}

std::optional<bool> ItemClaimsCommand(TDataTreeItem& item, TCommonActionType command) {
    using enum TCommonActionType;
    const TDataTreeCapabilities capabilities = item.GetCapabilities();
    if (const CommandRow* row = ItemCommand(command)) return capabilities.Has(row->capability);
    switch (command) {
        case Rename: return capabilities.Has(TDataTreeCapability::Rename);
        case Export: return capabilities.Has(TDataTreeCapability::Export);
        case Print: return capabilities.Has(TDataTreeCapability::Print);
        case PropsDlg: return capabilities.Has(TDataTreeCapability::Spare);
        case Help: return item.HelpContext() != 0;
        case GotoLink: return capabilities.Has(TDataTreeCapability::GotoLink);
        case ShowLink: return capabilities.Has(TDataTreeCapability::ShowLink);
        default: return std::nullopt;
    }
}

bool RunItemCommand(TDataTreeItem& item, TCommonActionType command) {
    if (const CommandRow* row = ItemCommand(command)) {
        row->run(item);
        return true;
    }
    switch (command) {
        case TCommonActionType::PropsDlg: item.ShowProperties(); return true;
        case TCommonActionType::Help: item.ShowHelp(); return true;
        default: return false;
    }
}

void ReportTextNotFound(TDataTreeSource& source, const std::string& text) {
    source.MessageBoxFmt("Не удается найти \"%s\"."_cp, TMessageIcon::Information, text);
}

void FinishRename(TDataTreeItem* item, std::string text, const std::function<void(std::string& text)>& edited,
                  bool& skipDrag) {
    text = std::string{TrimRight(text)};
    if (edited) edited(text);
    if (item == nullptr) return;
    text = std::string{TrimRight(text)};
    if (text == item->GetItemName()) return;
    try {
        item->RenameItem(text);
    } catch (...) {
        skipDrag = true;
        throw;
    }
}

IDataTreeView* DataTreeViewOf(QObject* object, bool askParents) {
    while (object != nullptr) {
        if (auto* view = dynamic_cast<IDataTreeView*>(object)) return view;
        if (!askParents) return nullptr;
        object = object->parent();
    }
    return nullptr;
}

bool FindDataTreeItem(QObject* object, int flags, TDataTreeItem*& item) {
    item = nullptr;
    IDataTreeView* view = DataTreeViewOf(object, (flags & IDataTreeView::kAskParents) != 0);
    if (view == nullptr) return false;
    item = view->GetSelectedItem(flags & ~IDataTreeView::kAskParents);
    return item != nullptr;
}

TDataTreeSource* GetDataTreeSourceOf(QObject* object) {
    IDataTreeView* view = DataTreeViewOf(object, false);
    return view != nullptr ? view->GetDataSource() : nullptr;
}

int GetDataTreeSelCount(QObject* object) {
    IDataTreeView* view = DataTreeViewOf(object, false);
    return view != nullptr ? view->GetSelCount() : 0;
}

TComponent* DraggedTreeObject(const QDropEvent& event) {
    auto* source = dynamic_cast<IDataTreeDragSource*>(event.source());
    // A control drags from the window that hosts it, and the dragged object is the control's own.
    if (source == nullptr) source = dynamic_cast<IDataTreeDragSource*>(DraggedObject());
    return source != nullptr ? source->GetDragItem() : nullptr;
}

bool TakesDrop(TDataTreeItem* target, TComponent* dragged) {
    bool accept = false;
    if (dragged != nullptr && target != nullptr && target->CanDrop()) target->DragOver(*dragged, accept);
    return accept;
}

namespace {

// What a controls' drag carries for a view: its drag item, asked for while the drag lasts.
class TDraggedTreeItem final : public TObject, public IDataTreeDragSource {
public:
    explicit TDraggedTreeItem(IDataTreeDragSource& view) : view_{view} {}
    TComponent* GetDragItem() override { return view_.GetDragItem(); }

private:
    IDataTreeDragSource& view_;
};

}  // namespace

void DragTreeItem(QWidget& view, IDataTreeDragSource& source, const QPixmap* picture) {
    TDraggedTreeItem dragged{source};
    DragObject(view, dragged, picture);
}

}  // namespace velmora
