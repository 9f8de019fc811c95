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
#include "desktop/workbench/iec_editor/debug/frames/debug_code_window.h"
#include "desktop/workbench/iec_editor/window/compiler_output.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "desktop/workbench/shell/output_pane.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {

bool TfmCustomIecEditor::QueryStopDebug() {
    if (debugger_ == nullptr) return true;
    if (!ConfirmFmt("Остановить отладку программы \"%s\"?"_cp, program_->GetProgramName())) return false;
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
        std::int32_t maxRows = 0;
        std::vector<TDebugPointRow> rows;
        const bool points = item_ != nullptr && item_->ReadDebugPoints(maxRows, rows);
        if (!debugger->PreparePointTables(points ? maxRows : 0)) {
            throw std::runtime_error{Format("Недостаточно памяти для таблиц точек (%d)"_cp, maxRows)};
        }
        if (points) {
            if (const int error = debugger->CreateRetention(); error != 0) {
                OutputAddFmt(
                    "Ошибка создания буфера DBOPER. Код ошибки %d. %s. Функции чтения/сохранения значений точек будут отключены."_cp,
                    error, FromUtf8(std::strerror(error)));
            }
            for (const std::int32_t pointNo : FillPointTables(debugger->PointTables(), rows, cycleSize_)) {
                OutputAddFmt("Точка с номером %d вне диапазона 1..%d пропущена"_cp, pointNo, maxRows);
            }
        }
        debugger_ = std::move(debugger);
        GetDebugNotifyCenter().AddLink(debugLink_);
        execTimer_->start();
    } catch (...) {
        // The caller reports it: the debug start with its closing box, an attach by its command.
        execTimer_->stop();
        debugger_.reset();
        throw;
    }
}

