#include "desktop/mimic/scheme/scheme.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "desktop/designer/base/design_classes.h"
#include "desktop/mimic/actions/global_actions.h"
#include "desktop/mimic/media/image_store.h"
#include "desktop/mimic/media/sound_store.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "platform/base/number_text.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr TColor kBoundaryColor = clOlive;

// Truncates toward zero, and goes one further when the fraction is more than the noise of a product.
int RoundOutward(double value) {
    constexpr double kNoise = 5E-8;
    const double whole = std::trunc(value);
    return static_cast<int>(whole) + (std::fabs(value - whole) > kNoise ? (value < 0 ? -1 : 1) : 0);
}

}  // namespace

std::int32_t RemapId(std::int32_t id, const TStringList& map) {
    if (id <= 0) return id;
    const int index = map.IndexOfName(std::to_string(id));
    if (index < 0) return -id;
    return TryStrToInt(map.ValueFromIndex(index)).value_or(-id);
}

VELMORA_DESCRIBE(TCustomScheme) {}

VELMORA_DESCRIBE(TScheme) {
    c.Property("BackImageId", &TScheme::BackImageId, &TScheme::SetBackImageId).Default(0);
    c.Property("BackImageLeft", &TScheme::BackImageLeft, &TScheme::SetBackImageLeft).Default(0);
    c.Property("BackImageTop", &TScheme::BackImageTop, &TScheme::SetBackImageTop).Default(0);
    c.Property("MaxVarId", &TScheme::MaxVarId, &TScheme::SetMaxVarId).Default(0);
    c.Property("SchemeHeight", &TScheme::SchemeHeight, &TScheme::SetSchemeHeight).Default(0);
    c.Property("SchemeWidth", &TScheme::SchemeWidth, &TScheme::SetSchemeWidth).Default(0);
    c.Property("SourceVersion", &TScheme::SourceVersion, &TScheme::SetSourceVersion).NoDefault();
    c.Property("TemplateId", &TScheme::TemplateId, &TScheme::SetTemplateId).Stored(false);
    c.Property("UnitDescript", &TScheme::UnitDescript, &TScheme::SetUnitDescript);
    c.Property("UnitId", &TScheme::UnitId, &TScheme::SetUnitId).Stored(false);
    c.Property("UnitName", &TScheme::UnitName, &TScheme::SetUnitName).Stored(false);
}

TCustomScheme::TCustomScheme() {
    SetControlOption(TControlOption::csAcceptsControls);
}

void TCustomScheme::Init() {
    Inherited::Init();
    SetName("Scheme");
}

void TCustomScheme::Done() {
    ReleaseBackPicture();
    pendingNames_.clear();
    refreshList.clear();
    animationList.clear();
    eventList.clear();
    Inherited::Done();
}

void TCustomScheme::Loaded() {
    Inherited::Loaded();
    GetGlobalActions();
    // A text may lack MaxVarId or carry one below its variables; the next id must not repeat a stored one.
    for (TSchemeVarList* const list :
         {static_cast<TSchemeVarList*>(&GetInVars()), static_cast<TSchemeVarList*>(&GetLocalVars())}) {
        for (const TSchemeVar* const var : list->Vars()) maxVarId_ = std::max(maxVarId_, var->VarId());
    }
}

void TCustomScheme::Adopt(TComponent& component) {
    const auto replace = [&](auto& current, auto* adopted) {
        if (adopted == nullptr || current.Get() == adopted) return false;
        if (current) FreeAndNilObject(current);
        current = adopted;
        return true;
    };
    if (auto* const list = FastCast<TVelGlobalActionList>(&component)) {
        replace(globalActions_, list);
    } else if (auto* const inVars = FastCast<TSchemeInVarList>(&component)) {
        if (replace(inVars_, inVars)) inVars->NextVarId = [this] { return NextVarId(); };
    } else if (auto* const localVars = FastCast<TSchemeLocalVarList>(&component)) {
        if (replace(localVars_, localVars)) localVars->NextVarId = [this] { return NextVarId(); };
    }
}

void TCustomScheme::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    if (operation == TOperation::opInsert) {
        if (component.Owner() != this) return;
        Adopt(component);
        // A part that joins later (pasted, dropped, brought back by an undo) is linked as those read with the scheme
        // were; those are linked by the host once the scheme is read.
        if (auto* const link = FastCast<ISchemeStoreLink>(&component); link != nullptr && !IsLoading()) {
            if (imageStore_) link->SetImageStore(imageStore_.Get());
            if (soundStore_) link->SetSoundStore(soundStore_.Get());
            if (trendServer_) link->SetTrendServer(trendServer_.Get());
        }
        return;
    }
    if (&component == imageStore_.Get()) {
        SetImageStore(nullptr);
    } else if (&component == soundStore_.Get()) {
        SetSoundStore(nullptr);
    } else if (&component == trendServer_.Get()) {
        SetTrendServer(nullptr);
    } else if (&component == backPicture_.Get() || &component == eventServer_.Get()) {
        Invalidate();
    }
}

