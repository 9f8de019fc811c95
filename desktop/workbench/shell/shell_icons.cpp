#include "desktop/workbench/shell/shell_icons.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "platform/controls/services/desktop_services.h"
#include "platform/os/bytes.h"
#include "platform/os/embedded_file.h"
#include "platform/ui/qt_values.h"

namespace velmora {

std::span<const EmbeddedFile> ShellIcons();

namespace {

constexpr int kSide = 16;

// The image list, by index.
constexpr std::pair<int, std::string_view> kToolbarImages[] = {
    {0, "config_check"},
    {1, "config_apply"},
    {2, "compile"},
    {3, "compile_all"},
    {4, "syntax_check"},
    {kUserStatusIcon, "user"},
    {kRefreshStatusIcon, "refresh"},
    {16, "file_new"},
    {17, "file_open"},
    {18, "file_save"},
    {19, "file_save_all"},
    {20, "cut"},
    {21, "copy"},
    {22, "paste"},
    {23, "undo"},
    {24, "delete"},
    {25, "properties"},
    {26, "debug_run"},
    {27, "debug_stop"},
    {28, "debug_line"},
    {29, "step_in"},
    {30, "step_over"},
    {31, "align_left"},
    {32, "align_hcenter"},
    {33, "align_right"},
    {34, "align_top"},
    {35, "align_vcenter"},
    {36, "align_bottom"},
    {37, "same_height"},
    {38, "same_width"},
    {39, "same_size"},
    {40, "space_horz"},
    {41, "space_vert"},
    {42, "align_to_grid"},
    {43, "size_to_grid"},
    {44, "bring_to_front"},
    {kOtherUsersStatusIcon, "users"},
    {46, "send_to_back"},
    {47, "rotate_right"},
    {48, "rotate_left"},
    {49, "flip_vert"},
    {50, "flip_horz"},
};

// The actions of the six tool bars, by the names they are placed under.
constexpr std::pair<std::string_view, int> kActionImages[] = {
    {"ConfigCheck1", 0},
    {"ConfigApply1", 1},
    {"IecCompile1", 2},
    {"IecCompileAll1", 3},
    {"IecSyntaxCheck1", 4},
    {"FileNew1", 16},
    {"FileOpen1", 17},
    {"FileSave1", 18},
    {"FileSaveAll1", 19},
    {"EditCut1", 20},
    {"EditCopy1", 21},
    {"EditPaste1", 22},
    {"EditUndo1", 23},
    {"EditDelete1", 24},
    {"EditProperties1", 25},
    {"IecDebugRun1", 26},
    {"IecDebugStop1", 27},
    {"IecDebugLine1", 28},
    {"IecDebugStepIn1", 29},
    {"IecDebugStepOver1", 30},
    {"VisualAlignLeftAction1", 31},
    {"VisualAlignHorzCenterAction1", 32},
    {"VisualAlignRightAction1", 33},
    {"VisualAlignTopAction1", 34},
    {"VisualAlignVertCenterAction1", 35},
    {"VisualAlignBottomAction1", 36},
    {"VisualSameHeightAction1", 37},
    {"VisualSameWidthAction1", 38},
    {"VisualSameSizeAction1", 39},
    {"IecHorzSpacing1", 40},
    {"IecVertSpacing1", 41},
    {"VisualAlignToGridAction1", 42},
    {"VisualSizeToGridAction1", 43},
    {"VisualBringToFrontAction1", 44},
    {"VisualSendToBackAction1", 46},
    {"RotateObjectClockWise", 47},
    {"RotateObjectCounterClockWise", 48},
    {"FlipObjectVert", 49},
    {"FlipObjectHorz", 50},
};

std::string_view ImageName(int index) {
    const auto* const found = std::ranges::find(kToolbarImages, index, &std::pair<int, std::string_view>::first);
    return found != std::end(kToolbarImages) ? found->second : std::string_view{};
}

}  // namespace

QPixmap ToolbarImage(int index) {
    return ShellPicture(ImageName(index));
}

int ToolbarImageIndex(std::string_view actionName) {
    const auto* const found = std::ranges::find(kActionImages, actionName, &std::pair<std::string_view, int>::first);
    return found != std::end(kActionImages) ? found->second : -1;
}

QPixmap ShellPicture(std::string_view name) {
    IGraphicsService* const graphics = Graphics();
    if (name.empty() || graphics == nullptr) return {};
    const std::string path = "icons/" + std::string{name} + ".svg";
    for (const EmbeddedFile& file : ShellIcons()) {
        if (file.name == path) {
            return QPixmap::fromImage(ToQt(graphics->DecodeImage(AsBytes(file.contents), TSize{kSide, kSide})));
        }
    }
    return {};
}

}  // namespace velmora
