#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"
#include "platform/components/component_text.h"
#include "platform/components/filer.h"
#include "platform/components/reader.h"
#include "platform/components/tests/sample/sample_classes.h"
#include "platform/components/text/parser.h"
#include "platform/components/text/printer.h"
#include "platform/components/writer.h"

namespace velmora::sample {
namespace {

std::string CrLf(std::string_view text) {
    return ReplaceStr(text, "\n", kLineBreak);
}

// The literal is split where a line ends with a blank.
const std::string kEveryForm = CrLf(R"(object Main: TSheet
  Tag = -3
  Width = 10
  Caption = )"
                                    R"(
    'It'#39's a caption of more than sixty-four characters,'#13#10'which goes o' +
    'n'
  Scale = -0.001500000000000000
  Color = clBtnFace
  Form = 7
  Buddy = Lamp
  OwnFont = True
  Font.Charset = RUSSIAN_CHARSET
  Font.Color = 1193046
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Mask = 4294967295
  Serial = 18446744073709551615
  Ratio = 0.5s
  Stamp = 44260.25d
  Forms = [fmBox, 2, fmStar]
  Lines.Strings = (
    ''
    '0123456789012345678901234567890123456789012345678901234567890123' +
    '4')
  Zones = <
    item
      Limit = 0
    end
    item
      Limit = 90
      Lamp = Lamp
    end>
  Legend.Rows = 2
  Left = 8
  Points = (
    1
    -2)
  Font.Picture = {
    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F
    FF}
  object Panel: TShape
    object Lamp: TShape
      Caption = 'Насос №1'
      Buddy = Main
    end
  end
  object TShape
  end
end
)"_cp);

// Registered by the test that needs it, after other texts have been read.
class TLateShape : public TShape {
    VELMORA_CLASS(TLateShape, TShape)
};

VELMORA_DESCRIBE(TLateShape) {}

// Defines Alpha, Beta twice, and Gamma and Delta, one after Alpha and one before it, only while Alpha is not 0.
class TDefinedShape : public TShape {
    VELMORA_CLASS(TDefinedShape, TShape)

public:
    std::vector<std::string> reads;

protected:
    void DefineProperties(TFiler& filer) override {
        Inherited::DefineProperties(filer);
        const auto record = [this](std::string what) {
            return [this, what](const TValueNode& value) { reads.push_back(Format("%s=%d", what, value.AsInt())); };
        };
        const auto readAlpha = [this](const TValueNode& value) {
            alpha_ = value.AsInt();
            reads.push_back(Format("Alpha=%d", alpha_));
        };
        if (alpha_ != 0) filer.DefineProperty("Delta", record("Delta"), nullptr, false);
        filer.DefineProperty("Alpha", readAlpha, nullptr, false);
        filer.DefineProperty("Beta", record("Beta"), nullptr, false);
        filer.DefineProperty("beta", record("Beta2"), nullptr, false);
        if (alpha_ != 0) filer.DefineProperty("Gamma", record("Gamma"), nullptr, false);
    }

private:
    int alpha_ = 0;
};

VELMORA_DESCRIBE(TDefinedShape) {}

// Parts of unrelated classes that name a property alike, each in its own place, and one that lacks it.
class TNarrowPart : public TComponent {
    VELMORA_CLASS(TNarrowPart, TComponent)

    int size = 0;
};

VELMORA_DESCRIBE(TNarrowPart) {
    c.Field("Size", &TNarrowPart::size);
}

class TWidePart : public TComponent {
    VELMORA_CLASS(TWidePart, TComponent)

    std::string label;
    int depth = 0;
    Ref<TNarrowPart> inner;

    int Size() const { return size_; }
    void SetSize(int size) {
        if (size < 0) throw Exception{"Negative size"};
        size_ = size;
    }

private:
    int size_ = 0;
};

VELMORA_DESCRIBE(TWidePart) {
    c.Field("Label", &TWidePart::label);
    c.Field("Depth", &TWidePart::depth);
    c.Property("Size", &TWidePart::Size, &TWidePart::SetSize);
    c.Object("Inner", &TWidePart::inner);
}

class TBarePart : public TComponent {
    VELMORA_CLASS(TBarePart, TComponent)
};

VELMORA_DESCRIBE(TBarePart) {}

// Kind picks the class of Part: narrow, wide, bare, or none.
class TKindShape : public TShape {
    VELMORA_CLASS(TKindShape, TShape)

    Ref<TComponent> part;

    int Kind() const { return kind_; }
    void SetKind(int kind) {
        if (part) part->Free();
        part = nullptr;
        kind_ = kind;
        if (kind == 0) part = New<TNarrowPart>(this);
        if (kind == 1) {
            auto* const wide = New<TWidePart>(this);
            wide->inner = New<TNarrowPart>(wide);
            part = wide;
        }
        if (kind == 2) part = New<TBarePart>(this);
    }

private:
    int kind_ = -1;
};

VELMORA_DESCRIBE(TKindShape) {
    c.Property("Kind", &TKindShape::Kind, &TKindShape::SetKind);
    c.Object("Part", &TKindShape::part);
}

class StoredText : public testing::Test {
protected:
    StoredText() {
        RegisterSampleClasses();
        reader_.OnError = [this](const std::string& message) { errors_.push_back(message); };
    }

