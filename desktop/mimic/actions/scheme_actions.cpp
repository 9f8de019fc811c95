#include "desktop/mimic/actions/scheme_actions.h"

#include "desktop/mimic/actions/property_tables.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/components/filer.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using Code = TRuntimeRequestCode;

// Runs the host's request; an exception becomes a journal line and a refusal.
template <class Send, class... Args>
bool Guarded(TCustomScheme& scheme, int level, std::string_view format, Send send, const Args&... args) {
    try {
        return send();
    } catch (const Exception& error) {
        scheme.DoLog(level, Format(format, args..., error.Message()));
        return false;
    }
}

template <class T>
void DescribeDisableOwnerOf(ClassBuilder<T>& c) {
    c.Property("DisableOwnerOnConfigError", &TVelCustomExecItem::DisableOwnerOnConfigError,
               &TVelCustomExecItem::SetDisableOwnerOnConfigError)
        .Default(false);
}

}  // namespace

VELMORA_DESCRIBE(TVelSchemeExecItem) {}

void TVelSchemeExecItem::InitAs(TActionType type, TRuntimeRequestCode exec, TRuntimeRequestCode check) {
    SetActionType(type);
    execRequest_ = exec;
    checkRequest_ = check;
    MakeLink<TSchemeActionLink>();
    Inherited::Init();
}

void TVelSchemeExecItem::SetSrcSchemeId(std::int32_t id) {
    if (id != SrcSchemeId()) SetSrcValue(TBasicValue::FromInt32(id));
}

void TVelSchemeExecItem::ResetProperties() {
    Inherited::ResetProperties();
    ResetSchemeProperties(*this, 0);
}

bool TVelSchemeExecItem::Prepare() {
    TCustomScheme* const scheme = BeginPrepare();
    if (scheme == nullptr) return false;
    const std::int32_t id = SrcSchemeId();
    if (id != kCurrentScheme) {
        if (id == 0) return Refuse(*scheme, "Действие \"%s\" ОТКЛЮЧЕНО. Не указана мнемосхема для перехода"_cp);
        if (!scheme->SchemeRequest(Code::RT_SCHEME_EXISTS, id)) {
            scheme->LogWarningFmt("Действие \"%s\" ОТКЛЮЧЕНО. Мнемосхема для перехода не существует (%d)"_cp,
                                  GetFullName(), id);
            return false;
        }
    }
    if (scheme->SchemeRequest(checkRequest_, id)) {
        SetDisabled(false);
        return true;
    }
    scheme->LogWarningFmt(checkRequest_ == Code::RT_CHECK_WINDOW_MAIN
                              ? "Действие \"%s\" ОТКЛЮЧЕНО. Мнемосхема должна быть в списке главного окна (%d)"_cp
                              : "Действие \"%s\" ОТКЛЮЧЕНО. Мнемосхема должна быть в списке плавающих окон (%d)"_cp,
                          GetFullName(), id);
    return false;
}

bool TVelSchemeExecItem::Execute() {
    TCustomScheme* const scheme = RunningScheme();
    return scheme != nullptr && Send(*scheme);
}

bool TVelSchemeExecItem::Send(TCustomScheme& scheme) {
    const std::int32_t id = SrcSchemeId();
    return Guarded(
        scheme, kLogRuntimeError, "Ошибка перехода на мнемосхему %d. %s"_cp, [&] { return scheme.GotoScheme(id); }, id);
}

VELMORA_DESCRIBE(TVelGotoSchemeExecItem) {
    DescribeDisableOwnerOf(c);
    c.Property("SrcSchemeId", &TVelSchemeExecItem::SrcSchemeId, &TVelSchemeExecItem::SetSrcSchemeId).Default(0);
    DescribeStopOnError(c);
}

void TVelGotoSchemeExecItem::Init() {
    InitAs(TActionType::atGotoScheme, Code::RT_GOTO_SCHEME, Code::RT_CHECK_WINDOW_MAIN);
}

