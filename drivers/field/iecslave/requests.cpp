#include "drivers/field/iecslave/requests.h"

#include "core/time/date_time.h"
#include "drivers/field/iec60870/asdu_text.h"

namespace velmora::iec60870 {
namespace {

bool IsCommand(const TypeInfo& type) {
    return type.IsCoded() && (IsProcessCommand(type.id) || type.id == kClockSync);
}

bool IsServed(const TypeInfo& type) {
    return type.IsCoded() && !IsMonitored(type.id);
}

// The log gives all three untimed set points the name of the first.
std::string_view ReceivedName(const TypeInfo& type) {
    constexpr int kNormalizedSetPoint = 48;
    const bool setPoint = type.descriptor == Descriptor::Command && !type.SharesOctet();
    return setPoint && type.tag == TimeTag::None ? TypeOf(kNormalizedSetPoint).mnemonic : type.mnemonic;
}

class Processing {
public:
    Processing(ServedDevice& device, const Request& request, bool defersCommands)
        : device_{device},
          request_{request},
          type_{TypeOf(request.head.typeId)},
          log_{device.Peer().log},
          defersCommands_{defersCommands} {}

    Reaction Run() {
        if (!IsServed(type_)) return Unsupported();
        log_.Debug("Receive %s packet, %s%s", ReceivedName(type_), AddressText(request_.head, request_.objectAddress),
                   ElementText(type_, request_.element));
        if (IsCommand(type_)) return Command();
        if (type_.id == kInterrogation) return Interrogation();
        return type_.id == kRead ? Read() : DelayAcquisition();
    }

private:
    int ReceivedCause() const { return request_.head.cause; }
    int Number() const { return static_cast<int>(request_.element.value); }

    Reaction Unsupported() {
        const int typeId = request_.head.typeId;
        log_.Rejected("Receive %s packet, %s", IecTypeIdName(typeId),
                      AddressText(request_.head, request_.objectAddress));
        log_.Rejected("Unsupported object type %d", typeId);
        return Confirm(-kUnknownType);
    }

    Reaction Command() {
        if (ReceivedCause() != kActivation && ReceivedCause() != kDeactivation) {
            log_.Rejected("Invalid cause received %d, expected 6 or 8", ReceivedCause());
            return Confirm(-kUnknownCause);
        }
        CommandCall call{.cause = ReceivedCause(),
                         .qualifier = CommandQualifier(),
                         .select = request_.element.select ? 1 : 0,
                         .command = {.typeId = type_.id,
                                     .commonAddress = request_.head.commonAddress,
                                     .objectAddress = request_.objectAddress,
                                     .time = CommandTime(),
                                     .value = request_.element.value},
                         .asdu = {request_.asdu.begin(), request_.asdu.end()},
                         .arrived = std::chrono::steady_clock::now()};
        if (defersCommands_) return {.command = std::move(call)};
        return {.answer = Decide(device_.Peer(), call)};
    }

    double CommandTime() const {
        if (type_.tag == TimeTag::None) return DtGetUtcTime();
        return DtIncDateTime(IecDecodeCP56Time(request_.element.time), type_.id == kClockSync ? device_.delayMs : 0);
    }

    int CommandQualifier() const {
        return type_.SharesOctet() || type_.id == kClockSync ? request_.element.qualifier : kPersistent;
    }

    Reaction Interrogation() {
        if (ReceivedCause() == kActivation) return StartInterrogation();
        if (ReceivedCause() == kDeactivation) return StopInterrogation();
        log_.Rejected("Invalid cause of transmission %d, expected 6 or 8", ReceivedCause());
        return Answer(-kUnknownCause);
    }

    Reaction StartInterrogation() {
        if (device_.Holds(IecQueueKind::Interrogation)) {
            log_.Debug("Group %d INTERROGATION already in progress", Number());
            return Answer(-kActivationConfirmed);
        }
        if (!device_.BeginInterrogation(request_.objectAddress, Number())) {
            log_.Debug("Group %d has no objects to send", Number());
            return Answer(-kActivationConfirmed);
        }
        log_.Debug("Group %d has %d objects to send", Number(), device_.Count(IecQueueKind::Interrogation));
        return Answer(kActivationConfirmed);
    }

