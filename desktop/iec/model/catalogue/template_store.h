// Every callable unit's template, in pages: one for each category of the libraries, and two for each program.
// The palette shows the pages; the compiler and the diagrams find templates here. A miss gives null.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "desktop/iec/model/units/unit_template.h"

namespace velmora {

class TCustomUnitContainer;

enum class TemplatePageKind : std::uint8_t { Standard = 0, Host = 1, UserFunctions = 3, UserBlocks = 4 };

// It owns the templates that it makes from declarations, and only refers to those of a program's units.
// A template that is freed leaves the page by itself.
class TTemplatePage : public TComponent {
public:
    TTemplatePage(std::string_view caption, const TCustomUnitContainer* program, TemplatePageKind kind)
        : caption_{caption}, program_{program}, kind_{kind} {}

    const std::string& Caption() const { return caption_; }
    const TCustomUnitContainer* Program() const { return program_; }  // null for a library's page
    TemplatePageKind Kind() const { return kind_; }

    int GetCount() const { return templates_.Count(); }
    TCustomUnitTemplate& GetTemplate(int index) const;
    // In the order of their indexes.
    const std::vector<TObject*>& Templates() const { return templates_.Objects(); }
    int IndexOfName(std::string_view name) const { return templates_.IndexOf(name); }
    TCustomUnitTemplate* FindByName(std::string_view name) const;
    TCustomUnitTemplate* FindById(int unitId) const;

    // Gives the index; if the name is here already, that one's.
    int AddFromDecl(const TLibUnitDecl& declaration, const TLibUnitLook& look, const TLibUnitTexts& texts = {});
    int AddTemplate(TCustomUnitTemplate* unit);  // -1 for null and for one that is here
    bool RenameTemplate(const TCustomUnitTemplate& unit);
    void Delete(int index);
    void Remove(const TCustomUnitTemplate* unit);
    void Clear();
    void Sort() { templates_.Sort(); }

protected:
    void Notification(TComponent& component, TOperation operation) override;

private:
    const std::string caption_;
    const TCustomUnitContainer* const program_;
    const TemplatePageKind kind_;
    THashedStringList templates_;
};

class TTemplateStore {
public:
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    TTemplatePage& GetPage(int index) const;
    TTemplatePage* FindPage(TemplatePageKind kind, const TCustomUnitContainer* program) const;
    int IndexOfPage(std::string_view caption, TemplatePageKind kind, const TCustomUnitContainer* program) const;
    TTemplatePage* FindPageOfTemplate(std::string_view name) const;

    TTemplatePage& NewPage(std::string_view caption, TemplatePageKind kind, const TCustomUnitContainer* program);
    void DeletePage(int index);
    void RemovePagesOf(const TCustomUnitContainer& program);

    // On the libraries' pages and on those of the program, if one is given. The first page wins.
    TCustomUnitTemplate* FindTemplate(std::string_view name, const TCustomUnitContainer* program) const;
    TCustomUnitTemplate* FindTemplateByName(std::string_view name) const { return FindTemplate(name, nullptr); }
    TCustomUnitTemplate* FindTemplateByIdIn(int unitId, const TCustomUnitContainer* program) const;
    TCustomUnitTemplate* FindTemplateById(int unitId) const { return FindTemplateByIdIn(unitId, nullptr); }

    // In these three the last page wins; the first two search the pages of every program.
    TCustomUnitTemplate* FindTemplateEx(std::string_view name, TUnitClass unitClass, TUnitKind kind) const;
    TCustomUnitTemplate* FindTemplateByMark(std::string_view mark, TUnitClass unitClass, TUnitKind kind) const;
    TCustomUnitTemplate* FindHostTemplateById(int unitId) const;

private:
    std::vector<Owned<TTemplatePage>> pages_;
};

TTemplateStore& GetTemplateStore();
// Each makes the page when it is first asked for.
TTemplatePage& GetUserFunctionsPage(const TCustomUnitContainer& program);
TTemplatePage& GetUserBlocksPage(const TCustomUnitContainer& program);

}  // namespace velmora
