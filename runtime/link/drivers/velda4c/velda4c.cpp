#include "runtime/link/drivers/velda4c/velda4c.h"

#include "runtime/link/engine/stream_line.h"

namespace velmora {
namespace {

const StreamProfile kProfile{kDataStream, {"velda4c.tcp", "4.0.27.8"}, kDataClientFraming};

ClientLines<StreamLine> lines;

}  // namespace

VELMORA_DEFINE_LINK_CLIENT_EXPORTS(Velda4c, lines)

int Velda4cCreateLine(int /*owner*/, std::string_view host, const DataClientLineOptions& options) {
    return FailOnException([&] {
        const auto subscription = std::make_shared<SharedOptions<Subscription>>(options.subscription);
        return lines.Create(host, options.link, kProfile, subscription);
    });
}

int Velda4cCheckLineOptions(int /*line*/, DataClientLineOptions& options) {
    return kProfile.client.CheckLineOptions(options.link);
}

int Velda4cSetLineOptions(int line, const DataClientLineOptions& options) {
    return lines.With(line, [&](StreamLine& found) {
        found.Subscribe(options.subscription);
        found.SetOptions(options.link);
    });
}

}  // namespace velmora
