#include "desktop/workbench/mimic_designer/model/scheme_editors.h"

#include <algorithm>
#include <functional>

#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/base/format.h"
#include "platform/base/string_list.h"

namespace velmora {
namespace {

std::vector<std::unique_ptr<TSchemeEditors>>& EditorsList() {
    static std::vector<std::unique_ptr<TSchemeEditors>> list;
    return list;
}

}  // namespace

// Names

void TSchemeNameIndex::Invalidate(const TCustomScheme& scheme) {
    if (const auto found = entries_.find(&scheme); found != entries_.end()) {
        found->second.promised.clear();
        found->second.current = false;
    }
}

void TSchemeNameIndex::Reserve(TCustomScheme& scheme, std::string_view name) {
    if (const auto found = entries_.find(&scheme);
        found != entries_.end() && found->second.current && found->second.scheme.Get() == &scheme)
        found->second.promised.insert(std::string{name});
}

bool TSchemeNameIndex::Contains(TCustomScheme& scheme, std::string_view name) {
    Entry& entry = entries_[&scheme];
    if (entry.scheme.Get() != &scheme) {
        entry.scheme = &scheme;
        entry.promised.clear();
    }
    entry.current = true;
    const bool contained = scheme.HasNestedComponent(name) || entry.promised.contains(name);
    // Entries of schemes that are gone would only grow the map; drop them now and then.
    if (entries_.size() > 64) std::erase_if(entries_, [](const auto& item) { return !item.second.scheme; });
    return contained;
}

// The registry

TSchemeEditors::TSchemeEditors(std::string key) : key_{std::move(key)} {}

TSchemeEditors::~TSchemeEditors() {
    for (ISchemeEditorWindow* const window : editors_) {
        TDesignScheme* const shown = window->GetScheme();
        if (std::ranges::any_of(schemes_, [&](const Ref<TDesignScheme>& own) { return own == shown; }))
            window->ReleaseScheme();
        window->SetRegistry(nullptr);
    }
    for (Ref<TDesignScheme>& scheme : schemes_) {
        if (scheme) scheme->Free();
    }
}

void TSchemeEditors::AddEditor(ISchemeEditorWindow& window) {
    if (IndexOfEditor(window) >= 0) return;
    editors_.push_back(&window);
    window.SetRegistry(this);
}

void TSchemeEditors::RemoveEditor(ISchemeEditorWindow& window) {
    const auto found = std::ranges::find(editors_, &window);
    if (found == editors_.end()) return;
    editors_.erase(found);
    window.SetRegistry(nullptr);
    Purge();
}

int TSchemeEditors::IndexOfEditor(const ISchemeEditorWindow& window) const {
    const auto found = std::ranges::find(editors_, &window);
    return found == editors_.end() ? -1 : static_cast<int>(found - editors_.begin());
}

bool TSchemeEditors::FindEditor(std::int32_t schemeId, ISchemeEditorWindow*& window) const {
    for (ISchemeEditorWindow* const editor : editors_) {
        if (TDesignScheme* const scheme = editor->GetScheme(); scheme != nullptr && scheme->UnitId() == schemeId) {
            window = editor;
            return true;
        }
    }
    window = nullptr;
    return false;
}

bool TSchemeEditors::FindOpenScheme(std::int32_t schemeId, TDesignScheme*& scheme) const {
    for (ISchemeEditorWindow* const editor : editors_) {
        TDesignScheme* const own = editor->GetScheme();
        if (editor->GetEditorKind() == TSchemeEditorKind::Scheme && own != nullptr && own->UnitId() == schemeId) {
            scheme = own;
            return true;
        }
    }
    scheme = nullptr;
    return false;
}

void TSchemeEditors::CollectDependentSchemes(std::int32_t templateId, std::vector<TDesignScheme*>& list) const {
    for (ISchemeEditorWindow* const editor : editors_) {
        TDesignScheme* const own = editor->GetScheme();
        if (editor->GetEditorKind() == TSchemeEditorKind::Scheme && own != nullptr && own->TemplateId() == templateId)
            list.push_back(own);
    }
}

int TSchemeEditors::AddScheme(Owned<TDesignScheme> scheme) {
    const auto found =
        std::ranges::find_if(schemes_, [&](const Ref<TDesignScheme>& own) { return own == scheme.Get(); });
    if (found != schemes_.end()) {
        scheme.Detach();
        return static_cast<int>(found - schemes_.begin());
    }
    schemes_.emplace_back(scheme.Detach());
    return -1;
}

bool TSchemeEditors::FindScheme(std::int32_t schemeId, TDesignScheme*& scheme) const {
    for (const Ref<TDesignScheme>& own : schemes_) {
        if (own && own->UnitId() == schemeId) {
            scheme = own.Get();
            return true;
        }
    }
    scheme = nullptr;
    return false;
}

void TSchemeEditors::Purge() {
    for (auto index = static_cast<std::ptrdiff_t>(schemes_.size()) - 1; index >= 0; --index) {
        Ref<TDesignScheme>& scheme = schemes_[static_cast<std::size_t>(index)];
        const bool referred =
            scheme && std::ranges::any_of(editors_, [&](ISchemeEditorWindow* editor) {
                const TDesignScheme* const own = editor->GetScheme();
                return own != nullptr && (own->UnitId() == scheme->UnitId() || own->TemplateId() == scheme->UnitId());
            });
        if (referred) continue;
        Ref<TDesignScheme> freed = std::move(scheme);
        schemes_.erase(schemes_.begin() + index);
        if (freed) freed->Free();
    }
}

void TSchemeEditors::BroadcastTemplateChange(std::int32_t templateId, TDesignScheme* templateScheme,
                                             const TStringList* names, TTemplateChangeKind kind) {
    // A receiver may close another window: take the list as it is now and check each before it is called.
    const std::vector<ISchemeEditorWindow*> receivers = editors_;
    for (ISchemeEditorWindow* const window : receivers) {
        if (IndexOfEditor(*window) < 0) continue;
        TDesignScheme* const scheme = window->GetScheme();
        if (scheme == nullptr || scheme->TemplateId() != templateId || scheme == templateScheme) continue;
        if (kind == TTemplateChangeKind::ElementsDeleted) {
            if (names != nullptr) window->TemplateUpdated(templateId, {.kind = kind, .names = names});
        } else if (templateScheme != nullptr) {
            const std::string text = SchemeToText(*templateScheme, scheme);
            window->TemplateUpdated(templateId, {.kind = kind, .text = text});
        }
    }
}

void TSchemeEditors::SettleDependents(std::int32_t templateId) {
    for (ISchemeEditorWindow* const window : editors_) {
        TDesignScheme* const scheme = window->GetScheme();
        if (window->GetEditorKind() == TSchemeEditorKind::Scheme && scheme != nullptr &&
            scheme->TemplateId() == templateId)
            window->SettleSnapshot();
    }
}

void TSchemeEditors::FlushTemplate(std::int32_t templateId) {
    if (templateId <= 0) return;
    const std::vector<ISchemeEditorWindow*> windows = editors_;
    for (ISchemeEditorWindow* const window : windows) {
        if (IndexOfEditor(*window) < 0) continue;
        TDesignScheme* const scheme = window->GetScheme();
        if (window->GetEditorKind() == TSchemeEditorKind::Template && scheme != nullptr &&
            scheme->UnitId() == templateId)
            window->FlushTemplateChanges();
    }
}

bool TSchemeEditors::NameInUse(TDesignScheme& scheme, std::string_view name) {
    if (names_.Contains(scheme, name)) return true;
    if (scheme.TemplateId() > 0) {
        TDesignScheme* templateScheme = nullptr;
        if (FindScheme(scheme.TemplateId(), templateScheme) && templateScheme != &scheme &&
            names_.Contains(*templateScheme, name))
            return true;
    }
    if (scheme.UnitId() <= 0) return false;
    return std::ranges::any_of(editors_, [&](ISchemeEditorWindow* editor) {
        TDesignScheme* const dependent = editor->GetScheme();
        return editor->GetEditorKind() == TSchemeEditorKind::Scheme && dependent != nullptr && dependent != &scheme &&
               dependent->TemplateId() == scheme.UnitId() && names_.Contains(*dependent, name);
    });
}

std::string TSchemeEditors::MakeUniqueName(TDesignScheme& scheme, std::string_view base) {
    for (int number = 1;; ++number) {
        std::string name = Format("%s%d", base, number);
        if (!NameInUse(scheme, name)) {
            names_.Reserve(scheme, name);
            return name;
        }
    }
}

// The list of registries

TSchemeEditors& FindOrAddSchemeEditors(std::string_view key) {
    TSchemeEditors* registry = nullptr;
    if (FindSchemeEditors(key, registry)) return *registry;
    return *EditorsList().emplace_back(std::make_unique<TSchemeEditors>(std::string{key}));
}

bool FindSchemeEditors(std::string_view key, TSchemeEditors*& registry) {
    registry = nullptr;
    if (key.empty()) return false;
    for (const std::unique_ptr<TSchemeEditors>& each : EditorsList()) {
        if (CompareText(each->Key(), key) == 0) {
            registry = each.get();
            return true;
        }
    }
    return false;
}

void FreeSchemeEditorsList() {
    std::vector<std::unique_ptr<TSchemeEditors>>& list = EditorsList();
    while (!list.empty()) list.pop_back();
}

}  // namespace velmora