VELMORA_DESCRIBE(TVelShowSchemeExecItem) {
    c.Property("CustomCaption", &TVelShowSchemeExecItem::CustomCaption, &TVelShowSchemeExecItem::SetCustomCaption)
        .Default(false);
    DescribeDisableOwnerOf(c);
    c.Property("SchemeCaption", &TVelShowSchemeExecItem::SchemeCaption, &TVelShowSchemeExecItem::SetSchemeCaption);
    c.Object("ShowParams", &TVelShowSchemeExecItem::ShowParams, &TVelShowSchemeExecItem::SetShowParams)
        .StoredIf([](TVelShowSchemeExecItem& item) { return item.ShowParams().Count() > 0; });
    c.Property("SrcSchemeId", &TVelSchemeExecItem::SrcSchemeId, &TVelSchemeExecItem::SetSrcSchemeId).Default(0);
    DescribeStopOnError(c);
}

void TVelShowSchemeExecItem::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    // Older texts kept the caption with the parameters.
    filer.DefineProperty(
        "ShowParams.CustomSchemeCaption",
        [&](const TValueNode& value) {
            showParams_.legacyCaptionRead = true;
            showParams_.legacyCustomCaption = value.AsBoolean();
        },
        nullptr, false);
    filer.DefineProperty(
        "ShowParams.SchemeCaption",
        [&](const TValueNode& value) {
            showParams_.legacyCaptionRead = true;
            showParams_.legacyCaption = value.AsString();
        },
        nullptr, false);
}

void TVelShowSchemeExecItem::Loaded() {
    Inherited::Loaded();
    if (!showParams_.legacyCaptionRead) return;
    showParams_.legacyCaptionRead = false;
    customCaption_ = true;
    schemeCaption_ = showParams_.legacyCaption;
}

void TVelShowSchemeExecItem::AddUsedVarNames(TStringList& names) {
    Inherited::AddUsedVarNames(names);
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (scheme == nullptr) return;
    for (const TShowSchemeParameter& parameter : showParams_.Items()) {
        if (TSchemeVar* const var = scheme->FindVarById(parameter.VarId())) names.Add(var->Name());
    }
}

void TVelShowSchemeExecItem::CheckParamVars() {
    TCustomScheme* const scheme = FindOwnerScheme(this);
    for (TShowSchemeParameter& parameter : showParams_.Items()) {
        if (parameter.VarId() != 0 && (scheme == nullptr || scheme->FindVarById(parameter.VarId()) == nullptr)) {
            parameter.SetVarId(0);
        }
    }
}

void TVelShowSchemeExecItem::VarDeleted(std::string_view name) {
    Inherited::VarDeleted(name);
    CheckParamVars();
}

void TVelShowSchemeExecItem::VarsDeleted(const TStringList& names) {
    Inherited::VarsDeleted(names);
    CheckParamVars();
}

void TVelShowSchemeExecItem::RemapPointIds(const TStringList& map) {
    Inherited::RemapPointIds(map);
    for (TShowSchemeParameter& parameter : showParams_.Items()) {
        parameter.SetPointId(RemapId(parameter.PointId(), map));
    }
}

void TVelShowSchemeExecItem::Assign(const TPersistent& source) {
    const auto* const item = dynamic_cast<const TVelShowSchemeExecItem*>(&source);
    if (item == nullptr || &item->Class() != &Class()) return;
    customCaption_ = item->customCaption_;
    schemeCaption_ = item->schemeCaption_;
    showParams_.Assign(item->showParams_);
    Inherited::Assign(source);
}

bool TVelShowSchemeExecItem::Send(TCustomScheme& scheme) {
    const bool modal = ExecRequest() == Code::RT_SHOW_SCHEME_MODAL;
    if (!modal && ExecRequest() != Code::RT_SHOW_SCHEME_POPUP) return false;
    const std::int32_t id = SrcSchemeId();
    return Guarded(
        scheme, modal ? kLogConfigError : kLogRuntimeError,
        modal ? "Ошибка показа мнемосхемы %d в диалоговом окне. %s"_cp
              : "Ошибка показа мнемосхемы %d в плавающем окне. %s"_cp,
        [&] {
            return scheme.ShowScheme(id, {}, showParams_.BuildCallBlock(),
                                     customCaption_ ? std::string_view{schemeCaption_} : std::string_view{}, modal);
        },
        id);
}

