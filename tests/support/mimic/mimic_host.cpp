#include "tests/support/mimic/mimic_host.h"

#include <algorithm>
#include <functional>

#include "core/points/point_fields.h"
#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/actions/scheme_actions.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/mouse_router.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

using Code = TRuntimeRequestCode;

TBasicValue ValueOf(TBasicType type, double value) {
    return ConvertLRealToBasicValue(type, value).value_or(TBasicValue{});
}

}  // namespace

MimicHost::MimicHost(TSchemeMode mode) : previousMode_{IsRunTime() ? TSchemeMode::Run : TSchemeMode::Design} {
    StartTestApplication();
    RegisterSchemeClasses();
    SetSchemeMode(mode);
    owned_ = NewOwned<TScheme>();
    // As a scheme that was read: with both variable lists and the global list.
    owned_->GetInVars();
    owned_->GetLocalVars();
    owned_->GetGlobalActions();
    Connect(*owned_);
}

MimicHost::~MimicHost() {
    owned_.Reset();
    SetSchemeMode(previousMode_);
}

TTestPoint& MimicHost::AddPoint(TTestPoint point) {
    if (point.number == 0) point.number = points_.empty() ? 1 : points_.rbegin()->first + 1;
    if (point.name.empty()) point.name = "P" + std::to_string(point.id);
    return points_[point.number] = std::move(point);
}

TTestPoint* MimicHost::FindPoint(std::int32_t id) {
    for (auto& [number, point] : points_) {
        if (point.id == id) return &point;
    }
    return nullptr;
}

TTestPoint* MimicHost::PointByNumber(std::int32_t number) {
    const auto found = points_.find(number);
    return found != points_.end() ? &found->second : nullptr;
}

TScheme& MimicHost::Load(std::string_view text, TSchemeLoadFlags flags) {
    owned_.Reset();
    owned_ = TextToScheme(text, flags);
    Connect(*owned_);
    owned_->FixupPendingNames();
    return *owned_;
}

void MimicHost::Attach(TScheme& scheme) {
    Connect(scheme);
}

void MimicHost::Connect(TScheme& scheme) {
    scheme_ = &scheme;
    scheme.OnRuntimeRequest = [this](TCustomScheme& sender, TRuntimeRequest& request) {
        return Answer(sender, request);
    };
    scheme.OnLog = [this](TCustomScheme&, int level, std::string_view text) {
        journal.push_back({level, std::string{text}});
    };
}

void MimicHost::Prepare() {
    TScheme& scheme = *scheme_;
    scheme.PrepareRunTime();
    // Elements prepare their executors; here the executors may lie on the scheme itself.
    std::function<void(TComponent&)> prepare = [&](TComponent& component) {
        if (auto* const executor = dynamic_cast<TVelCustomEventExecutor*>(&component)) executor->Prepare();
        for (TComponent* const owned : TComponentList{component.Components()}) prepare(*owned);
    };
    prepare(scheme);
}

