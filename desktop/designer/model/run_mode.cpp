#include "desktop/designer/model/run_mode.h"

#include "platform/os/cp1251.h"

namespace velmora {
namespace {

struct ModeBytes {
    TRunMode mode = TRunMode::Design;
    std::uint8_t themeMode = 0;
    bool themeSwitch = false;
};

ModeBytes& Bytes() {
    static ModeBytes bytes;
    return bytes;
}

}  // namespace

bool IsDesignTime() {
    return Bytes().mode == TRunMode::Design;
}

bool IsRunTime() {
    return Bytes().mode == TRunMode::Run;
}

std::uint8_t GetThemeMode() {
    return Bytes().themeMode;
}

bool GetThemeSwitch() {
    return Bytes().themeSwitch;
}

void SetRunMode(TRunMode mode) {
    Bytes().mode = mode;
}

void SetThemeMode(std::uint8_t mode) {
    Bytes().themeMode = mode;
}

void SetThemeSwitch(bool on) {
    Bytes().themeSwitch = on;
}

std::string GetSchemeVarFileFilter() {
    return std::string{"Файлы переменных (*.svf)|*.svf"_cp} + "|" + "Все файлы (*.*)|*.*"_cp;
}

}  // namespace velmora
