// The base of the tabbed property dialogs: "Свойства: " and the object's name, a page "Общие", OK, Cancel and Apply.
// Descendants call EnableApply from their change handlers; Apply's own handler calls DisableApply when it is done.
#pragma once

#include <QPushButton>
#include <QTabWidget>

#include "desktop/common/forms/base_forms.h"

namespace velmora {

class TCustomPropsForm : public TExtendedForm {
public:
    explicit TCustomPropsForm(QWidget* parent = nullptr);

    void SetObjectName(std::string_view name);
    QTabWidget& Pages() { return *pages_; }
    QWidget& GeneralPage() { return *general_; }
    QPushButton& OkButton() { return *ok_; }
    QPushButton& CancelButton() { return *cancel_; }
    QPushButton& ApplyButton() { return *apply_; }

    void EnableApply();
    void DisableApply();

    // What OK and Apply store; OK closes afterwards.
    std::function<void()> OnApply;

private:
    QTabWidget* pages_;
    QWidget* general_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* apply_;
};

}  // namespace velmora
