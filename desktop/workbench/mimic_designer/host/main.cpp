// The scheme designer over a folder of scheme files: schemedesignerhost FOLDER [--read-only] [ID...]
// FOLDER/project.ini names the schemes (sections Scheme<id> with Name, Template and IsTemplate) and points
// (section Points, name=id); saving writes <id>.src, <id>.complete and <id>.crc beside it.
#include <QApplication>
#include <iostream>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/properties/property_editors.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/ranges/range_classes.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/mimic/tanks/tank_classes.h"
#include "desktop/mimic/views/view_classes.h"
#include "desktop/workbench/mimic_designer/editors/scheme_property_editors.h"
#include "desktop/workbench/mimic_designer/host/scheme_designer_host.h"
#include "desktop/workbench/mimic_designer/model/scheme_editors.h"
#include "platform/ui/application.h"

int main(int argc, char** argv) {
    using namespace velmora;
    Application application{argc, argv, "schemedesignerhost"};
    if (argc < 2) {
        std::cerr << "Usage: schemedesignerhost FOLDER [--read-only] [ID...]\n";
        return 2;
    }
    RegisterSchemeClasses();
    RegisterShapeClasses();
    RegisterControlClasses();
    RegisterIndicatorClasses();
    RegisterTankClasses();
    RegisterRangeClasses();
    RegisterViewClasses();
    RegisterDesignSchemeClasses();
    RegisterStandardPropertyEditors();
    RegisterSchemeComponentProperties();
    bool readOnly = false;
    std::vector<std::int32_t> open;
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--read-only") {
            readOnly = true;
        } else {
            open.push_back(std::stoi(word));
        }
    }
    int code = 0;
    {
        HostProject project{argv[1], readOnly};
        SchemeDesignerHost host{project};
        for (const std::int32_t id : open) host.Open(id);
        host.show();
        code = QApplication::exec();
    }
    FreeSchemeEditorsList();
    return code;
}
