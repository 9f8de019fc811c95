// A line of the FT3 slave: its image, its port and the thread that answers the master.
// Any thread may call the public functions.
#pragma once

#include "drivers/common/line_loops.h"
#include "drivers/common/shared_options.h"
#include "drivers/field/frameslave/responder.h"

namespace velmora::ft3 {

class SlaveLine final : private RespondingLine {
public:
    SlaveLine(int index, std::string_view name, const SerialLineOptions& options, std::unique_ptr<Image> image,
              const SlaveProcedures& procedures);
    ~SlaveLine() { Stop(); }

    const std::string& Name() const { return log_.Name(); }
    Image& Device() { return *image_; }
    void Stop() { worker_.Stop(); }
    void SetOptions(const SerialLineOptions& options);

private:
    static constexpr std::size_t kReadSize = 300;

    void TakeNewOptions() override;
    void Respond(std::span<std::byte> received) override;

    const int index_;
    const SlaveProcedures& procedures_;
    bool silent_ = false;  // while the task does not renew the image
    LineLog log_;
    SharedOptions<SerialLineOptions> options_;
    const std::unique_ptr<Image> image_;
    Responder responder_;
    Worker worker_;
    SerialPort port_;
    std::array<std::byte, kReadSize> received_{};
};

}  // namespace velmora::ft3
