#include "runtime/tasks/controlmgr/control_link.h"

#include "runtime/core/errors/errors.h"

namespace velmora {
namespace {

// A node without the drivers of the control protocol: no line opens, and the journal says so.
class NoLink : public ControlLink {
public:
    void SetIdentity(std::string_view, std::int64_t) override {}
    void CompleteServerOptions(ControlLineOptions&) const override {}
    void CompletePeerOptions(ControlLineOptions&) const override {}

    std::unique_ptr<ControlLine> Listen(std::string_view, const ControlLineOptions&, PacketHandler) override {
        SetSystemError(kErrorNotSupported);
        return nullptr;
    }

    std::unique_ptr<PeerLine> Connect(std::string_view, const ControlLineOptions&) override {
        SetSystemError(kErrorNotSupported);
        return nullptr;
    }
};

}  // namespace

std::unique_ptr<ControlLink> MakeControlLink() {
    return std::make_unique<NoLink>();
}

}  // namespace velmora
