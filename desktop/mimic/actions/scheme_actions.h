// The items that send no data to points: open, show or close a scheme, ask for a password, log a user on or off,
// ask for confirmation, print, stop the runtime, run a program, open a file. Each checks its own settings and hands
// one request to the host; the host opens the windows, asks, checks rights and starts the programs.
#pragma once

#include "desktop/mimic/actions/exec_items.h"
#include "desktop/mimic/scheme/runtime_requests.h"

namespace velmora {

// The target scheme's id lies in the first 32 bits of SrcValue.
class TVelSchemeExecItem : public TVelCustomExecItem {
    VELMORA_CLASS(TVelSchemeExecItem, TVelCustomExecItem)

    static constexpr std::int32_t kCurrentScheme = -2;

    std::int32_t SrcSchemeId() const { return SrcValue().AsInt32(); }
    void SetSrcSchemeId(std::int32_t id);
    TRuntimeRequestCode ExecRequest() const { return execRequest_; }
    TRuntimeRequestCode CheckRequest() const { return checkRequest_; }
    void ResetProperties() override;
    bool Prepare() override;
    bool Execute() override;

protected:
    void InitAs(TActionType type, TRuntimeRequestCode exec, TRuntimeRequestCode check);
    virtual bool Send(TCustomScheme& scheme);

private:
    TRuntimeRequestCode execRequest_ = TRuntimeRequestCode::RT_GOTO_SCHEME;
    TRuntimeRequestCode checkRequest_ = TRuntimeRequestCode::RT_CHECK_WINDOW_MAIN;
};

class TVelGotoSchemeExecItem : public TVelSchemeExecItem {
    VELMORA_CLASS(TVelGotoSchemeExecItem, TVelSchemeExecItem)

protected:
    void Init() override;
};

class TVelShowSchemeExecItem : public TVelSchemeExecItem {
    VELMORA_CLASS(TVelShowSchemeExecItem, TVelSchemeExecItem)

    bool CustomCaption() const { return customCaption_; }
    void SetCustomCaption(bool custom) { Change(customCaption_, custom); }
    const std::string& SchemeCaption() const { return schemeCaption_; }
    void SetSchemeCaption(std::string_view caption) { Change(schemeCaption_, std::string{caption}); }
    TShowSchemeParameters& ShowParams() { return showParams_; }
    void SetShowParams(const TShowSchemeParameters& params) { showParams_.Assign(params); }

    void AddUsedVarNames(TStringList& names) override;
    void VarDeleted(std::string_view name) override;
    void VarsDeleted(const TStringList& names) override;
    // The walk of the scheme reaches the parameters only through their item.
    void RemapPointIds(const TStringList& map) override;
    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;

protected:
    void Loaded() override;
    bool Send(TCustomScheme& scheme) override;

private:
    void CheckParamVars();

    bool customCaption_ = false;
    std::string schemeCaption_;
    TShowSchemeParameters showParams_{this};
};

class TVelShowSchemePopupExecItem : public TVelShowSchemeExecItem {
    VELMORA_CLASS(TVelShowSchemePopupExecItem, TVelShowSchemeExecItem)

protected:
    void Init() override;
};

class TVelShowSchemeModalExecItem : public TVelShowSchemeExecItem {
    VELMORA_CLASS(TVelShowSchemeModalExecItem, TVelShowSchemeExecItem)

protected:
    void Init() override;
};

class TVelCloseSchemeExecItem : public TVelSchemeExecItem {
    VELMORA_CLASS(TVelCloseSchemeExecItem, TVelSchemeExecItem)

    void ResetProperties() override;
    bool Prepare() override { return PrepareEnabled(); }

protected:
    void Init() override;
    bool Send(TCustomScheme& scheme) override;
};

// A refused password, logon or logoff ends the action list: StopOnError is always set.
class TVelCustomLogonExecItem : public TVelCustomExecItem {
    VELMORA_CLASS(TVelCustomLogonExecItem, TVelCustomExecItem)

