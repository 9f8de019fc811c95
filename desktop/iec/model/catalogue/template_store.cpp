#include "desktop/iec/model/catalogue/template_store.h"

#include "platform/base/sequence.h"

namespace velmora {
namespace {

using Pages = std::vector<Owned<TTemplatePage>>;

template <class Predicate>
TCustomUnitTemplate* FindOnPage(const TTemplatePage& page, Predicate matches) {
    for (TObject* const object : page.Templates()) {
        auto& unit = static_cast<TCustomUnitTemplate&>(*object);
        if (matches(unit)) return &unit;
    }
    return nullptr;
}

template <class Search>
TCustomUnitTemplate* FindOnFirstPage(const Pages& pages, const TCustomUnitContainer* program, Search search) {
    for (const auto& page : pages) {
        if (page->Program() != nullptr && page->Program() != program) continue;
        if (TCustomUnitTemplate* const found = search(*page)) return found;
    }
    return nullptr;
}

template <class Search>
TCustomUnitTemplate* FindOnLastPage(const Pages& pages, Search search) {
    for (auto page = pages.rbegin(); page != pages.rend(); ++page) {
        if (TCustomUnitTemplate* const found = search(**page)) return found;
    }
    return nullptr;
}

TCustomUnitTemplate* FindLastBy(const Pages& pages, const std::string& (TCustomUnitTemplate::*key)() const,
                                std::string_view text, TUnitClass unitClass, TUnitKind kind) {
    const auto matches = [&](const TCustomUnitTemplate& unit) {
        return unit.UnitClass() == unitClass && unit.UnitKind() == kind && EqualsNoCase((unit.*key)(), text);
    };
    return FindOnLastPage(pages, [&](const TTemplatePage& page) { return FindOnPage(page, matches); });
}

TTemplatePage& GetUserPage(std::string_view caption, TemplatePageKind kind, const TCustomUnitContainer& program) {
    TTemplatePage* const page = GetTemplateStore().FindPage(kind, &program);
    return page != nullptr ? *page : GetTemplateStore().NewPage(caption, kind, &program);
}

}  // namespace

TCustomUnitTemplate& TTemplatePage::GetTemplate(int index) const {
    return static_cast<TCustomUnitTemplate&>(*templates_.Object(index));
}

TCustomUnitTemplate* TTemplatePage::FindByName(std::string_view name) const {
    const int index = IndexOfName(name);
    return index < 0 ? nullptr : &GetTemplate(index);
}

TCustomUnitTemplate* TTemplatePage::FindById(int unitId) const {
    return FindOnPage(*this, [unitId](const TCustomUnitTemplate& unit) { return unit.UnitId() == unitId; });
}

int TTemplatePage::AddFromDecl(const TLibUnitDecl& declaration, const TLibUnitLook& look, const TLibUnitTexts& texts) {
    if (const int existing = IndexOfName(declaration.unitName); existing >= 0) return existing;
    TCustomUnitTemplate& unit = *NewUnitTemplate(declaration, look, texts).Detach();
    InsertComponent(unit);
    return AddTemplate(&unit);
}

int TTemplatePage::AddTemplate(TCustomUnitTemplate* unit) {
    if (unit == nullptr || templates_.IndexOfObject(unit) >= 0) return -1;
    unit->FreeNotification(*this);
    return templates_.Add(unit->UnitName(), unit);
}

bool TTemplatePage::RenameTemplate(const TCustomUnitTemplate& unit) {
    const int index = templates_.IndexOfObject(&unit);
    if (index >= 0) templates_.Put(index, unit.UnitName());
    return index >= 0;
}

void TTemplatePage::Delete(int index) {
    TCustomUnitTemplate& unit = GetTemplate(index);
    templates_.Delete(index);
    if (unit.Owner() == this) unit.Free();
}

void TTemplatePage::Remove(const TCustomUnitTemplate* unit) {
    if (const int index = templates_.IndexOfObject(unit); index >= 0) Delete(index);
}

void TTemplatePage::Clear() {
    templates_.Clear();
    DestroyComponents();
}

void TTemplatePage::Notification(TComponent& component, TOperation operation) {
    const int index = operation == TOperation::opRemove ? templates_.IndexOfObject(&component) : -1;
    if (index >= 0) templates_.Delete(index);
}

TTemplatePage& TTemplateStore::GetPage(int index) const {
    CheckIndex(index, GetPageCount());
    return *pages_[index];
}

TTemplatePage* TTemplateStore::FindPage(TemplatePageKind kind, const TCustomUnitContainer* program) const {
    const int index =
        IndexWhere(pages_, [&](const auto& page) { return page->Kind() == kind && page->Program() == program; });
    return index < 0 ? nullptr : pages_[index].Get();
}

int TTemplateStore::IndexOfPage(std::string_view caption, TemplatePageKind kind,
                                const TCustomUnitContainer* program) const {
    return IndexWhere(pages_, [&](const auto& page) {
        return page->Kind() == kind && page->Program() == program && EqualsNoCase(page->Caption(), caption);
    });
}

TTemplatePage* TTemplateStore::FindPageOfTemplate(std::string_view name) const {
    const int index = IndexWhere(pages_, [name](const auto& page) { return page->IndexOfName(name) >= 0; });
    return index < 0 ? nullptr : pages_[index].Get();
}

TTemplatePage& TTemplateStore::NewPage(std::string_view caption, TemplatePageKind kind,
                                       const TCustomUnitContainer* program) {
    return *pages_.emplace_back(NewOwned<TTemplatePage>(caption, program, kind));
}

void TTemplateStore::DeletePage(int index) {
    CheckIndex(index, GetPageCount());
    pages_.erase(pages_.begin() + index);
}

void TTemplateStore::RemovePagesOf(const TCustomUnitContainer& program) {
    std::erase_if(pages_, [&](const auto& page) { return page->Program() == &program; });
}

TCustomUnitTemplate* TTemplateStore::FindTemplate(std::string_view name, const TCustomUnitContainer* program) const {
    return FindOnFirstPage(pages_, program, [name](const TTemplatePage& page) { return page.FindByName(name); });
}

TCustomUnitTemplate* TTemplateStore::FindTemplateByIdIn(int unitId, const TCustomUnitContainer* program) const {
    return FindOnFirstPage(pages_, program, [unitId](const TTemplatePage& page) { return page.FindById(unitId); });
}

TCustomUnitTemplate* TTemplateStore::FindTemplateEx(std::string_view name, TUnitClass unitClass, TUnitKind kind) const {
    return FindLastBy(pages_, &TCustomUnitTemplate::UnitName, name, unitClass, kind);
}

TCustomUnitTemplate* TTemplateStore::FindTemplateByMark(std::string_view mark, TUnitClass unitClass,
                                                        TUnitKind kind) const {
    return FindLastBy(pages_, &TCustomUnitTemplate::UnitMark, mark, unitClass, kind);
}

TCustomUnitTemplate* TTemplateStore::FindHostTemplateById(int unitId) const {
    return FindOnLastPage(pages_, [unitId](const TTemplatePage& page) {
        return page.Kind() == TemplatePageKind::Host ? page.FindById(unitId) : nullptr;
    });
}

TTemplateStore& GetTemplateStore() {
    static TTemplateStore store;
    return store;
}

TTemplatePage& GetUserFunctionsPage(const TCustomUnitContainer& program) {
    return GetUserPage("User Functions", TemplatePageKind::UserFunctions, program);
}

TTemplatePage& GetUserBlocksPage(const TCustomUnitContainer& program) {
    return GetUserPage("User Blocks", TemplatePageKind::UserBlocks, program);
}

}  // namespace velmora
