// A scheme is one mimic diagram: the root that owns its elements, variables and global actions. The same class is
// the designer's surface in the workbench and the window content of the operator station. It holds no point data:
// its objects reach the runtime only through RuntimeRequest, answered by the host, and journal through DoLog.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/records/display.h"
#include "desktop/designer/elements/design_field.h"
#include "desktop/mimic/scheme/interfaces.h"
#include "desktop/mimic/scheme/runtime_requests.h"
#include "desktop/mimic/scheme/scheme_vars.h"
#include "platform/base/format.h"

namespace velmora {

class TCustomScheme;
class TVelGlobalActionList;
class TPictureItem;

inline constexpr int kLogConfigError = 5;
inline constexpr int kLogRuntimeError = 4;
inline constexpr int kLogTrace = 10;
inline constexpr int kLogOperatorTrace = 15;

using TRuntimeRequestEvent = std::function<bool(TCustomScheme& sender, TRuntimeRequest& request)>;
using TSchemeLogEvent = std::function<void(TCustomScheme& sender, int level, std::string_view text)>;

// Result of the binding operations; 0 is bound.
enum class TBindResult {
    Bound = 0,
    NoPoint = 2,
    PointNotFound = 3,
    BadField = 4,
    NoVarName = 5,
    NoVar = 6,
    VarEmpty = 7,
    NoPointType = 8,
    VarIsConst = 9,
};

struct TPointBinding {
    TBasicType type = TBasicType::None;
    std::int32_t pointNumber = 0;
};

struct TVarBinding {
    TBasicType type = TBasicType::None;
    TSchemeVar* var = nullptr;
};

struct TPointHint {
    std::string name;
    std::string description;
    std::int32_t ioType = 0;
    std::int32_t valueType = 0;
};

class TCustomScheme : public TVelDesignField, public ISchemeStoreLink {
    VELMORA_CLASS(TCustomScheme, TVelDesignField)

    TCustomScheme();

    TRuntimeRequestEvent OnRuntimeRequest;
    TSchemeLogEvent OnLog;
    std::function<std::string(std::string_view base)> OnUniqueName;
    std::function<void(TStringList& names)> OnUsedNames;

    std::int32_t BackImageId() const { return backImageId_; }
    void SetBackImageId(std::int32_t id);
    std::int32_t BackImageLeft() const { return backImageLeft_; }
    void SetBackImageLeft(std::int32_t left);
    std::int32_t BackImageTop() const { return backImageTop_; }
    void SetBackImageTop(std::int32_t top);
    std::int32_t MaxVarId() const { return maxVarId_; }
    void SetMaxVarId(std::int32_t id);
    std::int32_t SchemeHeight() const { return schemeHeight_; }
    void SetSchemeHeight(std::int32_t height);
    std::int32_t SchemeWidth() const { return schemeWidth_; }
    void SetSchemeWidth(std::int32_t width);
    std::int32_t SourceVersion() const { return sourceVersion_; }
    void SetSourceVersion(std::int32_t version) { sourceVersion_ = version; }
    std::int32_t TemplateId() const { return templateId_; }
    void SetTemplateId(std::int32_t id);
    const std::string& UnitDescript() const { return unitDescript_; }
    void SetUnitDescript(std::string_view text);
    std::int32_t UnitId() const { return unitId_; }
    void SetUnitId(std::int32_t id);
    const std::string& UnitName() const { return unitName_; }
    void SetUnitName(std::string_view name);
    const std::string& GetUnitName() const { return unitName_; }
    // Counts the modification in SourceVersion, unless the scheme is being read.
    void SetModified(bool modified) override;

    TSchemeInVarList& GetInVars();
    TSchemeLocalVarList& GetLocalVars();
    TVelGlobalActionList& GetGlobalActions();
    TSchemeVar* FindVar(std::string_view name);
    TSchemeVar* FindVarById(std::int32_t id);
    bool VarExists(std::string_view name) { return FindVar(name) != nullptr; }
    std::int32_t NextVarId() { return ++maxVarId_; }
    void GetVarNames(TStringList& names, bool sorted);
    void GetVarNameList(TStringList& names, bool skipConstants);
    void EnumVarNames(bool skipConstants, const std::function<void(const std::string&)>& receive);

    void NotifyVarDeleted(const TSchemeVar& var);
    void NotifyVarsDeleted(const TStringList& names);
    void NotifyVarRenamed(std::string_view oldName, std::string_view newName);
    void RemapPointIds(const TStringList& map);
    void RemapMediaIds(TMediaKind kind, const TStringList& map);