    const std::string& Prompt() const { return prompt_; }
    void SetPrompt(std::string_view prompt) { Change(prompt_, std::string{prompt}); }
    void ResetProperties() override;
    void Assign(const TPersistent& source) override;
    bool Prepare() override;

protected:
    void InitAs(TActionType type);

private:
    std::string prompt_;
};

class TVelPasswordExecItem : public TVelCustomLogonExecItem {
    VELMORA_CLASS(TVelPasswordExecItem, TVelCustomLogonExecItem)
    bool Execute() override;

protected:
    void Init() override { InitAs(TActionType::atPassword); }
};

class TVelUserLogonExecItem : public TVelCustomLogonExecItem {
    VELMORA_CLASS(TVelUserLogonExecItem, TVelCustomLogonExecItem)
    bool Execute() override;

protected:
    void Init() override { InitAs(TActionType::atUserLogon); }
};

class TVelUserLogoffExecItem : public TVelCustomLogonExecItem {
    VELMORA_CLASS(TVelUserLogoffExecItem, TVelCustomLogonExecItem)
    bool Execute() override;

protected:
    void Init() override { InitAs(TActionType::atUserLogoff); }
};

class TVelConfirmExecItem : public TVelCustomExecItem {
    VELMORA_CLASS(TVelConfirmExecItem, TVelCustomExecItem)

    const std::string& ConfirmText() const { return confirmText_; }
    void SetConfirmText(std::string_view text) { Change(confirmText_, std::string{text}); }
    TConfirmIcon ConfirmIcon() const { return confirmIcon_; }
    void SetConfirmIcon(TConfirmIcon icon) { Change(confirmIcon_, icon); }
    void ResetProperties() override;
    void Assign(const TPersistent& source) override;
    bool Prepare() override { return PrepareEnabled(); }
    bool Execute() override;

protected:
    void Init() override;

private:
    std::string confirmText_;
    TConfirmIcon confirmIcon_ = TConfirmIcon::ciWarning;
};

class TVelPrintSchemeExecItem : public TVelCustomExecItem {
    VELMORA_CLASS(TVelPrintSchemeExecItem, TVelCustomExecItem)
    bool Prepare() override { return PrepareEnabled(); }
    bool Execute() override;

protected:
    void Init() override;
};

class TVelExitExecItem : public TVelCustomExecItem {
    VELMORA_CLASS(TVelExitExecItem, TVelCustomExecItem)
    bool Prepare() override { return PrepareEnabled(); }
    bool Execute() override;

protected:
    void Init() override;
};

struct TRunProgramParams {
    std::string commandLine;
    std::string currentDir;
    bool disableOwnerOnConfigError = false;
    bool stopOnError = false;
};

class TVelRunProgramExecItem : public TVelCustomExecItem {
    VELMORA_CLASS(TVelRunProgramExecItem, TVelCustomExecItem)

    const std::string& CommandLine() const { return commandLine_; }
    void SetCommandLine(std::string_view text) { Change(commandLine_, std::string{text}); }
    const std::string& CurrentDir() const { return currentDir_; }
    void SetCurrentDir(std::string_view text) { Change(currentDir_, std::string{text}); }
    TRunProgramParams GetParams() const;
    void SetParams(const TRunProgramParams& params);
    void ResetProperties() override;
    void Assign(const TPersistent& source) override;
    bool Prepare() override;
    bool Execute() override;

protected:
    void Init() override;

private:
    std::string commandLine_;
    std::string currentDir_;
};

struct TOpenFileParams {
    std::string operation;
    std::string fileName;
    std::string params;
    std::string currentDir;
    bool disableOwnerOnConfigError = false;
    bool stopOnError = false;
};

class TVelOpenFileExecItem : public TVelCustomExecItem {
    VELMORA_CLASS(TVelOpenFileExecItem, TVelCustomExecItem)

    const std::string& Operation() const { return operation_; }
    void SetOperation(std::string_view text) { Change(operation_, std::string{text}); }
    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string_view text) { Change(fileName_, std::string{text}); }
    const std::string& Params() const { return params_; }
    void SetParams(std::string_view text) { Change(params_, std::string{text}); }
    const std::string& CurrentDir() const { return currentDir_; }
    void SetCurrentDir(std::string_view text) { Change(currentDir_, std::string{text}); }
    TOpenFileParams GetParams() const;
    void SetParams(const TOpenFileParams& params);
    void ResetProperties() override;
    void Assign(const TPersistent& source) override;
    bool Prepare() override;
    bool Execute() override;

protected:
    void Init() override;

private:
    std::string operation_;
    std::string fileName_;
    std::string params_;
    std::string currentDir_;
};

}  // namespace velmora
