#include "desktop/companions/runtimeadmin/user_monitor.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <mutex>

#include "desktop/companions/runtimeadmin/display_idle.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

// Input of this process, wherever a window of it receives some.
class InputWatch : public QObject {
public:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::MouseMove:
            case QEvent::Wheel: NoteUserInput(); break;
            default: break;
        }
        return false;
    }
};

struct Monitor {
    std::mutex mutex;
    bool running = false;
    Clock::time_point started{};
    std::atomic<Clock::rep> lastInput{0};  // ticks of the clock; 0 before any input
    std::unique_ptr<ScreenSaverQuery> display;
    std::unique_ptr<InputWatch> watch;
    UserMonitorClock clock = [] { return Clock::now(); };
    DisplayIdleTime displayIdle;
};

Monitor& TheMonitor() {
    static Monitor monitor;
    return monitor;
}

std::optional<std::chrono::milliseconds> ServerIdleTime(Monitor& monitor) {
    if (monitor.displayIdle) return monitor.displayIdle();
    return monitor.display ? monitor.display->IdleTime() : std::nullopt;
}

}  // namespace

void SetUserMonitorSources(UserMonitorClock clock, DisplayIdleTime display) {
    Monitor& monitor = TheMonitor();
    const std::scoped_lock lock{monitor.mutex};
    monitor.clock = clock ? std::move(clock) : [] { return Clock::now(); };
    monitor.displayIdle = std::move(display);
}

void NoteUserInput() {
    Monitor& monitor = TheMonitor();
    monitor.lastInput.store(monitor.clock().time_since_epoch().count());
}

void InitUserMonitor() {
    Monitor& monitor = TheMonitor();
    const std::scoped_lock lock{monitor.mutex};
    if (monitor.running) return;
    monitor.running = true;
    monitor.started = monitor.clock();
    if (!monitor.displayIdle) monitor.display = ScreenSaverQuery::Open();
    if (qApp != nullptr && !monitor.watch) {
        monitor.watch = std::make_unique<InputWatch>();
        qApp->installEventFilter(monitor.watch.get());
    }
}

void DoneUserMonitor() {
    Monitor& monitor = TheMonitor();
    const std::scoped_lock lock{monitor.mutex};
    if (!monitor.running) return;
    monitor.running = false;
    if (monitor.watch && qApp != nullptr) qApp->removeEventFilter(monitor.watch.get());
    monitor.watch.reset();
    monitor.display.reset();
    monitor.lastInput.store(0);
}

std::uint32_t GetUserIdleTime() {
    Monitor& monitor = TheMonitor();
    const std::scoped_lock lock{monitor.mutex};
    if (!monitor.running) return 0;
    const Clock::time_point now = monitor.clock();
    Clock::time_point since = monitor.started;
    if (const Clock::rep input = monitor.lastInput.load(); input != 0) {
        since = std::max(since, Clock::time_point{Clock::duration{input}});
    }
    auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - since);
    if (const auto server = ServerIdleTime(monitor)) idle = std::min(idle, *server);
    const auto limit = std::chrono::milliseconds{std::numeric_limits<std::uint32_t>::max()};
    return static_cast<std::uint32_t>(std::clamp(idle, std::chrono::milliseconds{0}, limit).count());
}

}  // namespace velmora
