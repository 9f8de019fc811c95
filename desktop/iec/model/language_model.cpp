#include "desktop/iec/model/language_model.h"

#include <utility>

#include "desktop/iec/model/catalogue/catalogue.h"
#include "desktop/iec/model/catalogue/template_store.h"
#include "desktop/iec/model/exchange/exchange_info.h"
#include "desktop/iec/model/types/legacy_types.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/iec/model/units/program.h"
#include "platform/components/class_info.h"

namespace velmora {
namespace {

void RegisterModelClasses() {
    RegisterClasses<TProgram, TFunction, TBlock, TProgramTemplate, TFunctionTemplate, TBlockTemplate>();
    RegisterClasses<TEmbeddedVar, TGlobalVar, TLocalVar, TInVar, TOutVar>();
    RegisterClasses<TVarList, TInVarList, TOutVarList, TLocalVarList>();
    RegisterClasses<TCustomConst, TEmbeddedConst, TGlobalConst, TLocalConst, TConstList>();
    RegisterClasses<TTypeList, TDataType, TBasicDataTypeContainer, TEnumDataTypeContainer, TSubrangeDataTypeContainer,
                    TArrayDataTypeContainer, TUnitDataTypeContainer>();
    RegisterClasses<TBasicDataType, TEnumDataType, TSubrangeDataType, TArrayDataType, TStringDataType, TUnitDataType>();
    RegisterClasses<TObjGroup, TCustomInitValue, TIecExchangeInfo>();
}

}  // namespace

void InitLanguageModel() {
    static bool started = false;
    if (std::exchange(started, true)) return;
    CreateBasicTypes();
    CreateEmbeddedConsts();
    RegisterLibraryPages();
    RegisterModelClasses();
}

}  // namespace velmora
