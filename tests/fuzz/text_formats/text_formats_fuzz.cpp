// The small parsers of platform/base, given a real and then a text to take as pattern, picture, list and ini file.
#include <cstdint>
#include <cstdlib>

#include "platform/base/date_time.h"
#include "platform/base/format.h"
#include "platform/base/guid.h"
#include "platform/base/ini_file.h"
#include "platform/base/number_picture.h"
#include "platform/base/number_text.h"
#include "platform/base/string_list.h"
#include "platform/os/bytes.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in{std::as_bytes(std::span{data, size})};
    const double real = in.F64Le();
    const std::string_view text = AsText(in.TakeRest());

    FormatFloat(text, real);
    FormatDateTime(text, real);
    TryStrToFloat(text);
    TryStrToInt64(text);
    TryStringToGUID(text);
    TMemIniFile{text}.ReadString("a", "b");
    try {
        Format(text, real, -1, "text");
    } catch (const EConvertError&) {
    }

    TStringList fields;
    TStringList again;
    fields.SetCommaText(text);
    again.SetCommaText(fields.CommaText());
    if (again != fields) std::abort();
    return 0;
}
