#include "desktop/operatorview/scheme_frame.h"

#include <QApplication>
#include <QLabel>
#include <QStackedLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/digest/crc.h"
#include "core/text/printf.h"
#include "desktop/common/forms/screen_cursor.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/media/image_store.h"
#include "desktop/mimic/media/sound_store.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/operatorview/journal.h"
#include "desktop/operatorview/scheme_container.h"
#include "desktop/operatorview/scheme_window.h"
#include "desktop/operatorview/sources/event_source.h"
#include "desktop/operatorview/sources/trend_source.h"
#include "desktop/operatorview/station.h"
#include "platform/base/exception.h"
#include "platform/base/exception_handler.h"
#include "platform/base/format.h"
#include "platform/base/ini_file.h"
#include "platform/components/class_builder.h"
#include "platform/components/text/parser.h"
#include "platform/controls/stock/scroll_box.h"
#include "platform/os/cp1251.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kEmptySchemeWidth = 200;
constexpr int kEmptySchemeHeight = 150;

struct FrameTexts {
    const char* built;
    const char* freed;
    const char* unreadable;
    const char* labelPrefix;
    const char* failed;
};

const FrameTexts kSchemeTexts{
    "Создан экземпляр мнемосхемы \"%s\" (номер %d)\n"_cp,
    "Удален экземпляр мнемосхемы \"%s\" (номер %d)\n"_cp,
    "Мнемосхема не является правильной мнемосхемой или формат не поддерживается"_cp,
    "Ошибка создания мнемосхемы: "_cp,
    "Ошибка создания мнемосхемы \"%s\" (номер %d). %s\n"_cp,
};

const FrameTexts kTemplateTexts{
    "Создан экземпляр шаблона \"%s\" (номер %d)\n"_cp,
    "Удален экземпляр шаблона \"%s\" (номер %d)\n"_cp,
    "Шаблон не является правильным шаблоном мнемосхемы или формат не поддерживается"_cp,
    "Ошибка создания шаблона мнемосхемы: "_cp,
    "Ошибка создания шаблона мнемосхемы \"%s\" (номер %d). %s\n"_cp,
};

// The scheme lies at the origin of the scroll box and reaches as far as its extent, so that nothing of it is cut off
// where its elements begin further in; pictures and pop-up windows take the same right and bottom edges.
TRect FromOrigin(const TRect& extent) {
    return {0, 0, extent.right, extent.bottom};
}

const FrameTexts& TextsOf(const TMsFrame& frame) {
    return frame.IsTemplate() ? kTemplateTexts : kSchemeTexts;
}

// Every element that keeps operator state, with its section: the names from the scheme down.
void ForEachStateStore(TComponent& component, const std::string& path,
                       const std::function<void(ISchemeStateStore&, const std::string&)>& visit) {
    for (TComponent* const owned : TComponentList{component.Components()}) {
        const std::string section = path.empty() ? owned->Name() : path + "." + owned->Name();
        if (auto* const store = dynamic_cast<ISchemeStateStore*>(owned)) visit(*store, section);
        ForEachStateStore(*owned, section, visit);
    }
}

}  // namespace

VELMORA_DESCRIBE(TMsFrame) {}

std::string TMsFrame::GetCaption() const {
    return caption_.empty() ? std::string{row.schemeName.View()} : caption_;
}

QWidget& TMsFrame::View() {
    if (!view_) MakeView();
    return *view_;
}

void TMsFrame::MakeView() {
    view_ = new QWidget{Station().container != nullptr ? &Station().container->Holder() : nullptr};
    pages_ = new QStackedLayout{view_};
    label_ = new QLabel{view_};
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    pages_->addWidget(label_);
    scrollBox_ = NewOwned<TScrollBox>();
    scrollBox_->SetBorderStyle(TBorderStyle::bsNone);
    scrollBox_->OnMouseWheel = [this](TObject&, const TWheelEvent& event) { return WheelTurned(event); };
    scrollBox_->OnMouseDown = [this](TObject&, const TMouseEvent& event) { SchemeMouseDown(event); };
    host_ = new ControlHost{*scrollBox_, view_};
    pages_->addWidget(host_);
    pages_->setCurrentWidget(errorText_.empty() ? static_cast<QWidget*>(host_) : label_);
}

void TMsFrame::ShowError(const std::string& text) {
    errorText_ = text;
    View();
    label_->setText(ToQt(text));
    pages_->setCurrentWidget(text.empty() ? static_cast<QWidget*>(host_) : label_);
}

