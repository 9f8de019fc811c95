#include "desktop/designer/elements/element_roots.h"

#include "platform/base/object.h"
#include "platform/controls/stock/bevel.h"
#include "platform/controls/stock/group_box.h"
#include "platform/controls/stock/panel.h"
#include "platform/controls/stock/tab_control.h"

#include <algorithm>

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/model/run_mode.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"

namespace velmora {
namespace {

std::vector<const ClassInfo*>& AuxiliaryClasses() {
    static std::vector<const ClassInfo*> classes{&TCustomVelExecValue::StaticClass(),
                                                 &TCustomVelSelectionDot::StaticClass()};
    return classes;
}

template <class Root>
void DescribeRoot(ClassBuilder<Root>& c) {
    c.Property("ContextMenu", &Root::ContextMenu, &Root::SetContextMenu);
    c.Property("ContextMenuName", &Root::ContextMenuName, &Root::SetContextMenuName);
    c.Object("OrigSize", [](Root& root) -> TOriginalSize& { return root.OrigSize(); });
    for (const std::string_view name : {"Left", "Top", "Width", "Height"}) c.Redeclare(name).Stored(false);
}

}  // namespace

std::string GetElementHintText(TControl& control) {
    auto* const hint = dynamic_cast<IElementHint*>(&control);
    if (hint == nullptr) return {};
    try {
        TStringList lines;
        hint->AddHint(lines);
        std::string text = lines.Text();
        while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
        return text;
    } catch (const std::exception& error) {
        return error.what();
    }
}

template <class Base>
TElementRoot<Base>::TElementRoot() {
    origFont_.OnChange = [this](TObject&) { OrigFontChanged(); };
}

template <class Base>
void TElementRoot<Base>::SetUseParentFont(bool use) {
    useParentFont_ = use;
    if (this->Parent() != nullptr && !this->IsReading()) ParentOrigFontChanged();
    SetChanged(true);
}

template <class Base>
void TElementRoot<Base>::SetSmoothEdges(bool smooth) {
    if (smooth == smoothEdges_) return;
    smoothEdges_ = smooth;
    parentSmoothEdges_ = false;
    SmoothEdgesChanged();
}

template <class Base>
void TElementRoot<Base>::SetParentSmoothEdges(bool follow) {
    parentSmoothEdges_ = follow;
    if (this->Parent() != nullptr && !this->IsReading()) ParentSmoothEdgesChanged();
}

template <class Base>
void TElementRoot<Base>::SetContextMenu(TContextMenu* menu) {
    if (menu == nullptr && menu_ == nullptr) return;
    MenuBinding().menu = menu;
}

template <class Base>
typename TElementRoot<Base>::TMenuBinding& TElementRoot<Base>::MenuBinding() {
    if (menu_ == nullptr) menu_ = std::make_unique<TMenuBinding>();
    return *menu_;
}

template <class Base>
const std::string& TElementRoot<Base>::PendingMenuName() const {
    static const std::string kNone;
    return menu_ != nullptr ? menu_->pendingName : kNone;
}

template <class Base>
std::string TElementRoot<Base>::ContextMenuName() const {
    TContextMenu* const menu = ContextMenu();
    return menu != nullptr ? menu->Name() : std::string{};
}

template <class Base>
void TElementRoot<Base>::SetContextMenuName(std::string_view name) {
    if (!this->IsLoading() || (name.empty() && menu_ == nullptr)) return;
    MenuBinding().pendingName = name;
}

template <class Base>
void TElementRoot<Base>::SetChanged(bool value) {
    changed_ = value;
    if (value) DoChange();
}

template <class Base>
void TElementRoot<Base>::ApplyScaledFont() {
    this->Font().SetData(origFont_.ScaledData(origSize_.Scale()));
}

template <class Base>
void TElementRoot<Base>::SetDefaultRect(const TRect& rect, bool alsoOrig) {
    origSize_.SetDefaultRect(rect);
    if (alsoOrig) this->SetOrigRect(rect);
}

template <class Base>
void TElementRoot<Base>::SetScale(double value) {
    origSize_.SetScale(value);
    ScaleChanged();
}

template <class Base>
void TElementRoot<Base>::SetDesignState(bool value, bool /*setChildren*/) {
    this->SetDesigning(value);
}

template <class Base>
void TElementRoot<Base>::ResolveContextMenu(std::string_view name, TComponent* component) {
    auto* const menu = dynamic_cast<TContextMenu*>(component);
    if (menu == nullptr || !EqualsNoCase(PendingMenuName(), name)) return;
    TMenuBinding& binding = MenuBinding();
    binding.pendingName.clear();
    binding.menu = menu;
}

template <class Base>
bool TElementRoot<Base>::GetContextMenuNames(TStringList& names) {
    names.Clear();
    if (!PendingMenuName().empty()) names.Add(PendingMenuName());
    return !names.Empty();
}

template <class Base>
void TElementRoot<Base>::ParentOrigFontChanged() {
    if (!useParentFont_) return;
    auto* const parent = FastCast<IVelScaleTool>(this->Parent());
    TElementFontParams* const font = parent != nullptr ? parent->GetOrigFont() : nullptr;
    if (font == nullptr) return;
    origFont_.Assign(*font);
    useParentFont_ = true;
}

template <class Base>
void TElementRoot<Base>::ParentSmoothEdgesChanged() {
    if (!parentSmoothEdges_) return;
    auto* const parent = FastCast<IVelSmoothEdgesTool>(this->Parent());
    if (parent == nullptr) return;
    SetSmoothEdges(parent->GetSmoothEdges());
    parentSmoothEdges_ = true;
}

template <class Base>
bool TElementRoot<Base>::IntersectsRect(const TRect& rect) {
    return rect.Moved(-this->Left(), -this->Top()).Intersects(this->ClientRect());
}

template <class Base>
bool TElementRoot<Base>::GetHint(THintInfo& info) {
    // In design mode the surface gives the hint.
    if (!IsRunTime()) return false;
    info.text = GetElementHintText(*this);
    info.cursorRect = this->ClientRect();
    info.hideTimeout = kElementHintTimeout;
    return true;
}

template <class Base>
void TElementRoot<Base>::Loaded() {
    Base::Loaded();
    SendParentNotices();
}

template <class Base>
void TElementRoot<Base>::ParentChanged() {
    Base::ParentChanged();
    if (!this->IsLoading()) SendParentNotices();
}

template <class Base>
void TElementRoot<Base>::SendParentNotices() {
    if (this->Parent() == nullptr) return;
    ParentOrigFontChanged();
    ParentSmoothEdgesChanged();
}

template <class Base>
void TElementRoot<Base>::MouseDown(const TMouseEvent& event) {
    if (ContextMenu() != nullptr) {
        const TPoint screen = this->ClientToScreen(event.position);
        if (event.IsRight()) {
            popupShown_ = true;
            const Ref<TContextMenu> menu = menu_->menu;
            menu->Popup(*this, screen.x, screen.y);
        } else if (event.IsLeft() && event.IsDouble()) {
            const Ref<TContextMenu> menu = menu_->menu;
            menu->ExecuteDefault(screen.x, screen.y);
        }
        if (this->IsDestroying()) return;
    }
    Base::MouseDown(event);
}

template <class Base>
bool TElementRoot<Base>::ContextPopup(std::optional<TPoint> position) {
    if (ContextMenu() == nullptr) return Base::ContextPopup(position);
    // The press has shown the menu already; only the keyboard's request is left to answer.
    if (position) return true;
    constexpr TPoint kKeyboardPoint{10, 10};
    const TPoint screen = this->ClientToScreen(kKeyboardPoint);
    popupShown_ = true;
    const Ref<TContextMenu> menu = menu_->menu;
    menu->Popup(*this, screen.x, screen.y);
    return true;
}

template <class Base>
bool TElementRoot<Base>::GetFontOrText(std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kFont) {
        auto* const font = std::any_cast<TFont*>(&value);
        if (font == nullptr || *font == nullptr) return false;
        origFont_.ApplyToFont(**font);
        return true;
    }
    if (kind == param_kind::kText) {
        value = this->Text();
        return true;
    }
    return false;
}

