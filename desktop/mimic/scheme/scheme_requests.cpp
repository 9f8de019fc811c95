// The scheme's wrappers of the runtime requests and the binding of sources and destinations at preparation.
#include "desktop/mimic/scheme/scheme.h"

#include <algorithm>
#include <cstring>

#include "core/points/display_defaults.h"
#include "core/points/point_fields.h"
#include "core/time/time_zone.h"
#include "desktop/mimic/scheme/status_names.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::int32_t kValueField = 44;
constexpr std::int32_t kStatusField = 43;
constexpr std::int32_t kStatusControlField = 35;

}  // namespace

bool TCustomScheme::BeginActions() {
    TRuntimeRequest request{TRuntimeRequestCode::RT_BEGIN_ACTIONS};
    return RuntimeRequest(request);
}

bool TCustomScheme::EndActions() {
    TRuntimeRequest request{TRuntimeRequestCode::RT_END_ACTIONS};
    return RuntimeRequest(request);
}

bool TCustomScheme::ConfirmBox(std::string_view text, TConfirmIcon icon) {
    RtMessageBox request;
    request.question = text;
    request.icon = static_cast<std::uint8_t>(icon);
    return RuntimeRequest(request);
}

bool TCustomScheme::ChangeUser() {
    TRuntimeRequest request{TRuntimeRequestCode::RT_CHANGE_USER};
    return RuntimeRequest(request);
}

bool TCustomScheme::Logoff() {
    TRuntimeRequest request{TRuntimeRequestCode::RT_LOGOFF};
    return RuntimeRequest(request);
}

bool TCustomScheme::UsersDefined() {
    TRuntimeRequest request{TRuntimeRequestCode::RT_USERS_DEFINED};
    return RuntimeRequest(request);
}

bool TCustomScheme::PasswordBox(std::string_view prompt) {
    RtPassword request;
    request.prompt = prompt;
    return RuntimeRequest(request);
}

std::optional<std::string> TCustomScheme::GetPointFieldText(std::int32_t pointNumber, std::int32_t field) {
    if (field == 0 || !IsTextPointField(field)) return std::nullopt;
    RtGetPointField request;
    request.pointNumber = pointNumber;
    request.field = field;
    if (!RuntimeRequest(request)) return std::nullopt;
    return std::move(request.text);
}

std::optional<TTypedValue> TCustomScheme::GetPointFieldValue(std::int32_t pointNumber, std::int32_t field) {
    if (field == 0 || IsTextPointField(field)) return std::nullopt;
    RtGetPointField request;
    request.pointNumber = pointNumber;
    request.field = field;
    if (!RuntimeRequest(request)) return std::nullopt;
    return TTypedValue{.type = request.valueType, .value = request.value};
}

std::optional<TTypedValue> TCustomScheme::GetPointValue(std::int32_t pointNumber) {
    return GetPointFieldValue(pointNumber, kValueField);
}

std::optional<std::uint32_t> TCustomScheme::GetPointStatus(std::int32_t pointNumber) {
    const auto status = GetPointFieldValue(pointNumber, kStatusField);
    if (!status) return std::nullopt;
    return static_cast<std::uint32_t>(BasicValueToDint(status->type, status->value).value_or(status->value.AsInt32()));
}

std::optional<std::uint32_t> TCustomScheme::GetPointField35(std::int32_t pointNumber) {
    const auto mask = GetPointFieldValue(pointNumber, kStatusControlField);
    if (!mask) return std::nullopt;
    return static_cast<std::uint32_t>(BasicValueToDint(mask->type, mask->value).value_or(mask->value.AsInt32()));
}

std::optional<std::string> TCustomScheme::GetPointStatusText(std::int32_t pointNumber) {
    const auto status = GetPointStatus(pointNumber);
    if (!status) return std::nullopt;
    // A status without any bit set gives the table's normal state.
    return StatusNames(*status, statusBits_);
}

std::optional<TPointHint> TCustomScheme::GetPointHint(std::int32_t pointNumber) {
    RtGetPointHint request;
    request.pointNumber = pointNumber;
    if (!RuntimeRequest(request)) return std::nullopt;
    return TPointHint{std::move(request.pointName), std::move(request.description), request.ioType, request.valueType};
}

std::optional<std::pair<std::int32_t, std::string>> TCustomScheme::GetPointHint2(std::int32_t pointId) {
    RtGetPointHint2 request;
    request.pointId = pointId;
    if (!RuntimeRequest(request)) return std::nullopt;
    return std::pair{request.pointNumber, std::move(request.pointName)};
}

std::optional<std::string> TCustomScheme::GetPointFormat(std::int32_t pointNumber) {
    RtGetPointFormat request;
    request.pointNumber = pointNumber;
    if (!RuntimeRequest(request)) return std::nullopt;
    return std::move(request.format);
}

