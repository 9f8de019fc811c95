// The column layouts of the debugger's grids, kept with the main window's settings under the panels' names.
#pragma once

namespace velmora {

class TCustomIniFile;
class TfrDebugService;
class TfrDebugVars;

// Either panel may be missing; its grids are then left out.
void LoadDebugGridLayouts(const TCustomIniFile& settings, TfrDebugVars* vars, TfrDebugService* service);
void SaveDebugGridLayouts(TCustomIniFile& settings, TfrDebugVars* vars, TfrDebugService* service);
// Both of the main window's panels, at its load and save.
void RegisterDebugGridLayouts();

}  // namespace velmora
