#include "desktop/workbench/mimic_designer/frames/palette_frame_scheme.h"

#include <QApplication>
#include <QKeyEvent>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/ranges/range_classes.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/mimic/tanks/tank_classes.h"
#include "desktop/mimic/views/view_classes.h"
#include "desktop/workbench/mimic_designer/windows/scheme_menus.h"
#include "desktop/workbench/mimic_designer/windows/scheme_window.h"
#include "platform/base/collation.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// The pages in the order they show; the element families add their entries to them by caption.
const std::string_view kPages[] = {
    "Стандартные элементы"_cp, "Панели и рамки"_cp,   "Динамические элементы"_cp, "Элементы управления"_cp,
    "Индикаторы"_cp,           "Тренды и события"_cp, "Трехмерные объекты"_cp,
};

constexpr int kSchemeElementKind = 1;

}  // namespace

TfrElementPaletteScheme::TfrElementPaletteScheme(QWidget* parent) : TfrElementPalette{parent} {
    vtPalette().installEventFilter(this);
    vtPalette().setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&vtPalette(), &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        SchemeMenus().ElementsPopup().popup(vtPalette().viewport()->mapToGlobal(point));
    });
    connect(&btSelectNone(), &QToolButton::clicked, this, [this] { SelectNone(); });
    link_.Channel = kShellChannel;
    link_.OnNotify = [this](DesignEvent code, const TDesignNotifyRec& data) {
        if (code == DesignEvent::SelectPaletteItem) SelectEntryByNumber(data.value.AsInt());
        if (code == DesignEvent::DesignerActivated) AttachEditor(TfmCustomSchemeDesigner::OfDesigner(data.designer));
    };
    GetNotifyCenter().AddLink(link_);
    FillPalette();
}

TfrElementPaletteScheme::~TfrElementPaletteScheme() {
    GetNotifyCenter().RemoveLink(link_);
    disconnect(editorGone_);
    SetDesigner(nullptr);
}

void TfrElementPaletteScheme::FillPalette() {
    if (built_) return;
    built_ = true;
    TElements& pages = Elements();
    for (const std::string_view caption : kPages) pages.GetPageByName(caption, kSchemeElementKind);
    AddShapePaletteItems(pages);
    AddControlPaletteItems(pages);
    AddViewPaletteItems(pages);
    AddIndicatorPaletteItems(pages);
    AddRangePaletteItems(pages);
    AddTankPaletteItems(pages);
    vtPalette().clear();
    for (int index = 0; index < pages.GetCount(); ++index) {
        TElementPage& page = pages.GetPage(index);
        page.Sort();
        QTreeWidgetItem& group = AddGroup(page.caption);
        for (int item = 0; item < page.GetCount(); ++item) AddElement(group, page.GetItem(item));
    }
    vtPalette().expandAll();
}

void TfrElementPaletteScheme::AttachEditor(TfmCustomSchemeDesigner* window) {
    if (window == editor_.data()) return;
    if (Designer() != nullptr) Designer()->CancelDrag();
    SelectNone();
    disconnect(editorGone_);
    editor_ = window;
    if (window != nullptr) {
        editorGone_ = connect(window, &QObject::destroyed, this, [this] {
            SetDesigner(nullptr);
            editor_ = nullptr;
        });
        SetDesigner(&window->Designer());
    } else {
        SetDesigner(nullptr);
    }
}

bool TfrElementPaletteScheme::SelectEntryByNumber(int number) {
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItemIterator node{&vtPalette()}; *node != nullptr; ++node) {
        TElementItem* const element = ElementOf(*node);
        if (element != nullptr && element->elementType == number) found = *node;
    }
    if (found == nullptr) return false;
    vtPalette().setCurrentItem(found);
    return true;
}

void TfrElementPaletteScheme::SelectNone() {
    ResetSelection();
    btSelectNone().setChecked(true);
}

bool TfrElementPaletteScheme::CanInsert() {
    TElementItem* const element = FocusedElement();
    return element != nullptr && editor_ && editor_->Scheme() != nullptr &&
           element->kind == static_cast<TElementItemKind>(kSchemeElementKind) && element->elementClass != nullptr;
}

void TfrElementPaletteScheme::Insert() {
    if (!CanInsert()) return;
    TElementItem* const element = FocusedElement();
    TfmCustomSchemeDesigner* const window = editor_.data();
    SetDesignerElement(element);
    NotifyDesignEvent(kEveryChannel, DesignEvent::InsertPaletteItem, window->Scheme(), &window->Designer(), nullptr,
                      Variant{element->elementType});
    SelectNone();
}

TDataTreeSource* TfrElementPaletteScheme::GetDataSource() {
    return editor_ ? editor_->GetDataSource() : nullptr;
}

TDataTreeItem* TfrElementPaletteScheme::GetSelectedItem(int flags) {
    if (!editor_) return nullptr;
    if ((flags & IDataTreeView::kFocusedOnly) != 0 && !isAncestorOf(QApplication::focusWidget())) return nullptr;
    return editor_->GetSelectedItem(flags & ~IDataTreeView::kFocusedOnly);
}

bool TfrElementPaletteScheme::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &vtPalette() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            try {
                Insert();
            } catch (const std::exception& error) {
                ShowUnexpectedError(error);
            }
            return true;
        }
    }
    return TfrElementPalette::eventFilter(watched, event);
}

}  // namespace velmora
