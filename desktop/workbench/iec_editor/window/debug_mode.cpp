// The window's debug mode: the debug image of its program on an in-process debugger, the work cycle on the window's
// timer, and the run, step and stop commands.

#include <QApplication>
#include <QMetaObject>
#include <QTimer>
#include <cstring>

#include "desktop/common/forms/screen_cursor.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/iec/compiler/compile.h"
#include "desktop/iec/model/editing/notifications.h"
#include "desktop/workbench/iec_editor/window/compiler_output.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "desktop/workbench/shell/output_pane.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {

bool TfmCustomIecEditor::QueryStopDebug() {
    if (debugger_ == nullptr) return true;
    if (AskYesNoCancelFmt("Остановить отладку программы \"%s\"?"_cp, program_->GetProgramName()) != TModalResult::mrYes)
        return false;
    SetLineDebug(false);
    return true;
}

bool TfmCustomIecEditor::CanStop() {
    return debugger_ != nullptr && debugger_->State() == TDebuggerState::Running;
}

bool TfmCustomIecEditor::CanContinue() const {
    if (debugger_ == nullptr) return false;
    const TDebuggerState state = debugger_->State();
    return state >= TDebuggerState::Paused && state <= TDebuggerState::AtBreakpoint;
}

void TfmCustomIecEditor::SetCycleSize(std::int32_t size) {
    if (size <= 0) return;
    cycleSize_ = size;
    execTimer_->setInterval(size);
    if (debugger_ != nullptr) {
        debugger_->SetCycleSizeValue(size);
        debugger_->SetCycleSize(size);
    }
    UpdateState();
}

void TfmCustomIecEditor::SetCycleLimit(std::int32_t limit) {
    if (limit < 0) return;
    cycleLimit_ = limit;
    if (debugger_ != nullptr) debugger_->SetCycleLimit(limit);
    UpdateState();
}

void TfmCustomIecEditor::SetLineDebug(bool value) {
    if (value) {
        EnterDebugMode();
    } else if (debugger_ != nullptr) {
        LeaveDebugMode();
    }
}

void TfmCustomIecEditor::SetDebuggerAttached(bool value) {
    value ? AttachDebugger() : DetachDebugger();
    UpdateState();
}

void TfmCustomIecEditor::AttachDebugger() {
    if (debugger_ != nullptr) return;
    try {
        auto debugger = std::make_unique<TDebugger>();
        debugger->SetNotifyId(GetDebugNotifyCenter().NewLinkId());
        debugger->SetCycleLimit(cycleLimit_);
        debugger->SetCycleSizeValue(cycleSize_);
        debugger->SetWarningHandler([](const std::string& text) { ShowWarningMsg(text); });
        debugger->SetBusyHandler([](bool busy) {
            busy ? QApplication::setOverrideCursor(Qt::BusyCursor) : QApplication::restoreOverrideCursor();
        });
        debugLink_.channel = debugger->NotifyId();
        // The project's points come with the program item; a window without one debugs without points.
        if (!debugger->PreparePointTables(0)) throw std::runtime_error{"point tables"};
        if (debugger->PointTables().Count() > 1) {
            if (const int error = debugger->CreateRetention(); error != 0) {
                OutputAddFmt(
                    "Ошибка создания буфера DBOPER. Код ошибки %d. %s. Функции чтения/сохранения значений точек будут отключены."_cp,
                    error, FromUtf8(std::strerror(error)));
            }
        }
        debugger_ = std::move(debugger);
        GetDebugNotifyCenter().AddLink(debugLink_);
        execTimer_->start();
    } catch (const std::exception&) {
        execTimer_->stop();
        debugger_.reset();
    }
}

void TfmCustomIecEditor::DetachDebugger() {
    if (debugger_ == nullptr) return;
    execTimer_->stop();
    GetDebugNotifyCenter().RemoveLink(debugLink_);
    debugger_.reset();
}