    TImageStore* ImageStore() const { return imageStore_; }
    TSoundStore* SoundStore() const { return soundStore_; }
    TComponent* TrendServer() const { return trendServer_; }
    TComponent* EventServer() const { return eventServer_; }
    void SetImageStore(TImageStore* store) override;
    void SetSoundStore(TSoundStore* store) override;
    void SetTrendServer(TComponent* server) override;
    void SetEventServer(TComponent* server);
    // The runtime's 34 status-bit rows; empty in the workbench.
    std::span<const StatusBitRecord> StatusBits() const { return statusBits_; }
    void SetStatusBits(std::span<const StatusBitRecord> bits) { statusBits_ = bits; }

    // Names that collided while a text was read, renamed Name_2, Name_3 ... when the host attaches the scheme.
    std::vector<std::pair<std::string, Ref<TComponent>>>& PendingNames() { return pendingNames_; }
    virtual void FixupPendingNames();
    // The first "%s%d" from 1 on that no component under the scheme has, or what OnUniqueName says.
    std::string UniqueName(std::string_view base) override;
    void GetUsedNames(TStringList& names);

    bool RuntimeRequest(TRuntimeRequest& request);
    void DoLog(int level, std::string_view text);
    template <class... Args>
    void LogFmt(std::string_view format, const Args&... args) {
        if (OnLog) DoLog(kLogTrace, Format(format, args...));
    }
    template <class... Args>
    void LogTraceFmt(std::string_view format, const Args&... args) {
        if (OnLog) DoLog(kLogOperatorTrace, Format(format, args...));
    }
    template <class... Args>
    void LogWarningFmt(std::string_view format, const Args&... args) {
        if (OnLog) DoLog(kLogConfigError, Format(format, args...));
    }
    void LogText(std::string_view text) { DoLog(kLogTrace, text); }
    void LogWarning(std::string_view text) { DoLog(kLogConfigError, text); }

    // Request wrappers: each fills a fresh record and copies the answers only when the host answers true.
    bool BeginActions();
    bool EndActions();
    bool ConfirmBox(std::string_view text, TConfirmIcon icon);
    bool ChangeUser();
    bool Logoff();
    bool UsersDefined();
    bool PasswordBox(std::string_view prompt);
    std::optional<std::string> GetPointFieldText(std::int32_t pointNumber, std::int32_t field);
    std::optional<TTypedValue> GetPointFieldValue(std::int32_t pointNumber, std::int32_t field);
    std::optional<TTypedValue> GetPointValue(std::int32_t pointNumber);
    std::optional<std::uint32_t> GetPointStatus(std::int32_t pointNumber);
    std::optional<std::uint32_t> GetPointField35(std::int32_t pointNumber);
    std::optional<std::string> GetPointStatusText(std::int32_t pointNumber);
    std::optional<TPointHint> GetPointHint(std::int32_t pointNumber);
    std::optional<std::pair<std::int32_t, std::string>> GetPointHint2(std::int32_t pointId);
    std::optional<std::string> GetPointFormat(std::int32_t pointNumber);
    std::optional<std::string> GetSchemeName(std::int32_t schemeId);
    bool GotoScheme(std::int32_t schemeId);
    bool CloseScheme(std::int32_t schemeId);
    bool SchemeRequest(TRuntimeRequestCode code, std::int32_t schemeId);
    bool ShowScheme(std::int32_t schemeId, std::string_view extra, std::string callBlock, std::string_view caption,
                    bool modal);
    bool SendStatus(std::int32_t pointNumber, TBasicType sourceType, TSetStatusType kind, const TBasicValue& value);
    bool SendValue(std::int32_t pointNumber, TBasicType sourceType, TSetValueType kind, TBasicType targetType,
                   const TBasicValue& value);
    bool ShowPopupMenu(TComponent& menu);
    std::optional<TPointBinding> FindPoint(std::int32_t pointId, std::int32_t field);
    bool PrintScheme();
    bool StopRuntime();
    bool RunProgram(std::string_view commandLine, std::string_view currentDir);
    bool OpenFile(std::string_view operation, std::string_view fileName, std::string_view params,
                  std::string_view currentDir);
    bool AckEvent(std::int32_t eventId, std::int32_t cookie);
    std::optional<std::pair<std::int32_t, std::int32_t>> GetEventSound(std::int32_t eventId, std::int32_t severity,
                                                                       std::int32_t priority);
    std::optional<std::int32_t> GetSeveritySound(std::int32_t severity);
    std::int32_t FindPointById(std::int32_t pointId);
    std::int32_t FindArchiveById(std::int32_t archiveId);
    void GetPointHintLines(std::int32_t pointNumber, TStringList& lines);
    // Copies of runtime records, without the leading number; zeros when the host does not answer.
    void GetAdminEntry(std::span<std::byte> entry);
    void GetPointRow(std::int32_t pointNumber, std::span<std::byte> row);
    void GetNodeRow(std::int32_t nodeRow, std::span<std::byte> row);
    void GetArchiveRow(std::int32_t archiveRow, std::span<std::byte> row);

