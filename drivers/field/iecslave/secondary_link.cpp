#include "drivers/field/iecslave/secondary_link.h"

#include "drivers/field/iec60870/ft12.h"
#include "drivers/field/iecslave/requests.h"

namespace velmora::iec60870 {
namespace {

using Answer = SecondaryState::Answer;
using enum IecQueueKind;

constexpr int kBroadcast = 255;

// One request to one device.
class Exchange {
public:
    Exchange(ServedDevice& device, const LinkFrame& request, IecFieldSizes sizes, std::vector<CommandCall>& undecided)
        : device_{device},
          link_{device.link},
          request_{request},
          sizes_{sizes},
          log_{device.Peer().log},
          undecided_{undecided} {}

    std::optional<Answer> Run() {
        switch (request_.function) {
            case kResetLink: return ResetLink();
            case kResetProcess: return ResetProcess();
            case kRequestStatus: return Status();
            default: break;
        }
        if (!link_.linkReset) {
            log_.Debug("Request ignored, link must be reset first");
            return std::nullopt;
        }
        device_.Refill(Class1);
        switch (request_.function) {
            case kSendConfirmed: return TakeUserData();
            case kSendUnconfirmed: return IgnoreUserData();
            case kAccessDemand: return Remember(AccessDemand());
            case kRequestClass1:
            case kRequestClass2: return Remember(Poll());
            default: return Remember(Unknown());
        }
    }

private:
    Answer ResetLink() {
        log_.Debug("FC0 RESET LINK request, addr %d", request_.address);
        link_.linkReset = true;
        link_.lastFcb = false;
        return ResetProcess();
    }

    Answer ResetProcess() {
        log_.Debug("FC1 RESET PROCESS request, addr %d", request_.address);
        link_.lastFunction = kResetLink;
        for (const IecQueueKind kind : {Request, Class1, Class2, Interrogation}) device_.Clear(kind);
        log_.Debug("Queues of device %d are cleared", request_.address);
        log_.Debug("ACK response");
        return {.function = kAck};
    }

    Answer Status() const {
        log_.Debug("FC9 STATUS OF LINK request, addr %d", request_.address);
        log_.Debug("STATUS OF LINK response");
        return {.function = kLinkStatus};
    }

    std::optional<Answer> TakeUserData() {
        log_.Debug("FC3 USER DATA request, addr %d, data %d bytes", request_.address, request_.asdu.size());
        if (IsOldFcb()) return Remember(RefuseFcb());
        if (link_.confirmations.size() >= SecondaryState::kMaxConfirmations) {
            log_.Rejected("%d confirmations are not fetched yet, request refused", link_.confirmations.size());
            return Reply(kNack, "NACK");
        }

        const auto request = ParseRequest(request_.asdu, sizes_);
        if (!request) {
            log_.Rejected("Request is too short (%d bytes), ignored", request_.asdu.size());
            return std::nullopt;
        }
        if (request->head.commonAddress != request_.address) {
            log_.Rejected("Common ASDU addr %d does not match LPCI addr %d, request ignored",
                          request->head.commonAddress, request_.address);
            return std::nullopt;
        }
        Reaction reaction = Process(device_, *request, true);
        if (reaction.command) undecided_.push_back(std::move(*reaction.command));
        if (!reaction.answer.empty()) {
            log_.Debug("USER DATA is ready to read by FC11 CLASS2 DATA request, data %d bytes", reaction.answer.size());
            link_.confirmations.push_back(std::move(reaction.answer));
        }
        return Remember(reaction.refused ? Reply(kNack, "NACK") : Reply(kAck, "ACK"));
    }

    std::nullopt_t IgnoreUserData() {
        log_.Debug("FC4 USER DATA request (reserved), addr %d", request_.address);
        log_.Debug("No response");
        Remember({});
        return std::nullopt;
    }

    Answer AccessDemand() const {
        log_.Debug("FC8 CLASS1 DATA test, addr %d", request_.address);
        return Reply(kLinkStatus, device_.Holds(Class1) ? "HAS DATA" : "NO DATA");
    }

    Answer Unknown() const {
        log_.Debug("UNKNOWN request, addr %d, func %d", request_.address, request_.function);
        return Reply(kNotImplemented, "NOT IMPLEMENTED");
    }

