#include "platform/components/filer.h"

namespace velmora {
namespace {

thread_local int storeAllDepth = 0;

}  // namespace

void TFiler::DefineBinaryProperty(std::string_view name, const std::function<void(ByteView)>& read,
                                  const std::function<Bytes()>& write, bool hasData) {
    const ReadProc readNode = [&](const TValueNode& value) { read(value.AsBinary()); };
    const WriteProc writeNode = [&] { return TValueNode::Binary(write()); };
    DefineProperty(name, read ? readNode : nullptr, write ? writeNode : nullptr, hasData);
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
