// The bases of the list-and-choose dialogs: a title, a panel that descendants fill with their list or tree, a size
// grip, OK and Cancel. Within one run of the program a browse dialog opens with the bounds it had when it was last
// hidden (remembered by its class), and it is scaled from 96 dots an inch to the screen's when first shown.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "desktop/common/forms/base_forms.h"
#include "platform/ui/actions.h"

namespace velmora {

class TCustomBrowseDialog : public TExtendedForm {
public:
    explicit TCustomBrowseDialog(QWidget* parent = nullptr);

    QLabel& Title() { return *title_; }
    void SetTitle(std::string_view text);
    // What the descendants fill.
    QWidget& Panel() { return *panel_; }
    QPushButton& OkButton() { return *ok_; }
    QPushButton& CancelButton() { return *cancel_; }
    int ScaledPixelsPerInch() const { return pixelsPerInch_; }

    // The entry under which the bounds are remembered: the class name, "=" and 32 hexadecimal digits.
    static std::string BoundsEntry(std::string_view className, const QRect& bounds);

    void setVisible(bool visible) override;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void Prepare();
    std::string ClassName() const;

    QLabel* title_;
    QWidget* panel_;
    QPushButton* ok_;
    QPushButton* cancel_;
    int pixelsPerInch_ = 0;
};

class TCustomBrowseDialog2 : public TCustomBrowseDialog {
public:
    explicit TCustomBrowseDialog2(QWidget* parent = nullptr);

    QLineEdit& FolderEdit() { return *folder_; }
    // Bound to OK, and enabled only while the edit holds text.
    Action& OpenAction() { return *open_; }

private:
    QLineEdit* folder_;
    Action* open_;
};

}  // namespace velmora
