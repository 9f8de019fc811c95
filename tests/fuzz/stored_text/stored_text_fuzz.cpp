// Any text is refused with a parser error, on the same line whether it is read whole or a child at a time, or reads
// alike both ways, prints stably, loads (twice, as a difference does) and is written again, printed as it is written
// the same as through its tree, alone and as the difference from an ancestor.
#include <cstdint>
#include <cstdlib>

#include "platform/components/component_text.h"
#include "platform/components/filer.h"
#include "platform/components/tests/sample/sample_classes.h"
#include "platform/components/text/parser.h"
#include "platform/components/text/printer.h"
#include "platform/components/writer.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sample::RegisterSampleClasses();
    const std::string_view text{reinterpret_cast<const char*>(data), size};
    std::string printed;
    std::string refused;
    try {
        printed = PrintObjectText(ParseObjectText(text));
    } catch (const EParserError& error) {
        refused = error.Message();
    }
    const auto inTurn = NewOwned<sample::TSheet>();
    try {
        ReadLongComponentText(text, *inTurn);
        if (!refused.empty()) std::abort();
    } catch (const EParserError& error) {
        if (error.Message() != refused) std::abort();
    }
    if (!refused.empty()) return 0;
    const auto whole = NewOwned<sample::TSheet>();
    TextToComponent(text, *whole);
    if (ComponentToText(*inTurn) != ComponentToText(*whole)) std::abort();
    if (PrintObjectText(ParseObjectText(printed)) != printed) std::abort();

    const auto ancestor = NewOwned<sample::TSheet>();
    const auto sheet = NewOwned<sample::TSheet>();
    TextToComponent(printed, *ancestor);
    TextToComponent(printed, *sheet);
    TextToComponent(printed, *sheet);
    const std::string difference = ComponentToText(*sheet, ancestor.Get());
    if (difference != PrintObjectText(WriteRootComponent(*sheet, ancestor.Get()))) std::abort();
    TextToComponent(difference, *ancestor);
    if (WriteComponentText(*sheet) != PrintObjectText(WriteComponent(*sheet))) std::abort();
    if (ComponentToText(*sheet) != PrintObjectText(WriteRootComponent(*sheet))) std::abort();
    const StoreAllPropertiesSection storeAll;
    if (WriteComponentText(*sheet) != PrintObjectText(WriteComponent(*sheet))) std::abort();
    if (ComponentToText(*sheet, ancestor.Get()) != PrintObjectText(WriteRootComponent(*sheet, ancestor.Get())))
        std::abort();
    return 0;
}