    Owned<TSheet> ReadSheet(std::string_view text) {
        auto sheet = NewOwned<TSheet>();
        reader_.ReadRootComponent(ParseObjectText(text), *sheet);
        return sheet;
    }

    static TShape& Shape(TSheet& sheet, std::string_view name) { return As<TShape>(*sheet.FindComponent(name)); }

    // The difference, after checking that it turns a copy of the template into the descendant.
    std::string Difference(TSheet& descendant, TSheet& ancestor) {
        const std::string difference = ComponentToText(descendant, &ancestor);
        EXPECT_EQ(difference, PrintObjectText(WriteRootComponent(descendant, &ancestor)));
        const auto rebuilt = ReadSheet(ComponentToText(ancestor));
        reader_.ReadRootComponent(ParseObjectText(difference), *rebuilt);
        EXPECT_EQ(ComponentToText(*rebuilt), ComponentToText(descendant)) << difference;
        EXPECT_TRUE(errors_.empty());
        return difference;
    }

    TReader reader_;
    std::vector<std::string> errors_;
};

TEST_F(StoredText, EveryValueFormIsWrittenBackByteForByte) {
    EXPECT_EQ(PrintObjectText(ParseObjectText(kEveryForm)), kEveryForm);
    const auto sheet = ReadSheet(kEveryForm);
    EXPECT_EQ(errors_, std::vector<std::string>{});
    EXPECT_EQ(ComponentToText(*sheet), kEveryForm);

    EXPECT_EQ(sheet->buddy->caption, "Насос №1"_cp);
    EXPECT_EQ(sheet->buddy->buddy, sheet.Get());
    EXPECT_EQ(sheet->legend->loadedCount, 1);
    EXPECT_FALSE(sheet->buddy->IsLoading());
}

TEST_F(StoredText, TextWrittenWithoutItsTreeIsTheTreesTextByteForByte) {
    const auto sheet = ReadSheet(kEveryForm);
    EXPECT_EQ(WriteComponentText(*sheet), kEveryForm);
    EXPECT_EQ(WriteRootComponentText(*sheet), kEveryForm);
    std::string reused = "what an earlier text left";
    const auto compare = [&] {
        for (TComponent* const component :
             {static_cast<TComponent*>(sheet.Get()), sheet->FindComponent("Panel"), sheet->FindComponent("Lamp")}) {
            ASSERT_NE(component, nullptr);
            for (const bool alone : {false, true}) {
                const std::string expected = PrintObjectText(WriteComponent(*component, alone));
                EXPECT_EQ(WriteComponentText(*component, alone), expected) << component->Name() << alone;
                WriteComponentText(*component, alone, reused);
                EXPECT_EQ(reused, expected) << component->Name() << alone;
            }
        }
    };
    compare();
    const StoreAllPropertiesSection storeAll;
    compare();
    EXPECT_EQ(WriteRootComponentText(*sheet), PrintObjectText(WriteRootComponent(*sheet)));
}

TEST_F(StoredText, LooseFormsAreReadAndPrintedInTheStrictOne) {
    const TObjectNode node = ParseObjectText(
        "INLINE A : T [$2] End=$FF b.c='it''s'+#33 w='a'#1071 r=(1e3 2.5C 7S x.y) s=['a',1] "
        "k=<ITEM[3]END> e=<> d={ 0a\n0B } END junk");
    EXPECT_EQ(PrintObjectText(node), CrLf("inline A: T [2]\n  End = $FF\n  b.c = 'it'#39's!'\n  w = 'a'#1071\n"
                                          "  r = (\n    1e3\n    2.5c\n    7s\n    x.y)\n  s = ['a', 1]\n"
                                          "  k = <\n    item [3]\n    end>\n  e = <>\n  d = {0A0B}\nend\n"));
    EXPECT_EQ(node.properties[2].value.AsString(), "aЯ"_cp);
}

// Names are kept inside their nodes up to a length and beyond it on their own; wide strings only where there is one.
TEST_F(StoredText, TreesKeepLongNamesAndWideStringsThroughCopiesAndMoves) {
    const std::string longName = "Outer." + std::string(60, 'n');
    for (const std::string& name : {std::string{"A"}, std::string(32, 'b'), std::string(33, 'c'), longName}) {
        const std::string text = Format("object T\r\n  %s = 'a'#1071\r\n  Short = 1\r\nend\r\n", name);
        TObjectNode tree = ParseObjectText(text);
        ASSERT_EQ(tree.properties[0].name, name);

        const TObjectNode copy = tree;
        TObjectNode moved = std::move(tree);
        EXPECT_EQ(PrintObjectText(copy), text);
        EXPECT_EQ(PrintObjectText(moved), text);

        // Over names shorter and longer, and grown past the room inside.
        for (TPropertyNode& property : moved.properties) property.name = copy.properties[0].name;
        moved.properties[1] = std::move(moved.properties[0]);
        moved.properties[1].name.append(moved.properties[1].name).append(".");
        EXPECT_EQ(moved.properties[1].name, name + name + ".");
        EXPECT_EQ(moved.properties[1].value, copy.properties[0].value);
        EXPECT_NE(copy.properties[1].value, copy.properties[0].value);
    }
}

// A tree's lists are cut from blocks that its parse made; what is moved out of the tree keeps its block.
TEST_F(StoredText, PartsOfATreeOutliveItAndItsListsMayBeFreedOnAnyThread) {
    // Short lists, one longer than a block gives to any list, and more children than one block holds.
    std::string text = "object Root: TSheet\r\n  Short = (\r\n    1\r\n    2)\r\n  Long = (";
    for (int number = 0; number < 300; ++number) text += Format("\r\n    %d", number);
    text += ")\r\n";
    for (int child = 0; child < 3'000; ++child) {
        text += Format("  object C%d: TSheet\r\n    Tag = %d\r\n    Pair = (\r\n      1\r\n      2)\r\n  end\r\n",
                       child, child);
    }
    text += "end\r\n";
    const std::string printed = PrintObjectText(ParseObjectText(text));

    TObjectNode child;
    TValueNode shortList;
    TValueNode longList;
    {
        TObjectNode tree = ParseObjectText(text);
        EXPECT_EQ(PrintObjectText(tree), printed);
        child = std::move(tree.children[1'500]);
        shortList = std::move(tree.properties[0].value);
        longList = tree.properties[1].value;
    }
    EXPECT_EQ(PrintObjectText(child),
              PrintObjectText(
                  ParseObjectText("object C1500: TSheet\r\n  Tag = 1500\r\n  Pair = (\r\n    1\r\n    2)\r\nend\r\n")));
    ASSERT_EQ(shortList.AsList().size(), 2U);
    EXPECT_EQ(shortList.AsList()[1].AsInt(), 2);
    ASSERT_EQ(longList.AsList().size(), 300U);
    EXPECT_EQ(longList.AsList()[299].AsInt(), 299);

    TObjectNode elsewhere = ParseObjectText(text);
    std::thread{[tree = std::move(elsewhere)]() mutable { tree = {}; }}.join();
    EXPECT_EQ(PrintObjectText(ParseObjectText(text)), printed);
}

TEST_F(StoredText, RealsKeepSixteenDigitsAndTheExtremesSurvive) {
    const std::pair<double, const char*> cases[] = {
        {1.5, "1.500000000000000000"},
        {0, "0.000000000000000000"},
        {1.0 / 3, "0.333333333333333300"},
        {1e15, "1000000000000000.000000000000000000"},
        {1.25e-5, "0.000012500000000000"},
        {1e16, "1E16"},
        {1e-30, "1E-30"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(TValueNode::Real(value).text, text);
    for (const double value : {std::numeric_limits<double>::max(), -HUGE_VAL}) {
        EXPECT_EQ(TValueNode::Real(value).AsReal(), value);
    }
    EXPECT_TRUE(std::isnan(TValueNode::Real(NAN).AsReal()));
}

TEST_F(StoredText, BrokenTextNamesItsLine) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "'OBJECT' expected on line 1"},
        {"object T\r\n  A = 1\r\n", "Identifier expected on line 3"},
        {"object T\r\n  A = 'open\r\nend", "Invalid string constant on line 2"},
        {"object T\n\n  A = )\nend", "Invalid property value on line 3"},
        {"object T A = {0}end", "Invalid binary value on line 1"},
        {"object T A 1 end", "'=' expected on line 1"},
        {"object T A = " + std::string(100000, '('), "Nesting too deep on line 1"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseObjectText(text);
            ADD_FAILURE() << message;
        } catch (const EParserError& error) {
            EXPECT_EQ(error.Message(), message);
        }
    }
}

TEST_F(StoredText, ATextReadAChildAtATimeGivesWhatItsWholeTreeGivesAndFailsOnTheSameLine) {
    const auto whole = ReadSheet(kEveryForm);
    const auto inTurn = NewOwned<TSheet>();
    ReadLongComponentText(kEveryForm, *inTurn);
    EXPECT_EQ(ComponentToText(*inTurn), ComponentToText(*whole));
    // A reference to a later child and one from a child to the root are resolved once all are read.
    EXPECT_EQ(inTurn->buddy->buddy, inTurn.Get());
    EXPECT_EQ(inTurn->legend->loadedCount, 1);
    EXPECT_FALSE(inTurn->buddy->IsLoading());

    const std::string brokenChild = ReplaceStr(kEveryForm, CrLf("object TShape\n"), CrLf("object TShape\n    A 1\n"));
    const std::string noEnd = kEveryForm.substr(0, kEveryForm.rfind("end"));
    // A fault that reading meets first, in the root or a child, still gives way to the text's.
    const std::string badRootValue = ReplaceStr(noEnd, CrLf("Width = 10\n"), CrLf("Width = 'ten'\n"));
    const std::string unknownClass = ReplaceStr(noEnd, CrLf("object TShape\n"), CrLf("object TNoSuchShape\n"));
    for (const std::string& broken : {brokenChild, noEnd, badRootValue, unknownClass}) {
        std::string expected;
        try {
            ParseObjectText(broken);
        } catch (const EParserError& error) {
            expected = error.Message();
        }
        ASSERT_FALSE(expected.empty());
        const auto sheet = NewOwned<TSheet>();
        try {
            ReadLongComponentText(broken, *sheet);
            ADD_FAILURE() << expected;
        } catch (const EParserError& error) {
            EXPECT_EQ(error.Message(), expected);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what() << " instead of " << expected;
        }
    }
}

// Names, blanks and digits are scanned several at a time while enough are left: runs of every length up to past that,
// reaching the end of the text or stopping short of it.
TEST_F(StoredText, RunsOfAnyLengthEndWhereTheyEnd) {
    for (std::size_t length = 1; length <= 9; ++length) {
        const std::string name(length, 'n');
        const std::string blanks(length, ' ');
        const std::string digits(length, '7');
        const std::string head = "object " + name + ": T" + blanks;
        const std::string text = head + name + " = " + digits + blanks + "end" + blanks;
        std::size_t offset = 0;
        const TObjectNode node = ParseObjectText(text, offset);
        EXPECT_EQ(offset, text.size() - length);
        EXPECT_EQ(node.name, name);
        EXPECT_EQ(node.className, "T");
        ASSERT_EQ(node.properties.size(), 1u);
        EXPECT_EQ(node.properties[0].name, name);
        EXPECT_EQ(node.properties[0].value.kind, TValueKind::Integer);
        EXPECT_EQ(node.properties[0].value.text, digits);
        for (const std::string& cut : {"object " + name, head, head + name + " = " + digits}) {
            try {
                ParseObjectText(cut);
                ADD_FAILURE() << cut;
            } catch (const EParserError& error) {
                EXPECT_EQ(error.Message(), "Identifier expected on line 1") << cut;
            }
        }
    }
}

// Each text's lists are sized from the ones of the text before it on the same thread; what a text parses to must not
// depend on it. A thread of its own parses each text from nothing.
TEST_F(StoredText, ATextParsesAloneAsItDoesAfterAnyOther) {
    std::string many = "object Many: TMany\n";
    for (int i = 0; i < 40; ++i) many += Format("  P%d = %d\n", i, i);
    many += "  object Child: TChild\n    A = 1\n    B = 'b'\n  end\nend\n";
    const std::vector<std::string> texts{
        many,
        "object Few: TFew\n  A = 1\nend\n",
        "object Items: TItems\n  Items = <\n    item\n      A = 1\n      B = 2\n    end\n    item\n    end>\n"
        "  L = (1 2 3)\nend\n",
        "object Empty: TEmpty\nend\n",
        "object Broken: TBroken\n  A = 1\n  B = \n",
    };
    const auto parse = [](const std::string& text) {
        try {
            std::size_t offset = 0;
            const TObjectNode node = ParseObjectText(text, offset);
            return PrintObjectText(node) + "@" + std::to_string(offset);
        } catch (const EParserError& error) {
            return error.Message();
        }
    };
    std::vector<std::string> alone;
    for (const std::string& text : texts) std::thread{[&] { alone.push_back(parse(text)); }}.join();
    for (const std::size_t order : {0u, 1u, 2u, 3u, 4u, 0u, 3u, 2u, 1u, 0u, 4u, 0u})
        EXPECT_EQ(parse(texts[order]), alone[order]) << order;
}

TEST_F(StoredText, BadPropertiesAndChildrenAreReportedAndSkipped) {
    constexpr std::string_view kText = R"(object S: TSheet
        Gone = 1  Width = -1  Tag = 'x'  Caption = 'first'  Caption = 'last'  Buddy = Elsewhere
        Zones = <item Gone = 1 Limit = 4 end>
        object A: TUnknown object B: TShape end end
        object C: TShape inherited C: TShape end end
        object C: TShape end
        inherited D: TShape end
    end)";
    const auto sheet = ReadSheet(kText);
    EXPECT_EQ(errors_, (std::vector<std::string>{
                           "Error reading S.Gone: Property Gone does not exist",
                           "Error reading S.Width: Negative width",
                           "Error reading S.Tag: Invalid property value",
                           "Error reading TZone.Gone: Property Gone does not exist",
                           "Class TUnknown not found",
                           "Component C cannot contain itself",
                           "A component named C already exists",
                           "Ancestor for 'D' not found",
                       }));
    EXPECT_EQ(sheet->caption, "last");
    EXPECT_EQ(sheet->zones[0].limit, 4);
    EXPECT_EQ(sheet->Children(sheet.Get()).size(), 1);
    EXPECT_EQ(reader_.UnresolvedReferences().at(0).name, "Elsewhere");

    EXPECT_THROW(TReader{}.ReadRootComponent(ParseObjectText(kText)), EReadError);
    EXPECT_TRUE(TextToComponent(kText));
    EXPECT_THROW(TextToComponent("object TUnknown end"), EClassNotFound);
}

// A value read is kept with its text for the next component: each must still get its own, and a bad one its error.
TEST_F(StoredText, ValuesRepeatedAndChangedFromComponentToComponentAreEachReadAsWritten) {
    const auto sheet = ReadSheet(R"(object S: TSheet
        object A: TShape Form = fmDisc Color = clRed Width = 3 Visible = False end
        object B: TShape Form = fmDisc Color = clRed Width = 3 Visible = False end
        object C: TShape Form = fmStar Color = CLRED Width = 4 Visible = True end
        object D: TShape Form = fmDisc Color = 255 Width = 3 Visible = False end
        object E: TShape Form = fmNone Width = 3 end
    end)");
    struct Expected {
        std::string_view name;
        TForm form;
        TColor color;
        int width;
        bool visible;
    };
    for (const Expected& e :
         {Expected{"A", TForm::fmDisc, clRed, 3, false}, Expected{"B", TForm::fmDisc, clRed, 3, false},
          Expected{"C", TForm::fmStar, clRed, 4, true}, Expected{"D", TForm::fmDisc, clRed, 3, false},
          Expected{"E", TForm::fmBox, clBlack, 3, true}}) {
        const TShape& shape = Shape(*sheet, e.name);
        EXPECT_EQ(shape.form, e.form) << e.name;
        EXPECT_EQ(shape.color, e.color) << e.name;
        EXPECT_EQ(shape.Width(), e.width) << e.name;
        EXPECT_EQ(shape.visible, e.visible) << e.name;
    }
    EXPECT_EQ(errors_, (std::vector<std::string>{"Error reading E.Form: Invalid property value"}));
}

// Defined properties that stand together are read as if each had asked the object for its definitions anew: in the
// text's order, each by the first definition of its name that the object makes after the reads before it.
TEST_F(StoredText, DefinedPropertiesAreReadInTheTextsOrderByTheFirstDefinitionOfTheirName) {
    RegisterClass(TDefinedShape::StaticClass());
    const struct {
        std::string_view properties;
        std::vector<std::string> reads;
        std::vector<std::string> errors;
    } kCases[] = {
        {"Alpha = 1 Beta = 2 Gamma = 3", {"Alpha=1", "Beta=2", "Gamma=3"}, {}},
        {"Alpha = 1 Delta = 4 Beta = 2", {"Alpha=1", "Delta=4", "Beta=2"}, {}},
        {"Beta = 1 BETA = 2 Alpha = 3", {"Beta=1", "Beta=2", "Alpha=3"}, {}},
        {"Beta = 1 Alpha = 1 Beta = 2", {"Beta=1", "Alpha=1", "Beta=2"}, {}},
        {"Alpha = 0 Beta = 5 Gamma = 1 Delta = 1",
         {"Alpha=0", "Beta=5"},
         {"Error reading D.Gamma: Property Gamma does not exist",
          "Error reading D.Delta: Property Delta does not exist"}},
        {"Gamma = 1 Alpha = 1 Gamma = 2",
         {"Alpha=1", "Gamma=2"},
         {"Error reading D.Gamma: Property Gamma does not exist"}},
        {"Alpha = 1 Beta = 'x' Beta = 3 Width = 7 Beta = 4 Gamma = 5",
         {"Alpha=1", "Beta=3", "Beta=4", "Gamma=5"},
         {"Error reading D.Beta: Invalid property value"}},
    };
    for (const auto& test : kCases) {
        errors_.clear();
        const auto sheet = ReadSheet(Format("object TSheet object D: TDefinedShape %s end end", test.properties));
        const auto& shape = As<TDefinedShape>(*sheet->FindComponent("D"));
        EXPECT_EQ(shape.reads, test.reads) << test.properties;
        EXPECT_EQ(errors_, test.errors) << test.properties;
    }
}

TEST_F(StoredText, OneReaderFindsClassesAsTheRegistryDoesAlsoOnesRegisteredBetweenItsReads) {
    constexpr std::string_view kText =
        "object TSheet object A: TShape end object B: tshape end object C: TLateShape end end";
    const auto before = ReadSheet(kText);
    EXPECT_EQ(errors_, std::vector<std::string>{"Class TLateShape not found"});
    EXPECT_EQ(&before->FindComponent("B")->Class(), &TShape::StaticClass());

    RegisterClass(TLateShape::StaticClass());
    errors_.clear();
    const auto after = ReadSheet(kText);
    EXPECT_EQ(errors_, std::vector<std::string>{});
    EXPECT_EQ(&after->FindComponent("A")->Class(), &TShape::StaticClass());
    EXPECT_EQ(&after->FindComponent("B")->Class(), &TShape::StaticClass());
    EXPECT_EQ(&after->FindComponent("C")->Class(), &TLateShape::StaticClass());
}

TEST_F(StoredText, MovesCannotNestATreeDeeperThanATextMay) {
    std::string text = "object TSheet object S0: TShape end ";
    for (int i = 1; i <= kMaxTextNesting; ++i)
        text += Format("object S%d: TShape inherited S%d: TShape end end ", i, i - 1);
    const auto sheet = ReadSheet(text + "end");
    EXPECT_EQ(errors_, std::vector<std::string>{"Nesting too deep"});
    EXPECT_NO_THROW(ParseObjectText(ComponentToText(*sheet)));
}

TEST_F(StoredText, DifferenceRecordsValuesSetBackToTheirDefaults) {
    const auto ancestor = ReadSheet(kEveryForm);
    ancestor->Components().back()->Free();
    const auto sheet = ReadSheet(ComponentToText(*ancestor));
    EXPECT_EQ(
        Difference(*sheet, *ancestor),
        CrLf("inherited Main: TSheet\n  inherited Panel: TShape\n    inherited Lamp: TShape\n    end\n  end\nend\n"));

    sheet->caption = "";
    sheet->scale = 0;
    sheet->color = clBlack;
    sheet->buddy = nullptr;
    sheet->lines.Clear();
    sheet->zones.Delete(1);
    Shape(*sheet, "Lamp").SetParentComponent(sheet.Get());
    EXPECT_EQ(Difference(*sheet, *ancestor), CrLf(R"(inherited Main: TSheet
  Caption = ''
  Scale = 0.000000000000000000
  Color = clBlack
  Buddy = nil
  Lines.Strings = ()
  Zones = <
    item
      Limit = 0
    end>
  inherited Panel: TShape
  end
  inherited Lamp: TShape [1]
  end
end
)"));
}

TEST_F(StoredText, DifferenceRestoresAnyOrderAndNestingOfInheritedAndNewChildren) {
    const auto ancestor = NewOwned<TSheet>();
    for (const char* name : {"A", "B", "C", "D"}) AddShape(*ancestor, name);
    for (const char* name : {"E", "F"}) AddShape(*ancestor, name, &Shape(*ancestor, "B"));

    std::mt19937 random;
    for (int round = 0; round < 500 && !HasFailure(); ++round) {
        const auto sheet = ReadSheet(ComponentToText(*ancestor));
        for (const char* name : {"New1", "New2"}) AddShape(*sheet, name);
        std::vector<std::string> names{"A", "B", "C", "D", "E", "F", "New1", "New2"};
        std::ranges::shuffle(names, random);
        std::vector<TShape*> placed;
        for (const std::string& name : names) {
            const bool nest = round % 2 == 1 && !placed.empty() && random() % 3 == 0;
            TShape* const parent = nest ? placed[random() % placed.size()] : sheet.Get();
            placed.emplace_back(&Shape(*sheet, name))->SetParentComponent(parent);
        }
        Difference(*sheet, *ancestor);
    }
}

TEST_F(StoredText, SnapshotPutsDefaultsBackIntoTheSameComponent) {
    const auto sheet = NewOwned<TSheet>();
    TShape& shape = AddShape(*sheet, "A");
    BeginStoreAllProperties();
    const TObjectNode snapshot = WriteComponent(shape, true);
    EndStoreAllProperties();
    shape.SetWidth(99);
    shape.caption = "edited";
    shape.buddy = sheet.Get();

    reader_.ReadInto(snapshot, shape, *sheet);
    EXPECT_EQ(PrintObjectText(WriteComponent(shape)), CrLf("object A: TShape\nend\n"));
    shape.Free();
    const TComponent* const restored = reader_.ReadChild(snapshot, *sheet, *sheet);
    EXPECT_EQ(restored, &Shape(*sheet, "A"));
}

// A setter that frees its own component ends the reading of that component's text, and the read goes on to the
// component's end without touching it again.
TEST_F(StoredText, ASetterThatFreesItsComponentEndsItsText) {
    const auto sheet = NewOwned<TSheet>();
    TShape& shape = AddShape(*sheet, "A");
    int sets = 0;
    shape.widthSet = [&](TShape& set) {
        if (++sets == 1) set.Free();
    };
    reader_.ReadInto(ParseObjectText(CrLf("object A: TShape\nWidth = 5\nWidth = 6\nCaption = 'x'\nend\n")), shape,
                     *sheet);
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(sheet->FindComponent("A"), nullptr);
}

// A child's setter that frees a component of the text: its own component's text ends there, its owner's ends the
// whole read, and a sibling freed before its turn is missing when the text comes to it.
TEST_F(StoredText, ASetterThatFreesAComponentOfTheTextEndsWhatItFrees) {
    struct Case {
        const char* frees;
        std::map<std::string, int, std::less<>> sets;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"A", {{"A", 1}, {"B", 1}}, {}},
        {"Main", {{"A", 1}}, {}},
        {"B", {{"A", 2}}, {"Ancestor for 'B' not found"}},
    };
    const auto text =
        ParseObjectText(CrLf("object Main: TSheet\ninherited A: TShape\nWidth = 5\nWidth = 6\nend\ninherited B: "
                             "TShape\nWidth = 7\nend\nend\n"));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.frees);
        errors_.clear();
        const auto sheet = NewOwned<TSheet>();
        sheet->SetName("Main");
        std::map<std::string, int, std::less<>> sets;
        for (const char* name : {"A", "B"}) {
            AddShape(*sheet, name).widthSet = [&, name, &main = *sheet](TShape&) {
                if (++sets[name] > 1) return;
                TComponent* const freed =
                    test.frees == std::string_view{"Main"} ? &main : main.FindComponent(test.frees);
                if (freed != nullptr) freed->Free();
            };
        }
        reader_.ReadInto(text, *sheet, *sheet);
        EXPECT_EQ(sets, test.sets);
        EXPECT_EQ(errors_, test.errors);
    }
}

