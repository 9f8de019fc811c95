// Lets the main loop of a program with windows drive a network client: its socket is read as each datagram comes,
// and its timer ticks when due. The loop follows the socket through every opening and closing, by the client's users
// or by its own errors.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/os/descriptor.h"

namespace velmora {

class TNetworkClient;

class TNetworkClientLoop final : public QObject {
public:
    // The client must outlive the loop.
    explicit TNetworkClientLoop(TNetworkClient& client, QObject* parent = nullptr);

    // Opens the client, again when it is open, and drives it from then on.
    void Open();

private:
    // After anything that may have opened or closed the socket, or moved the next tick.
    void Follow();
    void Unwatch();

    TNetworkClient& client_;
    QSocketNotifier* readable_ = nullptr;
    int watched_ = kNoDescriptor;
    QTimer tick_;
};

// Opens the program's client, as the choosers and the workbench's window do, and drives it until the program ends.
void OpenNetworkClient();

}  // namespace velmora