std::optional<std::string> TCustomScheme::GetSchemeName(std::int32_t schemeId) {
    RtGetSchemeName request;
    request.schemeId = schemeId;
    if (!RuntimeRequest(request)) return std::nullopt;
    return std::move(request.name);
}

bool TCustomScheme::SchemeRequest(TRuntimeRequestCode code, std::int32_t schemeId) {
    RtSchemeControl request{code};
    request.schemeId = schemeId;
    return RuntimeRequest(request);
}

bool TCustomScheme::GotoScheme(std::int32_t schemeId) {
    return SchemeRequest(TRuntimeRequestCode::RT_GOTO_SCHEME, schemeId);
}

bool TCustomScheme::CloseScheme(std::int32_t schemeId) {
    return SchemeRequest(TRuntimeRequestCode::RT_CLOSE_SCHEME, schemeId);
}

bool TCustomScheme::ShowScheme(std::int32_t schemeId, std::string_view extra, std::string callBlock,
                               std::string_view caption, bool modal) {
    RtSchemeControl request{modal ? TRuntimeRequestCode::RT_SHOW_SCHEME_MODAL
                                  : TRuntimeRequestCode::RT_SHOW_SCHEME_POPUP};
    request.schemeId = schemeId;
    request.caption = caption;
    request.callBlock = std::move(callBlock);
    request.extra = extra;
    return RuntimeRequest(request);
}

bool TCustomScheme::SendStatus(std::int32_t pointNumber, TBasicType sourceType, TSetStatusType kind,
                               const TBasicValue& value) {
    const auto mask = ConvertBasicValue(sourceType, value, TBasicType::Dint);
    if (!mask) return false;
    RtSendStatus request;
    request.pointNumber = pointNumber;
    request.setStatusType = static_cast<std::uint8_t>(kind);
    request.mask = mask->AsUInt32();
    return RuntimeRequest(request);
}

bool TCustomScheme::SendValue(std::int32_t pointNumber, TBasicType sourceType, TSetValueType kind,
                              TBasicType targetType, const TBasicValue& value) {
    const auto converted = ConvertBasicValue(sourceType, value, targetType);
    if (!converted) return false;
    RtSendValue request;
    request.pointNumber = pointNumber;
    request.setValueType = static_cast<std::uint8_t>(kind);
    request.value = *converted;
    request.valueType = targetType;
    return RuntimeRequest(request);
}

bool TCustomScheme::ShowPopupMenu(TComponent& menu) {
    RtPopupMenu request;
    request.menu = &menu;
    return RuntimeRequest(request);
}

std::optional<TPointBinding> TCustomScheme::FindPoint(std::int32_t pointId, std::int32_t field) {
    RtFindPoint request;
    request.pointId = pointId;
    if (!RuntimeRequest(request)) return std::nullopt;
    TPointBinding binding{.type = TBasicType::None, .pointNumber = request.pointNumber};
    if (field == kValueField) {
        binding.type = request.valueType;
    } else if (field != 0) {
        binding.type = static_cast<TBasicType>(ShmGetPointFieldType(field));
    }
    return binding;
}

bool TCustomScheme::PrintScheme() {
    TRuntimeRequest request{TRuntimeRequestCode::RT_PRINT_SCHEME};
    return RuntimeRequest(request);
}

bool TCustomScheme::StopRuntime() {
    TRuntimeRequest request{TRuntimeRequestCode::RT_STOP_RUNTIME};
    return RuntimeRequest(request);
}

bool TCustomScheme::RunProgram(std::string_view commandLine, std::string_view currentDir) {
    RtRunProgram request;
    request.commandLine = commandLine;
    request.currentDir = currentDir;
    return RuntimeRequest(request);
}

bool TCustomScheme::OpenFile(std::string_view operation, std::string_view fileName, std::string_view params,
                             std::string_view currentDir) {
    RtOpenFile request;
    request.operation = operation;
    request.fileName = fileName;
    request.params = params;
    request.currentDir = currentDir;
    return RuntimeRequest(request);
}

bool TCustomScheme::AckEvent(std::int32_t eventId, std::int32_t cookie) {
    RtAckEvent request;
    request.eventId = eventId;
    request.cookie = cookie;
    return RuntimeRequest(request);
}

std::optional<std::pair<std::int32_t, std::int32_t>> TCustomScheme::GetEventSound(std::int32_t eventId,
                                                                                  std::int32_t severity,
                                                                                  std::int32_t priority) {
    RtEventSound request;
    request.eventId = eventId;
    request.severity = severity;
    request.priority = priority;
    if (!RuntimeRequest(request)) return std::nullopt;
    return std::pair{request.firstSound, request.secondSound};
}

std::optional<std::int32_t> TCustomScheme::GetSeveritySound(std::int32_t severity) {
    RtSeveritySound request;
    request.severity = severity;
    if (!RuntimeRequest(request)) return std::nullopt;
    return request.sound;
}

