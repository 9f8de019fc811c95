#include "desktop/common/forms/screen_cursor.h"

#include <QApplication>
#include <QThread>
#include <new>
#include <thread>

#include "platform/ui/hint_text.h"

namespace velmora {
namespace {

bool OnMainThread() {
    return qApp != nullptr && QThread::currentThread() == qApp->thread();
}

// Swallows the keyboard and the mouse of the whole program.
class InputBlocker : public QObject {
public:
    InputBlocker() { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel: return true;
            default: return false;
        }
    }
};

}  // namespace

TScreenCursorGuard SetScreenCursor(Qt::CursorShape cursor) {
    try {
        if (!OnMainThread()) return std::make_shared<int>(0);
        QApplication::setOverrideCursor(cursor);
        return {new int{0}, [](int* marker) {
                    delete marker;
                    if (OnMainThread()) QApplication::restoreOverrideCursor();
                }};
    } catch (...) {
        return nullptr;
    }
}

void WaitWithHooks(std::chrono::milliseconds time, bool stopOnTerminate, bool blockInput, Qt::CursorShape cursor,
                   int data, const std::function<void(int data, bool& done)>& callback) {
    std::unique_ptr<InputBlocker> blocker;
    if (blockInput && qApp != nullptr) blocker = std::make_unique<InputBlocker>();
    const auto shown = SetScreenCursor(cursor);
    const auto start = std::chrono::steady_clock::now();
    bool terminating = false;
    // Let go of also when the callback throws, since it points into this frame.
    struct Disconnecting {
        QMetaObject::Connection connection;
        ~Disconnecting() { QObject::disconnect(connection); }
    } quitting;
    if (stopOnTerminate && qApp != nullptr) {
        quitting.connection =
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&terminating] { terminating = true; });
    }
    while (std::chrono::steady_clock::now() - start <= time) {
        if (stopOnTerminate && (terminating || QCoreApplication::closingDown())) break;
        if (blocker) QCoreApplication::processEvents();
        if (callback) {
            bool done = false;
            callback(data, done);
            if (done) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds{5});
    }
    blocker.reset();
    if (!blockInput && qApp != nullptr) {
        QCoreApplication::processEvents();
        HideHintText();
    }
}

}  // namespace velmora