VELMORA_DESCRIBE(TVelShowSchemePopupExecItem) {}
VELMORA_DESCRIBE(TVelShowSchemeModalExecItem) {}

void TVelShowSchemePopupExecItem::Init() {
    InitAs(TActionType::atShowSchemePopup, Code::RT_SHOW_SCHEME_POPUP, Code::RT_CHECK_WINDOW_POPUP);
}

void TVelShowSchemeModalExecItem::Init() {
    InitAs(TActionType::atShowSchemeModal, Code::RT_SHOW_SCHEME_MODAL, Code::RT_CHECK_WINDOW_MODAL);
}

VELMORA_DESCRIBE(TVelCloseSchemeExecItem) {
    DescribeStopOnError(c);
}

void TVelCloseSchemeExecItem::Init() {
    InitAs(TActionType::atCloseScheme, Code::RT_CLOSE_SCHEME, Code::RT_CHECK_WINDOW_MAIN);
}

void TVelCloseSchemeExecItem::ResetProperties() {
    TVelSchemeExecItem::ResetProperties();
    ResetSchemeProperties(*this, kCurrentScheme);
}

bool TVelCloseSchemeExecItem::Send(TCustomScheme& scheme) {
    return Guarded(scheme, kLogConfigError, "Ошибка закрытия мнемосхемы. %s"_cp, [&] { return scheme.CloseScheme(0); });
}

VELMORA_DESCRIBE(TVelCustomLogonExecItem) {
    DescribeDisableOwnerOf(c);
}

void TVelCustomLogonExecItem::InitAs(TActionType type) {
    SetActionType(type);
    MakeLink<TLogonActionLink>();
    Inherited::Init();
    SetStopOnError(true);
}

void TVelCustomLogonExecItem::ResetProperties() {
    Inherited::ResetProperties();
    prompt_.clear();
    SetStopOnError(true);
}

void TVelCustomLogonExecItem::Assign(const TPersistent& source) {
    const auto* const item = dynamic_cast<const TVelCustomLogonExecItem*>(&source);
    if (item == nullptr || &item->Class() != &Class()) return;
    prompt_ = item->prompt_;
    Inherited::Assign(source);
    SetStopOnError(true);
}

bool TVelCustomLogonExecItem::Prepare() {
    TCustomScheme* const scheme = BeginPrepare();
    if (scheme == nullptr) return false;
    if (!scheme->UsersDefined()) {
        return Refuse(*scheme,
                      "Действие \"%s\" ОТКЛЮЧЕНО. База данных проекта устарела, пользователи не поддерживаются"_cp);
    }
    SetDisabled(false);
    return true;
}

VELMORA_DESCRIBE(TVelPasswordExecItem) {
    c.Property("Prompt", &TVelCustomLogonExecItem::Prompt, &TVelCustomLogonExecItem::SetPrompt);
}

bool TVelPasswordExecItem::Execute() {
    TCustomScheme* const scheme = RunningScheme();
    if (scheme == nullptr) return false;
    return Guarded(*scheme, kLogRuntimeError, "Ошибка диалога ввода пароля. %s"_cp,
                   [&] { return scheme->PasswordBox(Prompt()); });
}

VELMORA_DESCRIBE(TVelUserLogonExecItem) {}

bool TVelUserLogonExecItem::Execute() {
    TCustomScheme* const scheme = RunningScheme();
    if (scheme == nullptr) return false;
    return Guarded(*scheme, kLogRuntimeError, "Ошибка входа пользователя в систему. %s"_cp,
                   [&] { return scheme->ChangeUser(); });
}

VELMORA_DESCRIBE(TVelUserLogoffExecItem) {}

bool TVelUserLogoffExecItem::Execute() {
    TCustomScheme* const scheme = RunningScheme();
    if (scheme == nullptr) return false;
    return Guarded(*scheme, kLogRuntimeError, "Ошибка выхода пользователя из системы. %s"_cp,
                   [&] { return scheme->Logoff(); });
}

