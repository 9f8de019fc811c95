// One GSM modem: its send and receive queues, and the thread that initialises the modem and runs the dialogue of
// listing, deleting and submitting. The lock guards the queues and their counters, never a modem exchange.
#pragma once

#include <array>
#include <mutex>

#include "drivers/common/callback.h"
#include "drivers/common/line_loops.h"
#include "drivers/common/shared_options.h"
#include "drivers/field/sms/sms.h"

namespace velmora::sms {

class ModemLine final : private PolledLine {
public:
    ModemLine(int index, std::string_view port, const SmsLineOptions& options, const Callback<SmsDataUnitProc>& proc);
    ~ModemLine() { Stop(); }

    void Stop() { worker_.Stop(); }
    const std::string& Name() const { return log_.Name(); }
    SmsLineOptions Options() const { return options_.Get(); }
    void SetOptions(const SmsLineOptions& options);
    int State() const { return worker_.LineState(state_ == kOnline); }

    int Send(std::string_view smsc, std::string_view number, std::string_view text, int validity);
    int MessageStatus(int id) const;
    int Read(int id, SmsMessage& message);
    void ClearSendQueue();
    void ClearReceiveQueue();

private:
    static constexpr int kClosed = 0;
    static constexpr int kOnline = 1;
    static constexpr int kNotReady = 2;
    static constexpr int kOptionsChanged = 3;

    // A modem's answer; nothing when the thread is to stop.
    using Answer = std::optional<std::string>;

    struct Listed {
        int index = 0;
        SmsMessage message;
    };

    void TakeNewOptions() override;
    void Open() override;
    bool IsOpen() const override { return state_ == kOnline; }
    bool RunPass() override;
    int ScanDelay() const override { return port_.Options().scanDelay; }

    Answer Talk(std::string_view command);
    Answer Exchange(std::string_view command);
    bool Initialize();
    bool ListAndReceive();
    bool DeleteFirst();
    // False when the thread is to stop; `sent` tells whether a message was taken.
    bool Submit(bool& taken);
    void Receive(const std::string& answer);
    void Report(int id, int code) const;

    const int index_;
    LineLog log_;
    SharedOptions<SmsLineOptions> options_;
    std::string initString_;
    Worker worker_;
    SerialPort port_;
    const Callback<SmsDataUnitProc>& proc_;

    mutable std::mutex mutex_;
    int lastSendId_ = 0;
    int lastReceiveId_ = 0;
    std::array<SmsMessage, kSmsSendQueueSize> sendQueue_{};
    std::array<SmsMessage, kSmsReceiveQueueSize> receiveQueue_{};

    // The thread's own.
    std::atomic<int> state_ = kClosed;
    std::vector<Listed> listed_;
    bool attempted_ = false;
    std::vector<std::byte> answer_ = std::vector<std::byte>(8191);
};

}  // namespace velmora::sms
