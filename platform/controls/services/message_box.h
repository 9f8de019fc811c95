// The one way to a message box, so that code without Qt can ask and tests can answer.
// Until a handler is installed the text goes to standard error, and the answer is the refusing one.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velmora {

enum class TMessageIcon { None, Information, Warning, Error, Question };
enum class TModalResult {
    mrNone,
    mrOk,
    mrCancel,
    mrAbort,
    mrRetry,
    mrIgnore,
    mrYes,
    mrNo,
    mrAll,
    mrNoToAll,
    mrYesToAll
};

struct TMessageBox {
    std::string text;
    TMessageIcon icon = TMessageIcon::Information;
    std::vector<TModalResult> buttons{TModalResult::mrOk};
    TModalResult defaultButton = TModalResult::mrNone;  // the first, unless named
    std::string caption{};                              // the application's title, unless given

    // What closing the box without a choice means: Cancel, else No, else the last button.
    TModalResult Refusal() const;
};

TModalResult ShowMessageBox(TMessageBox box);

using TMessageBoxHandler = std::function<TModalResult(const TMessageBox&)>;
// Returns the one before.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);

const std::string& ApplicationTitle();
void SetApplicationTitle(std::string title);

}  // namespace velmora
