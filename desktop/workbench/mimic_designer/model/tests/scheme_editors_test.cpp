#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/editor/designer.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/rect_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/workbench/mimic_designer/model/scheme_editor_model.h"
#include "desktop/workbench/mimic_designer/model/scheme_var_editing.h"
#include "platform/base/exception.h"
#include "platform/base/string_list.h"
#include "platform/components/component_text.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::int32_t kTemplateId = 7;
constexpr std::int32_t kSchemeId = 8;
constexpr std::string_view kProject = "{A1B2}";

// A project of stored texts: saving writes the differences from the template, as the scheme item does.
class StoredProject : public ISchemeTreeItem {
public:
    std::map<std::int32_t, std::string> src;
    bool serverDown = false;
    int saves = 0;

    std::string ProjectGuid() override { return std::string{kProject}; }
    std::string ServerName() override { return "localhost"; }
    std::string ProjectName() override { return "Test"; }
    bool ReadOnly() override { return false; }
    ISchemeServerModule* ServerModule() override { return nullptr; }

    void SaveScheme(TDesignScheme& scheme) override {
        if (serverDown) throw Exception{"Нет связи с сервером"_cp};
        TSchemeEditors* registry = nullptr;
        TDesignScheme* templateScheme = nullptr;
        if (scheme.TemplateId() > 0 && FindSchemeEditors(kProject, registry))
            registry->FindScheme(scheme.TemplateId(), templateScheme);
        src[scheme.UnitId()] = SchemeToText(scheme, templateScheme);
        scheme.SetModified(false);
        ++saves;
    }

    Owned<TDesignScheme> LoadStoredTemplate(std::int32_t templateId) override {
        Owned<TDesignScheme> scheme = NewOwned<TDesignScheme>();
        TextToScheme(*scheme, src.at(templateId));
        scheme->SetUnitId(templateId);
        scheme->SetTreeItem(this);
        return scheme;
    }
};

TMsRectangle& Rect(TCustomScheme& scheme, std::string_view name) {
    auto* const rect = dynamic_cast<TMsRectangle*>(scheme.FindNestedComponent(name));
    if (rect == nullptr) throw Exception{"no " + std::string{name}};
    return *rect;
}

class TemplateAndDependent : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterShapeClasses();
        RegisterControlClasses();
        RegisterSchemeClasses();
        RegisterDesignSchemeClasses();
        previousBoxes_ = SetMessageBoxHandler([this](const TMessageBox& box) {
            boxes.push_back(box.text);
            return answer;
        });
        Owned<TDesignScheme> templateScheme = NewOwned<TDesignScheme>();
        templateScheme->SetName("Scheme1");
        templateScheme->SetUnitId(kTemplateId);
        templateScheme->SetUnitName("Template");
        templateScheme->SetTreeItem(&project);
        TMsRectangle* const rect = New<TMsRectangle>(templateScheme.Get());
        rect->SetName("Rectangle1");
        rect->SetParent(templateScheme.Get());
        rect->OrigSize().SetOrigRect({10, 10, 60, 40});
        rect->SetBounds({10, 10, 60, 40});
        project.src[kTemplateId] = SchemeToText(*templateScheme);
        templ = templateScheme.Get();
        registry().AddScheme(std::move(templateScheme));
    }
    void TearDown() override {
        dependent.reset();
        templateWindow.reset();
        FreeSchemeEditorsList();
        SetMessageBoxHandler(previousBoxes_);
    }

    static TSchemeEditors& registry() { return FindOrAddSchemeEditors(kProject); }

    void OpenDependent() {
        Owned<TDesignScheme> scheme = NewOwned<TDesignScheme>();
        TextToScheme(*scheme, SchemeToText(*templ));
        scheme->SetUnitId(kSchemeId);
        scheme->SetTemplateId(kTemplateId);
        scheme->SetUnitName("Dependent");
        scheme->SetTreeItem(&project);
        if (project.src.contains(kSchemeId))
            TextToScheme(*scheme, project.src[kSchemeId],
                         TSchemeLoadFlag::MarkInherited | TSchemeLoadFlag::CreateMissing);
        dependent = std::make_unique<TSchemeEditorModel>(TSchemeEditorKind::Scheme);
        registry().AddEditor(*dependent);
        dependent->SetScheme(std::move(scheme));
    }
    void OpenTemplate() {
        templateWindow = std::make_unique<TSchemeEditorModel>(TSchemeEditorKind::Template);
        registry().AddEditor(*templateWindow);
        templateWindow->SetTemplate(templ);
    }
    // Moves the element as the arrow keys do, through the designer.
    static void MoveRight(TSchemeEditorModel& window, std::string_view name, int steps) {
        window.Designer().SelectComponent(window.Scheme()->FindNestedComponent(name));
        for (int i = 0; i < steps; ++i) window.Designer().MoveSelectionBy(1, 0);
    }
    static void Recolour(TSchemeEditorModel& window, std::string_view name, TColor colour) {
        TComponent* const rect = window.Scheme()->FindNestedComponent(name);
        window.Designer().SelectComponent(rect);
        window.Designer().SaveSelectionUndo(DesignerUndoKind::Changed);
        dynamic_cast<TMsRectangle*>(rect)->SetFillColor(colour);
        window.Designer().Modified();
    }

    StoredProject project;
    TDesignScheme* templ = nullptr;
    std::unique_ptr<TSchemeEditorModel> dependent;
    std::unique_ptr<TSchemeEditorModel> templateWindow;
    std::vector<std::string> boxes;
    TModalResult answer = TModalResult::mrYes;

