#include <gtest/gtest.h>

#include "tools/utilities/webpanel/text_fill.h"

namespace velmora::webpanel {
namespace {

TEST(TextFill, PlaceholdersAreFilledOnceAndEscaped) {
    const std::string data = "szName=<b>&\"x\"\r\nszSelf=%szSelf%\r\nszIP=10.0.0.1\r\nszZone=B\r\n";
    const PageValues values{.sid = "%szIP%", .sidPrefix = "?sid=", .platform = "Linux <x>"};
    struct Case {
        std::string_view page;
        std::string_view filled;
    } cases[] = {
        {"<p>%szName%</p>", "<p>&lt;b&gt;&amp;&quot;x&quot;</p>"},
        {"%szSelf%|%szSelf%", "%szSelf%|%szSelf%"},  // inserted text is not scanned again
        {"a.htm%szSidPrefix%%szSid%", "a.htm?sid=%szIP%"},
        {"%szVelPlatform% %szVelPlatform%", "Linux &lt;x&gt; Linux x86-64"},
        {"50% of %szIP%", "50% of 10.0.0.1"},
        {"%% %unknown%.", " ."},
        {"no end %szIP", "no end %szIP"},
        {"<select name=\"szZone\"><option selected=\"selected\">A</option><option>B</option></select>",
         "<select name=\"szZone\"><option>A</option><option selected=\"selected\">B</option></select>"},
        {"<select name=\"szNone\"><option value=\"1\">1</option></select>",
         "<select name=\"szNone\"><option value=\"1\">1</option></select>"},
    };
    const std::string platformData = data + "szVelPlatform=Linux x86-64\r\n";
    for (const Case& c : cases) EXPECT_EQ(FillTemplate(c.page, platformData, values), c.filled) << c.page;
}

TEST(TextFill, FormsSidsAndPaths) {
    EXPECT_EQ(UrlDecode("a+b%41%2b%4"), "a bA+4");
    EXPECT_EQ(UrlDecode("p%26q%"), "p&q");
    EXPECT_EQ(ExtractSid("x=1; sid=abc;d"), "abc");
    EXPECT_EQ(ExtractSid("index.htm?sid=0123&x"), "0123");
    EXPECT_EQ(ExtractSid("sid="), "");
    EXPECT_EQ(ExtractSid("sid=" + std::string(100, 'f')).size(), 59u);
    EXPECT_EQ(HideSecrets("index.htm?sid=ab12&x=1"), "index.htm?sid=****&x=1");
    EXPECT_EQ(HideSecrets("szUser=a&szPassword=p%26w&bSubmit=1"), "szUser=a&szPassword=*****&bSubmit=1");
    EXPECT_EQ(FieldOf("a=1\r\nszUser= x \nb=2", "szUser"), " x ");
    for (const std::string_view bad : {"../etc/passwd", "a/../../b", "/etc/passwd", "a\\..\\b", "c:x", "..", "a/.."}) {
        EXPECT_TRUE(LeavesRoot(bad)) << bad;
    }
    for (const std::string_view good : {"index.htm", "img/a.png", "a..b.htm", "...htm"}) EXPECT_FALSE(LeavesRoot(good));
}

}  // namespace
}  // namespace velmora::webpanel
