#include <gtest/gtest.h>

#include "desktop/iec/fbd/palette_items.h"
#include "desktop/workbench/iec_editor/window/st_view/iec_syntax_memo.h"

namespace velmora {
namespace {

TEST(StTemplates, TheSevenStatementsInTheirOrder) {
    const auto items = MakeStTemplateItems();
    ASSERT_EQ(items.size(), 7U);
    EXPECT_EQ(items[0]->Caption(), "FOR");
    EXPECT_EQ(items[6]->templateText, "EXIT;");
    EXPECT_EQ(items[2]->kind, TElementItemKind::CodeTemplate);
}

}  // namespace
}  // namespace velmora
