#include "desktop/designer/model/undo_journal.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "desktop/designer/model/change_component.h"
#include "desktop/designer/model/designer_undo_data.h"
#include "platform/base/file_names.h"
#include "platform/components/component_text.h"
#include "platform/components/filer.h"
#include "platform/os/cp1251.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

class UndoJournal : public testing::Test {
protected:
    void Start(TBaseUndoRedo& journal, std::initializer_list<const char*> blocks) const {
        journal.SetFileName(CreateTempFileName(folder_.Path(), "MSD"));
        journal.Activate();
        for (const char* block : blocks) journal.AddEntry(1, AsBytes(block));
    }

    static std::string UndoAll(TBaseUndoRedo& journal) {
        std::string blocks;
        while (journal.CanUndo()) blocks.append(AsText(journal.Undo().data)).append(";");
        return blocks;
    }

    ScratchFolder folder_;
};

TEST_F(UndoJournal, SnapshotsPutAComponentBackAndForth) {
    const auto component = NewOwned<TChangeComponent>();
    const auto snapshot = [&] {
        const StoreAllPropertiesSection section;
        return ComponentToText(*component);
    };
    TVelDesignerUndoData step{DesignerUndoKind::Changed};
    step.SetBlock1(AsBytes(snapshot()));
    component->SetTag(5);
    component->SetDesignPosition({3, 4});
    step.SetBlock2(1, AsBytes(snapshot()));
    TBaseUndoRedo journal;
    Start(journal, {});
    journal.AddEntry(static_cast<std::uint8_t>(step.Kind()), step.Data());

    TextToComponent(AsText(TVelDesignerUndoData{journal.Undo()}.Block1()), *component);
    EXPECT_EQ(component->Tag(), 0);
    EXPECT_EQ(component->DesignPosition(), TDesignPosition{});
    EXPECT_FALSE(journal.Undo().valid);
    TextToComponent(AsText(TVelDesignerUndoData{journal.Redo()}.Block2()), *component);
    EXPECT_EQ(component->Tag(), 5);
    EXPECT_FALSE(journal.Redo().valid);
}

TEST_F(UndoJournal, NewStepDropsTheRedoTailOrTheOldestStep) {
    TBaseUndoRedo journal{3};
    Start(journal, {"a", "b", "", "d"});
    journal.Undo();
    journal.AddEntry(1, AsBytes("e"));
    EXPECT_FALSE(journal.CanRedo());
    EXPECT_EQ(journal.FileSize(), 4);
    EXPECT_EQ(UndoAll(journal), "e;;b;");

    journal.AddEntry(1, AsBytes("f"));
    EXPECT_EQ(journal.FileSize(), 1);
    journal.Activate();
    EXPECT_FALSE(journal.CanUndo());
    EXPECT_EQ(AsText(journal.Redo().data), "f");
}

TEST_F(UndoJournal, PackingKeepsTheNewestStepsIntact) {
    TBaseUndoRedo journal{100, {.maxFileSize = 12, .keepBytes = 5}};
    Start(journal, {"aaa", "bbbb", "cc", "ddd", "ee"});
    EXPECT_EQ(journal.FileSize(), 7);
    EXPECT_EQ(UndoAll(journal), "ee;ddd;cc;");
}

TEST_F(UndoJournal, NothingIsLeftOnDiskAfterAKill) {
    const auto editAndDie = [&] {
        TBaseUndoRedo active;
        Start(active, {"step"});
        TBaseUndoRedo unused;
        unused.SetFileName(CreateTempFileName(folder_.Path(), "FBD"));
        if (active.CanUndo()) raise(SIGKILL);
    };
    EXPECT_EXIT(editAndDie(), testing::KilledBySignal(SIGKILL), "");
    EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
}

TEST_F(UndoJournal, FailuresAreExplainedAndAFailedAddLeavesTheRestUsable) {
    TBaseUndoRedo journal{2};
    EXPECT_THROW(journal.Activate(), Exception);
    std::string reported;
    journal.OnError = [&](TObject&, const std::string& message, bool&) { reported = message; };
    journal.SetFileName(folder_.Path() / "missing/file");
    journal.Activate();
    EXPECT_FALSE(journal.Active());
    EXPECT_NE(reported.find("ошибки:\r\nНе удается открыть файл отката"_cp), std::string::npos);

    Start(journal, {"a", "b"});
    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    const rlimit tiny{.rlim_cur = 4, .rlim_max = usual.rlim_max};
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &tiny);
    journal.AddEntry(1, AsBytes("too long"));
    setrlimit(RLIMIT_FSIZE, &usual);
    EXPECT_TRUE(reported.starts_with("Не удается записать данные"_cp));
    EXPECT_EQ(UndoAll(journal), "b;");
}

TEST(DesignerUndoData, BlocksAreIndependentAndAnEqualLengthKeepsTheTag) {
    TVelDesignerUndoData step{DesignerUndoKind::Deleted};
    step.SetBlock2(7, AsBytes("xy"));
    step.SetBlock1(AsBytes("abc"));
    step.SetBlock2(8, AsBytes("XY"));
    EXPECT_EQ(AsText(step.Data()), std::string_view("\3\0\0\0\7\0\0\0\2\0\0\0abcXY", 17));

    const auto taken = [](TVelDesignerUndoData& data, std::string_view block1) {
        Bytes buffer(TVelDesignerUndoData::kHeaderSize, std::byte{0x55});
        const ByteView bytes = AsBytes(block1);
        buffer.insert(buffer.end(), bytes.begin(), bytes.end());
        data.TakeBlock1(std::move(buffer));
        return std::string{AsText(data.Data())};
    };
    TVelDesignerUndoData alone{DesignerUndoKind::Changed};
    EXPECT_EQ(taken(alone, "abc"), std::string_view("\3\0\0\0\0\0\0\0\0\0\0\0abc", 15))
        << "a block taken in place is the block set";
    TVelDesignerUndoData beside{DesignerUndoKind::Changed};
    beside.SetBlock2(7, AsBytes("xy"));
    EXPECT_EQ(taken(beside, "abc"), std::string_view("\3\0\0\0\7\0\0\0\2\0\0\0abcxy", 17));
    TVelDesignerUndoData view{TUndoData{true, 3, {step.Data().begin(), step.Data().end()}}};
    taken(view, "new");
    EXPECT_EQ(view.Block1Size(), 3);
    EXPECT_EQ(AsText(view.Block1()), "abc") << "a step from the journal takes nothing";

    const TVelDesignerUndoData cut{TUndoData{true, 2, {step.Data().begin(), step.Data().end() - 1}}};
    EXPECT_FALSE(cut.HasData());
    EXPECT_TRUE(cut.Block2().empty());
}

}  // namespace
}  // namespace velmora
