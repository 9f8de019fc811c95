#include "drivers/common/line_table.h"
#include "drivers/field/alarmcid/receiver_line.h"

namespace velmora {

using namespace alarmcid;

namespace {

constexpr int kSerialLine = 1;
constexpr SerialLineOptions kDefaults{
    .baudRate = 9600, .dataBits = 8, .parity = 'N', .stopBits = 1, .firstByteTimeout = 30000, .lastByteTimeout = 100};

LineTable<ReceiverLine> lines;

}  // namespace

int AlarmcidCheckLineOptions(int /*owner*/, int /*type*/, SerialLineOptions& options) {
    FillPortDefaults(options, kDefaults);
    return 0;
}

int AlarmcidCreateLine(int /*owner*/, int type, int format, std::string_view port, const SerialLineOptions& options) {
    if (type != kSerialLine || port.empty()) return Fail(kEINVAL);
    port = CutLineName(port);
    return lines.Create([&](const ReceiverLine& line) { return line.Name() == port; },
                        [&](int) { return std::make_shared<ReceiverLine>(port, format, options); });
}

int AlarmcidDeleteLine(int line) {
    return lines.Delete(line);
}

int AlarmcidSetLineOptions(int line, const SerialLineOptions& options) {
    return lines.With(line, [&](ReceiverLine& found) { found.SetOptions(options); });
}

int AlarmcidGetLineState(int line) {
    return lines.With(line, [](ReceiverLine& found) { return found.State(); });
}

int AlarmcidGetLineData(int line, std::span<std::int32_t> events) {
    return lines.With(line, [&](ReceiverLine& found) { return found.Take(events); });
}

int AlarmcidDecodeMsg(std::int32_t number, std::int32_t& type, std::int32_t& code, std::int32_t& group,
                      std::int32_t& zone) {
    const ContactIdEvent event = DecodeEvent(number);
    type = event.type;
    code = event.code;
    group = event.group;
    zone = event.zone;
    return 0;
}

VELMORA_DEFINE_LOG_EXPORTS(Alarmcid)

}  // namespace velmora
