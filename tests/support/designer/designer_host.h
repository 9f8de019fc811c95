// A window like the scheme editor's, for tests, hand trials and benchmarks: a scheme of standard elements in a
// design scroll box, a palette row, and the object inspector, with the designer's events answered as the scheme
// editor answers them (clipboard, refusals, context menus, zoom, palette insertion).
//
//     DesignerHost host;
//     host.Load(text);
//     host.show();
#pragma once

#include <QWidget>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "desktop/designer/base/element_palette.h"
#include "desktop/designer/editor/designer.h"
#include "desktop/designer/elements/element_roots.h"
#include "desktop/designer/inspector/object_inspector.h"
#include "desktop/mimic/scheme/scheme.h"

class QToolBar;
class QToolButton;

namespace velmora {

class ControlHost;

class DesignerHost : public QWidget {
public:
    explicit DesignerHost(QWidget* parent = nullptr);
    ~DesignerHost() override;

    TScheme& Scheme() { return *scheme_; }
    TVelDesigner& Designer() { return designer_; }
    TVelObjectInspector& Inspector() { return *inspector_; }
    TDesignScrollBox& ScrollBox() { return *box_; }
    QWidget& PaletteRow();
    // The palette's items, by element class name.
    TElementItem* PaletteItem(std::string_view className);

    // Replaces the scheme; an empty text gives an empty one.
    void Load(std::string_view text);
    std::string Text();
    void SetReadOnly(bool readOnly);
    // Elements of these names belong to the template: deleting them is refused.
    std::set<std::string, CaselessLess> templateNames;

    // Picks the item, as a click on the palette does: the next press on the scheme draws it.
    void Pick(TElementItem* item);
    // Inserts the item at the scheme point shown at the top left corner, as a double click on the palette does.
    void InsertAtVisibleTopLeft(TElementItem& item);
    void Zoom(int step);  // +1 in, -1 out, 0 back to 100%

private:
    void Connect();
    void Attach();
    void BuildPalette();

    TElements palette_;
    Owned<TDesignScrollBox> box_;
    Owned<TScheme> scheme_;
    TVelDesigner designer_;
    ControlHost* surfaceHost_ = nullptr;
    QToolBar* paletteRow_ = nullptr;
    TVelObjectInspector* inspector_ = nullptr;
    std::vector<QToolButton*> buttons_;
    std::filesystem::path undoFile_;
};

}  // namespace velmora
