#include "drivers/common/line_table.h"
#include "drivers/field/frameslave/slave_line.h"

namespace velmora {

using namespace ft3;

namespace {

constexpr int kMaxSlaveLines = 255;
constexpr SerialLineOptions kDefaults{
    .baudRate = 1200, .dataBits = 8, .parity = 'N', .stopBits = 1, .lastByteTimeout = -10};

struct ImageRefused {};  // the error code is set

SlaveProcedures procedures;
LineTable<SlaveLine> lines{kMaxSlaveLines};

// Object names are cut short, and two lines must never share an image.
std::string SectionName(int owner, std::string_view lineName) {
    return IpcMakeGlobalName(ImageName(owner, lineName), "shm");
}

}  // namespace

int FrameslaveCreateLine(int owner, int type, std::string_view name, const FrameslaveLineOptions& options) {
    if (type != kFrameslaveSerialLine) return Fail(kEINVAL);
    name = CutLineName(name);
    const auto isSame = [&](const SlaveLine& line) {
        return SectionName(owner, line.Name()) == SectionName(owner, name);
    };
    const auto start = [&](int index) {
        std::unique_ptr<Image> image = Image::Create(owner, name, index, options);
        if (!image) throw ImageRefused{};
        SetSystemError(0);
        return std::make_shared<SlaveLine>(index, name, options.serial, std::move(image), procedures);
    };
    try {
        return lines.Create(isSame, start);
    } catch (const ImageRefused&) {
        return -1;
    }
}

void FrameslaveDeleteLine(int line) {
    lines.Delete(line);
}

int FrameslaveCheckLineOptions(std::string_view /*name*/, FrameslaveLineOptions& options) {
    FillPortDefaults(options.serial, kDefaults);
    return 0;
}

int FrameslaveSetLineOptions(int line, const FrameslaveLineOptions& options) {
    return lines.With(line, [&](SlaveLine& found) { found.SetOptions(options.serial); });
}

int FrameslaveConfigDevice(int line, int address, std::span<const int> points, std::span<const int> parameters,
                           int class1Count, int class2Count, int class3Count) {
    const ByDataClass<int> counts{class1Count, class2Count, class3Count};
    const std::int64_t total = std::int64_t{class1Count} + class2Count + class3Count;
    if (address < 1 || address > kBroadcast || std::ranges::min(counts) < 0 || total > std::ssize(points)) {
        return Fail(kEINVAL);
    }
    return lines.With(line, [&](SlaveLine& found) {
        return found.Device().Configure(address, points.first(total), parameters, counts);
    });
}

int FrameslaveUpdateDevice(int line, std::span<const FrameslavePointUpdate> records,
                           std::span<const std::int8_t> classes) {
    if (classes.size() != records.size()) return Fail(kEINVAL);
    return lines.With(line,
                      [&](SlaveLine& found) { return records.empty() ? 0 : found.Device().Update(records, classes); });
}

int FrameslaveOpenDevice(int owner, int /*type*/, std::string_view name, int /*unused*/, FrameslaveMapping& mapping) {
    return FailOnException([&] { return OpenImage(owner, CutLineName(name), mapping); });
}

FrameslaveTUProc FrameslaveSetTUProc(FrameslaveTUProc procedure, void* user) {
    return procedures.control.Set(procedure, user);
}

FrameslaveDAProc FrameslaveSetDAProc(FrameslaveDAProc procedure, void* user) {
    return procedures.read.Set(procedure, user);
}

FrameslaveServingProc FrameslaveSetServingProc(FrameslaveServingProc procedure, void* user) {
    return procedures.serving.Set(procedure, user);
}

VELMORA_DEFINE_LOG_EXPORTS(Frameslave)

}  // namespace velmora
