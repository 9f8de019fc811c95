// The process-wide settings that the program editors share: colours, the making of new names, file filters.
// The workbench loads and saves them; the main thread owns them.
#pragma once

#include <string>

#include "desktop/iec/model/language/enumerations.h"
#include "platform/components/values/font.h"

namespace velmora {

class TCustomIniFile;

struct TStColors {
    TColor plainText = clWindowText;
    TColor comment = clGreen;
    TColor keyword = clBlue;
    TColor embeddedUnit = clPurple;
    TColor embeddedConst = clTeal;
    TColor symbol = clBlack;
    TColor string = clMaroon;
    TColor boolean = clBlue;
    TColor integer = clWindowText;
    TColor unsignedInteger = clWindowText;
    TColor real = clWindowText;
    TColor time = clWindowText;
    TColor breakpointBackground = clRed;
    TColor breakpointText = clWhite;
    TColor disabledBreakpointBackground = clGray;
    TColor executionPointBackground = clYellow;
    TColor executionPointText = clBlack;
    TColor selectionBackground = clHighlight;
    TColor selectionText = clHighlightText;
};

struct TFbdColors {
    static TColor Pale(TColor color);

    TColor standardUnit = Pale(clYellow);
    TColor standardFrame = clBlack;
    TColor hostUnit = Pale(clGreen);
    TColor hostFrame = clBlack;
    TColor userUnit = Pale(TColor{0x503113});
    TColor userFrame = clBlack;
    TColor externalUnit = Pale(clBlack);
    TColor externalFrame = clBlack;
    TColor unknownVar = Pale(clWhite);
    TColor embeddedVar = Pale(clTeal);
    TColor libraryVar = Pale(clBlue);
    TColor globalVar = Pale(clFuchsia);
    TColor localVar = Pale(clBlack);
    TColor inVar = Pale(clBlack);
    TColor outVar = Pale(clBlack);
};

TStColors& StColors();
TFbdColors& FbdColors();

// Languages other than Structured Text and FBD have no colours. A colour that is not stored stays as it is.
void LoadSyntaxColors(IecLangType language, const TCustomIniFile& settings);
void SaveSyntaxColors(IecLangType language, TCustomIniFile& settings);
std::string GetSyntaxColorsKey(IecLangType language);

void SetUnitFaceFont(TFont& font);

// Each prefix stands in for a base text that is empty or does not begin with a letter.
struct TNameSettings {
    int NewNameIndex = 2;
    std::string NewNameSeparator = "_";
    std::string FirstCharGlobal = "G";
    std::string FirstCharLocal = "L";
    std::string FirstCharIn = "I";
    std::string FirstCharOut = "O";
    std::string FirstCharVar = "V";
    std::string FirstCharConst = "C";
    std::string FirstCharType = "T";
    std::string FirstCharEnum = "E";
    std::string FirstCharUnit = "U";

    void Load(const TCustomIniFile& settings);
    void Save(TCustomIniFile& settings) const;
};
TNameSettings& NameSettings();

std::string GetProgramFileFilter();
std::string GetBlockFileFilter();
std::string GetFunctionFileFilter();
std::string GetConstFileFilter();
std::string GetTypeFileFilter();
std::string GetVarFileFilter();

// At least five digits.
std::string CodeAddrToStr(int address);

}  // namespace velmora