    Reaction StopInterrogation() {
        if (!device_.Holds(IecQueueKind::Interrogation)) {
            log_.Debug("Group %d INTERROGATION is not in progress", Number());
            return Answer(-kDeactivationConfirmed);
        }
        device_.Clear(IecQueueKind::Interrogation);
        log_.Debug("Group %d INTERROGATION termitated", Number());
        return Answer(kDeactivationConfirmed);
    }

    Reaction Read() {
        device_.Clear(IecQueueKind::Request);
        if (ReceivedCause() != kRequested) {
            log_.Rejected("Invalid cause of transmission %d, expected 5", ReceivedCause());
            return Answer(-kUnknownCause);
        }
        if (device_.BeginRead(request_.objectAddress)) return {};
        log_.Debug("Unknown object address %d", request_.objectAddress);
        return Answer(-kUnknownObjectAddress);
    }

    Reaction DelayAcquisition() {
        if (ReceivedCause() == kActivation) return Answer(kActivationConfirmed);
        if (ReceivedCause() == kSpontaneous) {
            device_.delayMs = Number();
            return {};
        }
        log_.Debug("Invalid cause of transmission %d, expected 3 or 6", ReceivedCause());
        return Answer(-kUnknownCause);
    }

    // To a request that the driver carries out itself.
    Reaction Answer(int signedCause) const {
        LogReply(type_.mnemonic, signedCause, ElementText(type_, request_.element));
        return {.answer = request_.Mirror(signedCause), .refused = signedCause < 0};
    }

    Reaction Confirm(int signedCause) const {
        LogReply(IecTypeIdName(request_.head.typeId), signedCause, {});
        return {.answer = request_.Mirror(signedCause)};
    }

    void LogReply(std::string_view name, int signedCause, std::string_view detail) const {
        log_.Debug("Reply %s packet, type %d, cot %d, ca %d, ioa %d%s", name, request_.head.typeId, signedCause,
                   request_.head.commonAddress, request_.objectAddress, detail);
    }

    ServedDevice& device_;
    const Request& request_;
    const TypeInfo& type_;
    const LineLog& log_;
    const bool defersCommands_;
};

}  // namespace

Bytes Request::Mirror(int signedCause) const {
    Bytes answer{asdu.begin(), asdu.end()};
    SetCause(answer, signedCause);
    return answer;
}

std::optional<Request> ParseRequest(ByteView asdu, IecFieldSizes sizes) {
    ByteReader in{asdu};
    const DataUnitId head = IecReadDataUnitId(in, sizes);
    const int objectAddress = IecReadAddress(in, sizes.objectAddress);
    const TypeInfo& type = TypeOf(head.typeId);
    const Element element = IsServed(type) ? ReadElement(in, type) : Element{};
    return in.Ok() ? std::optional{Request{asdu, head, objectAddress, element}} : std::nullopt;
}

Reaction Process(ServedDevice& device, const Request& request, bool defersCommands) {
    return Processing{device, request, defersCommands}.Run();
}

namespace {

Bytes ConfirmWith(const Master& master, const CommandCall& call, int cause) {
    const IecInfoObject& command = call.command;
    master.log.Debug("Reply %s packet, type %d, cot %d, ca %d, ioa %d", IecTypeIdName(command.typeId), command.typeId,
                     cause, command.commonAddress, command.objectAddress);
    Bytes answer = call.asdu;
    SetCause(answer, cause);
    return answer;
}

}  // namespace

Bytes Decide(const Master& master, const CommandCall& call) {
    const auto set = master.procedures.setObject.Get();
    const int cause =
        set ? set(master.line, master.connection, call.cause, call.qualifier, call.select, call.command) : 0;
    if (cause == kIecNoConfirmation) {
        const IecInfoObject& command = call.command;
        master.log.Print(kLogWarning, "No confirmation of %s packet, type %d, ca %d, ioa %d: its outcome is not known",
                         IecTypeIdName(command.typeId), command.typeId, command.commonAddress, command.objectAddress);
        return {};
    }
    return ConfirmWith(master, call, cause);
}

Bytes Refuse(const Master& master, const CommandCall& call) {
    return ConfirmWith(master, call, call.cause == kActivation ? -kActivationConfirmed : -kDeactivationConfirmed);
}

}  // namespace velmora::iec60870