private:
    TMessageBoxHandler previousBoxes_;
};

TEST_F(TemplateAndDependent, TheTemplateLivesWhileAWindowReferstoItAndIsFreedWithTheLast) {
    OpenDependent();
    OpenTemplate();
    TDesignScheme* found = nullptr;
    EXPECT_TRUE(registry().FindScheme(kTemplateId, found));
    EXPECT_EQ(found, templ) << "the template window edits the very object the dependent inherits from";
    templateWindow.reset();
    EXPECT_TRUE(registry().FindScheme(kTemplateId, found));
    dependent.reset();
    EXPECT_FALSE(registry().FindScheme(kTemplateId, found));
    EXPECT_EQ(registry().DesignSchemeCount(), 0);

    TSchemeEditors* sameProject = nullptr;
    EXPECT_TRUE(FindSchemeEditors("{a1b2}", sameProject));
    EXPECT_FALSE(FindSchemeEditors("", sameProject));
}

TEST_F(TemplateAndDependent, TheDependentKeepsItsPlaceAndTakesTheTemplatesColour) {
    OpenDependent();
    OpenTemplate();
    MoveRight(*dependent, "Rectangle1", 5);
    Recolour(*templateWindow, "Rectangle1", TColor{0x00FF00});
    templateWindow->Save();
    dependent->Save();

    TMsRectangle& moved = Rect(*dependent->Scheme(), "Rectangle1");
    EXPECT_EQ(moved.FillColor(), TColor{0x00FF00});
    EXPECT_EQ(moved.OrigSize().OrigRect().left, 15);
    const std::string& stored = project.src[kSchemeId];
    EXPECT_NE(stored.find("OrigSize.OrigLeft = 15"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("FillColor"), std::string::npos) << stored;

    dependent.reset();
    OpenDependent();
    EXPECT_EQ(Rect(*dependent->Scheme(), "Rectangle1").OrigSize().OrigRect().left, 15);
    EXPECT_EQ(Rect(*dependent->Scheme(), "Rectangle1").FillColor(), TColor{0x00FF00});
}

TEST_F(TemplateAndDependent, HeldBackTemplateChangesReachTheDependentOnce) {
    OpenDependent();
    OpenTemplate();
    int deferred = 0;
    templateWindow->OnDeferPropagation = [&] { ++deferred; };
    MoveRight(*templateWindow, "Rectangle1", 3);
    EXPECT_EQ(Rect(*dependent->Scheme(), "Rectangle1").OrigSize().OrigRect().left, 10);
    templateWindow->FlushTemplateChanges();
    EXPECT_EQ(Rect(*dependent->Scheme(), "Rectangle1").OrigSize().OrigRect().left, 13);
    EXPECT_GE(deferred, 3);
}

TEST_F(TemplateAndDependent, InheritedElementsCannotBeDeletedInTheDependentButGoWithTheTemplates) {
    OpenDependent();
    OpenTemplate();
    answer = TModalResult::mrYes;
    dependent->Designer().SelectComponent(dependent->Scheme()->FindNestedComponent("Rectangle1"));
    dependent->Designer().DeleteSelection(false);
    EXPECT_NE(dependent->Scheme()->FindNestedComponent("Rectangle1"), nullptr);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("принадлежит шаблону"_cp), std::string::npos) << boxes.back();

    templateWindow->Designer().SelectComponent(templ->FindNestedComponent("Rectangle1"));
    templateWindow->Designer().DeleteSelection(false);
    EXPECT_EQ(dependent->Scheme()->FindNestedComponent("Rectangle1"), nullptr);
    EXPECT_TRUE(dependent->Scheme()->Modified());
}

