// elementdialoghost zones: the colour zones of an indicator over 0..100, again after every OK until Cancel.
// elementdialoghost groups: the channel groups of a live trend with three channels (FIC101, PUMP1 and none).
// elementdialoghost channels: the channels of that trend, one of them bound to a variable GONE that is not there.
// elementdialoghost menu: the editor of a popup menu of that scheme, again after every OK until Cancel.
// elementdialoghost animation: the animation dialog on an element whose one condition "= 1" has a frame with a
// picture (a red and blue image of the scheme's store); after every OK the conditions are printed, until Cancel.
// elementdialoghost fill|line|tube|cross|branch: a drawing parameter dialog on a record with every field, again
// after every OK until Cancel; the record is printed.
// elementdialoghost KIND: opens the dialog of an action or condition kind (2-4, 14-21, 27, 28) on a slider of a
// scheme with the points FIC101 (LREAL), PUMP1 (DINT) and CLOCK (DATE_AND_TIME) and the variables LEVEL (bound to
// FIC101), K (a TIME constant) and E (no type), then again after every OK until Cancel. Each result is printed.
#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <map>

#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/controls/sound_element.h"
#include "desktop/mimic/elements/animation.h"
#include "desktop/mimic/media/image_store.h"
#include "desktop/mimic/ranges/range_classes.h"
#include "desktop/mimic/ranges/track_bar.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/scheme/scheme_vars.h"
#include "desktop/mimic/views/trend_elements.h"
#include "desktop/mimic/views/view_classes.h"
#include "desktop/workbench/mimic_designer/dialogs/animation_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/animation_tree.h"
#include "desktop/workbench/mimic_designer/dialogs/channel_groups_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/condition_params.h"
#include "desktop/workbench/mimic_designer/dialogs/drawing_params_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/exec_items_editor.h"
#include "desktop/workbench/mimic_designer/dialogs/popup_menu_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/scheme_trend_channels.h"
#include "desktop/workbench/mimic_designer/dialogs/zone_dialog.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/ui/application.h"

namespace velmora {
namespace {

class TryProject : public ISchemeTreeItem, public ISchemeServerModule {
public:
    std::map<std::int32_t, std::pair<std::string, std::int32_t>> points{
        {1, {"FIC101", 3}}, {2, {"PUMP1", 2}}, {3, {"CLOCK", 7}}};

