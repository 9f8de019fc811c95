#include "desktop/iec/model/exchange/exchange_info.h"

#include "desktop/iec/model/units/program.h"
#include "platform/components/class_builder.h"
#include "platform/components/filer.h"
#include "platform/components/value_nodes.h"

namespace velmora {

VELMORA_DESCRIBE(TIecExchangeInfo) {}

TIecExchangeObjectType TIecExchangeInfo::GetObjectType(int index) const {
    CheckIndex(index, GetCount());
    return kinds_[index];
}

int TIecExchangeInfo::AddObjectType(TIecExchangeObjectType kind) {
    if (kind == TIecExchangeObjectType::eoInfo) return -1;
    kinds_.push_back(kind);
    return GetCount() - 1;
}

void TIecExchangeInfo::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    const TIdentMap names = DescribeType(TypeTag<TIecExchangeObjectType>{}).names;
    const auto read = [&](const TValueNode& node) {
        kinds_.clear();
        for (const std::string& name : NodeToLines(node)) {
            kinds_.push_back(TIecExchangeObjectType{LookupIdent(name, names).value_or(-1)});
        }
    };
    const auto write = [&] {
        TStringList lines;
        for (const TIecExchangeObjectType kind : kinds_) lines.Add(IntToIdentStr(static_cast<int>(kind), names));
        return LinesToNode(lines);
    };
    filer.DefineProperty("ObjectTypes", read, write, !kinds_.empty());
}

TIecExchangeObjectType GetExchangeObjectKind(const TComponent& object) {
    using enum TIecExchangeObjectType;
    if (object.InheritsFrom(TDataType::StaticClass())) return eoType;
    if (object.InheritsFrom(TCustomConst::StaticClass())) return eoConst;
    if (object.InheritsFrom(TCustomVar::StaticClass())) return eoVar;
    if (object.InheritsFrom(TBlock::StaticClass())) return eoBlock;
    if (object.InheritsFrom(TFunction::StaticClass())) return eoFunction;
    return object.InheritsFrom(TProgram::StaticClass()) ? eoProgram : eoUnknown;
}

}  // namespace velmora
