// The compiler's table of the storage cells of one unit, which ends up in the compiled image; the catalogue builds
// the parameters of library units the same way. A segment is a plain value: copy it to clone it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/iec/model/language/enumerations.h"
#include "desktop/iec/model/values/typed_value.h"
#include "platform/base/collation.h"

namespace velmora {

// The DINT cells with which every segment begins.
inline constexpr std::string_view kSegmentBaseVars[] = {"%DS_First_Child", "%ARRAY_BaseIdx", "%STRING_BaseIdx",
                                                        "%STRUCT_BaseIdx"};

struct TDataSegmentVar {
    TIecValue value{};  // of an array: its VmAddress
    IecTypeNo typeNo = kNoType;
    TTypeClass typeClass = tcNone;
    std::int32_t pointId = 0;
    std::int16_t pointField = 0;
    std::uint8_t pointAccess = 0;
    std::string name;
    TVarClass varClass = vcNone;
    TPinParam pinParam = TPinParam::None;
    bool isPointConst = false;  // stands for a constant that is bound to a point
    std::int32_t writeCount = 0;
    std::int32_t readCount = 0;
    std::uint8_t usageState = 0;
};

// Names are hashed: give a record that has a name another one only through Replace.
class TDataSegment {
public:
    explicit TDataSegment(int count = 0, std::string_view name = {});  // a negative count throws

    const std::string& Name() const { return name_; }
    void SetName(std::string_view name);

    int Count() const { return static_cast<int>(vars_.size()); }
    TDataSegmentVar& operator[](int index);
    const TDataSegmentVar& operator[](int index) const;
    auto begin() { return vars_.begin(); }
    auto end() { return vars_.end(); }
    auto begin() const { return vars_.begin(); }
    auto end() const { return vars_.end(); }

    int Add(TDataSegmentVar variable);  // gives its index
    void Replace(int index, TDataSegmentVar variable);
    void Delete(int index);
    void Resize(int count);  // new records are zero
    // The first of that name, ignoring letter case, or -1.
    int IndexOf(std::string_view name) const;

private:
    void ForgetIndex();

    std::string name_;
    std::vector<TDataSegmentVar> vars_;
    mutable CaselessMap<int> index_;
    mutable int indexedCount_ = 0;
};

// A zero record; the name is cut to 35 characters.
TDataSegmentVar InitDataSegmentVar(TVarClass varClass, std::string_view name, IecTypeNo typeNo, TTypeClass typeClass);

void GrowDataSegment(TDataSegment& segment, int count);
// Each gives the index of the new record. The first two add a local of a basic type, the third one without a type.
int AddTypedVar(TDataSegment& segment, std::string_view name, IecTypeNo typeNo);
int AddBoolVar(TDataSegment& segment, std::string_view name, bool value);
int AddAutoVar(TDataSegment& segment, TVarClass varClass);

struct TVarRange {
    int first = -1;
    int count = 0;
};
TVarRange FindInputVars(const TDataSegment& segment);
TVarRange FindOutputVars(const TDataSegment& segment);
// kNoType for an index outside the segment. With `resolve` a subrange is DINT.
IecTypeNo GetDataSegmentVarType(int index, const TDataSegment& segment, bool resolve);

// The numbers of generated variables: 1, 2, 3 and so on after a reset, which begins every compilation.
void ResetAutoVarCounter();
int NextAutoVarNo();
void ResetLoopVarCounter();
int NextLoopVarNo();
std::string MakeAutoVarName(std::string_view prefix);
std::string MakeAutoVarDefaultName();

}  // namespace velmora
