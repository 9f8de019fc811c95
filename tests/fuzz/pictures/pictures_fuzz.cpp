// The input is a double followed by a text, which serves as every kind of picture and as a date and a duration to read.
#include <cstdint>

#include "core/format/formats.h"
#include "core/text/printf.h"
#include "platform/os/bytes.h"

namespace velmora {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in{std::as_bytes(std::span{data, size})};
    const double value = in.F64Le();
    const std::string_view text = AsText(in.TakeRest());

    FmtDateTimeToStr(text, value);
    FmtTimeToStr(text, value);
    FmtFloatToStr(text, value);
    StrPrintf(RuntimeFormat{text}, value, size, text);
    DtStrToDateTime(text);
    TmStrToTime(text);
    return 0;
}

}  // namespace velmora
