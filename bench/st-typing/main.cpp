// Typing into the Structured Text view: one character on the first line of a long text, with the repaint it causes,
// must take less than a frame and no more than twice as long as on a short text, so no key costs the length of the
// whole text.
#include <string>

#include "bench/support/report.h"
#include "desktop/iec/model/language_model.h"
#include "desktop/workbench/iec_editor/window/st_view/iec_syntax_memo.h"
#include "platform/base/format.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

constexpr int kLongText = 10000;
constexpr int kShortText = 100;
constexpr int kKeys = 200;
constexpr bench::Seconds kFrame{0.016};

// A program of comments, declarations and statements, as a real one mixes them.
std::string ProgramText(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        switch (i % 5) {
            case 0: text += Format("(* step %d of the sequence *)\r\n", i); break;
            case 1: text += Format("IF Level%d > 55.0 THEN  // high\r\n", i); break;
            case 2: text += Format("  Pump%d := TRUE; Msg := 'on (* %d *)';\r\n", i, i); break;
            case 3: text += "ELSE\r\n"; break;
            default: text += Format("  Pump%d := FALSE; END_IF;\r\n", i - 3);
        }
    }
    return text;
}

bench::Seconds TypingTime(UiTestBed& bed, int lines) {
    TIecSyntaxMemo& view = *New<TIecSyntaxMemo>(nullptr);
    view.SetBounds({0, 0, 900, 700});
    view.ApplyColors();
    view.FillWordList();
    view.AssignText(ProgramText(lines));
    bed.Show(view);
    view.SetFocus();
    view.SetCaretCol(6);
    UiTestBed::ProcessEvents();
    return bench::MedianTime(kKeys, [&] {
        UiTestBed::TypeText("x");
        UiTestBed::ProcessEvents();
    });
}

}  // namespace
}  // namespace velmora

int main() {
    using namespace velmora;
    InitLanguageModel();
    UiTestBed bed;
    const bench::Seconds shortText = TypingTime(bed, kShortText);
    const bench::Seconds longText = TypingTime(bed, kLongText);
    bench::Report report;
    report.AtMost("a key on line 1 of 10,000 lines, repainted", longText, kFrame);
    report.Ratio("the same against 100 lines", longText, "100 lines", shortText, 2.0);
    return report.ExitCode();
}
