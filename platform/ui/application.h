// The application object of every program with windows. Make one first in main: it fixes the look, installs the
// services of the controls, drives timers, posted calls and actions, runs the work that other threads hand to the
// main callback queue, and lets no exception cross the event loop.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <string>

#include "platform/controls/services/exception_guard.h"
#include "platform/ui/key_repeat.h"
#include "platform/ui/qt_services.h"

namespace velmora {

class Application : public QApplication {
public:
    // The title is that of message boxes, in CP1251.
    Application(int& argc, char** argv, std::string title);
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void InstallLoopHooks();
    void RunTimers();
    void FreeReleased();
    bool Deliver(QObject* receiver, QEvent* event);
    bool DeliverKeyPress(QWidget& receiver, QKeyEvent& event);

    QtServices services_;
    KeyRepeat keyRepeat_;
    QTimer timerTick_;
    QTimer actionTick_;
    QTimer releaseTick_;
    QSocketNotifier callbacks_;
    int depth_ = 0;  // of nested events on the main thread
    bool releaseWaits_ = false;
};

// Connects a signal to a handler under the exception guard. The handler takes all the signal's arguments, or none.
template <class Sender, class Signal, class... Arguments, class Handler>
QMetaObject::Connection Connect(const Sender* sender, void (Signal::*signal)(Arguments...), const QObject* context,
                                Handler handler) {
    if constexpr (std::is_invocable_v<Handler&>) {
        return QObject::connect(sender, signal, context, [handler]() mutable { Guarded(handler); });
    } else {
        return QObject::connect(sender, signal, context,
                                [handler](Arguments... arguments) mutable { Guarded([&] { handler(arguments...); }); });
    }
}

}  // namespace velmora
