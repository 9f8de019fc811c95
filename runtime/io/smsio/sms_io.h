// The SMS task: abonents behind GSM modems report values in message tokens or free texts, and get changed outputs as
// write tokens or as configured texts; their clocks are kept in step by a date exchange. Everything runs on the
// task's thread; the driver's line thread only fills and empties its queues.
#pragma once

#include <map>
#include <vector>

#include "drivers/field/sms/sms.h"
#include "runtime/io/frame/line_task.h"

namespace velmora::sms {

struct SmsAddress;
using SmsLink = AddressedLink<SmsAddress>;

struct Abonent {
    int deviceNo = 0;
    std::string number;
    std::string password;
    bool forceWrite = true;
    int timeSync = 0;     // minutes between date exchanges; 0 none
    bool sendAll = true;  // send everything now
    bool dateReplyDue = false;
    int dateStep = 0;     // 1 while the answer to our step 1 is awaited
    double lastSync = 0;  // UTC of the last date exchange, 0 for never
    SmsLink* service[2] = {};
    std::map<int, std::vector<SmsLink*>> inputs;  // by parameter number
    std::vector<SmsLink*> outputs;
    std::size_t nextOutput = 0;
    std::vector<SmsLink*> incoming;
    std::vector<SmsLink*> outgoing;

    // What survives a reload of a line that stays open.
    void Continue(const Abonent& old) {
        sendAll = old.sendAll;
        dateReplyDue = old.dateReplyDue;
        dateStep = old.dateStep;
        lastSync = old.lastSync;
    }
};

struct SmsLine : IoLine<SmsLineOptions> {
    int smsLength = 160;
    bool wasUp = false;
    bool refused = false;  // the last send was refused
    std::deque<Abonent> abonents;
    std::map<int, Abonent*> abonentsByDevice;
    std::size_t nextAbonent = 0;
};

struct SmsDriver {
    using Line = SmsLine;
    static constexpr LineWording kWording{.lineOpened = "Line %s is opened.\n",
                                          .lineKept = "Line %s already opened.\n"};

    static int CreateLine(int admId, int /*type*/, std::string_view name, const SmsLineOptions& options) {
        return SmsCreateLine(admId, 1, name, options);
    }
    static constexpr auto SetLineOptions = SmsSetLineOptions;
    static constexpr auto DeleteLine = SmsDeleteLine;
    static constexpr auto GetLineState = SmsGetLineState;
};

struct SmsAddress {
    SmsLine* line = nullptr;
    Abonent* abonent = nullptr;
    int kind = 0;       // HW_TYPE of the parameter or message; 0 for the abonent itself
    int parameter = 0;  // or the message group's N_INDEX
    std::string text;   // of a message
    bool ifVariable = false;
    bool received = false;  // an input has had a value
    bool pending = false;   // an output waits to be sent
    double value = 0;       // last received or to be sent
};

class SmsIo : public LineTask<SmsDriver, SmsAddress> {
public:
    explicit SmsIo(const TaskFrame& frame);

    void Configure(const Reload& reload) override;
    void Dump() override;

private:
    SmsAddress Resolve(DeviceChain& chain) override;
    void Bind(Link& link) override;
    void Summarize() override;
    void IoReadCycle() override;
    void IoWriteCycle() override;
    void DumpLine(const Line& line) const override;
    std::string Describe(const Link& link) const override;

    Abonent& AddAbonent(SmsLine& line, const DeviceChain& chain);
    void Receive(SmsLine& line, const SmsMessage& message);
    void ReadTokens(Abonent& abonent, std::string_view text);
    void MatchTexts(Abonent& abonent, std::string_view text);
    void SendTexts(SmsLine& line, Abonent& abonent);
    // False when the line refused, which ends its turn.
    bool Serve(SmsLine& line, Abonent& abonent);
    bool SendWrites(SmsLine& line, Abonent& abonent);
    bool Send(SmsLine& line, const Abonent& abonent, std::string_view text);

    int messages_ = 0;
};

}  // namespace velmora::sms
