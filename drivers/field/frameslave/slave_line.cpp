#include "drivers/field/frameslave/slave_line.h"

#include <utility>

namespace velmora::ft3 {
namespace {

constexpr SerialProfile kProfile{.describe = DescribeSlavePort,
                                 .announcesOpen = false,
                                 .updateError = "Unable to set port options",
                                 .role = SerialRole::Answers};

}  // namespace

SlaveLine::SlaveLine(int index, std::string_view name, const SerialLineOptions& options, std::unique_ptr<Image> image,
                     const SlaveProcedures& procedures)
    : index_{index},
      procedures_{procedures},
      log_{name},
      options_{options},
      image_{std::move(image)},
      responder_{*image_, index, procedures},
      port_{log_, worker_.StopFd(), options, kProfile} {
    worker_.Start(
        log_, {"frameslave.com", "4.0.27.10"},
        [this] { RunRespondLoop(worker_, port_, received_, *this, OptionsInFrame::CutIt); }, [this] { port_.Close(); });
}

void SlaveLine::SetOptions(const SerialLineOptions& options) {
    options_.Set(options);
    worker_.Wake();
}

void SlaveLine::TakeNewOptions() {
    if (const std::optional<SerialLineOptions> options = options_.TakeChange()) port_.SetOptions(*options);
}

void SlaveLine::Respond(std::span<std::byte> received) {
    const ByteView frame = FindFrame(received);
    if (frame.empty()) return log_.Print(kLogError, "FT3 Marker not found");
    // Unanswered, the master finds the station lost; answered from an image that nobody renews, it would show the last
    // values as the present ones.
    const bool serving = procedures_.CanServe(index_);
    const bool wasSilent = std::exchange(silent_, !serving);
    if (!serving) {
        if (!wasSilent) log_.Print(kLogWarning, "Task does not renew its data, requests are not answered");
        return;
    }
    if (wasSilent) log_.Print(kLogWarning, "Task renews its data again, requests are answered");
    if (const ByteView reply = responder_.Answer(frame); !reply.empty()) port_.Write(reply);
}

}  // namespace velmora::ft3