// One reader, text after text, as an undo step reads its components back: each name is found as its own text has it,
// whatever the texts before named in its place, of the same class or another.
TEST_F(StoredText, EachTextsNamesAreFoundWhateverEarlierTextsNamedInTheirPlace) {
    const auto sheet = NewOwned<TSheet>();
    TShape& a = AddShape(*sheet, "A");
    TShape& b = AddShape(*sheet, "B");
    const auto read = [&](TComponent& into, std::string_view properties) {
        reader_.ReadInto(ParseObjectText(CrLf("object X: T\n" + std::string{properties} + "end\n")), into, *sheet);
    };
    read(a, "Width = 5\nCaption = 'a'\nFont.Height = 20\n");
    read(b, "width = 6\nColor = clRed\nFont.Name = 'Arial'\n");
    read(a, "Caption = 'c'\nWidth = 7\nFont.Height = 30\n");
    read(*sheet, "Width = 8\nPoints = (\n1\n2)\nFont.Picture = {0102}\nMask = 3\n");
    read(b, "Width = 9\nPoints = (\n3)\nFont.Height = 40\nMask = 4\n");

    EXPECT_EQ(a.Width(), 7);
    EXPECT_EQ(a.caption, "c");
    EXPECT_EQ(a.font.Height(), 30);
    EXPECT_EQ(b.Width(), 9);
    EXPECT_EQ(b.color, clRed);
    EXPECT_EQ(b.font.Name(), "Arial");
    EXPECT_EQ(b.font.Height(), 40);
    EXPECT_EQ(sheet->Width(), 8);
    EXPECT_EQ(sheet->points, (std::vector<int>{1, 2}));
    EXPECT_EQ(sheet->picture, (Bytes{std::byte{1}, std::byte{2}}));
    EXPECT_EQ(sheet->mask, 3u);
    EXPECT_EQ(errors_, (std::vector<std::string>{"Error reading B.Points: Property Points does not exist",
                                                 "Error reading B.Mask: Property Mask does not exist"}));
}

