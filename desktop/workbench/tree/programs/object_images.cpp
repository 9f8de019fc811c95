// The pictures of the program, scheme and folder lists and their items, from the tree's own icon files.
#include <span>
#include <string>
#include <utility>

#include "desktop/workbench/tree/programs/program_items.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/os/embedded_file.h"

namespace velmora {

std::span<const EmbeddedFile> ProjectTreeIconFiles();

void RegisterObjectImages() {
    static bool registered = false;
    if (std::exchange(registered, true)) return;
    // 18: a list inside a folder or a node; 29, 58: templates; 54, 55: programs; 56, 57: schemes; 15: other objects.
    constexpr std::pair<int, std::string_view> kImages[] = {
        {18, "object_list"}, {15, "object_list"}, {29, "scheme_template"}, {54, "program_list"},
        {55, "program"},     {56, "scheme_list"}, {57, "scheme"},          {58, "scheme_template"},
    };
    for (const auto& [index, name] : kImages) {
        for (const EmbeddedFile& file : ProjectTreeIconFiles()) {
            if (file.name == "icons/" + std::string{name} + ".svg")
                RegisterTreeImage(index, std::string{file.contents});
        }
    }
}

}  // namespace velmora