TSchemeInVarList& TCustomScheme::GetInVars() {
    if (!inVars_) New<TSchemeInVarList>(this)->SetName(UniqueName(GetClassNamePrefix(TSchemeInVarList::StaticClass())));
    return *inVars_;
}

TSchemeLocalVarList& TCustomScheme::GetLocalVars() {
    if (!localVars_) {
        New<TSchemeLocalVarList>(this)->SetName(UniqueName(GetClassNamePrefix(TSchemeLocalVarList::StaticClass())));
    }
    return *localVars_;
}

TVelGlobalActionList& TCustomScheme::GetGlobalActions() {
    if (!globalActions_) {
        New<TVelGlobalActionList>(this)->SetName(UniqueName(GetClassNamePrefix(TVelGlobalActionList::StaticClass())));
    }
    return *globalActions_;
}

TSchemeVar* TCustomScheme::FindVar(std::string_view name) {
    for (TSchemeVarList* const list :
         {static_cast<TSchemeVarList*>(&GetInVars()), static_cast<TSchemeVarList*>(&GetLocalVars())}) {
        if (const int index = list->IndexOfName(name); index >= 0) return &list->GetVar(index);
    }
    return nullptr;
}

TSchemeVar* TCustomScheme::FindVarById(std::int32_t id) {
    for (TSchemeVarList* const list :
         {static_cast<TSchemeVarList*>(&GetInVars()), static_cast<TSchemeVarList*>(&GetLocalVars())}) {
        if (const int index = list->IndexOfVarId(id); index >= 0) return &list->GetVar(index);
    }
    return nullptr;
}

void TCustomScheme::GetVarNames(TStringList& names, bool sorted) {
    names.Clear();
    EnumVarNames(false, [&](const std::string& name) { names.Add(name, FindVar(name)); });
    if (sorted) names.Sort();
}

void TCustomScheme::GetVarNameList(TStringList& names, bool skipConstants) {
    EnumVarNames(skipConstants, [&](const std::string& name) { names.Add(name); });
}

void TCustomScheme::EnumVarNames(bool skipConstants, const std::function<void(const std::string&)>& receive) {
    for (TSchemeVarList* const list :
         {static_cast<TSchemeVarList*>(&GetInVars()), static_cast<TSchemeVarList*>(&GetLocalVars())}) {
        for (TSchemeVar* const var : list->Vars()) {
            if (skipConstants && var->VarDataType() == TSchemeVarDataType::vdtConst) continue;
            receive(var->Name());
        }
    }
}

// Variable notices reach the scheme's components and the controls inside them; the remap notices every component
// owned at any depth, so that each action item is reached exactly once and no element passes them on.
void TCustomScheme::ForEachNotified(const std::function<void(ISchemeObjectNotify&)>& notice, bool allOwned) {
    std::unordered_set<TComponent*> seen;
    std::function<void(TComponent&)> visit = [&](TComponent& component) {
        if (!seen.insert(&component).second) return;
        if (auto* const notified = FastCast<ISchemeObjectNotify>(&component)) notice(*notified);
        if (allOwned) {
            for (TComponent* const owned : TComponentList{component.Components()}) visit(*owned);
        } else if (auto* const windowed = FastCast<TWinControl>(&component)) {
            for (TControl* const child : TControlList{windowed->Controls()}) visit(*child);
        }
    };
    for (TComponent* const component : TComponentList{Components()}) visit(*component);
}

void TCustomScheme::NotifyVarDeleted(const TSchemeVar& var) {
    const std::string name = var.Name();
    ForEachNotified([&](ISchemeObjectNotify& object) { object.VarDeleted(name); }, false);
}

void TCustomScheme::NotifyVarsDeleted(const TStringList& names) {
    ForEachNotified([&](ISchemeObjectNotify& object) { object.VarsDeleted(names); }, false);
}

void TCustomScheme::NotifyVarRenamed(std::string_view oldName, std::string_view newName) {
    ForEachNotified([&](ISchemeObjectNotify& object) { object.VarRenamed(oldName, newName); }, false);
}

