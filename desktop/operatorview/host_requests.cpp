// The station's answers to the requests of its schemes: from the work segment's tables and the point-value cache,
// through the user session and the control queue, the container and its windows, and the operating system.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cstdlib>
#include <filesystem>

#include "core/points/display_defaults.h"
#include "core/points/point_fields.h"
#include "core/shm/table_lookups.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "desktop/operatorview/control_commands.h"
#include "desktop/operatorview/journal.h"
#include "desktop/operatorview/scheme_container.h"
#include "desktop/operatorview/scheme_frame.h"
#include "desktop/operatorview/scheme_window.h"
#include "desktop/operatorview/station.h"
#include "desktop/operatorview/station_lookups.h"
#include "desktop/operatorview/user_session.h"
#include "platform/base/collation.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/system_info.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"
#include "platform/os/last_error.h"
#include "platform/os/process.h"
#include "runtime/plcvm/lib/image/conversions.h"

namespace velmora {
namespace {

constexpr int kLastPointField = 56;
constexpr int kOwnerNodeField = 7;
constexpr int kInputDeviceField = 8;
constexpr int kNameField = 38;
constexpr int kDescriptionField = 39;
constexpr int kUnitsField = 41;
constexpr int kFormatField = 42;
constexpr int kStatusField = 43;
constexpr int kValueField = 44;
constexpr int kOutputDevicesField = 54;
constexpr int kDataServersField = 55;
constexpr int kServerDeviceField = 56;

const OperatorTask& Tables() {
    return Station();
}

const PointRecord& PointRow(int row) {
    const auto points = Station().Tables().points;
    if (row < 0 || row >= static_cast<int>(points.size())) {
        throw Exception{Format("Неверный номер точки (номер %d)"_cp, row)};
    }
    return points[row];
}

TBasicValue ToBasicValue(TBasicType type, double value) {
    // The conversions of the virtual machine, with no floating-point trap on the way.
    std::fenv_t saved;
    std::feholdexcept(&saved);
    TBasicValue result;
    switch (type) {
        case TBasicType::Bool: result = TBasicValue::FromBool(VmFloat64ToBool(value)); break;
        case TBasicType::Dint: result = TBasicValue::FromInt32(VmFloat64ToInt32(value)); break;
        case TBasicType::Int: result = TBasicValue::FromInt16(VmFloat64ToInt16(value)); break;
        case TBasicType::Real: result = TBasicValue::FromFloat32(VmFloat64ToFloat32(value)); break;
        case TBasicType::Time: result = TBasicValue::FromFloat64(VmFloat64ToTime(value)); break;
        case TBasicType::DateAndTime: result = TBasicValue::FromFloat64(VmFloat64ToDateTime(value)); break;
        default: result = TBasicValue::FromFloat64(value); break;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feupdateenv(&saved);
    return result;
}

std::string DeviceName(const DeviceRecord& device) {
    if (!device.deviceName.View().empty()) return std::string{device.deviceName.View()};
    std::string name{device.hwName.View()};
    if (device.indexType == DeviceIndexType::Number) name += Format(" (%d)", device.nIndex);
    if (device.indexType == DeviceIndexType::Text) name += Format(" (%s)", device.sIndex.View());
    return name;
}

std::string DevicePath(int deviceNo) {
    const auto devices = Station().Tables().devices;
    const DeviceRecord* chain[kDevicePathDepth] = {};
    const int depth = ShmGetDeviceAddr(devices, deviceNo, chain);
    std::string path;
    for (int level = 0; level < depth; ++level) {
        if (level > 0) path += '\\';
        path += DeviceName(*chain[level]);
    }
    return path;
}

// The device of the point when it is of that group, else nothing.
std::string OwnDevicePath(const PointRecord& point, DeviceGroup group) {
    const DeviceRecord* const device = RowAt(Station().Tables().devices, point.deviceNo);
    if (device == nullptr || device->deviceNo == 0 || device->ieType != group) return {};
    return DevicePath(point.deviceNo);
}

std::string DevicesOfPoint(int pointRow, DeviceGroup group) {
    std::string lines;
    for (const int deviceRow : Lookups().DevicesOfPoint(pointRow)) {
        if (Station().Tables().devices[deviceRow].ieType != group) continue;
        if (!lines.empty()) lines += "\r\n";
        lines += DevicePath(deviceRow);
    }
    return lines;
}

bool GetPointField(RtGetPointField& request) {
    request.valueType = TBasicType::Lreal;
    const int row = request.pointNumber;
    const PointRecord& point = PointRow(row);
    const int field = request.field;
    if (field < 1 || field > kLastPointField) {
        throw Exception{Format("Неверное поле точки (номер точки %d, номер поля %d)"_cp, row, field)};
    }
    const auto text = [&](std::string value) {
        request.valueType = TBasicType::String;
        request.text = std::move(value);
        return true;
    };
    switch (field) {
        case kOwnerNodeField: {
            const NodeRecord* const node = RowAt(Station().Tables().nodes, point.nodeNo);
            return text(node != nullptr ? std::string{node->nodeName.View()} : std::string{});
        }
        case kInputDeviceField: return text(OwnDevicePath(point, DeviceGroup::IoDevice));
        case kNameField: return text(std::string{point.pointName.View()});
        case kDescriptionField: return text(std::string{point.description.View()});
        case kUnitsField: return text(std::string{point.euUnits.View()});
        case kFormatField: return text(std::string{point.euFormat.View()});
        case kOutputDevicesField: return text(DevicesOfPoint(row, DeviceGroup::IoDevice));
        case kDataServersField: return text(DevicesOfPoint(row, DeviceGroup::DataServer));
        case kServerDeviceField: return text(OwnDevicePath(point, DeviceGroup::DataServer));
        default: break;
    }
    double value = 0;
    const PointRuntime& runtime = Station().pointCache.at(row);
    const int type = ShmGetPointFieldValue(point, runtime, field, value);
    if (type < 0) throw Exception{Format("Неверное поле точки (номер точки %d, номер поля %d)"_cp, row, field)};
    TBasicType valueType = static_cast<TBasicType>(type);
    if (field == kStatusField) valueType = TBasicType::Dint;
    if (field == kValueField) valueType = point.daType;
    request.valueType = valueType;
    request.value = ToBasicValue(valueType, value);
    return true;
}

// A dialog on the way may have brought a new configuration: the command goes to the point's present row.
std::optional<int> PointRowAgain(std::int32_t pointId) {
    const int row = Lookups().FindPoint(pointId);
    return row > 0 ? std::optional{row} : std::nullopt;
}

bool CommandAllowed(int row, std::int32_t& pointId) {
    pointId = row > 0 && row < static_cast<int>(Station().Tables().points.size())
                  ? Station().Tables().points[row].pointId
                  : 0;
    if (!EnsureUserLogon(false) || !CheckUserRight(UserRight::SendValues)) return false;
    if (pointId != 0) {
        const std::optional<int> again = PointRowAgain(pointId);
        if (!again) return false;
        row = *again;
    }
    return CheckPointAccess(row);
}

bool SendValue(RtSendValue& request) {
    std::int32_t pointId = 0;
    if (!CommandAllowed(request.pointNumber, pointId)) return false;
    const int row = pointId != 0 ? PointRowAgain(pointId).value_or(0) : request.pointNumber;
    const std::optional<double> value = BasicValueToFloat(request.valueType, request.value);
    if (!value) {
        throw Exception{Format("Не удается преобразовать значение %s типа %s к типу %s"_cp,
                               BasicValueToStr(request.valueType, request.value),
                               BasicTypeToStrDef(static_cast<int>(request.valueType)),
                               BasicTypeToStrDef(static_cast<int>(TBasicType::Lreal)))};
    }
    if (request.setValueType > 1) return false;
    return SendSetValueCommand(row, request.setValueType + 1, *value);
}

bool SendStatus(RtSendStatus& request) {
    std::int32_t pointId = 0;
    if (!CommandAllowed(request.pointNumber, pointId)) return false;
    const int row = pointId != 0 ? PointRowAgain(pointId).value_or(0) : request.pointNumber;
    if (request.setStatusType > 1) return false;
    return SendSetStatusCommand(row, request.mask & kUserStatusMask, request.setStatusType + 1);
}

bool AckEvent(RtAckEvent& request) {
    if (!EnsureUserLogon(false) || !CheckUserRight(UserRight::AckEvents) || !CheckEventAccess(request.eventId)) {
        return false;
    }
    return SendAckEventCommand(request.eventId, request.cookie);
}

std::int32_t MediaIdOfSound(int soundNo) {
    const auto media = Station().Tables().media;
    if (soundNo < 0 || soundNo >= static_cast<int>(media.size())) {
        throw Exception{Format("Неверный номер звука события (номер %d)"_cp, soundNo)};
    }
    return media[soundNo].mediaId;
}

bool EventSound(RtEventSound& request) {
    const EventRecord* const event = RowAt(Station().Tables().events, request.eventId);
    const ConditionRecord* const condition = RowAt(Station().Tables().conditions, request.severity);
    if (event == nullptr || condition == nullptr) return false;
    if (condition->soundNo == 0) {
        request.firstSound = MediaIdOfSound(event->soundNo);
        request.secondSound = 0;
    } else if (event->soundNo == 0) {
        request.firstSound = MediaIdOfSound(condition->soundNo);
        request.secondSound = 0;
    } else {
        request.firstSound = MediaIdOfSound(event->soundNo);
        request.secondSound = MediaIdOfSound(condition->soundNo);
    }
    return true;
}

bool SeveritySound(RtSeveritySound& request) {
    const int row = ShmGetSeveritySound(request.severity, Station().Tables().severities);
    if (row == -1) return false;
    const auto media = Station().Tables().media;
    if (row < 0 || row >= static_cast<int>(media.size())) {
        throw Exception{Format("Неверный номер звука события (номер %d)"_cp, row)};
    }
    request.sound = media[row].mediaId;
    return true;
}

bool SeverityColors(RtSeverityColors& request) {
    int textColor = 0;
    const int background = ShmGetSeverityColor(request.level, Station().Tables().severities, &textColor);
    if (background == -1) return false;
    request.background = background;
    request.text = textColor;
    return true;
}

template <class Record>
bool CopyRow(RtGetRow& request, std::span<Record> table, std::int32_t Record::*number) {
    const Record* const row = RowAt(table, request.row);
    if (row == nullptr) return false;
    request.bytes.assign(reinterpret_cast<const char*>(row), sizeof(Record));
    return (*row).*number != 0;
}

bool MessageBoxRequest(const RtMessageBox& request) {
    static constexpr TMessageIcon kIcons[] = {TMessageIcon::Question, TMessageIcon::Information, TMessageIcon::Warning,
                                              TMessageIcon::Error};
    const TMessageIcon icon = request.icon < std::size(kIcons) ? kIcons[request.icon] : TMessageIcon::Warning;
    return ShowMessageBox(
               {.text = request.question, .icon = icon, .buttons = {TModalResult::mrYes, TModalResult::mrNo}}) ==
           TModalResult::mrYes;
}

// %NAME% inside each word, after the line has been split into words: an expanded value never makes new words.
std::string ExpandEnvStr(std::string_view text) {
    std::string result;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t open = text.find('%', at);
        const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) {
            result += text.substr(at);
            break;
        }
        result += text.substr(at, open - at);
        const std::string name = ToUtf8(text.substr(open + 1, close - open - 1));
        const char* const value = name.empty() ? nullptr : std::getenv(name.c_str());
        result += value != nullptr ? FromUtf8(value) : std::string{text.substr(open, close - open + 1)};
        at = close + 1;
    }
    return result;
}

std::filesystem::path WorkingFolder(std::string_view folder) {
    const std::string expanded = ExpandEnvStr(folder);
    if (!expanded.empty()) return ToUtf8(expanded);
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : program.parent_path();
}

void Start(const std::vector<std::string>& words, const std::filesystem::path& folder) {
    if (!words.empty() && Process::Spawn(words, {.workingFolder = folder})) return;
    // The spawn leaves its reason in errno, and the texts are made from the system's codes.
    SetErrorFromErrno(words.empty() ? ENOENT : errno);
    throw Exception{GetLastErrorText()};
}

// The words of a command line, each with its %NAME% references expanded.
std::vector<std::string> ExpandedWords(std::string_view commandLine) {
    std::vector<std::string> words;
    for (const std::string& word : SplitCommandLine(ToUtf8(commandLine))) {
        words.push_back(ToUtf8(ExpandEnvStr(FromUtf8(word))));
    }
    return words;
}

bool RunProgram(const RtRunProgram& request) {
    Start(ExpandedWords(request.commandLine), WorkingFolder(request.currentDir));
    Journal(kJournalRuntime, "Запуск программы \"%s\"\n"_cp, request.commandLine);
    return true;
}

bool IsProgram(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
}

// "https://..." or "mailto:...": a name with a scheme, which the desktop opens without any file.
bool HasScheme(std::string_view name) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto schemeChar = [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    };
    const std::size_t colon = name.find(':');
    // One letter before the colon is a drive, not a scheme.
    return colon != std::string_view::npos && colon > 1 && letter(name.front()) &&
           std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(colon), schemeChar);
}