VELMORA_DESCRIBE(TVelConfirmExecItem) {
    c.Property("ConfirmText", &TVelConfirmExecItem::ConfirmText, &TVelConfirmExecItem::SetConfirmText);
    c.Property("ConfirmIcon", &TVelConfirmExecItem::ConfirmIcon, &TVelConfirmExecItem::SetConfirmIcon)
        .Default(TConfirmIcon::ciWarning);
}

void TVelConfirmExecItem::Init() {
    SetActionType(TActionType::atConfirmation);
    MakeLink<TConfirmActionLink>();
    Inherited::Init();
    SetStopOnError(true);
}

void TVelConfirmExecItem::ResetProperties() {
    Inherited::ResetProperties();
    confirmText_.clear();
    confirmIcon_ = TConfirmIcon::ciWarning;
    SetStopOnError(true);
}

void TVelConfirmExecItem::Assign(const TPersistent& source) {
    const auto* const item = dynamic_cast<const TVelConfirmExecItem*>(&source);
    if (item == nullptr) return;
    confirmText_ = item->confirmText_;
    confirmIcon_ = item->confirmIcon_;
    Inherited::Assign(source);
    SetStopOnError(true);
}

bool TVelConfirmExecItem::Execute() {
    TCustomScheme* const scheme = RunningScheme();
    if (scheme == nullptr) return false;
    return Guarded(*scheme, kLogRuntimeError, "Ошибка диалога подтверждения действия. %s"_cp,
                   [&] { return scheme->ConfirmBox(confirmText_, confirmIcon_); });
}

VELMORA_DESCRIBE(TVelPrintSchemeExecItem) {
    DescribeStopOnError(c);
}

void TVelPrintSchemeExecItem::Init() {
    SetActionType(TActionType::atPrintScheme);
    MakeLink<TPrintSchemeActionLink>();
    Inherited::Init();
}

bool TVelPrintSchemeExecItem::Execute() {
    TCustomScheme* const scheme = RunningScheme();
    if (scheme == nullptr) return false;
    return Guarded(*scheme, kLogRuntimeError, "Ошибка печати мнемосхемы. %s"_cp, [&] { return scheme->PrintScheme(); });
}

VELMORA_DESCRIBE(TVelExitExecItem) {
    DescribeStopOnError(c);
}

void TVelExitExecItem::Init() {
    SetActionType(TActionType::atExit);
    MakeLink<TExitActionLink>();
    Inherited::Init();
}

bool TVelExitExecItem::Execute() {
    TCustomScheme* const scheme = RunningScheme();
    if (scheme == nullptr) return false;
    return Guarded(*scheme, kLogRuntimeError, "Ошибка завершения работы среды исполнения. %s"_cp,
                   [&] { return scheme->StopRuntime(); });
}

VELMORA_DESCRIBE(TVelRunProgramExecItem) {
    DescribeDisableOwnerOf(c);
    c.Property("CommandLine", &TVelRunProgramExecItem::CommandLine, &TVelRunProgramExecItem::SetCommandLine);
    c.Property("CurrentDir", &TVelRunProgramExecItem::CurrentDir, &TVelRunProgramExecItem::SetCurrentDir);
    DescribeStopOnError(c);
}

void TVelRunProgramExecItem::Init() {
    SetActionType(TActionType::atRunProgram);
    MakeLink<TRunProgramActionLink>();
    Inherited::Init();
}

void TVelRunProgramExecItem::ResetProperties() {
    Inherited::ResetProperties();
    commandLine_.clear();
    currentDir_.clear();
}

TRunProgramParams TVelRunProgramExecItem::GetParams() const {
    return {commandLine_, currentDir_, DisableOwnerOnConfigError(), StopOnError()};
}

void TVelRunProgramExecItem::SetParams(const TRunProgramParams& params) {
    BeginUpdate();
    SetCommandLine(params.commandLine);
    SetCurrentDir(params.currentDir);
    SetStopOnError(params.stopOnError);
    SetDisableOwnerOnConfigError(params.disableOwnerOnConfigError);
    EndUpdate();
}

