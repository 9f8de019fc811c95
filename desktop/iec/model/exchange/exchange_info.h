// The first component of a transfer of language objects, on the clipboard or in an export file.
// It lists the kind of every component of the transfer, itself included.
#pragma once

#include <vector>

#include "platform/components/component.h"
#include "platform/components/type_info.h"

namespace velmora {

VELMORA_SIZED_ENUM(TIecExchangeObjectType, int, eoUnknown, eoInfo, eoType, eoConst, eoVar, eoBlock, eoFunction,
                   eoProgram);

class TIecExchangeInfo : public TComponent {
    VELMORA_CLASS(TIecExchangeInfo, TComponent)

    int GetCount() const { return static_cast<int>(kinds_.size()); }
    // -1 for a kind that this version does not know.
    TIecExchangeObjectType GetObjectType(int index) const;
    // Gives the index; eoInfo is refused with -1.
    int AddObjectType(TIecExchangeObjectType kind);
    void Reset() { kinds_ = {TIecExchangeObjectType::eoInfo}; }

    void DefineProperties(TFiler& filer) override;

private:
    std::vector<TIecExchangeObjectType> kinds_{TIecExchangeObjectType::eoInfo};
};

TIecExchangeObjectType GetExchangeObjectKind(const TComponent& object);

}  // namespace velmora