void TfmCustomIecEditor::EnterDebugMode() {
    if (program_ == nullptr) {
        AppMessageBox("Не найдена программа компиляции"_cp, {}, TMessageIcon::None, {TModalResult::mrOk});
        return;
    }
    enum class Outcome { Started, Errors, Cancelled, Failed } outcome = Outcome::Started;
    {
        const auto busy = SetScreenCursor(Qt::WaitCursor);
        OutputClear();
        OutputAddFmt("Проверка синтаксиса программы \"%s\"..."_cp, program_->GetProgramName());
        try {
            FlushViews();
            Bytes image;
            const TCompileResult result =
                CompileUnitForDebug(program_, image, item_ != nullptr ? item_->CompilerEvents() : TCompileEvents{});
            if (result == TCompileResult::Cancelled) {
                OutputAdd("Проверка синтаксиса программы отменена пользователем"_cp);
                outcome = Outcome::Cancelled;
            } else {
                const TCompilerMessageCounts counts = WriteCompilerMessages({});
                OutputAddFmt("Проверка синтаксиса завершена: ошибок %d, предупреждений %d, подсказок %d"_cp,
                             counts.errors, counts.warnings, counts.hints);
                if (result == TCompileResult::Failure || counts.errors > 0) {
                    outcome = Outcome::Errors;
                    OutputShow(true);
                }
            }
            if (outcome == Outcome::Started) {
                try {
                    AttachDebugger();
                    if (debugger_ == nullptr) throw std::runtime_error{"Ошибка инициализации виртуальной машины"_cp};
                    debugger_->SetImageStamp(program_->ChangeCount());
                    debugger_->LoadProgram(image, program_->GetProgramName(), 0);
                    // The breakpoint marks of the views become armed breakpoints.
                    for (const auto& page : pages_) {
                        TDebuggerItem* const unit = debugger_->FindUnitById(page->unit->GetUnitId());
                        if (unit == nullptr) continue;
                        for (const TExecEntry& entry : unit->execInfo.entries) {
                            if (entry.breakpoint && !debugger_->HasBreakpoint(entry.firstAddress))
                                debugger_->AddBreakpoint(entry.firstAddress, true);
                        }
                    }
                    NotifyUnits(this, nullptr, UnitNotifyCode::DebugModeChanged, 1);
                    GetDebugNotifyCenter().Notify(debugger_->NotifyId(), static_cast<int>(TDebugNotifyCode::Started),
                                                  0);
                    OutputAddFmt("Начата отладка программы \"%s\""_cp, program_->GetProgramName());
                } catch (...) {
                    DetachDebugger();
                    NotifyUnits(this, nullptr, UnitNotifyCode::DebugModeChanged, 0);
                    throw;
                }
            }
        } catch (const std::exception& error) {
            OutputAddFmt("Неожиданная ошибка: %s"_cp, ReplaceLineBreaks(error.what()));
            OutputAdd("Отладка программы прервана из-за неожиданной ошибки"_cp);
            outcome = Outcome::Failed;
        }
    }
    switch (outcome) {
        case Outcome::Errors: ShowWarningMsg("Обнаружены ошибки. Отладка программы невозможна"_cp); break;
        case Outcome::Cancelled: ShowInfoMsg("Отладка программы отменена пользователем"_cp); break;
        case Outcome::Failed: ShowErrorMsg("Отладка программы прервана из-за неожиданной ошибки"_cp); break;
        case Outcome::Started: break;
    }
    UpdateState();
}

void TfmCustomIecEditor::LeaveDebugMode() {
    OutputAddFmt("Завершена отладка программы \"%s\""_cp, program_ != nullptr ? program_->GetProgramName() : "");
    GetDebugNotifyCenter().Notify(debugger_->NotifyId(), static_cast<int>(TDebugNotifyCode::Finished), 0);
    DetachDebugger();
    NotifyUnits(this, nullptr, UnitNotifyCode::DebugModeChanged, 0);
    UpdateState();
}

void TfmCustomIecEditor::DebugCommand(DebugStart command) {
    if (debugger_ == nullptr) {
        SetLineDebug(true);
        if (debugger_ == nullptr) return;
    }
    const auto go = [this, command] {
        switch (command) {
            case DebugStart::Run: debugger_->Run(); break;
            case DebugStart::StepIn: debugger_->StepInLine(); break;
            case DebugStart::StepOver: debugger_->StepOverLine(); break;
        }
    };
    if (debugger_->ImageStamp() == program_->ChangeCount()) {
        go();
    } else {
        switch (AskYesNoCancelFmt("Программа \"%s\" была изменена. Построить исполняемый код заново?"_cp,
                                  program_->GetProgramName())) {
            case TModalResult::mrYes:
                // Message 1044: debug mode is left and the same command builds a new image.
                QMetaObject::invokeMethod(
                    this,
                    [this, command] {
                        if (debugger_ != nullptr) SetLineDebug(false);
                        DebugCommand(command);
                    },
                    Qt::QueuedConnection);
                break;
            case TModalResult::mrNo:
                debugger_->SetImageStamp(program_->ChangeCount());
                go();
                break;
            default: debugger_->SetState(TDebuggerState::Paused); break;
        }
    }
    UpdateState();
}

void TfmCustomIecEditor::Stop() {
    if (debugger_ != nullptr) debugger_->Stop();
}

void TfmCustomIecEditor::ExecTimerTick() {
    execTimer_->stop();
    if (debugger_ != nullptr) {
        try {
            if (debugger_->State() == TDebuggerState::Running) {
                debugger_->Run();
            } else if (debugger_->State() == TDebuggerState::StopRequested) {
                debugger_->SetState(TDebuggerState::Paused);
                UpdateState();
            }
        } catch (const std::exception& error) {
            ShowErrorMsg(error.what());
        }
    }
    if (debugger_ != nullptr) execTimer_->start();
}

void TfmCustomIecEditor::DebugNotification(int code, const std::any& /*argument*/) {
    if (debugger_ == nullptr || debugLinkSuppressed_) return;
    switch (static_cast<TDebugNotifyCode>(code)) {
        case TDebugNotifyCode::Restarting: debugger_->SetTimeZoneText({}); break;
        default: break;
    }
    UpdateState();
}

}  // namespace velmora
