#include "platform/components/filer.h"

namespace velmora {
namespace {

thread_local int storeAllDepth = 0;

}  // namespace

void TFiler::DefineBinaryProperty(std::string_view name, TCallableRef<void(ByteView)> read, TCallableRef<Bytes()> write,
                                  bool hasData) {
    const auto readNode = [&](const TValueNode& value) { read(value.AsBinary()); };
    const auto writeNode = [&] { return TValueNode::Binary(write()); };
    DefineProperty(name, read ? ReadProc{readNode} : nullptr, write ? WriteProc{writeNode} : nullptr, hasData);
}

void TFiler::DefineInteger(std::string_view name, int& value, bool hasData) {
    DefineProperty(
        name, [&](const TValueNode& node) { value = node.AsInt(); }, [&] { return TValueNode::Integer(value); },
        hasData);
}

void BeginStoreAllProperties() {
    ++storeAllDepth;
}

void EndStoreAllProperties() {
    if (storeAllDepth > 0) --storeAllDepth;
}

bool IsStoringAllProperties() {
    return storeAllDepth > 0;
}

}  // namespace velmora