void TCustomScheme::RemapPointIds(const TStringList& map) {
    ForEachNotified([&](ISchemeObjectNotify& object) { object.RemapPointIds(map); }, true);
    for (TSchemeVarList* const list :
         {static_cast<TSchemeVarList*>(&GetInVars()), static_cast<TSchemeVarList*>(&GetLocalVars())}) {
        for (TSchemeVar* const var : list->Vars()) var->SetPointId(RemapId(var->PointId(), map));
    }
}

void TCustomScheme::RemapMediaIds(TMediaKind kind, const TStringList& map) {
    ForEachNotified([&](ISchemeObjectNotify& object) { object.RemapObjectIds(kind, map); }, true);
    if (kind == TMediaKind::Image) SetBackImageId(RemapId(backImageId_, map));
}

void TCustomScheme::SetImageStore(TImageStore* store) {
    imageStore_ = store;
    if (store != nullptr) store->FreeNotification(*this);
    for (TComponent* const component : TComponentList{Components()}) {
        if (auto* const link = FastCast<ISchemeStoreLink>(component)) link->SetImageStore(store);
    }
    Invalidate();
}

void TCustomScheme::SetSoundStore(TSoundStore* store) {
    soundStore_ = store;
    if (store != nullptr) store->FreeNotification(*this);
    for (TComponent* const component : TComponentList{Components()}) {
        if (auto* const link = FastCast<ISchemeStoreLink>(component)) link->SetSoundStore(store);
    }
}

void TCustomScheme::SetTrendServer(TComponent* server) {
    trendServer_ = server;
    if (server != nullptr) server->FreeNotification(*this);
    for (TComponent* const component : TComponentList{Components()}) {
        if (auto* const link = FastCast<ISchemeStoreLink>(component)) link->SetTrendServer(server);
    }
    Invalidate();
}

void TCustomScheme::SetEventServer(TComponent* server) {
    eventServer_ = server;
    if (server != nullptr) server->FreeNotification(*this);
}

void TCustomScheme::SetModified(bool modified) {
    Inherited::SetModified(modified);
    if (modified && !IsLoading() && !IsReading()) ++sourceVersion_;
}

void TCustomScheme::SetBackImageId(std::int32_t id) {
    if (IsLoading()) {
        backImageId_ = id;
        return;
    }
    if (id == backImageId_) return;
    ReleaseBackPicture();
    backImageId_ = id;
    Invalidate();
}

void TCustomScheme::SetBackImageLeft(std::int32_t left) {
    if (left == backImageLeft_) return;
    backImageLeft_ = left;
    Invalidate();
}

void TCustomScheme::SetBackImageTop(std::int32_t top) {
    if (top == backImageTop_) return;
    backImageTop_ = top;
    Invalidate();
}

void TCustomScheme::SetMaxVarId(std::int32_t id) {
    if (IsLoading()) maxVarId_ = id;
}

void TCustomScheme::SetSchemeHeight(std::int32_t height) {
    if (IsLoading()) {
        schemeHeight_ = height;
        return;
    }
    height = std::max(height, 0);
    if (height == schemeHeight_) return;
    schemeHeight_ = height;
    Invalidate();
}

void TCustomScheme::SetSchemeWidth(std::int32_t width) {
    if (IsLoading()) {
        schemeWidth_ = width;
        return;
    }
    width = std::max(width, 0);
    if (width == schemeWidth_) return;
    schemeWidth_ = width;
    Invalidate();
}

void TCustomScheme::SetTemplateId(std::int32_t id) {
    if (id == templateId_) return;
    templateId_ = id;
    SetModified(true);
}

void TCustomScheme::SetUnitDescript(std::string_view text) {
    if (text == unitDescript_) return;
    unitDescript_ = text;
    SetModified(true);
}

void TCustomScheme::SetUnitId(std::int32_t id) {
    if (id == unitId_) return;
    unitId_ = id;
    SetModified(true);
}

void TCustomScheme::SetUnitName(std::string_view name) {
    if (name == unitName_) return;
    unitName_ = name;
    SetModified(true);
}

void TCustomScheme::FixupPendingNames() {
    if (pendingNames_.empty()) return;
    std::unordered_set<std::string, CaselessHash, CaselessEqual> names;
    std::function<void(const TComponent&)> collect = [&](const TComponent& component) {
        if (!component.Name().empty()) names.insert(component.Name());
        for (const TComponent* const owned : component.Components()) collect(*owned);
    };
    collect(*this);
    const auto pending = std::exchange(pendingNames_, {});
    try {
        for (const auto& [name, component] : pending) {
            if (!component) continue;
            int number = 2;
            while (names.contains(name + "_" + std::to_string(number))) ++number;
            const std::string unique = name + "_" + std::to_string(number);
            component->SetName(unique);
            names.insert(unique);
        }
    } catch (const Exception&) {
    }
}