void TMsFrame::BuildScheme() {
    if (scheme_ || !errorText_.empty() || released_) return;
    const FrameTexts& texts = TextsOf(*this);
    Journal(kJournalDebug, RuntimeFormat{texts.built}, row.schemeName.View(), row.schemeNo);
    const TScreenCursorGuard wait = SetScreenCursor(Qt::WaitCursor);
    View();
    try {
        TScheme* templateScheme = nullptr;
        if (row.templateNo != 0) {
            TMsFrame* const templateFrame = Station().container->FindSchemeFrameByNo(row.templateNo);
            if (templateFrame == nullptr) throw Exception{Format("Шаблон %d не найден"_cp, row.templateNo)};
            templateFrame->BuildScheme();
            templateScheme = templateFrame->Scheme();
        }
        TScheme* const scheme = New<TScheme>(this);
        scheme_ = scheme;
        try {
            try {
                if (templateScheme != nullptr) TextToScheme(*scheme, SchemeToText(*templateScheme));
                TextToScheme(*scheme, source);
            } catch (const EParserError&) {
                throw Exception{texts.unreadable};
            } catch (const EInvalidCast&) {
                throw Exception{texts.unreadable};
            }
            scheme->FixupPendingNames();
            scheme->SetUnitId(row.schemeId);
            scheme->SetUnitName(row.schemeName.View());
            scheme->SetOptions({});
            scheme->SetParent(scrollBox_.Get());
            scheme->SetBounds(FromOrigin(GetSchemeRect()));
            scrollBox_->SetColor(scheme->Color());
            pages_->setCurrentWidget(host_);

            scheme->OnLog = [this](TCustomScheme&, int level, std::string_view text) { LogMessage(level, text); };
            scheme->ApplyCallParams(callParams);
            scheme->OnRuntimeRequest = [this](TCustomScheme& sender, TRuntimeRequest& request) {
                return RuntimeRequest(sender, request);
            };
            scheme->OnMouseWheel = [this](TObject&, const TWheelEvent& event) { return WheelTurned(event); };
            scheme->OnMouseDown = [this](TObject&, const TMouseEvent& event) { SchemeMouseDown(event); };

            const OperatorTask& station = Station();
            scheme->SetImageStore(station.imageStore);
            scheme->SetSoundStore(station.soundStore);
            scheme->SetTrendServer(station.trendServer);
            scheme->SetEventServer(station.eventServer);
            LoadSchemeState();
            if (station.Attached()) scheme->SetStatusBits(station.Tables().statusBits);
            scheme->PrepareRunTime();
            scheme->Refresh();
        } catch (...) {
            scheme_ = nullptr;
            scheme->Free();
            throw;
        }
    } catch (const std::exception& error) {
        scheme_ = nullptr;
        ShowError(texts.labelPrefix + std::string{error.what()});
        Journal(kJournalError, RuntimeFormat{texts.failed}, row.schemeName.View(), row.schemeNo, error.what());
    }
}

void TMsFrame::DestroyScheme() {
    if (TScheme* const scheme = scheme_) {
        Journal(kJournalDebug, RuntimeFormat{TextsOf(*this).freed}, scheme->UnitName(), row.schemeNo);
        scheme_ = nullptr;
        // An action of the scheme may still be on the stack, inside a dialog that a new configuration came through.
        scheme->OnRuntimeRequest = nullptr;
        // Until it is freed it gives its name up, which the next scheme of the frame takes.
        RunHandlingExceptions([&] {
            scheme->SetParent(nullptr);
            scheme->SetName({});
            scheme->Release();
        });
    }
    if (view_) ShowError({});
}

void TMsFrame::SetSource(std::string_view text) {
    if (text == source) return;
    source = text;
    DestroyScheme();
}

TRect TMsFrame::GetSchemeRect() {
    if (!scheme_) return view_ ? TRect{0, 0, view_->width(), view_->height()} : TRect{};
    TScheme& scheme = *scheme_;
    TRect rect{};
    for (const TControl* const control : scheme.Controls()) rect = rect.Union(control->BoundsRect());
    const double scale = scheme.GetScale();
    rect.right = std::max(rect.right, static_cast<int>(std::lround(scale * scheme.SchemeWidth())));
    rect.bottom = std::max(rect.bottom, static_cast<int>(std::lround(scale * scheme.SchemeHeight())));
    if (rect.Empty()) rect = TRect::At(rect.TopLeft(), {kEmptySchemeWidth, kEmptySchemeHeight});
    return rect;
}

void TMsFrame::Zoom(int step) {
    if (Station().settings.noZoom || !scheme_) return;
    TScheme& scheme = *scheme_;
    const double current = scheme.GetScale();
    double target = 1.0;
    if (step > 0 && !GetNextScaleStep(target, current)) return;
    if (step < 0 && !GetPrevScaleStep(target, current)) return;
    if (step == 0 && current == target) return;
    scheme.SetScale(target);
    if (step > 0 && window_ != nullptr) window_->FitToScheme();
    const TRect rect = FromOrigin(GetSchemeRect());
    const TPoint scrolled = scrollBox_->ScrollPosition();
    const TRect box = scrollBox_->ClientRect();
    const TPoint keep{rect.Width() > box.Width() ? scrolled.x : 0, rect.Height() > box.Height() ? scrolled.y : 0};
    // The box's children lie less by its scroll position, which moves them when it changes: first the position.
    scrollBox_->SetScrollPosition(keep);
    scheme.SetBounds(rect.Moved(-keep.x, -keep.y));
    if (step < 0 && window_ != nullptr) window_->FitToScheme();
}