    TBindResult BindPointSource(std::int32_t pointId, std::int32_t field, TPointBinding& binding);
    TBindResult BindVarSource(std::string_view name, std::int32_t field, TVarBinding& binding);
    TBindResult BindVarDestination(std::string_view name, std::int32_t field, TVarBinding& binding);

    // The run-time binding, done in run mode only. PrepareRunTime binds the variables to the node's points, then
    // prepares every object of the scheme and collects those that want a refresh each cycle and those that
    // animate; it runs again after each configuration load, so it may be repeated.
    void PrepareRunTime();
    void Refresh();
    void AnimateStep();
    // Puts the call parameters of a pop-up or dialog call into the input variables; before PrepareRunTime.
    void ApplyCallParams(std::string_view block);
    void BindSchemeVars(TSchemeVarList& list);
    void CollectRefreshObjects(TComponent& component);

    // A member is skipped once its component is gone.
    template <class Interface>
    struct TListed {
        Ref<TComponent> component;
        Interface* object;
    };
    std::vector<TListed<ISchemeRefresh>> refreshList;
    std::vector<TListed<IAnimated>> animationList;
    std::vector<Ref<TComponent>> eventList;

    // The child controls first, then the parts that are no control, in the order they were made.
    void GetChildren(TComponentList& children, const TComponent* root) override;

    void Paint(TCanvas& canvas) override;
    virtual void PaintBackgroundImage(TCanvas& canvas);

protected:
    void Init() override;
    void Done() override;
    void Loaded() override;
    void Notification(TComponent& component, TOperation operation) override;
    bool ContextPopup(std::optional<TPoint> position) override;

private:
    void CopyRow(TRuntimeRequestCode code, std::int32_t row, std::span<std::byte> target);
    TBindResult BindVar(std::string_view name, std::int32_t field, TVarBinding& binding, bool destination);
    void Adopt(TComponent& component);
    void ForEachNotified(const std::function<void(ISchemeObjectNotify&)>& notice, bool allOwned);
    void ReleaseBackPicture();
    TRect ScaledRect(const TRect& rect) const;

    std::int32_t backImageId_ = 0;
    std::int32_t backImageLeft_ = 0;
    std::int32_t backImageTop_ = 0;
    std::int32_t maxVarId_ = 0;
    std::int32_t schemeHeight_ = 0;
    std::int32_t schemeWidth_ = 0;
    std::int32_t sourceVersion_ = 0;
    std::int32_t templateId_ = 0;
    std::string unitDescript_;
    std::int32_t unitId_ = 0;
    std::string unitName_;

    Ref<TVelGlobalActionList> globalActions_;
    Ref<TSchemeInVarList> inVars_;
    Ref<TSchemeLocalVarList> localVars_;
    Ref<TImageStore> imageStore_;
    Ref<TSoundStore> soundStore_;
    Ref<TComponent> trendServer_;
    Ref<TComponent> eventServer_;
    Ref<TPictureItem> backPicture_;
    std::span<const StatusBitRecord> statusBits_;
    std::vector<std::pair<std::string, Ref<TComponent>>> pendingNames_;
};

// The class that texts name.
class TScheme : public TCustomScheme {
    VELMORA_CLASS(TScheme, TCustomScheme)
};

TCustomScheme* FindOwnerScheme(const TComponent* component);
inline TCustomScheme* GetOwnerScheme(const TComponent* component) {
    return FindOwnerScheme(component);
}
void NotifySchemeModified(const TComponent* component);
// The component's name after those of its owners up to the scheme, and the scheme's unit name in front.
std::string SchemeNamePath(const TComponent& component);

}  // namespace velmora
