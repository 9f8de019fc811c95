#include "opc/server/item_ids.h"

#include "platform/remote/server.h"

#include "opc/common/variant_change.h"
#include "opc/server/server_context.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {

std::vector<std::string> ItemIdParts(const std::string& id) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < id.size()) {
        const std::size_t end = id.find('\\', start);
        if (end == std::string::npos) {
            parts.push_back(id.substr(start));
            break;
        }
        parts.push_back(id.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::int32_t PlantLookup::Number(const std::string& name) {
    const auto known = numbers_.find(name);
    if (known != numbers_.end()) return known->second;
    ServerContext& context = ServerContext::Instance();
    const std::int32_t number = context.PlantNoByName(name);
    context.NotePlant(number);
    return numbers_.emplace(name, number).first->second;
}

const std::string& PlantLookup::Name(std::int32_t plant) {
    const auto known = names_.find(plant);
    if (known != names_.end()) return known->second;
    return names_.emplace(plant, ServerContext::Instance().PlantName(plant)).first->second;
}

HRESULT ParseItemID(const std::u16string& itemId, const std::u16string& accessPath, ItemKind kind, ItemTarget& target) {
    PlantLookup plants;
    return ParseItemID(itemId, accessPath, kind, target, plants);
}

HRESULT ParseItemID(const std::u16string& itemId, const std::u16string& accessPath, ItemKind kind, ItemTarget& target,
                    PlantLookup& plants) {
    target = {};
    if (itemId.empty()) return OPC_E_INVALIDITEMID;
    const std::vector<std::string> parts = ItemIdParts(FromUtf16(itemId));
    if (parts.size() < (kind == ItemKind::Point ? 2U : 1U)) return OPC_E_INVALIDITEMID;
    const ServerContext& context = ServerContext::Instance();
    target.plant = plants.Number(parts.front());
    if (target.plant < 0) return OPC_E_UNKNOWNITEMID;
    if (parts.size() >= 2) {
        const std::string& last = parts.back();
        if (kind != ItemKind::Aggregate) target.point = context.PointNoByName(target.plant, last);
        if (target.point < 0 && kind != ItemKind::Point && context.Library().Loaded()) {
            target.aggregate = context.Library().getAggrNoByName(target.plant, ToUtf16(last).c_str());
        }
        if (target.point < 0 && target.aggregate < 0) {
            target = {};
            return OPC_E_UNKNOWNITEMID;
        }
    }
    if (!accessPath.empty() && (target.point < 0 || accessPath != itemId)) {
        target = {};
        return OPC_E_UNKNOWNPATH;
    }
    return S_OK;
}

WriteDeadline CallWriteDeadline() {
    return ServedCallDeadline();
}

HRESULT WritePointValue(std::uint32_t instance, std::int32_t plant, std::int32_t point, const Variant& value,
                        PlantLookup& plants, const WriteDeadline& deadline) {
    if (!IsWritableValueType(VarTypeOf(value))) return OPC_E_BADTYPE;
    Variant number;
    if (const HRESULT converted = VariantChangeType(value, VT_R8, number); Failed(converted)) return converted;
    ServerContext& context = ServerContext::Instance();
    const double real = number.AsDouble();
    if (deadline && std::chrono::steady_clock::now() > *deadline) {
        context.Log(Format(
            "<%d> Изменение значения точки \"%s\\%s\" (номер %d): DValue=%f не выполнено, клиент уже не ждет его"_cp,
            instance, plants.Name(plant), context.PointName(plant, point), point, real));
        return E_FAIL;
    }
    context.Log(Format("<%d> Изменение значения точки \"%s\\%s\" (номер %d): DValue=%f"_cp, instance,
                       plants.Name(plant), context.PointName(plant, point), point, real));
    return context.WritePoint(plant, point, real);
}

}  // namespace velmora