TEST_F(TemplateAndDependent, NewNamesAreFreeInTemplateAndDependentAlike) {
    OpenDependent();
    OpenTemplate();
    TMsRectangle* const own = New<TMsRectangle>(dependent->Scheme());
    own->SetName("Rectangle2");
    registry().Names().Invalidate(*dependent->Scheme());
    EXPECT_EQ(templateWindow->MakeUniqueName("Rectangle"), "Rectangle3");
    EXPECT_EQ(dependent->MakeUniqueName("Rectangle"), "Rectangle4") << "a name once given is not given again";
    EXPECT_TRUE(dependent->Designer().IsNameTaken("rectangle1"));
}

bool WalkFinds(TComponent& component, std::string_view name) {
    if (EqualsNoCase(component.Name(), name)) return true;
    return std::ranges::any_of(component.Components(), [&](TComponent* owned) { return WalkFinds(*owned, name); });
}

// What the registry answers of a scheme's names is what a walk of the scheme and its template finds, after every kind
// of change and whether or not a notice of it came; a promised name counts until the next change.
TEST_F(TemplateAndDependent, TheNamesInUseAreWhatAWalkFindsAfterEveryKindOfChange) {
    OpenDependent();
    TDesignScheme& scheme = *dependent->Scheme();
    TVelDesigner& designer = dependent->Designer();
    std::vector<std::string> probes{"Scheme1",    "scheme1",    "Rectangle1", "RECTANGLE1", "Rectangle2",
                                    "Rectangle3", "Rectangle4", "Text1",      "Renamed1",   "Nothing"};
    const auto check = [&](std::string_view step) {
        for (const std::string& probe : probes) {
            EXPECT_EQ(registry().NameInUse(scheme, probe), WalkFinds(scheme, probe) || WalkFinds(*templ, probe))
                << step << ": " << probe;
        }
    };
    check("opened");

    TMsRectangle* const unannounced = New<TMsRectangle>(&scheme);
    unannounced->SetName("Rectangle2");
    unannounced->SetParent(&scheme);
    check("an element made by a change that stopped before its notice");

    TPastedComponents pasted;
    const std::vector<TComponent*> copied{unannounced};
    TextToComponents(ComponentsToText(copied), 0, 1, pasted.components, &pasted.unresolved);
    designer.SelectComponent(&scheme);
    designer.PasteComponents(pasted);
    ASSERT_EQ(designer.GetSelectionCount(), 1);
    TComponent* const copy = designer.GetSelection()->front();
    probes.push_back(copy->Name());
    check("pasted");

    designer.SelectComponent(copy);
    designer.DeleteSelection(false);
    check("deleted");
    EXPECT_EQ(designer.Undo(), DesignerUndoKind::Deleted);
    check("the deletion undone");
    EXPECT_EQ(designer.Undo(), DesignerUndoKind::Inserted);
    ASSERT_EQ(designer.GetComponent(probes.back()), nullptr);
    check("the paste undone");

    unannounced->SetName("Renamed1");
    designer.Modified();
    check("renamed");
    unannounced->SetName("Text1");
    check("renamed without a notice");
    unannounced->Free();
    check("freed without a notice");

    const std::string promised = registry().MakeUniqueName(scheme, "Rectangle");
    EXPECT_EQ(promised, "Rectangle2");
    EXPECT_TRUE(registry().NameInUse(scheme, "rectangle2")) << "promised and not made yet";
    EXPECT_EQ(registry().MakeUniqueName(scheme, "Rectangle"), "Rectangle3");
    designer.Modified();
    check("a change after names were promised");
}