std::string TCustomScheme::UniqueName(std::string_view base) {
    if (OnUniqueName) return OnUniqueName(base);
    TStringList used;
    GetUsedNames(used);
    for (int number = 1;; ++number) {
        std::string name = std::string{base} + std::to_string(number);
        if (!HasNestedComponent(name) && used.IndexOf(name) < 0) return name;
    }
}

void TCustomScheme::GetUsedNames(TStringList& names) {
    if (OnUsedNames) OnUsedNames(names);
}

bool TCustomScheme::RuntimeRequest(TRuntimeRequest& request) {
    return OnRuntimeRequest && OnRuntimeRequest(*this, request);
}

void TCustomScheme::DoLog(int level, std::string_view text) {
    if (OnLog) OnLog(*this, level, text);
}

bool TCustomScheme::ContextPopup(std::optional<TPoint> position) {
    if (IsDesignTime()) return Inherited::ContextPopup(position);
    Inherited::ContextPopup(position);
    return true;
}

TRect TCustomScheme::ScaledRect(const TRect& rect) const {
    const double scale = const_cast<TCustomScheme*>(this)->GetScale();
    return {RoundOutward(rect.left * scale), RoundOutward(rect.top * scale), RoundOutward(rect.right * scale),
            RoundOutward(rect.bottom * scale)};
}

void TCustomScheme::GetChildren(TComponentList& children, const TComponent* root) {
    for (TControl* const control : Controls()) {
        const bool designers = FastCast<TCustomVelSelectionDot>(control) != nullptr ||
                               FastCast<TCustomComponentContainer>(control) != nullptr;
        if (!designers && control->Owner() != nullptr && control->Owner() == root) children.push_back(control);
    }
    for (TComponent* const component : Components()) {
        if (component->IsSubComponent()) continue;
        const auto* const control = FastCast<TControl>(component);
        if (control == nullptr || control->Parent() == nullptr) children.push_back(component);
    }
}

void TCustomScheme::Paint(TCanvas& canvas) {
    Inherited::Paint(canvas);
    PaintBackgroundImage(canvas);
    if (IsDesignTime() && schemeWidth_ > 0 && schemeHeight_ > 0) {
        canvas.pen.color = kBoundaryColor;
        canvas.pen.mode = TPenMode::pmXor;
        canvas.brush.style = TBrushStyle::bsClear;
        canvas.Rectangle(ScaledRect({0, 0, schemeWidth_, schemeHeight_}));
        canvas.pen.mode = TPenMode::pmCopy;
    }
}

void TCustomScheme::PaintBackgroundImage(TCanvas& canvas) {
    if (!backPicture_ && backImageId_ > 0 && imageStore_) {
        if (TPictureItem* const picture = imageStore_->GetPicture(backImageId_, 0, false, false, false)) {
            backPicture_ = picture;
            picture->FreeNotification(*this);
        }
    }
    if (!backPicture_ || backPicture_->Picture().Empty()) return;
    const TBitmap& picture = backPicture_->Picture();
    canvas.StretchDraw(ScaledRect(TRect::At({backImageLeft_, backImageTop_}, picture.Size())), picture);
}

void TCustomScheme::ReleaseBackPicture() {
    if (!backPicture_) return;
    TPictureItem* const picture = backPicture_;
    backPicture_ = nullptr;
    picture->RemoveFreeNotification(*this);
    if (auto* const item = FastCast<TImageStoreItem>(picture->Owner())) item->ReleaseVariant(*picture);
}

TCustomScheme* FindOwnerScheme(const TComponent* component) {
    for (const TComponent* at = component; at != nullptr; at = at->Owner()) {
        if (auto* const scheme = FastCast<const TCustomScheme>(at)) return const_cast<TCustomScheme*>(scheme);
    }
    return nullptr;
}

void NotifySchemeModified(const TComponent* component) {
    if (TCustomScheme* const scheme = FindOwnerScheme(component)) scheme->SetModified(true);
}

std::string SchemeNamePath(const TComponent& component) {
    std::string path = component.Name();
    for (const TComponent* owner = component.Owner(); owner != nullptr; owner = owner->Owner()) {
        if (const auto* const scheme = FastCast<const TCustomScheme>(owner)) return scheme->GetUnitName() + "." + path;
        path = owner->Name() + "." + path;
    }
    return path;
}

}  // namespace velmora
