#include "desktop/common/datatree/views/data_tree_views.h"

#include <QPainter>
#include <QPixmap>

#include "desktop/common/datatree/views/tree_view.h"
#include "platform/controls/graphics/image_list.h"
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

}  // namespace velmora
