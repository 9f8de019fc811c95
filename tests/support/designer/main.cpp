// A scheme editor for hand trials: design_demo [FILE] [--read-only] [--template NAME]...
// It opens the scheme text of FILE when there is one, and saves it there on Ctrl+S.
#include <QApplication>
#include <QShortcut>
#include <fstream>
#include <iostream>
#include <sstream>

#include "desktop/common/messages/message_boxes.h"
#include "platform/os/cp1251.h"
#include "platform/ui/application.h"
#include "tests/support/designer/designer_host.h"

int main(int argc, char** argv) {
    using namespace velmora;
    Application application{argc, argv, "design_demo"};
    DesignerHost host;
    std::string file;
    bool readOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--read-only") {
            readOnly = true;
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
    host.SetReadOnly(readOnly);
    auto* const save = new QShortcut{QKeySequence{Qt::CTRL | Qt::Key_S}, &host};
    save->setContext(Qt::WindowShortcut);
    QObject::connect(save, &QShortcut::activated, &host, [&] {
        if (file.empty()) return;
        std::ofstream out{file, std::ios::binary | std::ios::trunc};
        out << host.Text();
        if (!out) ShowErrorMsg("Не удается сохранить схему"_cp);
    });
    host.setWindowTitle("design_demo");
    host.show();
    return application.exec();
}