// A name after the dot is looked for in the class that the sub-object has at that moment, whatever the same place of
// the text held for the components read before it.
TEST_F(StoredText, ANameInsideASubObjectIsFoundInTheClassItHasForEachComponent) {
    RegisterClass(TKindShape::StaticClass());
    const auto sheet = ReadSheet(R"(object TSheet
        object A: TKindShape Kind = 0 Part.Size = 1 end
        object B: TKindShape Kind = 1 Part.Size = 2 Part.Inner.Size = 3 end
        object C: TKindShape Kind = 2 Part.Size = 4 end
        object D: TKindShape Kind = 3 Part.Size = 5 end
        object E: TKindShape Kind = 0 Part.Size = 6 end
        object F: TKindShape Kind = 1 Part.Size = 7 Part.Inner.Size = 8 end
        object G: TKindShape Kind = 1 Part.Size = -1 Part.Inner.Size = 9 end
        object H: TKindShape Kind = 0 Part.Size = 10 end
        object I: TKindShape Kind = 1 Part.Depth = 11 Part.Label = 'i' end
        object J: TKindShape Kind = 1 Part.Size = 12 Part.Label = 'j' end
    end)");
    const auto narrow = [&](std::string_view name) {
        return As<TNarrowPart>(*As<TKindShape>(*sheet->FindComponent(name)).part).size;
    };
    const auto wide = [&](std::string_view name) -> const TWidePart& {
        return As<TWidePart>(*As<TKindShape>(*sheet->FindComponent(name)).part);
    };
    for (const auto& [name, size] : {std::pair{"A", 1}, std::pair{"E", 6}, std::pair{"H", 10}})
        EXPECT_EQ(narrow(name), size) << name;
    const struct {
        std::string_view name;
        int size, inner, depth;
        std::string label;
    } kWide[] = {
        {"B", 2, 3, 0, ""}, {"F", 7, 8, 0, ""}, {"G", 0, 9, 0, ""}, {"I", 0, 0, 11, "i"}, {"J", 12, 0, 0, "j"}};
    for (const auto& e : kWide) {
        const TWidePart& part = wide(e.name);
        EXPECT_EQ(part.Size(), e.size) << e.name;
        EXPECT_EQ(part.inner->size, e.inner) << e.name;
        EXPECT_EQ(part.depth, e.depth) << e.name;
        EXPECT_EQ(part.label, e.label) << e.name;
    }
    EXPECT_EQ(errors_, (std::vector<std::string>{"Error reading C.Part.Size: Property Part.Size does not exist",
                                                 "Error reading D.Part.Size: Property Part.Size does not exist",
                                                 "Error reading G.Part.Size: Negative size"}));
}

