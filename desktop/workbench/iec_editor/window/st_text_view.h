// The Structured Text control as the editor window's text page: TIecSyntaxMemo on a control host, with its undo
// steps in the page's journal. InstallStTextView registers it as the window's text view.
#pragma once

namespace velmora {

void InstallStTextView();

}  // namespace velmora
