// A view that tells what it answered each time a click on its selected entry asked to rename it, clicked as the window
// system delivers a click: a press on a view without the keys gives them to the view before the view sees the press.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <vector>

namespace velmora {

template <class View>
class TClickRenames : public View {
public:
    using View::View;
    std::vector<bool> clickRenames;

    void ClickAt(QPoint at) {
        if (!this->hasFocus()) this->setFocus(Qt::MouseFocusReason);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event{type,
                              at,
                              this->viewport()->mapToGlobal(at),
                              Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier};
            QApplication::sendEvent(this->viewport(), &event);
        }
    }

protected:
    bool edit(const QModelIndex& index, QAbstractItemView::EditTrigger trigger, QEvent* event) override {
        const bool editing = View::edit(index, trigger, event);
        if (trigger == QAbstractItemView::SelectedClicked) clickRenames.push_back(editing);
        return editing;
    }
};

}  // namespace velmora