void TfmCustomIecEditor::DetachDebugger() {
    if (debugger_ == nullptr) return;
    execTimer_->stop();
    // The views let go of the debugger's execution positions before they go.
    BindPages(false);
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
            const TCompileResult result = CompileUnitForDebug(
                program_, image, WithCompilerDumps(item_ != nullptr ? item_->CompilerEvents() : TCompileEvents{}));
            if (result == TCompileResult::Cancelled) {
                OutputAdd("Проверка синтаксиса программы отменена пользователем"_cp);
                outcome = Outcome::Cancelled;
            } else {
                const TCompilerMessageCounts counts = WriteCompilerMessages({});
                OutputAddFmt("Проверка синтаксиса завершена: ошибок %d, предупреждений %d, подсказок %d"_cp,
                             counts.errors, counts.warnings, counts.hints);
                if (result == TCompileResult::Failure || counts.errors > 0) {
                    outcome = Outcome::Errors;
                    OutputShow(false);  // the messages stay
                }
            }
            if (outcome == Outcome::Started) {
                try {
                    AttachDebugger();
                    debugger_->SetImageStamp(program_->ChangeCount());
                    debugger_->LoadProgram(image, program_->GetProgramName(),
                                           item_ != nullptr ? item_->GetProgramNo() : 0);
                    // The views' breakpoint marks go into the entries, and from there become armed breakpoints.
                    BindPages(true);
                    for (TDebuggerItem& unit : debugger_->Units()) {
                        for (const TExecEntry& entry : unit.execInfo.entries) {
                            if (entry.breakpoint && !debugger_->HasBreakpoint(entry.firstAddress))
                                debugger_->AddBreakpoint(entry.firstAddress, true);
                        }
                    }
                    NotifyUnits(this, nullptr, UnitNotifyCode::DebugModeChanged, 1);
                    GetDebugNotifyCenter().Notify(debugger_->NotifyId(), static_cast<int>(DebugNotifyCode::Started), 0);
                    OutputAddFmt("Начата отладка программы \"%s\""_cp, program_->GetProgramName());
                } catch (...) {
                    DetachDebugger();
                    NotifyUnits(this, nullptr, UnitNotifyCode::DebugModeChanged, 0);
                    throw;
                }
            }
        } catch (const EAbort&) {
            // Declined by the user, as a login to the project: nothing unexpected to tell.
            OutputAdd("Отладка программы прервана из-за неожиданной ошибки"_cp);
            outcome = Outcome::Failed;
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
    BindPages(false);
    GetDebugNotifyCenter().Notify(debugger_->NotifyId(), static_cast<int>(DebugNotifyCode::Finished), 0);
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
                // Debug mode is left and the same command builds a new image.
                PostDebugMessage(EditorWindowMessage::RebuildAndContinue, static_cast<std::int32_t>(command));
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

void TfmCustomIecEditor::PostDebugMessage(EditorWindowMessage message, std::int32_t argument) {
    QMetaObject::invokeMethod(
        this,
        [this, message, argument] {
            switch (message) {
                case EditorWindowMessage::RebuildAndContinue: {
                    const auto command = static_cast<DebugStart>(argument);
                    if (command != DebugStart::Run && command != DebugStart::StepIn && command != DebugStart::StepOver)
                        return;
                    if (debugger_ != nullptr) SetLineDebug(false);
                    DebugCommand(command);
                    break;
                }
                case EditorWindowMessage::ShowBreakPointSource:
                    DebugNotification(static_cast<int>(DebugNotifyCode::ShowBreakpoint), std::any{int{argument}});
                    break;
                case EditorWindowMessage::ShowCallStackSource:
                    DebugNotification(static_cast<int>(DebugNotifyCode::ShowCallStackEntry), std::any{int{argument}});
                    break;
                default: break;
            }
        },
        Qt::QueuedConnection);
}

void TfmCustomIecEditor::Stop() {
    if (debugger_ != nullptr) debugger_->Stop();
}

void TfmCustomIecEditor::ExecTimerTimer() {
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

void TfmCustomIecEditor::DebugNotification(int code, const std::any& argument) {
    if (debugger_ == nullptr || debugLinkSuppressed_) return;
    const auto address = [&argument] {
        const auto* const value = std::any_cast<int>(&argument);
        return value != nullptr ? *value : -1;
    };
    switch (static_cast<DebugNotifyCode>(code)) {
        case DebugNotifyCode::Refresh:
            if (TLocalDebugVM* const host = debugger_->Host()) ShowExecPosition(host->GetCP(), true, false);
            break;
        case DebugNotifyCode::BreakpointSet:
        case DebugNotifyCode::BreakpointRemoved: {
            const std::int32_t at = address();
            const bool set = static_cast<DebugNotifyCode>(code) == DebugNotifyCode::BreakpointSet;
            // The mark of an entry's line on its unit's page, when the page is open.
            const auto mark = [this](const TDebuggerItem& unit, const TExecEntry& entry, bool on) {
                const int page = IndexOfPage(program_ != nullptr ? program_->FindUnitById(unit.unitId) : nullptr);
                if (page >= 0) pages_[page]->view->SetBreakpointMark(entry.sourcePos, on);
            };
            if (at < 0) {
                // Every mark goes; the debugger has removed its breakpoints itself.
                if (set) break;
                for (TDebuggerItem& unit : debugger_->Units()) {
                    for (TExecEntry& entry : unit.execInfo.entries) {
                        if (entry.breakpoint) mark(unit, entry, false);
                        entry.breakpoint = false;
                    }
                }
                break;
            }
            if (set && !debugger_->HasBreakpoint(at)) debugger_->AddBreakpoint(at, true);
            if (!set) debugger_->RemoveBreakpoint(at);
            if (TDebuggerItem* const unit = debugger_->FindUnitByAddr(at)) {
                const auto entry = std::ranges::find(unit->execInfo.entries, at, &TExecEntry::firstAddress);
                if (entry != unit->execInfo.entries.end()) {
                    entry->breakpoint = set;
                    if (set) entry->reserved = false;
                    mark(*unit, *entry, set);
                }
            }
            break;
        }
        case DebugNotifyCode::ShowBreakpoint:
        case DebugNotifyCode::ShowCallStackEntry:
        case DebugNotifyCode::ShowCommand: ShowExecPosition(address(), false, true); break;
        case DebugNotifyCode::ValueChanged:
            for (const auto& page : pages_) page->view->RefreshExecValues();
            break;
        case DebugNotifyCode::Restarting:
            debugger_->SetTimeZoneText(item_ != nullptr ? item_->GetTimeZoneRule() : std::string{});
            break;
        default: break;
    }
    UpdateState();
}

void TfmCustomIecEditor::SendDebugNotification(DebugNotifyCode code, std::int32_t address) {
    debugLinkSuppressed_ = true;
    GetDebugNotifyCenter().Notify(debugger_->NotifyId(), static_cast<int>(code), int{address});
    debugLinkSuppressed_ = false;
}

void TfmCustomIecEditor::BindPages(bool bind) {
    for (const auto& page : pages_) {
        if (bind) {
            BindPage(*page);
        } else {
            page->view->SetExecInfo(nullptr);
        }
    }
}

TDebuggerItem* TfmCustomIecEditor::BindPage(EditorPage& page) {
    TDebuggerItem* const unit = debugger_ != nullptr ? debugger_->FindUnitById(page.unit->GetUnitId()) : nullptr;
    if (unit == nullptr) return nullptr;
    page.view->SetExecInfo(&unit->execInfo);
    if (!debugger_->Positioned()) unit->currentIndex = -1;
    return unit;
}

// A page opened while debugging has no marks of its own yet: it shows the breakpoints that the debugger keeps in
// its unit, and its entries carry them, so that a toggle there removes what is shown.
void TfmCustomIecEditor::BindOpenedPage(EditorPage& page) {
    TDebuggerItem* const unit = BindPage(page);
    if (unit == nullptr) return;
    for (TExecEntry& entry : unit->execInfo.entries) {
        if (!debugger_->HasBreakpoint(entry.firstAddress)) continue;
        if (!entry.breakpoint) entry.reserved = false;
        entry.breakpoint = true;
        page.view->SetBreakpointMark(entry.sourcePos, true);
    }
}

void TfmCustomIecEditor::ShowExecPosition(std::int32_t address, bool mark, bool focus) {
    if (debugger_ == nullptr) return;
    TDebuggerItem* const unit = address >= 0 ? debugger_->FindUnitByAddr(address) : nullptr;
    const int entry = unit != nullptr && unit->language != IecLangType::None ? unit->EntryOfAddress(address) : -1;
    const bool found = unit != nullptr && (unit->language == IecLangType::None || entry >= 0);
    TCustomUnitContainer* const shown = found && program_ != nullptr ? program_->FindUnitById(unit->unitId) : nullptr;
    if (shown == nullptr) {
        for (const auto& page : pages_) page->view->ClearExecPosition();
        if (focus && ActiveView() != nullptr) ActiveView()->Focus();
        return;
    }
    const int index = OpenPage(*shown);
    ActivatePage(index, false);
    if (mark && entry >= 0) {
        debugger_->SetExecPosition(&unit->execInfo, entry);
        for (const auto& page : pages_) page->view->SetExecPoints(-1, -1);
        pages_[index]->view->SetExecPoints(entry, -1);
        pages_[index]->view->ShowMessagePlace(ExecEntryAt(unit->execInfo, entry).sourcePos + 1, 1, {});
    } else if (entry >= 0) {
        pages_[index]->view->SetExecPoints(unit->currentIndex, entry);
        pages_[index]->view->ShowMessagePlace(ExecEntryAt(unit->execInfo, entry).sourcePos + 1, 1, {});
    }
    if (focus) pages_[index]->view->Focus();
}

void TfmCustomIecEditor::BreakPointChanged(TExecInfo& info, int entry) {
    if (debugger_ == nullptr || entry < 0 || entry >= static_cast<int>(info.entries.size())) return;
    const TExecEntry& point = info.entries[static_cast<std::size_t>(entry)];
    if (point.breakpoint && !debugger_->HasBreakpoint(point.firstAddress)) {
        debugger_->AddBreakpoint(point.firstAddress, true);
        SendDebugNotification(DebugNotifyCode::BreakpointSet, point.firstAddress);
    } else if (!point.breakpoint && debugger_->HasBreakpoint(point.firstAddress)) {
        debugger_->RemoveBreakpoint(point.firstAddress);
        SendDebugNotification(DebugNotifyCode::BreakpointRemoved, point.firstAddress);
    }
}

}  // namespace velmora
