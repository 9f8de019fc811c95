#include "desktop/operatorview/scheme_container.h"

#include <QApplication>

#include "core/text/printf.h"
#include "desktop/operatorview/journal.h"
#include "desktop/operatorview/main_window.h"
#include "desktop/operatorview/media_bridge.h"
#include "desktop/operatorview/scheme_frame.h"
#include "desktop/operatorview/scheme_window.h"
#include "desktop/operatorview/station.h"
#include "platform/base/exception_handler.h"
#include "platform/base/format.h"
#include "platform/base/guid.h"
#include "platform/components/class_builder.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/os/cp1251.h"
#include "platform/ui/application.h"

namespace velmora {
namespace {

constexpr int kFlashCount = 3;

struct UpdateTexts {
    const char* added;
    const char* updated;
    const char* removed;
};

const UpdateTexts kSchemeUpdateTexts{
    "Добавлен код мнемосхемы \"%s\" (номер %d)\n"_cp,
    "Обновлен код мнемосхемы \"%s\" (номер %d)\n"_cp,
    "Удален код мнемосхемы \"%s\" (номер %d)\n"_cp,
};

const UpdateTexts kTemplateUpdateTexts{
    "Добавлен код шаблона \"%s\" (номер %d)\n"_cp,
    "Обновлен код шаблона \"%s\" (номер %d)\n"_cp,
    "Удален код шаблона \"%s\" (номер %d)\n"_cp,
};

const UpdateTexts& TextsOf(const TMsFrame& frame) {
    return frame.IsTemplate() ? kTemplateUpdateTexts : kSchemeUpdateTexts;
}

void Journal(int level, const char* format, const TMsFrame& frame) {
    Journal(level, RuntimeFormat{format}, frame.row.schemeName.View(), frame.row.schemeNo);
}

bool Hosts(const TMsTemplateForm& window, std::int32_t schemeId, std::string_view callParams, std::string_view key,
           std::string_view caption) {
    const TMsFrame* const frame = window.Frame();
    return frame != nullptr && frame->row.schemeId == schemeId && frame->callParams == callParams &&
           frame->key == key && (caption.empty() || frame->GetCaption() == caption);
}

void Flash(TMsTemplateForm& window) {
    for (int i = 0; i < kFlashCount; ++i) QApplication::alert(&window, 0);
}

}  // namespace

VELMORA_DESCRIBE(TMsContainer) {}

void TMsContainer::Init() {
    holder_ = std::make_unique<QWidget>();
    holder_->setAttribute(Qt::WA_DontShowOnScreen);
    flashTimer_ = std::make_unique<QTimer>();
    flashTimer_->setInterval(kFlashInterval);
    Connect(flashTimer_.get(), &QTimer::timeout, holder_.get(), [this] { FlashTimerTimer(); });
    flashTimer_->start();
}

void TMsContainer::Done() {
    flashTimer_.reset();
    DestroyComponents();
    holder_.reset();
}

QWidget& TMsContainer::Holder() {
    return *holder_;
}

int TMsContainer::ForEachFrame(const std::function<bool(TMsFrame&)>& visit) const {
    const TComponentList frames = Components();
    int visited = 0;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        auto* const frame = dynamic_cast<TMsFrame*>(*it);
        if (frame == nullptr || frame->Released()) continue;
        ++visited;
        bool more = true;
        RunHandlingExceptions([&] { more = visit(*frame); });
        if (!more) break;
    }
    return visited;
}