    Answer Poll() {
        const int dataClass = request_.function == kRequestClass1 ? 1 : 2;
        log_.Debug("FC%d CLASS%d DATA request, addr %d", request_.function, dataClass, request_.address);
        if (IsOldFcb()) {
            if (request_.function != link_.lastFunction) return RefuseFcb();
            log_.Debug("Repeat last RESPOND frame");
            return link_.lastAnswer;
        }
        if (dataClass == 2 && !link_.confirmations.empty()) {
            Bytes confirmation = std::move(link_.confirmations.front());
            link_.confirmations.pop_front();
            return Data("USER", std::move(confirmation));
        }
        Bytes asdu;
        if (!(dataClass == 1 ? Build(Class1, asdu) : BuildClass2(asdu))) return Reply(kNoData, "NO DATA");
        return Data(dataClass == 1 ? "CLASS1" : "CLASS2", std::move(asdu));
    }

    bool BuildClass2(Bytes& asdu) {
        const auto builds = [&](IecQueueKind kind) { return device_.Refill(kind) && Build(kind, asdu); };
        return builds(Class2) || std::ranges::any_of(kQueueKinds, builds);
    }

    bool Build(IecQueueKind kind, Bytes& asdu) {
        const std::size_t room = kLongestFt12Body - 1 - sizes_.commonAddress;
        return device_.Holds(kind) && device_.BuildAsdu(kind, sizes_, room, asdu);
    }

    bool IsOldFcb() const { return request_.fcbOrAcd == link_.lastFcb; }

    Answer RefuseFcb() const {
        log_.Rejected("Invalid FCB (received %d, required %d)", int{request_.fcbOrAcd}, int{!request_.fcbOrAcd});
        return Reply(kNack, "NACK");
    }

    Answer Reply(SecondaryFunction function, std::string_view name) const {
        log_.Debug("%s response", name);
        return {.function = function, .accessDemand = device_.Holds(Class1)};
    }

    Answer Data(std::string_view name, Bytes asdu) const {
        log_.Debug("%s DATA response, data %d bytes", name, asdu.size());
        return {.function = kUserData, .accessDemand = device_.Holds(Class1), .asdu = std::move(asdu)};
    }

    const Answer& Remember(Answer answer) {
        link_.lastFcb = request_.fcbOrAcd;
        link_.lastFunction = request_.function;
        link_.lastAnswer = std::move(answer);
        return link_.lastAnswer;
    }

    ServedDevice& device_;
    SecondaryState& link_;
    const LinkFrame& request_;
    const IecFieldSizes sizes_;
    const LineLog& log_;
    std::vector<CommandCall>& undecided_;
};

std::optional<Answer> Serve(Station& station, const LineLog& log, IecFieldSizes sizes, const LinkFrame& request,
                            std::vector<CommandCall>& undecided) {
    if (!request.primary) {
        log.Rejected("Response from slave %d, func %d, ignored", request.address, request.function);
        return std::nullopt;
    }
    const auto lock = station.Lock();
    if (ServedDevice* device = station.Find(request.address)) return Exchange{*device, request, sizes, undecided}.Run();
    log.Rejected("Unknown LPCI addr %d, func %d, request ignored", request.address, request.function);
    return std::nullopt;
}

}  // namespace

Bytes AnswerLinkFrame(Station& station, const LineLog& log, IecFieldSizes sizes, ByteView frame,
                      std::vector<CommandCall>& undecided) {
    DecodedFrame decoded{.fault = Ft12CheckFrame(frame, kQueryNoun)};
    if (decoded.fault.empty()) decoded = Ft12DecodeFrame(frame, sizes.commonAddress);
    if (!decoded.fault.empty()) {
        log.Rejected("%s", decoded.fault);
        return {};
    }
    const LinkFrame& request = decoded.frame;
    log.Debug("Receive %s", FrameText(request));
    const std::optional<Answer> answer = Serve(station, log, sizes, request, undecided);
    if (!answer || request.address == kBroadcast) return {};

    const LinkFrame reply{.function = answer->function,
                          .fcbOrAcd = answer->accessDemand,
                          .address = request.address,
                          .variable = !answer->asdu.empty(),
                          .asdu = answer->asdu};
    log.Debug("Reply %s", FrameText(reply, "acd", "dfc"));
    return Ft12EncodeFrame(reply, sizes.commonAddress);
}

void ConfirmLater(Station& station, int address, Bytes confirmation) {
    if (confirmation.empty()) return;
    const auto lock = station.Lock();
    ServedDevice* device = station.Find(address);
    if (!device) return;
    station.Peer().log.Debug("USER DATA is ready to read by FC11 CLASS2 DATA request, data %d bytes",
                             confirmation.size());
    device->link.confirmations.push_back(std::move(confirmation));
}

}  // namespace velmora::iec60870