bool MimicHost::NextAnswer() {
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

bool MimicHost::Answer(TCustomScheme&, TRuntimeRequest& request) {
    requests.push_back(request.code);
    switch (request.code) {
        case Code::RT_FIND_POINT: {
            auto& find = request.As<RtFindPoint>();
            const TTestPoint* const point = FindPoint(find.pointId);
            if (point == nullptr) return false;
            find.pointNumber = point->number;
            find.valueType = point->type;
            return true;
        }
        case Code::RT_GET_POINT_FIELD: {
            auto& get = request.As<RtGetPointField>();
            if (get.pointNumber < 0)
                throw EInvalidOperation{Format("Неверный номер точки (номер %d)"_cp, get.pointNumber)};
            if (!IsValidPointFieldId(get.field)) {
                throw EInvalidOperation{
                    Format("Неверное поле точки (номер точки %d, номер поля %d)"_cp, get.pointNumber, get.field)};
            }
            const TTestPoint* const point = PointByNumber(get.pointNumber);
            if (point == nullptr) return false;
            get.valueType = TBasicType::Lreal;
            switch (get.field) {
                case POINT_FIELD_VALUE:
                    get.valueType = point->type;
                    get.value = ValueOf(point->type, point->value);
                    break;
                case POINT_FIELD_STATUS:
                    get.valueType = TBasicType::Dint;
                    get.value = TBasicValue::FromInt32(static_cast<std::int32_t>(point->status));
                    break;
                case 35:
                    get.valueType = TBasicType::Dint;
                    get.value = TBasicValue::FromInt32(static_cast<std::int32_t>(point->statusControl));
                    break;
                case 38: get.text = point->name; break;
                default: get.value = TBasicValue::FromFloat64(0); break;
            }
            return true;
        }
        case Code::RT_SEND_VALUE: {
            const auto& send = request.As<RtSendValue>();
            commands.push_back({.code = request.code,
                                .target = send.pointNumber,
                                .type = send.valueType,
                                .value = send.value,
                                .kind = send.setValueType});
            return PointByNumber(send.pointNumber) != nullptr;
        }
        case Code::RT_SEND_STATUS: {
            const auto& send = request.As<RtSendStatus>();
            commands.push_back({.code = request.code,
                                .target = send.pointNumber,
                                .type = TBasicType::Dint,
                                .value = TBasicValue::FromInt32(static_cast<std::int32_t>(send.mask)),
                                .kind = send.setStatusType});
            return PointByNumber(send.pointNumber) != nullptr;
        }
        case Code::RT_GET_POINT_HINT2: {
            auto& hint = request.As<RtGetPointHint2>();
            const TTestPoint* const point = FindPoint(hint.pointId);
            if (point == nullptr) return false;
            hint.pointNumber = point->number;
            hint.pointName = point->name;
            return true;
        }
        case Code::RT_GOTO_SCHEME:
        case Code::RT_SHOW_SCHEME_POPUP:
        case Code::RT_SHOW_SCHEME_MODAL:
        case Code::RT_CLOSE_SCHEME: {
            const auto& control = request.As<RtSchemeControl>();
            commands.push_back({.code = request.code,
                                .target = control.schemeId,
                                .text = control.caption,
                                .block = control.callBlock});
            return true;
        }
        case Code::RT_SCHEME_EXISTS: return schemes.contains(request.As<RtSchemeControl>().schemeId);
        case Code::RT_CHECK_WINDOW_MAIN:
        case Code::RT_CHECK_WINDOW_POPUP:
        case Code::RT_CHECK_WINDOW_MODAL:
        case Code::RT_CHECK_WINDOW_FLOATING: {
            const std::int32_t id = request.As<RtSchemeControl>().schemeId;
            return id == TVelSchemeExecItem::kCurrentScheme || schemes.contains(id);
        }
        case Code::RT_MESSAGE_BOX: {
            const auto& box = request.As<RtMessageBox>();
            commands.push_back({.code = request.code, .kind = box.icon, .text = box.question});
            return NextAnswer();
        }
        case Code::RT_PASSWORD:
            commands.push_back({.code = request.code, .text = request.As<RtPassword>().prompt});
            return NextAnswer();
        case Code::RT_CHANGE_USER:
        case Code::RT_LOGOFF:
        case Code::RT_PRINT_SCHEME:
        case Code::RT_STOP_RUNTIME: commands.push_back({.code = request.code}); return true;
        case Code::RT_USERS_DEFINED: return usersDefined;
        case Code::RT_RUN_PROGRAM: {
            const auto& run = request.As<RtRunProgram>();
            commands.push_back({.code = request.code, .text = run.commandLine, .block = run.currentDir});
            return true;
        }
        case Code::RT_OPEN_FILE: {
            const auto& open = request.As<RtOpenFile>();
            commands.push_back({.code = request.code, .text = open.fileName, .block = open.operation});
            return true;
        }
        case Code::RT_POPUP_MENU: {
            auto* const menu = dynamic_cast<TMsCustomPopupMenu*>(request.As<RtPopupMenu>().menu);
            if (menu == nullptr) return false;
            // As the station's menu, it takes the release of the button that opened it.
            CancelMouseCapture();
            TShownMenu& shown = menus.emplace_back();
            std::function<void()> chosen;
            for (const TMenuItem& entry : menu->Entries()) {
                const bool separator = entry.kind == TMenuItem::Kind::Separator;
                const bool enabled = !separator && entry.enabled;
                shown.captions.push_back(separator ? "-" : entry.caption);
                shown.enabled.push_back(enabled);
                if (enabled && !menuChoice.empty() && entry.caption == menuChoice) chosen = entry.onClick;
            }
            if (chosen) chosen();
            return true;
        }
        case Code::RT_BEGIN_ACTIONS:
        case Code::RT_END_ACTIONS: return true;
        default: return false;
    }
}

std::vector<std::string> MimicHost::JournalAt(int level) const {
    std::vector<std::string> lines;
    for (const TJournalLine& line : journal) {
        if (line.level == level) lines.push_back(line.text);
    }
    return lines;
}

bool MimicHost::Journalled(std::string_view part) const {
    return std::ranges::any_of(journal,
                               [&](const TJournalLine& line) { return line.text.find(part) != std::string::npos; });
}

TBitmap MimicHost::Picture(int width, int height) {
    TBitmap picture{width, height, clWhite};
    TBitmapCanvas canvas{picture};
    scheme_->SetBounds({0, 0, width, height});
    scheme_->PaintTo(canvas);
    return picture;
}

}  // namespace velmora
