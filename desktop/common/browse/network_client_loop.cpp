#include "desktop/common/browse/network_client_loop.h"

#include <QCoreApplication>
#include <QPointer>
#include <chrono>

#include "desktop/common/client/network_client.h"
#include "platform/ui/application.h"

namespace velmora {

TNetworkClientLoop::TNetworkClientLoop(TNetworkClient& client, QObject* parent) : QObject{parent}, client_{client} {
    tick_.setSingleShot(true);
    Connect(&tick_, &QTimer::timeout, this, [this] {
        client_.HandleTimer();
        Follow();
    });
}

void TNetworkClientLoop::Open() {
    Unwatch();  // the socket is made anew, maybe under the same number
    client_.Open();
    Follow();
}

void TNetworkClientLoop::Unwatch() {
    if (readable_ != nullptr) {
        // It may be the notifier whose signal is being handled.
        readable_->setEnabled(false);
        readable_->deleteLater();
        readable_ = nullptr;
    }
    watched_ = kNoDescriptor;
}

void TNetworkClientLoop::Follow() {
    if (client_.Fd() != watched_) {
        Unwatch();
        watched_ = client_.Fd();
        if (watched_ != kNoDescriptor) {
            readable_ = new QSocketNotifier{watched_, QSocketNotifier::Read, this};
            Connect(readable_, &QSocketNotifier::activated, this, [this] {
                client_.HandleReadable();
                Follow();
            });
        }
    }
    const Deadline next = client_.NextTick();
    if (next.IsNever()) {
        tick_.stop();
    } else {
        tick_.start(std::chrono::ceil<std::chrono::milliseconds>(next.Remaining()));
    }
}

void OpenNetworkClient() {
    static QPointer<TNetworkClientLoop> loop;
    if (loop == nullptr) loop = new TNetworkClientLoop{NetworkClient(), QCoreApplication::instance()};
    loop->Open();
}

}  // namespace velmora
