#include "desktop/workbench/iec_editor/tests/editor_fixture.h"

#include "desktop/iec/model/language/source_format.h"
#include "desktop/iec/model/units/program_text.h"
#include "platform/base/format.h"

namespace velmora::test {

TProgram* MakeProgram(std::string_view name, std::string_view body, std::initializer_list<std::string_view> functions,
                      std::initializer_list<std::string_view> blocks) {
    auto program = NewOwned<TProgram>();
    program->SourceFormatVersion = kCurrentSourceFormatVersion;
    program->SetLangType(IecLangType::St);
    program->SetProgramName(name);
    program->SetStSourceText(Format("PROGRAM %s\r\n%s\r\nEND_PROGRAM;\r\n", name, body));
    for (const std::string_view function : functions) {
        TFunction& unit = CreateUserFunction(*program, function, program->Types().GetFreeTypeNo(kFirstUserUnitId));
        unit.SetLangType(IecLangType::St);
        unit.SetStSourceText(Format("FUNCTION %s\r\n\r\nEND_FUNCTION;\r\n", function));
    }
    for (const std::string_view block : blocks) {
        TBlock& unit = CreateUserBlock(*program, block, program->Types().GetFreeTypeNo(kFirstUserUnitId));
        unit.SetLangType(IecLangType::St);
        unit.SetStSourceText(Format("FUNCTION_BLOCK %s\r\n\r\nEND_FUNCTION_BLOCK;\r\n", block));
    }
    program->SetChanged(false);
    return program.Detach();
}

std::vector<LinesView*>& MadeViews() {
    static std::vector<LinesView*> views;
    return views;
}

void InstallLinesViews() {
    SetStViewFactory(
        [](QWidget& /*host*/, TCustomUnitContainer& /*unit*/, TBaseUndoRedo& /*journal*/, TStViewEvents events) {
            auto view = std::make_unique<LinesView>(std::move(events));
            MadeViews().push_back(view.get());
            return view;
        });
}

EditorTest::EditorTest() {
    MadeViews().clear();
    InstallLinesViews();
    SetOutputPaneHost({.frame = &output_, .show = [] { return true; }});
}

EditorTest::~EditorTest() {
    SetOutputPaneHost({});
    SetStViewFactory(nullptr);
}

}  // namespace velmora::test
