// The root of a control program: its own declarations and source, and the functions and function blocks that it owns.
// Its template holds the data types of all of them. Names and marks are found without regard to letter case.
#pragma once

#include <string_view>
#include <vector>

#include "desktop/iec/model/units/unit.h"

namespace velmora {

// A program's units of one kind, in their order, filed by name and by mark.
class TUnitIndex {
public:
    int Count() const { return names_.Count(); }
    TCustomUnitContainer& operator[](int index) const;
    int IndexOfName(std::string_view name) const;  // of the trimmed text, as is the next
    int IndexOfMark(std::string_view mark) const;
    int IndexOfId(int unitId) const;
    int IndexOfUnit(const TCustomUnitContainer* unit) const { return names_.IndexOfObject(unit); }
    TCustomUnitContainer* FindByName(std::string_view name) const;

    void Add(TCustomUnitContainer& unit);
    void Remove(const TCustomUnitContainer& unit);
    void Refile(const TCustomUnitContainer& unit);
    void Move(int from, int to);

private:
    THashedStringList names_;
    THashedStringList marks_;
};

class TProgram : public TCustomUnitContainer {
    VELMORA_CLASS(TProgram, TCustomUnitContainer)

    TProgram();

    // 0 means the old numbering of types: set kCurrentSourceFormatVersion before storing a program built in code.
    std::int32_t SourceFormatVersion = 0;
    std::int32_t SourceVersion = 0;  // counts changes, and each load
    std::int32_t SourceBuild = 0;

    // A program always has a template.
    TTypeList& Types() const { return Template()->Types(); }

    int GetFunctionCount() const { return functions_.Count(); }
    TFunction& GetFunction(int index) const { return static_cast<TFunction&>(functions_[index]); }
    int IndexOfFunction(std::string_view name) const { return functions_.IndexOfName(name); }
    int IndexOfFunctionMark(std::string_view mark) const { return functions_.IndexOfMark(mark); }
    int IndexOfFunctionId(int unitId) const { return functions_.IndexOfId(unitId); }
    int IndexOfFunctionUnit(const TFunction* unit) const { return functions_.IndexOfUnit(unit); }
    bool HasFunction(std::string_view name) const { return IndexOfFunction(name) >= 0; }
    TFunction* FindFunctionByName(std::string_view name) const;

    int GetBlockCount() const { return blocks_.Count(); }
    TBlock& GetBlock(int index) const { return static_cast<TBlock&>(blocks_[index]); }
    int IndexOfBlock(std::string_view name) const { return blocks_.IndexOfName(name); }
    int IndexOfBlockMark(std::string_view mark) const { return blocks_.IndexOfMark(mark); }
    int IndexOfBlockId(int unitId) const { return blocks_.IndexOfId(unitId); }
    int IndexOfBlockUnit(const TBlock* unit) const { return blocks_.IndexOfUnit(unit); }
    bool HasBlock(std::string_view name) const { return IndexOfBlock(name) >= 0; }
    bool HasBlockMark(std::string_view mark) const { return IndexOfBlockMark(mark) >= 0; }
    TBlock* FindBlockByName(std::string_view name) const;
    TBlock* FindBlockById(int unitId);

    // The functions, then the blocks.
    std::vector<TCustomUnitContainer*> Units() const;
    // These two find the program itself too.
    TCustomUnitContainer* FindUnitById(int unitId);
    TCustomUnitContainer* FindUnitByName(std::string_view name);

    // Each takes the unit over, publishes its template and adds its type. They give -1, or the index of a unit that
    // was here already.
    int AddFunction(TFunction& unit) { return AddUnit(functions_, unit); }
    int AddBlock(TBlock& unit) { return AddUnit(blocks_, unit); }
    void DeleteFunction(TFunction& unit) { DeleteUnit(functions_, unit); }
    void DeleteBlock(TBlock& unit) { DeleteUnit(blocks_, unit); }
    void MoveFunction(int from, int to) { functions_.Move(from, to); }
    void MoveBlock(int from, int to) { blocks_.Move(from, to); }
    // A unit's name or mark has changed.
    void UpdateUnitEntry(const TCustomUnitContainer& unit);

    // Loading does not publish: until then the template store does not know the program's units.
    void PublishUnitTemplates();
    void UnpublishUnitTemplates();
    void BuildDebugArrays();
    void ClearDebugArrays();

    bool UpgradeSource() override;
    void DataTypeChanged(const TypeChangeNotice& notice) override;

    bool CheckVarTypes() const override;
    bool CheckEnumTypes() const override;
    bool CheckParamTypes() const override;
    bool CheckTypeNames() const override;
    bool CheckGlobalNames() const override;
    bool CheckUnitNames() const override;
    bool CheckUnitVarNames() const override;
    bool CheckPointLinks(const TPointFieldTest& fieldSuits) override;
    void CollectSharedPoints(TSeveralVarsPoints& points) const override;

    void SetChanged(bool value) override;
    void GetChildren(TComponentList& children, const TComponent* root) override;

protected:
    void Init() override;
    void Done() override;
    void Loaded() override;
    void Notification(TComponent& component, TOperation operation) override;

private:
    TUnitIndex* IndexFor(const TComponent& unit);
    int AddUnit(const TUnitIndex& index, TCustomUnitContainer& unit);
    void DeleteUnit(const TUnitIndex& index, TCustomUnitContainer& unit);
    void Publish(const TCustomUnitContainer& unit) const;
    std::vector<TCustomUnitTemplate*> Templates() const;

    TUnitIndex functions_;
    TUnitIndex blocks_;
};

// A new unit of the program, without language or source. A function has one LREAL output, "Result".
// Take the ID from `program.Types().GetFreeTypeNo(kFirstUserUnitId)`.
TFunction& CreateUserFunction(TProgram& program, std::string_view name, IecTypeNo unitId);
TBlock& CreateUserBlock(TProgram& program, std::string_view name, IecTypeNo unitId);
// Lets a unit's type follow the unit's new name.
void RenameUnitType(const TCustomUnitContainer& program, IecTypeNo typeNo, std::string_view name);

}  // namespace velmora
