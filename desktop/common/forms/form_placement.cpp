#include "desktop/common/forms/form_placement.h"

#include <QGuiApplication>
#include <QScreen>

#include "desktop/common/forms/base_forms.h"
#include "desktop/common/forms/form_resizer.h"
#include "platform/base/ini_file.h"
#include "platform/controls/services/exception_guard.h"

namespace velmora {
namespace {

enum WindowState { kNormal = 0, kMinimized = 1, kMaximized = 2 };

QRect WorkArea(int monitor) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    return monitor >= 0 && monitor < screens.size() ? screens[monitor]->availableGeometry() : QRect{};
}

// Fully visible on the monitor: moved in from the right and bottom first, then from the left and top.
QRect MoveOnto(QRect bounds, const QRect& area) {
    if (bounds.right() > area.right()) bounds.moveRight(area.right());
    if (bounds.bottom() > area.bottom()) bounds.moveBottom(area.bottom());
    if (bounds.left() < area.left()) bounds.moveLeft(area.left());
    if (bounds.top() < area.top()) bounds.moveTop(area.top());
    return bounds;
}

}  // namespace

bool TFormPlacement::GetPlacement(TWindowPlacement& placement) const {
    placement.bounds = form_.NormalBounds();
    const Qt::WindowStates state = form_.windowState();
    placement.state = state & Qt::WindowMaximized ? kMaximized : state & Qt::WindowMinimized ? kMinimized : kNormal;
    return placement.bounds.isValid();
}

void TFormPlacement::Restore(const std::string& key) {
    if (!key.empty()) registryKey_ = key;
    const SettingsKey store{SettingsRoot::User, registryKey_};
    if (registryKey_.empty() || !store.Exists()) return;
    TSettingsIniFile settings{store};
    form_.BeforeLoadSettings(settings);

    TWindowPlacement current;
    if (!options_.Empty() && GetPlacement(current)) {
        QRect bounds = current.bounds;
        int state = current.state;
        int monitor = 0;
        if (options_.Has(TPlacementOption::Position)) {
            bounds.moveLeft(settings.ReadInteger({}, prefix_ + "Left", bounds.left()));
            bounds.moveTop(settings.ReadInteger({}, prefix_ + "Top", bounds.top()));
            monitor = settings.ReadInteger({}, prefix_ + "Monitor", 0);
        }
        if (options_.Has(TPlacementOption::Size)) {
            bounds.setWidth(settings.ReadInteger({}, prefix_ + "Width", bounds.width()));
            bounds.setHeight(settings.ReadInteger({}, prefix_ + "Height", bounds.height()));
        }
        if (options_.Has(TPlacementOption::State)) {
            state = settings.ReadInteger({}, prefix_ + "State", state);
            if (state != kMaximized) state = kNormal;
        }
        // Saved against the monitor's work area, and so restored against it.
        if (const QRect area = WorkArea(monitor); area.isValid()) bounds.translate(area.topLeft());
        if (!bounds.intersects(VirtualDesktop()) && !QGuiApplication::screens().isEmpty()) {
            bounds = MoveOnto(bounds, WorkArea(0));
        }
        form_.move(bounds.topLeft());
        form_.resize(bounds.size());
        form_.setWindowState(state == kMaximized ? Qt::WindowMaximized : Qt::WindowNoState);
    }
    Guarded([&] { form_.LoadSettings(settings); });
}

void TFormPlacement::Save(const std::string& key) {
    if (!key.empty()) registryKey_ = key;
    if (registryKey_.empty()) return;
    const SettingsKey store{SettingsRoot::User, registryKey_};
    store.Create();
    TSettingsIniFile settings{store};
    TWindowPlacement placement;
    if (GetPlacement(placement)) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        QScreen* const screen = form_.screen();
        const int monitor = std::max<int>(0, screens.indexOf(screen));
        const QRect area = screen != nullptr ? screen->availableGeometry() : WorkArea(0);
        if (options_.Has(TPlacementOption::Position)) {
            settings.WriteInteger({}, prefix_ + "Left", placement.bounds.left() - area.left());
            settings.WriteInteger({}, prefix_ + "Top", placement.bounds.top() - area.top());
            settings.WriteInteger({}, prefix_ + "Monitor", monitor);
        }
        if (options_.Has(TPlacementOption::Size)) {
            settings.WriteInteger({}, prefix_ + "Width", placement.bounds.width());
            settings.WriteInteger({}, prefix_ + "Height", placement.bounds.height());
        }
        if (options_.Has(TPlacementOption::State)) settings.WriteInteger({}, prefix_ + "State", placement.state);
    }
    try {
        form_.SaveSettings(settings);
    } catch (...) {  // a failing save never keeps a form from closing
    }
}

void TFormPlacement::AutoSaveNow() {
    if (autoSave_ && !registryKey_.empty()) Save();
}

}  // namespace velmora
