// Programs, schemes and media pasted through their lists over the real project server: within the project, as from
// another one (a payload whose project GUID differs), and with payloads that hold nothing.
#include <functional>

#include "core/digest/crc.h"
#include "desktop/common/datagrid/db_grid.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/workbench/tree/branches/register_branches.h"
#include "desktop/workbench/tree/editing/payload.h"
#include "desktop/workbench/tree/folders/aggr_items.h"
#include "desktop/workbench/tree/media/media_items.h"
#include "desktop/workbench/tree/programs/program_items.h"
#include "desktop/workbench/tree/schemes/scheme_items.h"
#include "desktop/workbench/tree/tests/tree_fixture.h"
#include "platform/base/strings.h"
#include "platform/components/component.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

std::string BoundProgram(std::string_view name, std::int32_t a, std::int32_t b) {
    const auto var = [](std::string_view varName, std::int32_t point) {
        return Format(
            "      object TGlobalVar\r\n        PointId = %d\r\n        PointField = 44\r\n"
            "        PointAccess = 3\r\n        TypeNo = 2\r\n        VarName = '%s'\r\n      end\r\n",
            point, std::string{varName});
    };
    return Format(
               "object Program: TProgram\r\n  LangType = 3\r\n  SourceText.Strings = (\r\n    'PROGRAM %s'\r\n"
               "    'A := B;'\r\n    'END_PROGRAM;')\r\n  SourceFormatVersion = 40001\r\n  SourceVersion = 1\r\n"
               "  SourceBuild = 0\r\n  ProgramName = '%s'\r\n  object TProgramTemplate\r\n    UnitKind = ukUser\r\n"
               "    UnitName = '%s'\r\n    object TLocalVarList\r\n",
               std::string{name}, std::string{name}, std::string{name}) +
           var("A", a) + var("B", b) + "    end\r\n  end\r\nend\r\n";
}

class ListTransfer : public TreeTest {
protected:
    ListTransfer() {
        RegisterProjectTreeBranches();
        RegisterSchemeClasses();
    }
    ~ListTransfer() override { FreeReleasedComponents(); }

    // The first list under the item of that type that passes the test, loaded.
    template <class List>
    List& ListUnder(
        std::int32_t parentType, const std::function<bool(List&)>& wanted = [](List&) { return true; }) {
        TProjectItem& item = opened != nullptr ? *opened : *(opened = &OpenProject());
        for (TDataTreeItem* const child : item.Items()) {
            if (child->ItemType() != parentType) continue;
            child->LoadItems(false, false, false);
            for (TDataTreeItem* const candidate : child->Items()) {
                if (auto* const list = dynamic_cast<List*>(candidate); list != nullptr && wanted(*list)) {
                    list->LoadItems(false, false, false);
                    return *list;
                }
            }
        }
        throw std::runtime_error{"no such list"};
    }
    // Every row of the list's data set.
    static TStringList AllRows(TDataTreeItem& list) {
        TStringList rows;
        TDataSet* const shown = list.GetDataSet();
        for (shown->First(); !shown->Eof(); shown->Next()) rows.Add(BookmarkToStr(shown->GetBookmark()));
        return rows;
    }
    void Refresh(TDataTreeItem& list, std::string_view table) {
        TVelServerModule& module = *dynamic_cast<TWorkbenchTreeItem&>(list).GetServerModule();
        module.RefreshDataSet(module.DataSet(table), /*closeFirst=*/true);
        list.LoadItems(false, true, false);
    }
    static FieldLines AsForeign(FieldLines lines) {
        SetFieldLine(lines, "ProjectGUID", "{00000000-0000-0000-0000-000000000001}");
        return lines;
    }
    std::vector<std::string> Rows(const std::string& sql) { return Lines(project, sql); }

    TProjectItem* opened = nullptr;
};

TEST_F(ListTransfer, ProgramsKeepTheirSourceHereAndFindTheirPointsByNameFromAnotherProject) {
    const std::int32_t kept = project.AddPoint("kept"), gone = project.AddPoint("gone");
    auto& programs = ListUnder<TProgramListItem>(item_type::kResources);
    TProgramItem* const program = programs.NewProgram(3, "Pump");
    ASSERT_NE(program, nullptr);
    const std::string id = std::to_string(program->ItemId());
    project.Update("CFG_PROGRAMS", {{"PROGRAM_ID", program->ItemId()}}, {{"SRC", BoundProgram("Pump", kept, gone)}});
    TProgramItem* const broken = programs.NewProgram(3, "Broken");
    ASSERT_NE(broken, nullptr);
    project.Update("CFG_PROGRAMS", {{"PROGRAM_ID", broken->ItemId()}}, {{"SRC", std::string{"no program"}}});
    Refresh(programs, "CFG_PROGRAMS");
    const FieldLines payload = programs.WritePayload(AllRows(programs));
    ASSERT_EQ(PayloadReader{payload}.Integer("Header", "ProgramCount", 0), 2);

    // Within the project: the same text and CRC, no image.
    programs.PastePayload(payload);
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_THAT(boxes, IsEmpty());
    const std::string original = "SELECT SRC, SRC_CRC32 FROM CFG_PROGRAMS WHERE PROGRAM_ID = " + id;
    // The server gives a copy a name of its own.
    EXPECT_THAT(Rows("SELECT SRC, SRC_CRC32, COALESCE(SIC_SIZE, 0) FROM CFG_PROGRAMS WHERE PROGRAM_NAME LIKE 'Pump%' "
                     "AND PROGRAM_ID <> " +
                     id),
                testing::ElementsAre(Rows(original).front() + " 0"));

    // As from another project without "gone": its reference turns negative, the CRC follows the text, and the
    // program that cannot be read is named.
    project.Delete("CFG_POINTS", {{"POINT_ID", gone}});
    Refresh(programs, "CFG_POINTS");
    programs.PastePayload(AsForeign(payload));
    const Record row =
        project
            .Query(
                "SELECT FIRST 1 SRC, SRC_CRC32 FROM CFG_PROGRAMS WHERE PROGRAM_NAME LIKE 'Pump%' ORDER BY PROGRAM_ID "
                "DESC")
            .rows.at(0);
    const std::string text = row[0].ToVariant().AsString();
    EXPECT_THAT(text, HasSubstr("PointId = " + std::to_string(kept)));
    EXPECT_THAT(text, HasSubstr("PointId = " + std::to_string(-gone)));
    EXPECT_EQ(row[1].ToVariant().AsInt(), static_cast<std::int32_t>(Crc32String(text)));
    ASSERT_THAT(boxes, SizeIs(1));
    EXPECT_THAT(boxes[0], HasSubstr("- Broken"));

    // Nothing to paste: nothing changes.
    FieldLines empty = payload;
    SetFieldLine(empty, "ProgramCount", "0");
    const std::string before = Rows("SELECT COUNT(*) FROM CFG_PROGRAMS").front();
    programs.PastePayload(empty);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM CFG_PROGRAMS").front(), before);
}

