#include "desktop/designer/model/record_parser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/components/text/parser.h"
#include "platform/components/text/printer.h"

namespace velmora {
namespace {

// What a parse gives: the printed tree, or the failure's message.
std::string Outcome(const std::function<const TObjectNode&()>& parse) {
    try {
        const TObjectNode& node = parse();
        return PrintObjectText(node) + (node.position ? "@" + std::to_string(*node.position) : "");
    } catch (const EParserError& error) {
        return std::string{"failed: "} + error.what();
    }
}

// Records alike and not: the lines the printer writes, lines that hold no property or more than one, values that go
// on below their line, children, broken texts and texts that go on past their end, in random orders and mixes.
TEST(RecordParser, GivesWhatTheParserGivesForEveryTextItIsGivenInAnyOrder) {
    const std::vector<std::string> good{
        "  Tag = 0",
        "  Tag = 1",
        "  tag = 1",
        "  Left = -12",
        "  Scale = 1.500000000000000000",
        "  Ratio = 2.5s",
        "  Cursor = crDefault",
        "  Margins.Left = 3",
        "  OrigSize.OrigLeft = 21",
        "  OrigSize . OrigTop = 4",
        "  Hint = ''",
        "  Hint = 'it''s'#13#10'x'",
        "  Caption = 'a' + 'b'",
        "  Edges = [beLeft, beTop]",
        "  Edges = []",
        "  Data = {0A0B}",
        "  Items = <>",
        "  Lines.Strings = ('one' 'two')",
        "  end = 5",
        "  Item = 3",
        "  object = 1",
    };
    const std::vector<std::string> odd{
        "  Text =\r\n    'a long string that the printer puts below its name because it is long' +\r\n    'er'",
        "  Caption = 'a' +\r\n  'b'",
        "  Lines.Strings = (\r\n    'one'\r\n    'two')",
        "  Items = <\r\n    item\r\n      Value = 1\r\n    end>",
        "  Items = <\r\n  item\r\n  Value = 1\r\n  end>",
        "  Bytes = {\r\n    000102030405060708090A0B0C0D0E0F000102030405060708090A0B0C0D0E0F\r\n    00}",
        "  object Child: TThing\r\n    Tag = 1\r\n  end",
        "  object Child: TThing\r\n  end",
        "  Value = clBlack\r\n  .Part = 1",
        "  X = 1 Y = 2",
        "  X = ",
        "  = 5",
        "  X = 'open",
        "   Deeper = 1",
        "\tTab = 1",
        "",
        "  ",
        "Tag = 2",
    };
    const std::vector<std::string> headers{"object Rectangle1: TRect",
                                           "object Text2: TText",
                                           "inherited Panel3: TPanel",
                                           "object Rectangle1: TRect [2]",
                                           "object TRect",
                                           "object : TRect",
                                           "object Rectangle1 : TRect",
                                           "object _r9: TRect",
                                           "object 9r: TRect",
                                           "OBJECT R: TRect",
                                           "object  R: TRect",
                                           "object R:TRect",
                                           " object R: TRect",
                                           "object R: TRect junk",
                                           "object R.S: TRect",
                                           "object R: "};
    const std::vector<std::string> ends{"\r\nend\r\n",  "\r\nend\r\n",     "\r\nend\r\n", "\r\nend",
                                        "\r\nend\r\nx", "\r\nend\r\n\r\n", "\r\n"};
    std::mt19937 random{63};
    const auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    for (int round = 0; round < 40; ++round) {
        // Texts live as long as the parser, as the records of a step do.
        std::vector<std::string> texts;
        std::vector<std::string> base;
        for (int i = 0; i < 12; ++i) base.push_back(pick(good));
        for (int text = 0; text < 30; ++text) {
            std::vector<std::string> body = base;
            for (std::string& line : body) {
                if (random() % 6 == 0) line = pick(good);
            }
            if (random() % 8 == 0) body.resize(random() % body.size());
            if (random() % 8 == 0) body.push_back(pick(good));
            if (random() % 4 == 0) body.insert(body.begin() + random() % (body.size() + 1), pick(odd));
            // Most records of a step differ in their names.
            std::string whole = random() % 5 == 0 ? pick(headers)
                                : round % 2 == 0  ? "object Rectangle" + std::to_string(text) + ": TRect"
                                                  : headers[1];
            for (const std::string& line : body) whole.append("\r\n").append(line);
            whole += random() % 5 == 0 ? pick(ends) : ends[0];
            texts.push_back(std::move(whole));
        }
        TRecordParser parser;
        for (const std::string& text : texts) {
            const std::string expected = Outcome([&]() -> const TObjectNode& {
                static TObjectNode node;
                node = ParseObjectText(text);
                return node;
            });
            ASSERT_EQ(Outcome([&]() -> const TObjectNode& { return parser.Parse(text); }), expected) << text;
        }
    }
}

}  // namespace
}  // namespace velmora
