#include "desktop/workbench/mimic_designer/dialogs/drawn_combo.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <utility>

namespace velmora {
namespace {

// The painter's pen, brush and background mode as they were, once an item is drawn.
struct PainterScope {
    explicit PainterScope(QPainter& p) : painter{p} { painter.save(); }
    ~PainterScope() { painter.restore(); }
    QPainter& painter;
};

class DrawnItemDelegate : public QStyledItemDelegate {
public:
    explicit DrawnItemDelegate(TDrawnComboBox& combo) : QStyledItemDelegate{&combo}, combo_{combo} {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const PainterScope scope{*painter};
        painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        combo_.Draw()(*painter, option.rect, index.row(), false, selected);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(option.fontMetrics.height() + 2);
        return size;
    }

private:
    TDrawnComboBox& combo_;
};

}  // namespace

TDrawnComboBox::TDrawnComboBox(TDraw draw, QWidget* parent) : QComboBox{parent}, draw_{std::move(draw)} {
    setMinimumWidth(130);
}

// Giving the list its delegate makes the whole drop-down list, which a dialog of a dozen lists would otherwise build
// for each one it shows, though most are never opened.
void TDrawnComboBox::showPopup() {
    if (!std::exchange(listDrawn_, true)) setItemDelegate(new DrawnItemDelegate{*this});
    QComboBox::showPopup();
}

void TDrawnComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter{this};
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = {};
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0) return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const PainterScope scope{painter};
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    draw_(painter, field, currentIndex(), true, false);
}

}  // namespace velmora