// The desktop's opener and the spooler start whether the file is there or not, and would say so only after it had
// been journalled as opened.
void RequireFile(const std::filesystem::path& file, std::string_view name) {
    if (HasScheme(name)) return;
    std::error_code error;
    if (std::filesystem::exists(file, error)) return;
    SetErrorFromErrno(error ? error.value() : ENOENT);
    throw Exception{GetLastErrorText()};
}

// What the shell's verbs do here: a program that is opened starts with the parameters, "print" hands the file to the
// print spooler, and anything else opens the file in the program the desktop has for it, which takes no parameters.
std::vector<std::string> OpenFileCommand(const RtOpenFile& request, const std::string& file,
                                         const std::filesystem::path& folder) {
    const std::filesystem::path path = ToUtf8(file);
    const std::string_view operation = request.operation;
    const std::filesystem::path program = path.is_relative() ? folder / path : path;
    if (CompareText(operation, "print") == 0) {
        RequireFile(program, file);
        return {"lp", "--", path.string()};
    }
    if ((operation.empty() || CompareText(operation, "open") == 0) && IsProgram(program)) {
        std::vector<std::string> words = ExpandedWords(request.params);
        words.insert(words.begin(), program.string());
        return words;
    }
    RequireFile(program, file);
    return {"xdg-open", path.string()};
}