    std::string ProjectGuid() override { return "{TRY}"; }
    std::string ServerName() override { return "localhost"; }
    std::string ProjectName() override { return "Try"; }
    bool ReadOnly() override { return false; }
    ISchemeServerModule* ServerModule() override { return this; }
    void SaveScheme(TDesignScheme&) override {}
    Owned<TDesignScheme> LoadStoredTemplate(std::int32_t) override { return {}; }
    bool GetPointDataType(std::int32_t id, std::int32_t& type) override {
        const auto found = points.find(id);
        if (found == points.end()) return false;
        type = found->second.second;
        return true;
    }
    bool GetPointTypeAndName(std::int32_t, std::int32_t&, std::string&) override { return false; }
    bool GetPointName(std::int32_t id, std::string& name) override {
        const auto found = points.find(id);
        if (found == points.end()) return false;
        name = found->second.first;
        return true;
    }
    bool FindPointId(std::string_view text, std::int32_t& id) override {
        for (const auto& [key, point] : points) {
            if (point.first == text || std::to_string(key) == text) {
                id = key;
                return true;
            }
        }
        return false;
    }
    bool GetSchemeName(std::int32_t, std::string&) override { return false; }
    bool GetMediaName(std::int32_t, std::string&) override { return false; }
    int GetStatusBitTable(std::span<StatusBitRecord>) override { return 0; }
};

std::string Show(TBasicType type, const TBasicValue& value) {
    return ToUtf8(BasicValueToStr(type, value));
}

void Print(TObject& object) {
    if (auto* const item = dynamic_cast<TGetMinMaxExecItem*>(&object)) {
        const TGetMinMaxParams p = GetMinMaxParams(*item);
        std::cout << Format("srcKind=%d point=%d field=%d var=%s value=%s disableOwner=%d\n", int(p.srcKind),
                            p.srcPointId, p.srcPointField, ToUtf8(p.srcVarName), Show(p.valueTypeNo, p.value),
                            int(p.disableOwnerOnConfigError));
    } else if (auto* const condition = dynamic_cast<TVelCustomGetStateExecItem*>(&object)) {
        const TGetStateParams p = GetStateParams(*condition);
        std::cout << Format(
            "srcKind=%d point=%d field=%d var=%s mask=%d/0x%.8X compare=%d status=%d type=%d value1=%s value2=%s "
            "statuses=0x%X disableOwner=%d\n",
            int(p.srcKind), p.srcPointId, p.srcPointField, ToUtf8(p.srcVarName), int(p.useIntMask), p.intMask,
            int(p.valueCompareType), int(p.statusCompareType), int(p.valueTypeNo), Show(p.valueTypeNo, p.value1),
            Show(p.valueTypeNo, p.value2), p.statuses, int(p.disableOwnerOnConfigError));
    } else if (auto* const action = dynamic_cast<TVelSendElementValueExecItem*>(&object)) {
        const TElementValueParamsRec p = action->GetParams();
        std::cout << Format("dstKind=%d point=%d var=%s setType=%d disableOwner=%d stopOnError=%d\n", int(p.dstKind),
                            p.dstPointId, ToUtf8(p.dstVarName), int(p.setValueType), int(p.disableOwnerOnConfigError),
                            int(p.stopOnError));
    }
    std::cout.flush();
}

int RunZones() {
    TIndicatorZones zones;
    zones.SetRange(0, 100);
    while (EditIndicatorZones(zones)) {
        std::cout << "OK autoFill=" << zones.AutoFill();
        for (int i = 0; i < zones.ZoneCount(); ++i) {
            const TIndicatorZone& zone = *zones.GetZone(i);
            std::cout << Format(" [%g..%g %s%s]", zone.Min(), zone.Max(), ToUtf8(ColorToStringEx(zone.FillColor())),
                                zone.Transparent() ? " transparent" : "");
        }
        std::cout << "\n";
        std::cout.flush();
    }
    std::cout << "Cancel\n";
    return 0;
}

// Image 5: 48 by 32, red above and blue below.
class TryImages : public TImageStore {
public:
    bool LoadImage(std::int32_t mediaId, TImageStoreItem& item) override {
        if (mediaId != 5) return false;
        TBitmap picture{48, 32, clRed};
        for (int y = 16; y < 32; ++y) {
            for (TPixel& pixel : picture.Row(y)) pixel = 0xFF0000FFu;
        }
        item.mediaId = mediaId;
        item.SetPicture(picture);
        return true;
    }
};

int RunDrawingParams(std::string_view kind) {
    RegisterSchemeClasses();
    const auto color = [](TColor c) { return ToUtf8(ColorToStringEx(c)); };
    if (kind == "fill") {
        TFillParams p{.mask = 127, .fillColor = clYellow, .fillStyle = 4, .gradientColor2 = TColor{0x123456}};
        while (EditFillParams(p)) {
            std::cout << Format("OK fill=%s style=%d pattern=%s gradient=%d %s %s transparency=%d\n",
                                color(p.fillColor), p.fillStyle, color(p.patternColor), p.gradientKind,
                                color(p.gradientColor1), color(p.gradientColor2), p.transparency);
            std::cout.flush();
        }
    } else if (kind == "line") {
        TLineStyleParams p{.mask = 255, .lineWidth = 7, .lineColor = clNavy, .arrowEnd = 2, .couplingRadius = 10};
        while (EditLineParams(p)) {
            std::cout << Format("OK style=%d width=%d color=%s cap=%d arrows=%d/%d radius=%d transparency=%d\n",
                                p.lineStyle, p.lineWidth, color(p.lineColor), p.endCap, p.arrowBegin, p.arrowEnd,
                                p.couplingRadius, p.transparency);
            std::cout.flush();
        }
    } else {
        TTubeParams p{.mask = static_cast<std::uint8_t>(kind == "branch"  ? 64 | 1 | 4 | 8 | 16 | 32
                                                        : kind == "cross" ? 128 | 1 | 8 | 16 | 32
                                                                          : 1 | 2 | 8 | 16 | 32)};
        while (EditTubeParams(p)) {
            std::cout << Format("OK diameter=%d radius=%d branch=%d bound=%s centre=%s transparency=%d\n", p.diameter,
                                p.couplingRadius, int(p.branchSide), color(p.boundColor), color(p.centerColor),
                                p.transparency);
            std::cout.flush();
        }
    }
    std::cout << "Cancel\n";
    return 0;
}

int RunAnimation() {
    RegisterSchemeClasses();
    RegisterDesignSchemeClasses();
    TryProject project;
    Owned<TDesignScheme> scheme = NewOwned<TDesignScheme>();
    scheme->SetTreeItem(&project);
    Owned<TryImages> images = NewOwned<TryImages>();
    scheme->SetImageStore(images.Get());
    auto* const animation = New<TMsAnimation>(scheme.Get());
    animation->SetName("Animation1");
    animation->SetParent(scheme.Get());
    animation->SetBounds({10, 10, 110, 90});
    TMsAnimationItem& item = animation->AniItems().Insert(0);
    item.SetValueCompareType(TValueCompareType::vctEqual);
    item.SetValueStr1("1");
    TMsAniFrame& frame = item.Frames().Add();
    frame.SetImageId(5);
    frame.SetCaption("Насос\r\nработает"_cp);
    while (ExecuteAnimationDlg(*animation, {})) {
        std::cout << "OK";
        TMsAnimationItems& items = animation->AniItems();
        for (int i = 0; i < items.Count(); ++i) {
            std::cout << " [" << ToUtf8(AniItemNodeText(items[i], i));
            for (int f = 0; f < items[i].Frames().Count(); ++f) {
                TMsAniFrame& each = items[i].Frames()[f];
                std::cout << Format(" / %s fill=%d:%s border=%d:%d image=%d", ToUtf8(AniFrameNodeText(each, f)),
                                    int(each.FrameFill()), ToUtf8(ColorToStringEx(each.FillColor())),
                                    int(each.FrameBorder()), each.BorderWidth(), each.ImageId());
            }
            std::cout << "]";
        }
        std::cout << "\n";
        std::cout.flush();
    }
    std::cout << "Cancel\n";
    return 0;
}

int Run(int kind) {
    RegisterSchemeClasses();
    RegisterControlClasses();
    RegisterRangeClasses();
    RegisterDesignSchemeClasses();
    TryProject project;
    Owned<TDesignScheme> scheme = NewOwned<TDesignScheme>();
    scheme->SetTreeItem(&project);
    TSchemeVar& level = scheme->GetLocalVars().GetVar(scheme->GetLocalVars().AddVar("LEVEL"));
    level.SetVarDataType(TSchemeVarDataType::vdtLink);
    level.SetPointId(1);
    TSchemeVar& constant = scheme->GetLocalVars().GetVar(scheme->GetLocalVars().AddVar("K"));
    constant.SetVarDataType(TSchemeVarDataType::vdtConst);
    constant.SetValueType(TBasicType::Time);
    scheme->GetInVars().GetVar(scheme->GetInVars().AddVar("E")).SetVarDataType(TSchemeVarDataType::vdtEmpty);
    auto* const slider = New<TMsTrackBar>(scheme.Get());
    slider->SetName("TrackBar1");
    slider->SetParent(scheme.Get());
    auto* const executor = New<TVelOnClickEventExecutor>(slider);

    if (kind == -2 || kind == -3) {
        RegisterViewClasses();
        auto* const trend = New<TMsTrend>(scheme.Get());
        trend->SetName("Trend1");
        trend->SetParent(scheme.Get());
        trend->Channels().SetChannelCount(3);
        trend->Channels()[0].ValueSource().SetPointId(1);
        trend->Channels()[1].ValueSource().SetPointId(2);
        if (kind == -3) {
            trend->Channels()[2].ValueSource().SetKind(TTrendValueKind::tsVar);
            trend->Channels()[2].ValueSource().SetVarName("GONE");
            while (EditTrendViewChannels(*trend, 7)) {
                std::cout << "OK";
                for (const TrendChannelRecord& record : trend->Channels().GetSettings()) {
                    std::cout << " ["
                              << (record.Kind == TTrendValueKind::tsVar ? "var " + ToUtf8(record.VarName)
                                                                        : "point " + std::to_string(record.PointId))
                              << "]";
                }
                std::cout << "\n";
                std::cout.flush();
            }
            std::cout << "Cancel\n";
            return 0;
        }
        while (ExecuteTrendChannelGroupsDlg(*trend)) {
            std::cout << "OK mode=" << static_cast<int>(trend->GroupsMode());
            for (const TTrendViewChannelGroup& group : trend->UserGroups().Items()) {
                std::cout << " [" << ToUtf8(group.GroupName()) << " " << group.ChannelCount()
                          << Format(" %06X", static_cast<std::int32_t>(group.GroupColor())) << "]";
            }
            std::cout << "\n";
            std::cout.flush();
        }
        std::cout << "Cancel\n";
        return 0;
    }
    if (kind == -1) {
        auto* const menu = New<TMsContextMenu>(scheme.Get());
        menu->SetName("ContextMenu1");
        while (ExecuteElementPopupDlg(*menu, -1, -1)) {
            std::cout << "OK";
            for (TMsMenuItem& item : menu->Items().Items()) {
                std::cout << " [" << ToUtf8(item.Text()) << (item.Default() ? " default" : "");
                if (item.ExecItems() != nullptr) {
                    for (const TVelCustomExecItem* const action : item.ExecItems()->Actions())
                        std::cout << " / " << ToUtf8(ActionTypeToText(action->ActionType()));
                }
                std::cout << "]";
            }
            std::cout << "\n";
            std::cout.flush();
        }
        std::cout << "Cancel\n";
        return 0;
    }
    TMsPlayConditions play;
    TObject* item = nullptr;
    switch (static_cast<TActionType>(kind)) {
        case TActionType::atSendPosition:
        case TActionType::atSendCheckValue:
        case TActionType::atSendUncheckValue:
            item = &executor->GetAction(executor->AddAction(static_cast<TActionType>(kind)));
            break;
        case TActionType::atGetEnabled: item = &slider->EnableConditions(); break;
        case TActionType::atGetPosition: item = &slider->CurrentValConditions(); break;
        case TActionType::atGetMin: item = &slider->DiapasonMinConditions(); break;
        case TActionType::atGetMax: item = &slider->DiapasonMaxConditions(); break;
        case TActionType::atPlayConditions: item = &play; break;
        default: std::cerr << "elementdialoghost: no trial for kind " << kind << "\n"; return 2;
    }
    while (EditExecItems({item}, slider)) {
        std::cout << "OK ";
        Print(*item);
    }
    std::cout << "Cancel\n";
    return 0;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    velmora::Application application{argc, argv, "elementdialoghost"};
    if (argc != 2) {
        std::cerr << "Usage: elementdialoghost KIND\n";
        return 2;
    }
    for (const std::string_view kind : {"fill", "line", "tube", "cross", "branch"}) {
        if (argv[1] == kind) return velmora::RunDrawingParams(kind);
    }
    if (std::string_view{argv[1]} == "animation") return velmora::RunAnimation();
    if (std::string_view{argv[1]} == "zones") return velmora::RunZones();
    if (std::string_view{argv[1]} == "menu") return velmora::Run(-1);
    if (std::string_view{argv[1]} == "groups") return velmora::Run(-2);
    if (std::string_view{argv[1]} == "channels") return velmora::Run(-3);
    return velmora::Run(std::atoi(argv[1]));
}
