// The registry of open schemes: per project, the templates loaded for open schemes and template windows, and the
// designer windows themselves. A scheme based on a template needs the template as a live object to be read as
// differences, to refuse deleting inherited elements, to keep names unique across both and to follow the template's
// changes; the registry frees a loaded template as soon as no window refers to it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "platform/base/collation.h"

namespace velmora {

class TSchemeEditors;
class TStringList;

// The designer notices this system's windows and frames listen to: every broadcast on kEveryChannel, and the main
// window's own on this one (a designer that is no longer active, an editor of another kind).
inline constexpr int kShellChannel = 0;

enum class TSchemeEditorKind : std::uint8_t { None = 0, Scheme = 1, Template = 2 };

enum class TTemplateChangeKind : std::uint8_t { Changed = 2, ElementsDeleted = 3, PropertiesChanged = 4 };

// What a template window hands the windows of its dependent schemes.
struct TTemplateChange {
    TTemplateChangeKind kind = TTemplateChangeKind::Changed;
    // Kinds 2 and 4: the template written as a descendant of the receiving scheme, so it holds what the template now
    // has and the scheme has not.
    std::string_view text;
    // Kind 3: the names of the deleted template elements.
    const TStringList* names = nullptr;
};

// What the registry asks of a designer window.
class ISchemeEditorWindow {
public:
    virtual ~ISchemeEditorWindow() = default;
    virtual TDesignScheme* GetScheme() = 0;
    virtual TSchemeEditorKind GetEditorKind() = 0;
    virtual void TemplateUpdated(std::int32_t templateId, const TTemplateChange& change) = 0;
    // A scheme window writes its differences snapshot if it is out of date: the template is about to change.
    virtual void SettleSnapshot() {}
    // A template window sends the changes it holds back.
    virtual void FlushTemplateChanges() {}
    virtual void SetRegistry(TSchemeEditors* registry) = 0;
    // The registry is about to free the scheme the window shows: the window lets it go first.
    virtual void ReleaseScheme() = 0;
};

// Names in use, per open scheme: the name of every component under it, which the scheme's own index answers at once,
// and the names promised since its last change to elements not made yet.
class TSchemeNameIndex {
public:
    // The scheme changed: what it was promised is made or given up.
    void Invalidate(const TCustomScheme& scheme);
    void Reserve(TCustomScheme& scheme, std::string_view name);
    bool Contains(TCustomScheme& scheme, std::string_view name);

private:
    struct Entry {
        Ref<TComponent> scheme;  // clears when the scheme goes, so a new one at the same address is not mistaken
        CaselessSet promised;
        bool current = false;  // asked since the last change; a promise counts only then
    };
    std::unordered_map<const TCustomScheme*, Entry> entries_;
};

class TSchemeEditors {
public:
    explicit TSchemeEditors(std::string key);
    ~TSchemeEditors();
    TSchemeEditors(const TSchemeEditors&) = delete;
    TSchemeEditors& operator=(const TSchemeEditors&) = delete;

    const std::string& Key() const { return key_; }

    void AddEditor(ISchemeEditorWindow& window);
    // Then frees the templates that nobody refers to any more.
    void RemoveEditor(ISchemeEditorWindow& window);
    int IndexOfEditor(const ISchemeEditorWindow& window) const;
    int EditorCount() const { return static_cast<int>(editors_.size()); }
    ISchemeEditorWindow& GetEditor(int index) const { return *editors_.at(index); }
    bool FindEditor(std::int32_t schemeId, ISchemeEditorWindow*& window) const;
    bool FindOpenScheme(std::int32_t schemeId, TDesignScheme*& scheme) const;
    void CollectDependentSchemes(std::int32_t templateId, std::vector<TDesignScheme*>& list) const;

    // The registry takes the scheme; -1 when it was added, else its index.
    int AddScheme(Owned<TDesignScheme> scheme);
    bool FindScheme(std::int32_t schemeId, TDesignScheme*& scheme) const;
    int DesignSchemeCount() const { return static_cast<int>(schemes_.size()); }
    TDesignScheme* GetDesignScheme(int index) const { return schemes_.at(index).Get(); }
    void Purge();

    // Kinds 2 and 4 take the template, kind 3 the names of its deleted elements.
    void BroadcastTemplateChange(std::int32_t templateId, TDesignScheme* templateScheme, const TStringList* names,
                                 TTemplateChangeKind kind);
    // Before a template changes: the windows of its dependents write their snapshots against it as it still is.
    void SettleDependents(std::int32_t templateId);
    // Before a dependent of the template takes its own edit: the template's held-back changes go out.
    void FlushTemplate(std::int32_t templateId);

    // The names that a new element of `scheme` must not take: its own, its template's, and for a template those of
    // every open scheme based on it.
    bool NameInUse(TDesignScheme& scheme, std::string_view name);
    // `base` followed by the smallest number from 1 that is not in use.
    std::string MakeUniqueName(TDesignScheme& scheme, std::string_view base);
    TSchemeNameIndex& Names() { return names_; }

private:
    std::string key_;
    std::vector<Ref<TDesignScheme>> schemes_;
    std::vector<ISchemeEditorWindow*> editors_;
    TSchemeNameIndex names_;
};

// The registry of the project; made when there is none yet. Keys compare without regard to letter case.
TSchemeEditors& FindOrAddSchemeEditors(std::string_view key);
// False for an empty key or when no registry has it.
bool FindSchemeEditors(std::string_view key, TSchemeEditors*& registry);
// Frees every registry, the last first: at the end of the program and between tests.
void FreeSchemeEditorsList();

}  // namespace velmora