TEST_F(TemplateAndDependent, ATemplateClosedWithNoHandsTheStoredTemplateToItsDependents) {
    OpenDependent();
    OpenTemplate();
    MoveRight(*dependent, "Rectangle1", 4);
    Recolour(*templateWindow, "Rectangle1", TColor{0x0000FF});
    TMsRectangle* const added = New<TMsRectangle>(templ);
    added->SetName("Rectangle9");
    added->SetParent(templ);
    templateWindow->Designer().DoComponentEvent(*added, static_cast<int>(TComponentEventCode::Created));
    ASSERT_NE(dependent->Scheme()->FindNestedComponent("Rectangle9"), nullptr);

    answer = TModalResult::mrNo;
    EXPECT_TRUE(templateWindow->CanClose());
    templateWindow.reset();

    TDesignScheme* stored = nullptr;
    ASSERT_TRUE(registry().FindScheme(kTemplateId, stored));
    EXPECT_NE(stored, templ);
    TMsRectangle& rect = Rect(*dependent->Scheme(), "Rectangle1");
    EXPECT_EQ(rect.FillColor(), Rect(*stored, "Rectangle1").FillColor()) << "the discarded colour is gone";
    EXPECT_EQ(rect.OrigSize().OrigRect().left, 14) << "the dependent's own move stays";
    EXPECT_EQ(dependent->Scheme()->FindNestedComponent("Rectangle9"), nullptr);
    EXPECT_EQ(registry().DesignSchemeCount(), 1) << "the discarded template went with its window";
}

TEST_F(TemplateAndDependent, AFailedSaveKeepsTheWindowAndItsChanges) {
    OpenDependent();
    MoveRight(*dependent, "Rectangle1", 1);
    project.serverDown = true;
    answer = TModalResult::mrYes;
    EXPECT_FALSE(dependent->CanClose());
    EXPECT_TRUE(dependent->Scheme()->Modified());
    ASSERT_FALSE(boxes.empty());
    project.serverDown = false;
    dependent->Save();
    EXPECT_FALSE(dependent->Scheme()->Modified());

    MoveRight(*dependent, "Rectangle1", 1);
    answer = TModalResult::mrCancel;
    EXPECT_FALSE(dependent->CanClose());
    answer = TModalResult::mrNo;
    const int saves = project.saves;
    EXPECT_TRUE(dependent->CanClose());
    EXPECT_EQ(project.saves, saves);
}

TEST_F(TemplateAndDependent, AReadOnlySchemeCopiesButTakesNoEdits) {
    OpenDependent();
    dependent->Scheme()->SetReadOnly(true);
    dependent->Designer().SelectComponent(dependent->Scheme()->FindNestedComponent("Rectangle1"));
    using enum TCommonActionType;
    EXPECT_TRUE(dependent->CanExecuteCommand(Copy));
    EXPECT_TRUE(dependent->CanExecuteCommand(SelectAll));
    for (const TCommonActionType command : {Cut, Paste, Delete, Duplicate, Undo, Save, Redo})
        EXPECT_FALSE(dependent->CanExecuteCommand(command)) << static_cast<int>(command);
    dependent->Designer().MoveSelectionBy(3, 0);
    EXPECT_FALSE(dependent->CanExecuteCommand(Save));
    EXPECT_TRUE(dependent->CanClose());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TemplateAndDependent, ZoomStopsAtItsEndsAndCtrlZeroGoesBackToOne) {
    OpenDependent();
    for (int i = 0; i < 20; ++i) dependent->MouseWheel(false, {TShift::ssCtrl}, 3);
    EXPECT_DOUBLE_EQ(dependent->Scheme()->GetScale(), 4.0);
    for (int i = 0; i < 20; ++i) dependent->MouseWheel(true, {TShift::ssCtrl}, 3);
    EXPECT_DOUBLE_EQ(dependent->Scheme()->GetScale(), 0.2);
    dependent->KeyDown(TKey::None, 48, {TShift::ssCtrl});
    EXPECT_DOUBLE_EQ(dependent->Scheme()->GetScale(), 1.0);
    EXPECT_TRUE(dependent->Scheme()->Modified()) << "zoom marks the scheme modified";
}