void TVelRunProgramExecItem::Assign(const TPersistent& source) {
    const auto* const item = dynamic_cast<const TVelRunProgramExecItem*>(&source);
    if (item == nullptr) return;
    commandLine_ = item->commandLine_;
    currentDir_ = item->currentDir_;
    Inherited::Assign(source);
}

bool TVelRunProgramExecItem::Prepare() {
    TCustomScheme* const scheme = BeginPrepare();
    if (scheme == nullptr) return false;
    if (commandLine_.empty()) return Refuse(*scheme, "Действие \"%s\" ОТКЛЮЧЕНО. Не указана команда запуска"_cp);
    SetDisabled(false);
    return true;
}

bool TVelRunProgramExecItem::Execute() {
    TCustomScheme* const scheme = RunningScheme();
    if (scheme == nullptr) return false;
    try {
        return scheme->RunProgram(commandLine_, currentDir_);
    } catch (const Exception& error) {
        scheme->DoLog(kLogRuntimeError, Format("Ошибка запуска программы \"%s\". %s"_cp, commandLine_,
                                               ReplaceLineBreaks(error.Message())));
        return false;
    }
}

VELMORA_DESCRIBE(TVelOpenFileExecItem) {
    c.Property("CurrentDir", &TVelOpenFileExecItem::CurrentDir, &TVelOpenFileExecItem::SetCurrentDir);
    DescribeDisableOwnerOf(c);
    c.Property("FileName", &TVelOpenFileExecItem::FileName, &TVelOpenFileExecItem::SetFileName);
    c.Property("Operation", &TVelOpenFileExecItem::Operation, &TVelOpenFileExecItem::SetOperation);
    c.Property("Params", &TVelOpenFileExecItem::Params,
               static_cast<void (TVelOpenFileExecItem::*)(std::string_view)>(&TVelOpenFileExecItem::SetParams));
    DescribeStopOnError(c);
}

void TVelOpenFileExecItem::Init() {
    SetActionType(TActionType::atOpenFile);
    MakeLink<TOpenFileActionLink>();
    Inherited::Init();
}

void TVelOpenFileExecItem::ResetProperties() {
    Inherited::ResetProperties();
    operation_.clear();
    fileName_.clear();
    params_.clear();
    currentDir_.clear();
}

TOpenFileParams TVelOpenFileExecItem::GetParams() const {
    return {operation_, fileName_, params_, currentDir_, DisableOwnerOnConfigError(), StopOnError()};
}

void TVelOpenFileExecItem::SetParams(const TOpenFileParams& params) {
    BeginUpdate();
    SetOperation(params.operation);
    SetFileName(params.fileName);
    SetParams(std::string_view{params.params});
    SetCurrentDir(params.currentDir);
    SetStopOnError(params.stopOnError);
    SetDisableOwnerOnConfigError(params.disableOwnerOnConfigError);
    EndUpdate();
}

void TVelOpenFileExecItem::Assign(const TPersistent& source) {
    const auto* const item = dynamic_cast<const TVelOpenFileExecItem*>(&source);
    if (item == nullptr) return;
    operation_ = item->operation_;
    fileName_ = item->fileName_;
    params_ = item->params_;
    currentDir_ = item->currentDir_;
    Inherited::Assign(source);
}

bool TVelOpenFileExecItem::Prepare() {
    const bool running = IsRunTime() && FindOwnerScheme(this) != nullptr;
    SetDisabled(!running || fileName_.empty());
    return running;
}

bool TVelOpenFileExecItem::Execute() {
    TCustomScheme* const scheme = RunningScheme();
    if (scheme == nullptr) return false;
    try {
        return scheme->OpenFile(operation_, fileName_, params_, currentDir_);
    } catch (const Exception& error) {
        scheme->DoLog(kLogRuntimeError, Format("Ошибка открытия файла \"%s\", действие \"%s\". %s"_cp, fileName_,
                                               operation_, ReplaceLineBreaks(error.Message())));
        return false;
    }
}

}  // namespace velmora