void TMsContainer::RemoveStaleFrames() {
    const auto rows = Station().Tables().schemes;
    ForEachFrame([&](TMsFrame& frame) {
        if (frame.requestFrame) return true;
        const SchemeRecord* const row = RowAt(rows, frame.row.schemeNo);
        if (row == nullptr || row->schemeNo == 0 || row->schemeId != frame.row.schemeId) {
            Journal(kJournalInfo, TextsOf(frame).removed, frame);
            frame.ReleaseFrame();
        } else if (row->flags.Has(SchemeFlags::Disabled)) {
            Journal(kJournalInfo, "Предупреждение: мнемосхема \"%s\" (номер %d) отключена\n"_cp,
                    frame.row.schemeName.View(), frame.row.schemeNo);
            frame.ReleaseFrame();
        }
        return true;
    });
    // Pop-ups of a scheme that has gone go with it.
    ForEachFrame([&](TMsFrame& frame) {
        if (frame.requestFrame && FindSchemeFrame(frame.row.schemeId) == nullptr) frame.ReleaseFrame();
        return true;
    });
}

void TMsContainer::UpdateSchemeFrame(const SchemeRecord& row, std::string_view source, bool hasSource) {
    const auto update = [&](TMsFrame& frame) {
        ++frame.loadCounter;
        if (row.idno == frame.row.idno) return;
        if (row.idblob != frame.row.idblob) {
            frame.SetSource(hasSource ? source : std::string_view{});
            if (frame.IsTemplate() && frame.row.schemeNo != 0) {
                const std::int32_t previousNo = frame.row.schemeNo;
                ForEachFrame([&](TMsFrame& user) {
                    if (user.row.templateNo == previousNo && &user != &frame) user.DestroyScheme();
                    return true;
                });
            }
        }
        frame.row = row;
        Journal(kJournalInfo, frame.loadCounter == 1 ? TextsOf(frame).added : TextsOf(frame).updated, frame);
    };
    int found = 0;
    ForEachFrame([&](TMsFrame& frame) {
        if (frame.row.schemeId == row.schemeId && !frame.requestFrame) {
            ++found;
            update(frame);
        }
        return true;
    });
    // The pop-ups of the scheme take a new source too.
    ForEachFrame([&](TMsFrame& frame) {
        if (frame.requestFrame && frame.row.schemeId == row.schemeId && row.idblob != frame.row.idblob) {
            frame.SetSource(hasSource ? source : std::string_view{});
            frame.row = row;
        }
        return true;
    });
    if (found > 0) return;
    TMsFrame* const frame = New<TMsFrame>(this);
    RunHandlingExceptions([&] {
        frame->SetName(StrPrintf("MsFrame_%08X", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(frame))));
    });
    // A new frame starts from an empty copy, so that the first update always takes the row and the source.
    frame->row.idno = row.idno - 1;
    frame->row.idblob = row.idblob - 1;
    frame->row.schemeType = row.schemeType;
    RunHandlingExceptions([&] { update(*frame); });
}

TMsFrame* TMsContainer::FindFrame(const std::function<bool(const TMsFrame&)>& wanted) const {
    TMsFrame* found = nullptr;
    ForEachFrame([&](TMsFrame& frame) {
        if (!wanted(frame)) return true;
        found = &frame;
        return false;
    });
    return found;
}

TMsFrame* TMsContainer::FindSchemeFrame(std::int32_t schemeId) const {
    return FindFrame([&](const TMsFrame& frame) { return !frame.requestFrame && frame.row.schemeId == schemeId; });
}

TMsFrame* TMsContainer::FindSchemeFrameByNo(std::int32_t schemeNo) const {
    return FindFrame([&](const TMsFrame& frame) { return !frame.requestFrame && frame.row.schemeNo == schemeNo; });
}

int TMsContainer::CountFrames(SchemeType type) const {
    int count = 0;
    ForEachFrame([&](TMsFrame& frame) {
        if (!frame.requestFrame && frame.row.schemeType == type) ++count;
        return true;
    });
    return count;
}

TMsTemplateForm* TMsContainer::GotoScheme(TMsTemplateForm* caller, std::int32_t schemeId) {
    return ShowScheme(caller, schemeId, {}, {}, {}, 0, 0, kMainWindowKind);
}

