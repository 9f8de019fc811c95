#include "desktop/mimic/views/trend_elements.h"

#include <array>

#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "desktop/mimic/scheme/status_names.h"
#include "desktop/trends/views/trend_legend.h"
#include "desktop/trends/views/trend_settings.h"
#include "platform/base/format.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/published.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// Why a variable channel could not be bound, by the binding's result.
struct UnboundChannel {
    TBindResult result;
    std::string_view message;
};

const std::array kUnboundChannels{
    UnboundChannel{TBindResult::BadField, "Канал \"%s\" ОТКЛЮЧЕН. Неизвестное поле точки источника данных (%d)"_cp},
    UnboundChannel{TBindResult::NoVarName, "Канал \"%s\" ОТКЛЮЧЕН. Не указана переменная источника данных"_cp},
    UnboundChannel{TBindResult::NoVar, "Канал \"%s\" ОТКЛЮЧЕН. Переменная источника данных не существует (%s)"_cp},
    UnboundChannel{TBindResult::VarEmpty,
                   "Канал \"%s\" ОТКЛЮЧЕН. Переменная источника данных не привязана к точке (%s)"_cp},
    UnboundChannel{TBindResult::NoPointType,
                   "Канал \"%s\" ОТКЛЮЧЕН. Неизвестный тип данных поля точки источника данных (%d)"_cp},
};

constexpr std::int32_t kValueFieldId = 44;

void ReportUnbound(TCustomScheme& scheme, const std::string& path, TBindResult result, const std::string& varName,
                   TBasicType type) {
    for (const UnboundChannel& row : kUnboundChannels) {
        if (row.result != result) continue;
        switch (result) {
            case TBindResult::BadField: return scheme.LogWarningFmt(row.message, path, kValueFieldId);
            case TBindResult::NoVarName: return scheme.LogWarningFmt(row.message, path);
            case TBindResult::NoPointType: return scheme.LogWarningFmt(row.message, path, static_cast<int>(type));
            default: return scheme.LogWarningFmt(row.message, path, varName);
        }
    }
}

}  // namespace

// --- channel ---

VELMORA_DESCRIBE(TMsTrendViewChannel) {}

void TMsTrendViewChannel::GetVarDescription(std::string& text) const {
    text.clear();
    TCustomScheme* const scheme = FindOwnerScheme(View());
    if (scheme == nullptr) return;
    if (const TSchemeVar* const var = scheme->FindVar(GetVarName())) text = var->Descript();
}

// --- common base ---

VELMORA_DESCRIBE(TMsCustomTrend) {
    using T = TMsCustomTrend;
    c.Object("AutoGroups", [](T& self) -> TAutoTrendViewChannelGroups& { return self.AutoGroups(); });
    c.Property("BevelKind", &T::BevelKind, &T::SetBevelKind).Default(TBevelKind::bkFlat);
    publish::Color(c);
    c.Object("OrigFont", [](T& self) -> TElementFontParams& { return self.OrigFont(); }).StoredIf([](T& self) {
        return !self.UseParentFont();
    });
    publish::TabOrder(c);
    publish::TabStop(c).Default(true);
    // The owned tool bar is read and written in place.
    c.Object("Toolbar", [](T& self) -> TLineTrendToolbar* { return self.toolbar_; });
    c.Object("UserGroups", [](T& self) -> TUserTrendViewChannelGroups& { return self.UserGroups(); });
    c.Property("UseParentFont", &T::UseParentFont, &T::SetUseParentFont).Default(true);
}

TMsCustomTrend::TMsCustomTrend() {
    SetColor(clWindow);
    SetTabStop(true);
}

void TMsCustomTrend::Init() {
    Inherited::Init();
    SetColor(clWindow);
}

void TMsCustomTrend::Loaded() {
    Inherited::Loaded();
    // The groups were read before their channels found their server's ranges.
    UserGroups().RecalcAll();
    AutoGroups().RecalcAll();
}

std::unique_ptr<TTrendViewChannels> TMsCustomTrend::CreateChannels() {
    return std::make_unique<TTrendViewChannels>(this, TMsTrendViewChannel::StaticClass());
}

void TMsCustomTrend::CreateElements() {
    toolbar_ = CreateToolbar();
    toolbar_->SetSubComponent(true);
    toolbar_->SetAlign(TAlign::alTop);
    toolbar_->SetParent(this);
    Inherited::CreateElements();
}

TLineTrendToolbar* TMsCustomTrend::CreateToolbar() {
    return New<TLineTrendToolbar>(this);
}

void TMsCustomTrend::SetLockState(TTrendLock state) {
    if (state == LockState()) return;
    Inherited::SetLockState(state);
    if (state != TTrendLock::Live && toolbar_ != nullptr) toolbar_->UpdateActions();
}

std::string TMsCustomTrend::PathName() const {
    return SchemeNamePath(*this) + ".";
}