void TMsFrame::SchemeMouseDown(const TMouseEvent& event) {
    if (event.IsLeft() && window_ != nullptr) window_->ClearActiveControl();
}

bool TMsFrame::WheelTurned(const TWheelEvent& event) {
    const bool up = event.notches > 0;
    if (event.shift.Has(TShift::ssCtrl)) {
        Zoom(up ? 1 : -1);
        return true;
    }
    TScrollBar& bar = event.shift.Has(TShift::ssShift) ? scrollBox_->HorzBar() : scrollBox_->VertBar();
    // Each notch scrolls as many lines as the desktop's setting says.
    const int amount = bar.SmallChange() * QApplication::wheelScrollLines() * std::max(1, std::abs(event.notches));
    TPoint position = scrollBox_->ScrollPosition();
    (event.shift.Has(TShift::ssShift) ? position.x : position.y) += up ? -amount : amount;
    scrollBox_->SetScrollPosition(position);
    return true;
}

void TMsFrame::RefreshScheme() {
    if (scheme_ && !scheme_->IsDestroying()) scheme_->Refresh();
}

void TMsFrame::ConfigurationChanged(FlagSet<TableFlags> /*changed*/) {
    if (!scheme_ || scheme_->IsDestroying()) return;
    if (Station().Attached()) scheme_->SetStatusBits(Station().Tables().statusBits);
    scheme_->PrepareRunTime();
    scheme_->Refresh();
    scheme_->Invalidate();
}

void TMsFrame::AnimateStep() {
    if (scheme_ && InUse()) scheme_->AnimateStep();
}

void TMsFrame::SaveWindowState(TCustomIniFile& settings, std::string_view section) const {
    settings.WriteInteger(section, "SchemeId", row.schemeId);
}

bool TMsFrame::ShowsHints() const {
    return scheme_ && scheme_->ShowHint();
}

void TMsFrame::SetShowHints(bool show) {
    if (scheme_) scheme_->SetShowHint(show);
}

void TMsFrame::LogMessage(int level, std::string_view text) {
    Journal(level, "%s\n", text);
}

std::string TMsFrame::GetStateKey() const {
    return StrPrintf("%s\\Operatorview\\Schemes\\%s\\%X", Station().registryKey, GetCaption(), Crc32String(callParams));
}

void TMsFrame::LoadSchemeState() {
    RunIgnoringExceptions([&] {
        const SettingsKey key{SettingsRoot::User, GetStateKey()};
        if (key.ReadInteger("Revision") != std::int32_t{row.idblob}) return;
        const TSettingsIniFile file{key};
        ForEachStateStore(*scheme_, {}, [&](ISchemeStateStore& store, const std::string& section) {
            store.LoadState(file, section);
        });
    });
}

void TMsFrame::SaveSchemeState() {
    if (!scheme_ || IsTemplate()) return;
    RunIgnoringExceptions([&] {
        const SettingsKey key{SettingsRoot::User, GetStateKey()};
        if (key.ReadInteger("Revision") != std::int32_t{row.idblob}) {
            for (const std::string& name : key.KeyNames()) key.Child(name).Remove();
        }
        key.Write("Revision", std::int32_t{row.idblob});
        TSettingsIniFile file{key};
        ForEachStateStore(*scheme_, {}, [&](ISchemeStateStore& store, const std::string& section) {
            store.SaveState(file, section);
        });
    });
}

void TMsFrame::ReleaseFrame() {
    if (released_) return;
    released_ = true;
    if (window_ != nullptr) window_->ShowFrame(nullptr);
    Release();
}

void TMsFrame::Done() {
    if (window_ != nullptr) window_->FrameGone(*this);
    window_ = nullptr;
    SaveSchemeState();
    DestroyScheme();
    scrollBox_.Reset();
    delete view_.data();
}

void TMsFrame::Notification(TComponent& component, TOperation operation) {
    if (operation == TOperation::opRemove && scheme_ && &component == scheme_.Get()) {
        scheme_ = nullptr;
        if (view_) ShowError({});
    }
    Inherited::Notification(component, operation);
}

std::string GetSchemeWindowTitle(const TMsTemplateForm* window) {
    const TMsFrame* const frame = window != nullptr ? window->Frame() : nullptr;
    const std::string caption = frame != nullptr ? frame->GetCaption() : "(Нет мнемосхем)"_cp;
    return caption + " - " + Station().projectName;
}

}  // namespace velmora
