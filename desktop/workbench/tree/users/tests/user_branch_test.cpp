// The users list and its users in a tree over the real project server.
#include "desktop/common/datagrid/db_grid.h"
#include "desktop/workbench/tree/branches/register_branches.h"
#include "desktop/workbench/tree/tests/tree_fixture.h"
#include "desktop/workbench/tree/users/user_items.h"
#include "tests/support/child_process.h"

#include "platform/components/component.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr std::int32_t kOrdinaryUser = 1;

class UserBranch : public TreeTest {
protected:
    UserBranch() { RegisterProjectTreeBranches(); }
    // What the commands released goes as the loop would free it.
    ~UserBranch() override { FreeReleasedComponents(); }

    TUserListItem& Users() {
        TProjectItem& project = OpenProject();
        TUserListItem* users = nullptr;
        for (TDataTreeItem* const child : project.Items()) {
            if (child->ItemType() == item_type::kUserList) users = dynamic_cast<TUserListItem*>(child);
        }
        EXPECT_NE(users, nullptr);
        users->LoadItems(false, false, false);
        return *users;
    }

    static TStringList AllRows(TUserListItem& users) {
        auto& rows = *dynamic_cast<TClientDataSet2*>(users.GetDataSet());
        TStringList bookmarks;
        for (rows.First(); !rows.Eof(); rows.Next()) bookmarks.Add(BookmarkToStr(rows.GetBookmark()));
        return bookmarks;
    }
};

TEST_F(UserBranch, APasswordIsStoredAsItsSaltedDigestAndTheLoginUsesIt) {
    TUserListItem& users = Users();
    TUserItem* const user = NewUserItem(users, "operator", kOrdinaryUser);
    ASSERT_NE(user, nullptr);
    EXPECT_THAT(errors, IsEmpty());
    user->StorePassword("s3cret");
    const std::vector<std::string> stored =
        Lines(project, "SELECT PASSWD FROM CFG_USERS WHERE USER_ID = " + std::to_string(user->ItemId()));
    ASSERT_EQ(stored.size(), 1u);
    const ProgramResult check =
        RunProgram({"python3", "-c",
                    "import base64, hashlib, sys\n"
                    "_, algorithm, salt, digest = sys.argv[1].split('$')\n"
                    "inner = hashlib.md5(b's3cret').hexdigest().encode()\n"
                    "key = hashlib.scrypt(inner, salt=salt.encode(), n=16384, r=8, p=1, dklen=24)\n"
                    "print(algorithm, base64.b64encode(key).decode() == digest)\n",
                    stored.front()});
    EXPECT_EQ(check.output, "2 True\n") << check.errors << stored.front();

    ProjectBuilder login{{.guid = project.Guid(), .existing = true}};
    EXPECT_EQ(RefusalOf([&] { login.Login("operator", "s3cret"); }), "");
}

TEST_F(UserBranch, DeletingEveryUserKeepsTheBuiltInAdministratorAndGuest) {
    TUserListItem& users = Users();
    NewUserItem(users, "a", kOrdinaryUser);
    NewUserItem(users, "b", kAdministratorUserType);
    answers = {TModalResult::mrYes, TModalResult::mrYes};
    users.DeleteItems(AllRows(users));
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_THAT(boxes.back(), testing::StartsWith("Вы собираетесь удалить учетную запись администратора. "_cp));
    EXPECT_THAT(Lines(project, "SELECT USER_NO FROM CFG_USERS WHERE CONFIG_ID = 1 ORDER BY USER_NO"),
                ElementsAre("1", "2"));
    EXPECT_EQ(users.GetItemCount(), 2);
    for (TDataTreeItem* const child : users.Items()) EXPECT_FALSE(dynamic_cast<TUserItem*>(child)->CanDelete());
}

}  // namespace
}  // namespace velmora