bool OpenFile(const RtOpenFile& request) {
    const std::string file = ExpandEnvStr(request.fileName);
    const std::filesystem::path folder = WorkingFolder(request.currentDir);
    Start(OpenFileCommand(request, file, folder), folder);
    Journal(kJournalRuntime, "Открытие файла \"%s\"\n"_cp, file);
    return true;
}

bool ShowSchemeRequest(TMsFrame& frame, RtSchemeControl& request, int kind) {
    TMsContainer& container = *Station().container;
    if (container.FindSchemeFrame(request.schemeId) == nullptr) {
        throw Exception{"Мнемосхема не найдена в списке мнемосхем узла"_cp};
    }
    const TPoint point = LastClickPoint();
    TMsTemplateForm* const shown = container.ShowScheme(frame.Window(), request.schemeId, request.callBlock,
                                                        request.extra, request.caption, point.y, point.x, kind);
    return kind != kDialogWindowKind && shown != nullptr;
}

// The handlers that catch their own errors: a debug line and a false answer.
const char* CaughtText(TRuntimeRequestCode code) {
    switch (code) {
        case TRuntimeRequestCode::RT_FIND_POINT: return "Ошибка получения номера точки. %s\n"_cp;
        case TRuntimeRequestCode::RT_GET_POINT_FIELD: return "Ошибка получения значения поля точки. %s\n"_cp;
        case TRuntimeRequestCode::RT_GET_STATUS_BITS: return "Ошибка получения таблицы статусов. %s\n"_cp;
        case TRuntimeRequestCode::RT_GET_POINT_FORMAT:
            return "Ошибка получения формата представления значения точки. %s\n"_cp;
        case TRuntimeRequestCode::RT_GET_POINT_HINT:
            return "Ошибка получения параметров всплывающей подсказки. %s\n"_cp;
        case TRuntimeRequestCode::RT_CLOSE_SCHEME: return "Ошибка закрытия мнемосхемы. %s\n"_cp;
        case TRuntimeRequestCode::RT_SCHEME_EXISTS: return "Ошибка проверки существования мнемосхемы. %s\n"_cp;
        case TRuntimeRequestCode::RT_CHECK_WINDOW_MAIN:
        case TRuntimeRequestCode::RT_CHECK_WINDOW_POPUP:
        case TRuntimeRequestCode::RT_CHECK_WINDOW_MODAL:
        case TRuntimeRequestCode::RT_CHECK_WINDOW_FLOATING: return "Ошибка проверки типа окна мнемосхемы. %s\n"_cp;
        case TRuntimeRequestCode::RT_EVENT_SOUND: return "Ошибка получения звука события. %s\n"_cp;
        case TRuntimeRequestCode::RT_SEVERITY_SOUND: return "Ошибка получения звука уровня важности. %s\n"_cp;
        case TRuntimeRequestCode::RT_SEVERITY_COLORS: return "Ошибка получения цветов уровня важности. %s\n"_cp;
        default: return nullptr;
    }
}

}  // namespace

