#include "desktop/companions/common/tray_icon.h"

#include <QCoreApplication>
#include <QCursor>
#include <QSocketNotifier>

#include "platform/controls/input.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/ui/modal_raise.h"
#include "platform/ui/qt_values.h"

namespace velmora {

TTrayIcon2::TTrayIcon2() {
    // A dialog of the program blocks the icon's window; a click on the icon then brings the dialog to the front.
    RaiseModalOnBlockedPress();
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_, [this](QSystemTrayIcon::ActivationReason reason) {
        Guarded([&] {
            switch (reason) {
                case QSystemTrayIcon::Trigger: return Click();
                case QSystemTrayIcon::DoubleClick: return DblClick();
                case QSystemTrayIcon::Context: return Popup();
                default: return;
            }
        });
    });
}

TTrayIcon2::~TTrayIcon2() {
    SetVisible(false);
}

void TTrayIcon2::SetIcon(const QIcon& icon) {
    ownIcon_ = icon;
    Update();
}

void TTrayIcon2::SetImages(std::vector<QIcon> images) {
    images_ = std::move(images);
    Update();
}

void TTrayIcon2::SetImageIndex(int index) {
    imageIndex_ = index;
    Update();
}

void TTrayIcon2::SetHint(std::string_view hint) {
    shownHint_ = std::string{GetShortHint(hint).substr(0, kMaxHint)};
    Update();
}

void TTrayIcon2::SetPopupMenu(QMenu* menu, bool autoPopup) {
    menu_ = menu;
    autoPopup_ = autoPopup;
}

void TTrayIcon2::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    icon_.setVisible(visible);
}

void TTrayIcon2::Update() {
    const bool fromList =
        imageIndex_ >= 0 && imageIndex_ < static_cast<int>(images_.size()) && !images_[imageIndex_].isNull();
    icon_.setIcon(fromList ? images_[imageIndex_] : ownIcon_);
    icon_.setToolTip(ToQt(shownHint_));
}

void TTrayIcon2::Click() {
    if (OnClick) OnClick();
}

void TTrayIcon2::DblClick() {
    if (OnDblClick) OnDblClick();
}

void TTrayIcon2::Popup() {
    if (QCoreApplication::closingDown() || !menu_ || !autoPopup_) return;
    bool allow = true;
    if (OnPopup) OnPopup(allow);
    if (!allow) return;
    menu_->popup(QCursor::pos());
    menu_->activateWindow();
}

std::unique_ptr<QObject> QuitWhenReadable(int fd) {
    if (fd < 0) return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    return notifier;
}

}  // namespace velmora
