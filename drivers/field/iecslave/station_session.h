// The conversation of a controlled station with one IEC 60870-5-104 master: start and stop, requests, and the window
// of k frames, which answers wait for in turn as data do. Its own I-frames confirm what it received, and an S-frame
// does when w frames or t2 have gone by without one. It runs on the connection's thread; the task decides commands
// on a desk of their own, and a confirmation goes out when it is known, while everything else goes on.
#pragma once

#include <deque>
#include <mutex>

#include "drivers/common/shared_options.h"
#include "drivers/common/tcp_server.h"
#include "drivers/field/iec60870/apci_link.h"
#include "drivers/field/iecslave/command_desk.h"
#include "drivers/field/iecslave/station.h"

namespace velmora::iec60870 {

class StationSession {
public:
    StationSession(ServedClient& client, Station& station, const SharedOptions<IecLineOptions>& options);

    // Returns when the connection is to be closed.
    CloseCause Run();

private:
    void RunPass();
    void CheckServing() const;
    void TakeControl(const Apdu& apdu);
    void TakeAsdu(const Apdu& apdu);
    void Queue(Bytes answer);
    void Confirm(Bytes confirmation);  // on the desk's thread
    void TakeConfirmations();
    void CheckRoom() const;
    void TakeConfirmation(SequenceNumber confirmed);
    void SendData();
    void SendAnswers();
    void Acknowledge();
    void SendAcknowledgement();
    void AwaitConfirmation();

    int Unconfirmed() const { return FramesBetween(confirmed_, link_.Sent()); }
    bool MaySend() const { return started_ && Unconfirmed() < options_.k; }

    ServedClient& client_;
    const Worker& worker_;
    const LineLog& log_;
    Station& station_;
    const SharedOptions<IecLineOptions>& lineOptions_;
    IecLineOptions options_;
    ApciLink link_;
    ApciTimer confirmation_{options_.t1};
    ApciTimer acknowledgement_{options_.t2};  // from the first received frame that no frame of ours has confirmed
    SequenceNumber confirmed_ = 0;
    bool started_ = false;
    bool moreToSend_ = false;
    Bytes asdu_;
    std::deque<Bytes> answers_;  // in the order of their requests, for when the window opens
    // Given to the desk and not yet among the answers. Counted here, on the connection's thread, since the desk's
    // own count drops a command the moment its confirmation is handed over, before it reaches `answers_`.
    std::size_t commandsOut_ = 0;
    std::mutex decidedMutex_;
    std::deque<Bytes> decided_;  // confirmations of commands, from the desk
    CommandDesk desk_;           // last: it delivers into the others
};

}  // namespace velmora::iec60870
