// What the companions' icons share: one dialog at a time, and the properties window with the program's icon, a
// title, rows of values and one button "Закрыть", refreshed every second while it is open.
#pragma once

#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <initializer_list>
#include <vector>

#include "desktop/common/forms/base_forms.h"

namespace velmora {

class TTrayIcon2;

// While one of the guarded dialogs is open, a request for another only brings the open one to the front, and the
// icon's menu does not open.
class TOneDialogAtATime {
public:
    explicit TOneDialogAtATime(TTrayIcon2& tray);

    bool Busy() const { return busy_ > 0; }
    template <class Dialog>
    void Run(Dialog dialog) {
        if (Busy()) return BringOpenToFront();
        ++busy_;
        struct Release {
            int& busy;
            ~Release() { --busy; }
        } release{busy_};
        dialog();
    }

private:
    static void BringOpenToFront();

    int busy_ = 0;
};

class TCompanionPropsForm : public TExtendedDlgForm {
public:
    // The caption is "Свойства: " and the program's title; the captions name the rows of the page "Общие", and the
    // one button closes the window.
    TCompanionPropsForm(const QString& title, std::initializer_list<const char16_t*> captions,
                        QWidget* parent = nullptr, const char16_t* closeCaption = u"Закрыть");

    QTabWidget& Pages() { return *pages_; }
    QLabel& Value(int row) { return *values_.at(row); }
    virtual void Refresh() {}

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTabWidget* pages_;
    std::vector<QLabel*> values_;
    QTimer timer_;
};

}  // namespace velmora
