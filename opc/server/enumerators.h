// Enumerators over snapshots taken when they are made: texts, objects and the items of a group.
#pragma once

#include <memory>
#include <vector>

#include "opc/interfaces/enumerators.h"

namespace velmora {

// The enumerator over `elements`, for the server object with that instance number.
std::shared_ptr<IEnumString> MakeStringEnumerator(std::vector<std::u16string> elements, std::uint32_t instance);
std::shared_ptr<IEnumUnknown> MakeUnknownEnumerator(std::vector<UnknownPtr> elements, std::uint32_t instance);
std::shared_ptr<IEnumOPCItemAttributes> MakeItemsEnumerator(std::vector<OPCITEMATTRIBUTES> elements,
                                                            std::uint32_t instance);
std::shared_ptr<IEnumConnectionPoints> MakeConnectionPointsEnumerator(
    std::vector<std::shared_ptr<IConnectionPoint>> elements);

}  // namespace velmora
