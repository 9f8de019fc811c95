// A scheme editor for hand trials: design_demo [FILE] [--read-only] [--template NAME]... [--sample]
// It opens the scheme text of FILE when there is one, and saves it there on Ctrl+S.
#include <QApplication>
#include <QShortcut>
#include <fstream>
#include <iostream>
#include <sstream>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/mimic/actions/exec_items.h"
#include "desktop/mimic/controls/buttons.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/elements/input_field.h"
#include "desktop/mimic/shapes/panel.h"
#include "platform/os/cp1251.h"
#include "platform/ui/application.h"
#include "tests/support/designer/designer_host.h"

namespace velmora {
namespace {

// A panel holding a button whose menu is one of the scheme's and whose action sends what an edit beside the panel
// holds: the references that a copy must keep.
void AddSample(TScheme& scheme) {
    auto* const menu = New<TMsContextMenu>(&scheme);
    menu->SetName("ContextMenu1");
    menu->SetDesignPosition({400, 300});
    auto* const edit = New<TMsEdit>(&scheme);
    edit->SetName("Edit1");
    edit->SetParent(&scheme);
    edit->SetOrigRect({300, 40, 380, 60});
    auto* const panel = New<TMsPanel>(&scheme);
    panel->SetName("Panel1");
    panel->SetParent(&scheme);
    panel->SetOrigRect({40, 40, 200, 120});
    auto* const button = New<TMsButton>(&scheme);
    button->SetName("Button1");
    button->SetParent(panel);
    button->SetOrigRect({20, 20, 120, 50});
    button->SetContextMenu(menu);
    TVelCustomEventExecutor& click = button->GetClickEvent();
    auto& send = static_cast<TVelSendValueExecItem&>(click.GetAction(click.AddAction(TActionType::atSendValue)));
    send.SetSrcKind(TSchemeDataSourceKind::skEdit);
    send.SetSrcEdit(edit);
    send.SetDstPointId(1);
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    using namespace velmora;
    Application application{argc, argv, "design_demo"};
    DesignerHost host;
    std::string file;
    bool readOnly = false;
    bool sample = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--read-only") {
            readOnly = true;
        } else if (word == "--sample") {
            sample = true;
        } else if (word == "--template" && i + 1 < argc) {
            host.templateNames.insert(argv[++i]);
        } else {
            file = word;
        }
    }
    if (!file.empty()) {
        std::ifstream in{file, std::ios::binary};
        std::stringstream text;
        text << in.rdbuf();
        if (in) host.Load(text.str());
    }
    if (sample) {
        AddSample(host.Scheme());
        host.Designer().CreateComponentContainers();
    }
    host.SetReadOnly(readOnly);
    auto* const save = new QShortcut{QKeySequence{Qt::CTRL | Qt::Key_S}, &host};
    save->setContext(Qt::WindowShortcut);
    QObject::connect(save, &QShortcut::activated, &host, [&] {
        if (file.empty()) return;
        // Opening a scheme read-only is the window's state, not the scheme's.
        host.Scheme().SetReadOnly(false);
        const std::string text = host.Text();
        host.Scheme().SetReadOnly(readOnly);
        std::ofstream out{file, std::ios::binary | std::ios::trunc};
        out << text;
        if (!out) ShowErrorMsg("Не удается сохранить схему"_cp);
    });
    host.setWindowTitle("design_demo");
    host.show();
    return application.exec();
}