TEST_F(TemplateAndDependent, TheStatusFollowsTheModifiedMark) {
    OpenDependent();
    EXPECT_EQ(dependent->Status().caption, "Dependent");
    EXPECT_EQ(dependent->Status().mode, "Режим редактирования"_cp);
    MoveRight(*dependent, "Rectangle1", 1);
    EXPECT_EQ(dependent->Status().caption, "Dependent*");
    EXPECT_EQ(dependent->Status().modified, "Изменено"_cp);
}

TEST_F(TemplateAndDependent, ExportWrapsTheBinaryStreamInAResourceEntryNamedScheme) {
    OpenDependent();
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "export_test.vsf";
    dependent->ExportTo(file);
    std::ifstream in{file, std::ios::binary};
    const std::string bytes{std::istreambuf_iterator<char>{in}, {}};
    std::filesystem::remove(file);
    ASSERT_GT(bytes.size(), 64u);
    EXPECT_EQ(bytes.substr(32 + 8, 4), std::string("\xFF\xFF\x0A\x00", 4));
    EXPECT_EQ(bytes.substr(32 + 12, 12), std::string("S\0C\0H\0E\0M\0E\0", 12));
    // The entry's data: the binary stream, its signature, then the root's class and name as short strings.
    const auto word = [&bytes](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    const std::string data = bytes.substr(32 + word(32 + 4), word(32));
    EXPECT_EQ(data.substr(0, 4), "TPF0");
    EXPECT_EQ(data.substr(4, 16), std::string("\x07TScheme\x07Scheme1", 16));
    EXPECT_NE(data.find(std::string("\x0ARectangle1", 11)), std::string::npos);
    EXPECT_EQ(data.find("object "), std::string::npos) << "no stored text";
    EXPECT_EQ(data.back(), '\0') << "the root's list of children ends the data";
}

TEST_F(TemplateAndDependent, TheRegistryLetsTheWindowsGoBeforeItFreesTheirTemplate) {
    OpenTemplate();
    templateWindow->Designer().SelectComponent(templ->FindNestedComponent("Rectangle1"));
    FreeSchemeEditorsList();
    EXPECT_EQ(templateWindow->Scheme(), nullptr);
    EXPECT_EQ(templateWindow->Registry(), nullptr);
    templateWindow.reset();
}

TEST_F(TemplateAndDependent, EveryStoredChangeOfAVariableIsAnnounced) {
    OpenDependent();
    std::vector<DesignEvent> heard;
    TNotifyLink link;
    link.Channel = kEveryChannel;
    link.OnNotify = [&](DesignEvent code, const TDesignNotifyRec&) { heard.push_back(code); };
    GetNotifyCenter().AddLink(link);
    const TVarEditContext context{.scheme = dependent->Scheme(), .projectKey = std::string{kProject}};
    TSchemeVar& first = AddSchemeVar(context, TVarGroup::Local);
    AddSchemeVar(context, TVarGroup::Local);
    heard.clear();
    MoveSchemeVar(context, first, true);
    ASSERT_TRUE(ApplyVarCell(context, first, TVarColumn::Descript, "Уровень"_cp));
    ASSERT_TRUE(ApplyVarCell(context, first, TVarColumn::Kind, "Константа"_cp));
    ASSERT_TRUE(ApplyVarCell(context, first, TVarColumn::Name, "Level"));
    // The window, which hears the rename first, reports the renamed actions for the inspectors to reload.
    EXPECT_EQ(heard, (std::vector{DesignEvent::VariablePropertiesChanged, DesignEvent::VariablePropertiesChanged,
                                  DesignEvent::VariablePropertiesChanged, DesignEvent::Modified,
                                  DesignEvent::VariableRenamed}));
    EXPECT_EQ(dependent->Scheme()->GetLocalVars().IndexOf(&first), 1);
    EXPECT_NE(dependent->Snapshot().find("Уровень"_cp), std::string::npos) << "the snapshot follows the change";
    GetNotifyCenter().RemoveLink(link);
}

TEST_F(TemplateAndDependent, AVariableOfTheTemplateCannotBeDeletedInTheDependent) {
    TSchemeVar& declared = templ->GetLocalVars().GetVar(templ->GetLocalVars().AddVar("Level"));
    declared.SetDescript("x");
    OpenDependent();
    TSchemeVar* const inherited = dependent->Scheme()->FindVar("Level");
    ASSERT_NE(inherited, nullptr);
    const TVarEditContext context{.scheme = dependent->Scheme(), .projectKey = std::string{kProject}};
    EXPECT_FALSE(DeleteSchemeVar(context, *inherited));
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("объявлена в шаблоне"_cp), std::string::npos);
    EXPECT_TRUE(ApplyVarCell(context, *inherited, TVarColumn::Name, "Level2")) << "it can still be renamed";
}