bool TMsFrame::RuntimeRequest(TCustomScheme& sender, TRuntimeRequest& request) {
    if (!Station().Attached()) return false;
    const char* const caught = CaughtText(request.code);
    if (request.code == TRuntimeRequestCode::RT_POPUP_MENU) {
        try {
            return AnswerRequest(sender, request);
        } catch (const std::exception& error) {
            Journal(kJournalError, "Ошибка показа контекстного меню. %s\n"_cp, error.what());
            return false;
        }
    }
    if (caught == nullptr) return AnswerRequest(sender, request);
    try {
        return AnswerRequest(sender, request);
    } catch (const std::exception& error) {
        Journal(kJournalDebug, RuntimeFormat{caught}, error.what());
        return false;
    }
}

bool TMsFrame::AnswerRequest(TCustomScheme& /*sender*/, TRuntimeRequest& request) {
    using enum TRuntimeRequestCode;
    const TablePointers& tables = Tables().Tables();
    switch (request.code) {
        case RT_FIND_POINT: {
            auto& find = request.As<RtFindPoint>();
            const int row = Lookups().FindPoint(find.pointId);
            if (row <= 0) return false;
            find.pointNumber = row;
            find.valueType = tables.points[row].daType;
            return true;
        }
        case RT_GET_POINT_FIELD: return GetPointField(request.As<RtGetPointField>());
        case RT_SEND_VALUE: return SendValue(request.As<RtSendValue>());
        case RT_SEND_STATUS: return SendStatus(request.As<RtSendStatus>());
        case RT_GET_STATUS_BITS: request.As<RtGetStatusBits>().table = tables.statusBits.data(); return true;
        case RT_GET_POINT_FORMAT: {
            auto& format = request.As<RtGetPointFormat>();
            format.format = std::string{PointRow(format.pointNumber).euFormat.View()}.substr(0, 32);
            return true;
        }
        case RT_GET_POINT_HINT: {
            auto& hint = request.As<RtGetPointHint>();
            const PointRecord& point = PointRow(hint.pointNumber);
            hint.pointName = point.pointName.View();
            hint.description = point.description.View();
            hint.ioType = static_cast<std::int32_t>(point.ioType);
            hint.valueType = static_cast<std::int32_t>(point.daType);
            return true;
        }
        case RT_GOTO_SCHEME: {
            auto& control = request.As<RtSchemeControl>();
            if (Station().container->FindSchemeFrame(control.schemeId) == nullptr) {
                throw Exception{"Мнемосхема не найдена в списке мнемосхем узла"_cp};
            }
            return Station().container->GotoScheme(Window(), control.schemeId) != nullptr;
        }
        case RT_SHOW_SCHEME_POPUP: return ShowSchemeRequest(*this, request.As<RtSchemeControl>(), kPopupWindowKind);
        case RT_SHOW_SCHEME_MODAL: return ShowSchemeRequest(*this, request.As<RtSchemeControl>(), kDialogWindowKind);
        case RT_CLOSE_SCHEME:
            request.As<RtSchemeControl>();
            if (window_ != nullptr && !window_->IsMainWindow()) window_->CloseLater();
            return true;
        case RT_SCHEME_EXISTS: return Station().container->SchemeExists(request.As<RtSchemeControl>().schemeId);
        case RT_CHECK_WINDOW_MAIN:
        case RT_CHECK_WINDOW_POPUP:
        case RT_CHECK_WINDOW_MODAL:
        case RT_CHECK_WINDOW_FLOATING: request.As<RtSchemeControl>(); return true;
        case RT_MESSAGE_BOX: return MessageBoxRequest(request.As<RtMessageBox>());
        case RT_PASSWORD: return ConfirmUserPassword(request.As<RtPassword>().prompt);
        case RT_CHANGE_USER: return ChangeUser(true);
        case RT_LOGOFF: return LogoffUser();
        case RT_USERS_DEFINED: return UsersDefined();
        case RT_POPUP_MENU: {
            auto* const menu = dynamic_cast<TMsCustomPopupMenu*>(request.As<RtPopupMenu>().menu);
            if (menu == nullptr) return false;
            ShowPopupMenu(menu->Entries(), LastClickPoint());
            return true;
        }
        case RT_BEGIN_ACTIONS:
        case RT_END_ACTIONS: return true;
        case RT_PRINT_SCHEME:
            if (window_ == nullptr) throw Exception{"Не найдено окно мнемосхемы"_cp};
            window_->PrintScheme();
            return true;
        case RT_STOP_RUNTIME: return StopRuntime();
        case RT_RUN_PROGRAM: return RunProgram(request.As<RtRunProgram>());
        case RT_OPEN_FILE: return OpenFile(request.As<RtOpenFile>());
        case RT_ACK_EVENT: return AckEvent(request.As<RtAckEvent>());
        case RT_EVENT_SOUND: return EventSound(request.As<RtEventSound>());
        case RT_SEVERITY_SOUND: return SeveritySound(request.As<RtSeveritySound>());
        case RT_SEVERITY_COLORS: return SeverityColors(request.As<RtSeverityColors>());
        case RT_FIND_POINT_BY_ID: {
            auto& find = request.As<RtFindPointById>();
            const int row = Lookups().FindPointInAnyRow(find.pointId);
            if (row <= 0) return false;
            find.pointNumber = tables.points[row].pointNo;
            return true;
        }
        case RT_FIND_ARCHIVE_BY_ID: {
            auto& find = request.As<RtFindArchiveById>();
            const int row = Lookups().FindArchive(find.archiveId);
            if (row <= 0) return false;
            find.archiveRow = tables.archives[row].archiveNo;
            return true;
        }
        case RT_GET_ADMIN_ENTRY: {
            auto& copy = request.As<RtGetRow>();
            copy.bytes.assign(reinterpret_cast<const char*>(&Station().Entry()), sizeof(RootEntry));
            return true;
        }
        case RT_GET_POINT_ROW: return CopyRow(request.As<RtGetRow>(), tables.points, &PointRecord::pointNo);
        case RT_GET_NODE_ROW: return CopyRow(request.As<RtGetRow>(), tables.nodes, &NodeRecord::nodeNo);
        case RT_GET_ARCHIVE_ROW: return CopyRow(request.As<RtGetRow>(), tables.archives, &ArchiveRecord::archiveNo);
        default: return false;
    }
}

}  // namespace velmora