TEST_F(ListTransfer, ASchemeFromAnotherProjectStaysOnTheNamesakeOfItsTemplate) {
    const std::int32_t point = project.AddPoint("level");
    auto& templates =
        ListUnder<TSchemeListItem>(item_type::kLibraries, [](TSchemeListItem& list) { return list.IsTemplate(); });
    TSchemeItem* const frame = templates.NewTemplate("Frame");
    ASSERT_NE(frame, nullptr);
    const Owned<TScheme> base =
        TextToScheme(Rows("SELECT SRC FROM CFG_SCHEMES WHERE SCHEME_ID = " + std::to_string(frame->ItemId())).front());
    base->SetSchemeWidth(800);
    const std::string baseText = SchemeToText(*base);
    project.Update("CFG_SCHEMES", {{"SCHEME_ID", frame->ItemId()}}, {{"SRC", baseText}, {"COMPLETE_SRC", baseText}});
    auto& schemes =
        ListUnder<TSchemeListItem>(item_type::kResources, [](TSchemeListItem& list) { return !list.IsTemplate(); });
    TSchemeItem* const scheme = schemes.NewScheme(frame->ItemId(), "Tank");
    ASSERT_NE(scheme, nullptr);
    const Owned<TScheme> own = TextToScheme(baseText);
    TSchemeVarList& vars = own->GetInVars();
    vars.GetVar(vars.AddVar("L")).SetPointId(point);
    project.Update("CFG_SCHEMES", {{"SCHEME_ID", scheme->ItemId()}},
                   {{"SRC", SchemeToText(*own, base.Get())}, {"COMPLETE_SRC", SchemeToText(*own)}});
    Refresh(schemes, "CFG_SCHEMES");
    const FieldLines payload = schemes.WritePayload(AllRows(schemes));

    schemes.PastePayload(AsForeign(payload));
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_THAT(boxes, IsEmpty());
    const Record row = project
                           .Query(
                               "SELECT TEMPLATE_ID, SRC, COMPLETE_SRC, SRC_SIZE FROM CFG_SCHEMES WHERE SCHEME_NAME "
                               "LIKE 'Tank%' AND SCHEME_ID <> " +
                               std::to_string(scheme->ItemId()))
                           .rows.at(0);
    EXPECT_EQ(row[0].ToVariant().AsInt(), frame->ItemId());
    const std::string src = row[1].ToVariant().AsString(), complete = row[2].ToVariant().AsString();
    EXPECT_EQ(src, SchemeToText(*own, base.Get())) << "only what differs from the template";
    EXPECT_EQ(complete, SchemeToText(*own));
    EXPECT_EQ(row[3].ToVariant().AsInt(), static_cast<std::int32_t>(src.size()));
}

TEST_F(ListTransfer, AMediumPastedKeepsItsNameTypeAndBytesUnderANewId) {
    const std::int32_t logo = project.Insert("CFG_MEDIA", {{"MEDIA_NAME", std::string{"Logo"}},
                                                           {"MEDIA_TYPE", 1},
                                                           {"FILE_EXT", std::string{"bmp"}},
                                                           {"FILE_DATA", std::string{"BM\x01\x02"}},
                                                           {"FILE_SIZE", 4},
                                                           {"FILE_CRC32", 77}});
    auto& images =
        ListUnder<TMediaListItem>(item_type::kLibraries, [](TMediaListItem& list) { return list.MediaType() == 1; });
    Refresh(images, "CFG_MEDIA");
    const FieldLines payload = images.WritePayload(AllRows(images));
    const std::string columns = "MEDIA_NAME, MEDIA_TYPE, FILE_EXT, FILE_SIZE, FILE_CRC32, FILE_DATA";
    const std::vector<std::string> copied = Rows("SELECT " + columns + " FROM CFG_MEDIA");
    // As into a project without a namesake, whose name the server would otherwise make unique.
    project.Delete("CFG_MEDIA", {{"MEDIA_ID", logo}});
    Refresh(images, "CFG_MEDIA");
    images.PastePayload(AsForeign(payload));
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(Rows("SELECT " + columns + " FROM CFG_MEDIA"), copied);
    EXPECT_THAT(Rows("SELECT MEDIA_ID FROM CFG_MEDIA"), testing::ElementsAre(testing::Ne(std::to_string(logo))));
}

}  // namespace
}  // namespace velmora