TEST_F(TemplateAndDependent, AVariableAddedToTheTemplateReachesTheDependent) {
    OpenDependent();
    OpenTemplate();
    const TVarEditContext context{.scheme = templ, .projectKey = std::string{kProject}};
    TSchemeVar& added = AddSchemeVar(context, TVarGroup::Local);
    ASSERT_TRUE(ApplyVarCell(context, added, TVarColumn::Name, "Pressure"));
    ASSERT_TRUE(ApplyVarCell(context, added, TVarColumn::Descript, "Давление"_cp));
    TSchemeVar* const inherited = dependent->Scheme()->FindVar("Pressure");
    ASSERT_NE(inherited, nullptr);
    EXPECT_EQ(inherited->Descript(), "Давление"_cp);
    EXPECT_TRUE(templ->Modified());
}

TEST_F(TemplateAndDependent, ADependentSavedBeforeTheTemplatesChangesArriveTakesThemFirst) {
    OpenDependent();
    OpenTemplate();
    templateWindow->OnDeferPropagation = [] {};
    Recolour(*templateWindow, "Rectangle1", TColor{0x00FF00});
    dependent->Scheme()->SetModified(true);
    dependent->Save();
    EXPECT_EQ(Rect(*dependent->Scheme(), "Rectangle1").FillColor(), TColor{0x00FF00});
    EXPECT_EQ(project.src[kSchemeId].find("FillColor"), std::string::npos) << project.src[kSchemeId];
}

TEST(SchemeEditorRequests, AFieldTypeIsAnsweredWithoutAProjectExceptTheValuesType) {
    RegisterShapeClasses();
    RegisterSchemeClasses();
    RegisterDesignSchemeClasses();
    TSchemeEditorModel window{TSchemeEditorKind::Scheme};
    window.SetScheme(NewOwned<TDesignScheme>());
    RtGetPointFieldType value;
    value.pointId = 5;
    value.field = 44;
    EXPECT_FALSE(window.Scheme()->RuntimeRequest(value));
    RtGetPointFieldType status;
    status.pointId = 5;
    status.field = 2;
    EXPECT_TRUE(window.Scheme()->RuntimeRequest(status));
    EXPECT_EQ(status.valueType, TBasicType::Dint);
    RtGetSchemeName name;
    name.schemeId = 3;
    EXPECT_FALSE(window.Scheme()->RuntimeRequest(name));
}

}  // namespace
}  // namespace velmora
