// What a station answers: any bytes checked as an answer, their echo and value read, and shown as a dump.
#include <cstdlib>

#include "drivers/field/isolink/frames.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer{reinterpret_cast<const char*>(data), size};
    isolink::ShowFrame(answer);
    if (isolink::CheckAnswer(answer) != isolink::AnswerCheck::Valid) return 0;
    for (const std::string_view part : {"A1", "!ABCDEF"}) {
        if (const auto text = isolink::ValueText(answer, part)) isolink::ParseValue(*text);
    }
    return 0;
}