void TMsCustomTrend::GetStatusText(std::int32_t status, std::string& text) const {
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (scheme == nullptr) {
        text = Format("0x%.8X", static_cast<std::uint32_t>(status));
        return;
    }
    text = StatusNames(static_cast<std::uint32_t>(status), scheme->StatusBits());
}

bool TMsCustomTrend::WantsRefresh() {
    return IsRunTime();
}

void TMsCustomTrend::Prepare() {
    if (IsRunTime()) {
        if (TCustomScheme* const scheme = FindOwnerScheme(this)) PrepareChannels(*scheme);
    }
    FitField();
}

void TMsCustomTrend::PrepareChannels(TCustomScheme& scheme) {
    const std::string path = PathName();
    for (int i = Channels().Count() - 1; i >= 0; --i) {
        TTrendViewChannel& channel = Channels()[i];
        channel.SetEnabled(false);
        if (channel.GetValueKind() == TTrendValueKind::tsPoint) {
            channel.SetEnabled(true);
            channel.SetVarName("");
        } else {
            const std::string name{Trim(channel.GetVarName())};
            TVarBinding binding;
            TBindResult result = scheme.BindVarSource(name, kValueFieldId, binding);
            // A constant binds as a value source, but it has no point to trend.
            if (result == TBindResult::Bound && binding.var->binding.kind != TSchemeVarDataType::vdtLink) {
                result = TBindResult::VarEmpty;
            }
            if (result == TBindResult::Bound) {
                channel.SetPoint(binding.var->PointId());
                channel.SetEnabled(true);
            } else {
                ReportUnbound(scheme, path, result, name, binding.type);
            }
        }
        if (channel.ServerChannel() == nullptr || !channel.Enabled()) DeleteChannel(i);
    }
    UpdateChannelMapping();
}

void TMsCustomTrend::FitField() {
    try {
        FitZoomRange();
    } catch (const std::exception&) {
        // A field that cannot be laid out yet keeps its zoom; the next layout fits it.
    }
}

void TMsCustomTrend::RenameVars(const std::function<std::optional<std::string>(const std::string&)>& rename) {
    for (int i = 0; i < Channels().Count(); ++i) {
        TTrendViewChannel& channel = Channels()[i];
        if (const std::optional<std::string> name = rename(channel.GetVarName())) channel.SetVarName(*name);
    }
}

void TMsCustomTrend::VarDeleted(std::string_view name) {
    RenameVars([&](const std::string& var) -> std::optional<std::string> {
        if (var == name) return std::string{};
        return std::nullopt;
    });
}

void TMsCustomTrend::VarsDeleted(const TStringList& names) {
    for (int i = 0; i < names.Count(); ++i) VarDeleted(names[i]);
}

void TMsCustomTrend::VarRenamed(std::string_view oldName, std::string_view newName) {
    RenameVars([&](const std::string& var) -> std::optional<std::string> {
        if (var == oldName) return std::string{newName};
        return std::nullopt;
    });
}

void TMsCustomTrend::RemapPointIds(const TStringList& map) {
    for (int i = 0; i < Channels().Count(); ++i) {
        TTrendValueSource& source = Channels()[i].ValueSource();
        source.StoreRemappedPointId(RemapId(source.PointId(), map));
    }
}

void TMsCustomTrend::LoadState(const TCustomIniFile& file, std::string_view section) {
    LoadTrendChannels(file, *this, section);
    LoadTrendViewSettings(file, *this, section);
}

void TMsCustomTrend::SaveState(TCustomIniFile& file, std::string_view section) {
    SaveTrendChannels(file, *this, section);
    SaveTrendViewSettings(file, *this, section);
}

bool TMsCustomTrend::ChannelVarExists(const TTrendViewChannel& channel) const {
    if (channel.GetValueKind() != TTrendValueKind::tsVar) return false;
    TCustomScheme* const scheme = FindOwnerScheme(this);
    return scheme != nullptr && scheme->VarExists(channel.GetVarName());
}

// --- live trend ---

VELMORA_DESCRIBE(TMsTrend) {}

void TMsTrend::SetTrendServer(TComponent* server) {
    auto* const trendServer = dynamic_cast<TCustomTrendServer*>(server);
    if (server != nullptr && trendServer == nullptr) return;
    Channels().BeginUpdate();
    TMsCustomTrend::SetTrendServer(trendServer);
    Channels().EndUpdate();
    RebuildAutoGroups();
    GroupsUpdated();
    if (Legend() != nullptr) Legend()->Invalidate();
}

void TMsTrend::AddHint(TStringList& lines) {
    if (IsDesignTime()) AddElementHint(lines, *this, ContextMenu(), "Тренд оперативный"_cp);
}

TElementParamKinds TMsTrend::GetParamKinds() {
    return TMsCustomTrend::GetParamKinds() | param_kind::kFont | param_kind::kTrendChannels;
}

}  // namespace velmora