// Each read tells the components it read that they are loaded, once, and none that an earlier read of the same
// reader had, freed since or not.
TEST_F(StoredText, OneReaderTellsOnlyTheComponentsOfEachReadThatTheyAreLoaded) {
    const auto sheet = NewOwned<TSheet>();
    std::vector<TLegend*> legends;
    for (const char* name : {"L1", "L2", "L3"}) {
        legends.push_back(New<TLegend>(sheet.Get()));
        legends.back()->SetName(name);
    }
    const TObjectNode text = ParseObjectText(CrLf("object X: TLegend\nRows = 2\nend\n"));
    for (TLegend* const legend : legends) reader_.ReadInto(text, *legend, *sheet);
    for (TLegend* const legend : legends) {
        EXPECT_EQ(legend->loadedCount, 1) << legend->Name();
        EXPECT_FALSE(legend->IsLoading()) << legend->Name();
    }
    legends[0]->Free();
    reader_.ReadInto(text, *legends[1], *sheet);
    EXPECT_EQ(legends[1]->loadedCount, 2);
    EXPECT_EQ(legends[2]->loadedCount, 1);
}

TEST_F(StoredText, SeveralComponentsAreReadFromAnOffsetWithTheirReferences) {
    const auto sheet = ReadSheet(
        "object TSheet object A: TShape Buddy = B end object B: TShape Buddy = C end "
        "object C: TShape end end");
    const std::string text = ComponentsToText(TComponentList{&Shape(*sheet, "A"), &Shape(*sheet, "B")}, "head");
    std::vector<Owned<TComponent>> read;
    std::vector<TUnresolvedReference> unresolved;
    EXPECT_EQ(TextToComponents(text, 4, 2, read, &unresolved), 2);
    EXPECT_EQ(As<TShape>(*read[0]).buddy, read[1].Get());
    EXPECT_TRUE(unresolved.at(0).Resolve(*sheet));
    EXPECT_EQ(As<TShape>(*read[1]).buddy, &Shape(*sheet, "C"));
    EXPECT_THROW(TextToComponents(text, 4, 3, read), EParserError);
    EXPECT_EQ(read.size(), 4);

    std::stringstream stream;
    for (const char* name : {"B", "C"}) SaveComponentToStream(Shape(*sheet, name), stream);
    EXPECT_EQ(ReadComponentFromStream(stream)->Name(), "B");
    EXPECT_EQ(ReadComponentFromStream(stream)->Name(), "C");
}

// Treats every child as inherited, and makes the ones that are missing.
class TMergingReader : public TReader {
    void ReadPrefix(TObjectPrefix& prefix) override { prefix.inherited = true; }

    TComponent* FindAncestorComponent(const std::string& name, const ClassInfo& componentClass) override {
        TComponent* const made = componentClass.CreateComponent(Owner());
        made->SetName(name);
        return made;
    }
};

TEST_F(StoredText, HooksCanMergeATextIntoALiveTree) {
    const auto sheet = NewOwned<TSheet>();
    const TShape& kept = AddShape(*sheet, "A");
    TMergingReader{}.ReadRootComponent(
        ParseObjectText("object TOther object A: TShape Width = 1 end object B: TShape end end"), *sheet);
    EXPECT_EQ(kept.Width(), 1);
    EXPECT_EQ(Shape(*sheet, "B").GetParentComponent(), sheet.Get());
}

}  // namespace
}  // namespace velmora::sample