std::int32_t TCustomScheme::FindPointById(std::int32_t pointId) {
    RtFindPointById request;
    request.pointId = pointId;
    RuntimeRequest(request);
    return request.pointNumber;
}

std::int32_t TCustomScheme::FindArchiveById(std::int32_t archiveId) {
    RtFindArchiveById request;
    request.archiveId = archiveId;
    RuntimeRequest(request);
    return request.archiveRow;
}

void TCustomScheme::CopyRow(TRuntimeRequestCode code, std::int32_t row, std::span<std::byte> target) {
    RtGetRow request{code};
    request.row = row;
    std::ranges::fill(target, std::byte{0});
    if (!RuntimeRequest(request)) return;
    std::memcpy(target.data(), request.bytes.data(), std::min(target.size(), request.bytes.size()));
}

void TCustomScheme::GetAdminEntry(std::span<std::byte> entry) {
    CopyRow(TRuntimeRequestCode::RT_GET_ADMIN_ENTRY, 0, entry);
}

void TCustomScheme::GetPointRow(std::int32_t pointNumber, std::span<std::byte> row) {
    CopyRow(TRuntimeRequestCode::RT_GET_POINT_ROW, pointNumber, row);
}

void TCustomScheme::GetNodeRow(std::int32_t nodeRow, std::span<std::byte> row) {
    CopyRow(TRuntimeRequestCode::RT_GET_NODE_ROW, nodeRow, row);
}

void TCustomScheme::GetArchiveRow(std::int32_t archiveRow, std::span<std::byte> row) {
    CopyRow(TRuntimeRequestCode::RT_GET_ARCHIVE_ROW, archiveRow, row);
}

void TCustomScheme::GetPointHintLines(std::int32_t pointNumber, TStringList& lines) {
    if (pointNumber <= 0) {
        lines.Add("(Нет точки)"_cp);
        return;
    }
    const auto hint = GetPointHint(pointNumber);
    if (!hint) {
        lines.Add(Format("Точка: номер %d"_cp, pointNumber));
        return;
    }
    lines.Add(Format("Точка: %s (номер %d)"_cp, hint->name, pointNumber));
    lines.Add(Format("Описание: %s"_cp, hint->description));
    lines.Add(Format("Тип: %s, %s"_cp, PointIoTypeToStr(hint->ioType), BasicTypeToStrDef(hint->valueType)));
    std::string valueText;
    if (auto value = GetPointValue(pointNumber)) {
        if (value->type == TBasicType::DateAndTime) {
            value->value = TBasicValue::FromFloat64(DtUtcTimeToLocalTime(value->value.AsFloat64()));
        }
        valueText = BasicValueToStr(value->type, value->value);
    }
    lines.Add(Format("Значение: %s"_cp, valueText));
    lines.Add(Format("Статус: %s"_cp, GetPointStatusText(pointNumber).value_or("")));
}

TBindResult TCustomScheme::BindPointSource(std::int32_t pointId, std::int32_t field, TPointBinding& binding) {
    if (!IsValidPointFieldId(field)) return TBindResult::BadField;
    if (pointId <= 0) return TBindResult::NoPoint;
    const auto found = FindPoint(pointId, field);
    if (!found) return TBindResult::PointNotFound;
    binding = *found;
    return TBindResult::Bound;
}

TBindResult TCustomScheme::BindVar(std::string_view name, std::int32_t field, TVarBinding& binding, bool destination) {
    binding = {};
    name = Trim(name);
    if (name.empty()) return TBindResult::NoVarName;
    TSchemeVar* const var = FindVar(name);
    if (var == nullptr) return TBindResult::NoVar;
    switch (var->binding.kind) {
        case TSchemeVarDataType::vdtLink:
            if (!IsValidPointFieldId(field)) return TBindResult::BadField;
            if (field == kValueField) {
                const auto value = GetPointFieldValue(var->binding.pointNumber, field);
                if (!value) return TBindResult::NoPointType;
                binding.type = value->type;
            } else {
                binding.type = static_cast<TBasicType>(ShmGetPointFieldType(field));
            }
            break;
        case TSchemeVarDataType::vdtConst:
            if (destination) return TBindResult::VarIsConst;
            binding.type = var->ValueType();
            break;
        default: return TBindResult::VarEmpty;
    }
    binding.var = var;
    return TBindResult::Bound;
}

TBindResult TCustomScheme::BindVarSource(std::string_view name, std::int32_t field, TVarBinding& binding) {
    return BindVar(name, field, binding, false);
}

TBindResult TCustomScheme::BindVarDestination(std::string_view name, std::int32_t field, TVarBinding& binding) {
    return BindVar(name, field, binding, true);
}

}  // namespace velmora
