// The property grid of design surfaces: the object inspector with the properties grouped by category, each group
// headed by a category row, or in one alphabetical list, and with the rows the user opened opened again after every
// rebuild. What is open is remembered by display name for the inspector's life only. The FBD and the scheme
// inspectors are built on it.
#pragma once

#include <string>
#include <unordered_map>

#include "desktop/designer/inspector/object_inspector.h"

namespace velmora {

inline constexpr int kViewByCategory = 0;
inline constexpr int kViewAlphabetical = 1;

class TComponentObjectInspector : public TVelObjectInspector {
public:
    explicit TComponentObjectInspector(QWidget* parent = nullptr);

    int ViewMode() const { return viewMode_; }
    // Rebuilds when it changes and changing is enabled.
    void SetViewMode(int mode);
    bool viewModeEnabled = true;
    // The group of the properties without a category.
    static std::string OtherCategory();

    void Rebuild() override;
    // The designer's selection becomes what is shown; a grid that is given its objects overrides it.
    virtual void GetInspectedComponents();

protected:
    void FillProperties() override;

private:
    void Remember(QTreeWidgetItem& row, bool expanded);
    void Restore(QTreeWidgetItem& row);

    int viewMode_ = kViewByCategory;
    bool filling_ = false;
    bool gathering_ = false;
    std::unordered_map<std::string, bool> propertyStates_;
    std::unordered_map<std::string, bool> categoryStates_;
};

}  // namespace velmora
