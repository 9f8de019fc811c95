// The SMS data server: abonents query, write and set the clock of the node by SMS tokens and free texts, and get the
// node's changed points as value tokens and configured texts. It polls the driver's queues in its turn; nothing runs
// on the driver's thread. The commands of a message go out from a thread of their own.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "drivers/field/sms/sms.h"
#include "runtime/io/frame/line_set.h"
#include "runtime/io/frame/link_table.h"
#include "runtime/io/frame/server_frame.h"

namespace velmora::sms {

struct ServedAddress;
using ServedLink = AddressedLink<ServedAddress>;

struct ServedAbonent {
    int deviceNo = 0;
    std::string number;
    std::string password;
    int timeDelta = 30;  // seconds
    int sendAllPoint = 0;
    bool dateRequested = false;
    bool waiting = false;  // for step 3, since our own time went out
    double sentAt = 0;     // UTC of that
    std::vector<ServedLink*> outputs;
    std::size_t nextValue = 0;
    std::vector<ServedLink*> texts;  // outgoing messages
    std::size_t nextText = 0;
    std::vector<ServedLink*> inputs;                         // by parameter
    std::map<int, std::vector<ServedLink*>> commandsByItem;  // incoming texts, by their item's device

    void Continue(const ServedAbonent& old) {
        dateRequested = old.dateRequested;
        waiting = old.waiting;
        sentAt = old.sentAt;
    }
};

struct ServedLine : IoLine<SmsLineOptions> {
    int smsLength = 160;
    bool fullReported = false;
    bool wasUp = false;
    std::deque<ServedAbonent> abonents;
    std::map<int, ServedAbonent*> abonentsByDevice;
};

struct GateDriver {
    using Line = ServedLine;
    static constexpr LineWording kWording{};

    static int CreateLine(int admId, int /*type*/, std::string_view name, const SmsLineOptions& options) {
        return SmsCreateLine(admId, 1, name, options);
    }
    static constexpr auto SetLineOptions = SmsSetLineOptions;
    static constexpr auto DeleteLine = SmsDeleteLine;
    static constexpr auto GetLineState = SmsGetLineState;
};

struct ServedAddress {
    ServedLine* line = nullptr;
    ServedAbonent* abonent = nullptr;
    int kind = 0;  // the item's HW_TYPE
    int parameter = 0;
    int itemNo = 0;
    int mark = 0;  // N_INDEX of the message group above the item, else 0
    int mode = kDirectLevel;
    std::string text;  // of a message item
    bool ifVariable = false;
    bool changed = false;
    double value = 0;
};

class SmsGate : public ServerFrame {
public:
    explicit SmsGate(const TaskFrame& frame);
    ~SmsGate() override;

    void Work(int entry) override;
    void Dump() override;

private:
    using Link = ServedLink;

    void Rebuild() override;
    void Reconcile() override;
    ServedAddress Resolve(DeviceChain& chain);
    void Attach(Link& link);

    void Receive(ServedLine& line, const SmsMessage& message);
    void MatchTexts(ServedLine& line, ServedAbonent& abonent, std::string_view text);
    void ReadTokens(ServedLine& line, ServedAbonent& abonent, std::string_view text);
    void Write(ServedLine& line, ServedAbonent& abonent, std::string_view token, std::string_view password);
    void Date(ServedLine& line, ServedAbonent& abonent, std::string_view token, std::string_view password);
    void Serve(int pointNo, const PointRuntime& point);
    void SendTo(ServedLine& line, ServedAbonent& abonent);
    // Each is false when a send failed.
    bool SendValues(ServedLine& line, ServedAbonent& abonent, bool& more);
    bool SendText(ServedLine& line, ServedAbonent& abonent, bool& more);
    bool Send(ServedLine& line, const ServedAbonent& abonent, std::string_view text);

    // A command waits for its outcome, for another node's point up to seconds, and the work step waits for none.
    void Post(const DirectCommand& command);
    void SendPosted(const std::stop_token& stop);

    const ChainMatcher chains_;
    LineSet<GateDriver> lines_;
    LinkTable<ServedAddress> links_;
    std::vector<std::vector<Link*>> byPoint_;
    std::map<std::string, std::map<int, ServedAbonent>> kept_;
    int messages_ = 0;

    std::mutex postedMutex_;
    std::condition_variable_any posted_;
    std::deque<DirectCommand> postedCommands_;
    std::jthread courier_{[this](const std::stop_token& stop) { SendPosted(stop); }};  // last: it uses the above
};

}  // namespace velmora::sms
