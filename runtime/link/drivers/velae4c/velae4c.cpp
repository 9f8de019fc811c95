#include "runtime/link/drivers/velae4c/velae4c.h"

#include "runtime/link/engine/stream_line.h"

namespace velmora {
namespace {

const StreamProfile kProfile{kEventStream, {"velae4c.tcp", "4.0.27.2"}, kEventClientFraming};
const SharedSubscription subscription = std::make_shared<SharedOptions<Subscription>>(Subscription{});

ClientLines<StreamLine> lines;

template <class Change>
void ChangeSubscription(Change change) {
    Subscription changed = subscription->Get();
    change(changed);
    subscription->Set(changed);
}

}  // namespace

VELMORA_DEFINE_LINK_CLIENT_EXPORTS(Velae4c, lines)

int Velae4cCreateLine(int /*owner*/, std::string_view host, const NodeClientLineOptions& options) {
    return lines.Create(host, options, kProfile, subscription);
}

int Velae4cCheckLineOptions(int /*line*/, NodeClientLineOptions& options) {
    return kProfile.client.CheckLineOptions(options);
}

int Velae4cSetLineOptions(int line, const NodeClientLineOptions& options) {
    return lines.With(line, [&](StreamLine& found) { found.SetOptions(options); });
}

PacketProc Velae4cSetPacketProc(PacketProc procedure, void* user) {
    ChangeSubscription([&](Subscription& changed) {
        changed.packetProc = procedure;
        changed.user = user;
    });
    return procedure;
}

void Velae4cSetProjectGuid(std::string_view guid) {
    ChangeSubscription([&](Subscription& changed) { changed.projectGuid = guid; });
}

void Velae4cSetResumeMarks(ResumeMarks* marks, PacketProc stateProc) {
    ChangeSubscription([&](Subscription& changed) {
        changed.marks = marks;
        changed.stateProc = stateProc;
    });
}

void Velae4cSetStartedProc(StartedProc procedure) {
    ChangeSubscription([&](Subscription& changed) { changed.startedProc = procedure; });
}

void Velae4cSetStateOnReturn(bool on) {
    ChangeSubscription([&](Subscription& changed) {
        changed.stateOnReturn = on;
        changed.stateMayLack = true;
    });
}

void Velae4cSetVouchedProc(VouchedProc procedure) {
    ChangeSubscription([&](Subscription& changed) { changed.vouchedProc = procedure; });
}

void Velae4cSetArchiveMode(int mode) {
    ChangeSubscription([&](Subscription& changed) { changed.archives = mode != 0; });
    LogPrintf(kLogStart, "Velae4cSetArchiveMode!!! nMode %d PacketNo %f \n", mode,
              mode != 0 ? kFromOldestPacket : kFromPresentState);
}

}  // namespace velmora