template <class Base>
bool TElementRoot<Base>::SetFontOrText(const std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kFont) {
        const auto* const font = std::any_cast<TFont*>(&value);
        if (font == nullptr || *font == nullptr) return false;
        origFont_.AssignFromFont(*font);
        return true;
    }
    if (kind == param_kind::kText) {
        const auto* const text = std::any_cast<std::string>(&value);
        if (text == nullptr) return false;
        this->SetText(*text);
        return true;
    }
    return false;
}

template <class Base>
void TElementRoot<Base>::ApplyScale() {
    if (TOffscreenLoad::Active()) return;
    this->SetBounds(origSize_.ScaleRect(origSize_.OrigRect()));
}

template <class Base>
void TElementRoot<Base>::OrigFontChanged() {
    useParentFont_ = false;
    ApplyScaledFont();
}

template class TElementRoot<TGraphicControl>;
template class TElementRoot<TCustomControl>;
template class TElementRoot<TCustomEdit>;
template class TElementRoot<TBevel>;
template class TElementRoot<TCustomPanel>;
template class TElementRoot<TCustomGroupBox>;
template class TElementRoot<TCustomTabControl>;

VELMORA_DESCRIBE(TGraphicControlWithContextMenu) {
    DescribeRoot(c);
}

void TGraphicControlWithContextMenu::EndUpdate() {
    if (updateCount_ <= 0) return;
    if (--updateCount_ == 0) SetChanged(true);
}

