// An empty program with short ways to declare things in it, for the model's tests.
#pragma once

#include <gmock/gmock.h>

#include <functional>

#include "desktop/iec/model/language/source_format.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/iec/model/units/program.h"

namespace velmora::test {

// In UTF-8; empty if nothing is thrown.
inline std::string ErrorOf(const std::function<void()>& work) {
    try {
        work();
        return {};
    } catch (const Exception& error) {
        return ToUtf8(error.Message());
    }
}

class SampleProgram : public testing::Test {
protected:
    SampleProgram() {
        program->SourceFormatVersion = kCurrentSourceFormatVersion;
        program->SetLangType(IecLangType::St);
        program->SetProgramName("Plant");
    }

    TTypeList& Types() const { return program->Types(); }
    IecTypeNo NextTypeNo() const { return Types().GetFreeTypeNo(kFirstProgramTypeNo); }

    TDataType& NewType(std::string_view name, TTypeClass typeClass) const {
        return *TDataType::CreateType(&Types(), {}, {}, name, typeClass, NextTypeNo());
    }
    TDataType& Derive(std::string_view name, IecTypeNo parent) const {
        return *TDataType::CreateDerived(&Types(), {}, {}, name, NextTypeNo(), *FindTypeByNo(parent, program.Get()));
    }
    TDataType& NewArray(std::string_view name, IecTypeNo element, const TArrayShape& shape) const {
        TDataType& type = NewType(name, tcArray);
        type.AsArray()->SetElementTypeNo(element);
        type.AsArray()->SetShape(shape);
        return type;
    }

    TFunction& NewFunction(std::string_view name) const {
        return CreateUserFunction(*program, name, Types().GetFreeTypeNo(kFirstUserUnitId));
    }
    TBlock& NewBlock(std::string_view name) const {
        return CreateUserBlock(*program, name, Types().GetFreeTypeNo(kFirstUserUnitId));
    }

    static TCustomVar& Declare(TVarList& list, std::string_view name, TVarClass varClass, int typeNo) {
        return list.GetItem(list.AddVar(name, varClass, static_cast<IecTypeNo>(typeNo)));
    }
    TCustomVar& Global(std::string_view name, int typeNo) const {
        return Declare(program->Template()->Locals(), name, vcGlobal, typeNo);
    }
    TCustomConst& Constant(std::string_view name, IecTypeNo typeNo) const {
        TConstList& list = program->Template()->Consts();
        return list.GetItem(list.AddNewConst(name, typeNo, ccGlobal));
    }

    const Owned<TProgram> program = NewOwned<TProgram>();
};

}  // namespace velmora::test