TMsTemplateForm* TMsContainer::FindWindow(std::int32_t schemeId, std::string_view callParams, std::string_view key,
                                          std::string_view caption) const {
    const auto& windows = TMsTemplateForm::All();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (Hosts(**it, schemeId, callParams, key, caption)) return *it;
    }
    return nullptr;
}

TMsTemplateForm* TMsContainer::MakeRequestWindow(const TMsFrame& original, std::string_view callParams,
                                                 std::string_view key, std::string_view caption, int kind) {
    std::unique_ptr<TMsTemplateForm> window;
    if (kind == kDialogWindowKind) {
        window = std::make_unique<TMsDialogForm>();
    } else {
        window = std::make_unique<TMsPopupForm>();
    }
    window->setObjectName(QString::fromStdString(CreateGUIDIdent()));
    TMsFrame* const frame = New<TMsFrame>(this);
    try {
        frame->SetName(CreateGUIDIdent());
        frame->requestFrame = true;
        frame->row = original.row;
        frame->source = original.source;
        frame->callParams = callParams;
        frame->key = key;
        frame->SetCaption(caption);
        window->ShowFrame(frame);
    } catch (...) {
        window->ShowFrame(nullptr);
        frame->Free();
        throw;
    }
    return window.release();
}

TMsTemplateForm* TMsContainer::MainWindowFor(TMsTemplateForm* caller) const {
    // A released window still tells its monitor, but shows nothing more.
    if (caller != nullptr && caller->IsMainWindow() && !caller->Released()) return caller;
    const auto& windows = TMsTemplateForm::All();
    if (caller != nullptr) {
        for (TMsTemplateForm* const window : windows) {
            if (window->IsMainWindow() && window->screen() == caller->screen()) return window;
        }
    }
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->IsMainWindow()) return *it;
    }
    return nullptr;
}

TMsTemplateForm* TMsContainer::ShowScheme(TMsTemplateForm* caller, std::int32_t schemeId, std::string_view callParams,
                                          std::string_view key, std::string_view caption, int top, int left, int kind) {
    TMsFrame* const frame = FindSchemeFrame(schemeId);
    if (frame == nullptr) return nullptr;
    TMsTemplateForm* window = FindWindow(schemeId, callParams, key, caption);
    // A modal request gets a dialog of its own: a window that is already shown cannot become modal.
    if (kind == kDialogWindowKind && window != nullptr && window->Kind() != kDialogWindowKind) window = nullptr;
    const bool existing = window != nullptr;
    if (!existing) {
        if (kind == kPopupWindowKind || kind == kDialogWindowKind) {
            window = MakeRequestWindow(*frame, callParams, key, caption, kind);
            static_cast<TMsPopupForm*>(window)->PlaceAt({left, top});
        } else {
            window = MainWindowFor(caller);
            if (window == nullptr) window = new TMsMainForm;
            window->ShowFrame(frame);
        }
    }
    if (kind == kDialogWindowKind) {
        window->ShowModal();
        return nullptr;
    }
    window->show();
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
    if ((kind == kMainWindowKind && window != caller) || (kind == kPopupWindowKind && existing)) Flash(*window);
    return window;
}

void TMsContainer::ConfigurationChanged(FlagSet<TableFlags> changed) {
    Journal(kJournalDebug, "Обновление конфигурации открытых мнемосхем\n"_cp);
    ForEachFrame([&](TMsFrame& frame) {
        frame.ConfigurationChanged(changed);
        return true;
    });
}

void TMsContainer::RefreshFrames() {
    BeginSoundCycle();
    try {
        ForEachFrame([](TMsFrame& frame) {
            frame.RefreshScheme();
            return true;
        });
    } catch (...) {
        PlayBestSound();
        throw;
    }
    PlayBestSound();
}

void TMsContainer::FlashTimerTimer() {
    if (IsDestroying()) return;
    ForEachFrame([](TMsFrame& frame) {
        frame.AnimateStep();
        return true;
    });
}

}  // namespace velmora