void TGraphicControlWithContextMenu::OrigFontChanged() {
    Inherited::OrigFontChanged();
    Changed();
}

void TGraphicControlWithContextMenu::DoChange() {
    if (updateCount_ == 0) Inherited::DoChange();
}

void TGraphicControlWithContextMenu::Changed() {
    SetChanged(true);
    Invalidate();
}

void TGraphicControlWithContextMenu::SetOrigRect(const TRect& rect) {
    if (rect == OrigSize().OrigRect()) return;
    OrigSize().SetOrigRect(rect);
    OrigRectChanged();
}

void TGraphicControlWithContextMenu::SetSelected(bool value) {
    if (value == Selected()) return;
    StoreSelected(value);
    if (!value) InvalidateElementCorners(*this);
    Invalidate();
}

VELMORA_DESCRIBE(TCustomControlWithContextMenu) {
    DescribeRoot(c);
}

void TCustomControlWithContextMenu::SetOrigFont(TElementFontParams* font) {
    if (font != nullptr) OrigFont().Assign(*font);
}

void TCustomControlWithContextMenu::SetOrigRect(const TRect& rect) {
    if (rect == OrigSize().OrigRect()) return;
    OrigSize().SetOrigRect(rect);
    Rescale();
}

void TCustomControlWithContextMenu::SetSelected(bool value) {
    if (value == Selected()) return;
    StoreSelected(value);
    Invalidate();
}

bool TCustomControlWithContextMenu::GetParam(std::any& value, TElementParamKinds kind) {
    return GetFontOrText(value, kind);
}

bool TCustomControlWithContextMenu::SetParam(const std::any& value, TElementParamKinds kind) {
    return SetFontOrText(value, kind);
}

void TCustomControlWithContextMenu::Rescale() {
    ApplyScale();
    ScaleHook();
    Invalidate();
}

void TCustomControlWithContextMenu::FontChanged() {
    Inherited::FontChanged();
    SetChanged(true);
}

void TCustomControlWithContextMenu::TextChanged() {
    Inherited::TextChanged();
    SetChanged(true);
}

void TCustomControlWithContextMenu::SmoothEdgesChanged() {
    Inherited::SmoothEdgesChanged();
    for (TControl* const child : TControlList{Controls()}) {
        if (auto* const notices = FastCast<IElementParentNotices>(child)) notices->ParentSmoothEdgesChanged();
    }
}

VELMORA_DESCRIBE(TCustomVelExecValue) {}

VELMORA_DESCRIBE(TDesignScrollBox) {}

bool IsAuxiliaryControl(const TControl& control) {
    return std::any_of(AuxiliaryClasses().begin(), AuxiliaryClasses().end(),
                       [&](const ClassInfo* info) { return control.Class().InheritsFrom(*info); });
}

void RegisterAuxiliaryClass(const ClassInfo& info) {
    if (std::find(AuxiliaryClasses().begin(), AuxiliaryClasses().end(), &info) == AuxiliaryClasses().end()) {
        AuxiliaryClasses().push_back(&info);
    }
}

bool TDesignScrollBox::GetHint(THintInfo& info) {
    const TControlList& controls = Controls();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        TControl& child = **it;
        const TPoint inChild = MapTo(child, info.position);
        if (!child.IsShown() || !child.ClientRect().Contains(inChild)) continue;
        THintInfo asked{.position = inChild, .cursorRect = child.ClientRect()};
        if (!child.GetHint(asked)) continue;
        const TPoint origin = child.MapTo(*this, {});
        info.text = std::move(asked.text);
        info.cursorRect = asked.cursorRect.Moved(origin);
        info.hideTimeout = asked.hideTimeout;
        if (asked.place) info.place = *asked.place + origin;
        return true;
    }
    return Inherited::GetHint(info);
}

}  // namespace velmora
