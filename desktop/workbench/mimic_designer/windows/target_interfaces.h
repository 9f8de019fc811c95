// What the scheme actions ask of their targets. An action serves whatever focused control or window supplies the
// interface, so the same actions serve the palette, the variable list and the project tree.
#pragma once

#include <cstdint>

namespace velmora {

// Where a new scheme variable goes.
enum class TSchemeVarPlacement : std::int32_t { vpIn = 0, vpLocal = 1 };

// The project tree's scheme item.
class ISchemeItemEditTarget {
public:
    virtual ~ISchemeItemEditTarget() = default;
    virtual bool CanEdit() = 0;
    virtual void Edit() = 0;
};

// The element palette.
class IElementInsertTarget {
public:
    virtual ~IElementInsertTarget() = default;
    virtual bool CanInsert() = 0;
    virtual void Insert() = 0;
};

// The variable list. The kind is a TSchemeVarPlacement for the add-variable actions, a TActionType for the
// add-action ones, which the list does not take.
class ISchemeObjectTarget {
public:
    virtual ~ISchemeObjectTarget() = default;
    virtual bool CanAddObject(std::int32_t kind) = 0;
    virtual bool CanMoveObject(std::int32_t kind, bool down) = 0;
    virtual void AddObject(std::int32_t kind) = 0;
    virtual void MoveObject(std::int32_t kind, bool down) = 0;
};

}  // namespace velmora
