// IDML list values, CJK records, element selection and unique names.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "idml/idml_cjk.h"
#include "idml/idml_fixtures.h"
#include "idml/idml_lists.h"
#include "idml/import/idml_elements.h"
#include "idml/xml_tree.h"

namespace pm {
namespace {

using test::parsed_xml;

TEST(IdmlLists, Readers) {
  EXPECT_EQ(parse_number_list("0 0 612 792"), (std::vector<double>{0, 0, 612, 792}));
  EXPECT_TRUE(parse_number_list("").empty());
  EXPECT_TRUE(parse_number_list(" \t ").empty());
  EXPECT_TRUE(parse_number_list("1,2").empty());
  EXPECT_EQ(parse_number_list("1 x 2"), (std::vector<double>{1, 2}));
  EXPECT_EQ(parse_number_list("1\t2\n3\u00A04\u30005"), (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(parse_number_list("1 inf nan -Infinity 2"), (std::vector<double>{1, 2}));
  EXPECT_EQ(parse_byte_list("255 128.9 -4 300"), (std::vector<std::uint8_t>{255, 128, 0, 255}));
  EXPECT_TRUE(parse_byte_list("NaN").empty());

  const XmlElement list =
      parsed_xml("<L><ListItem>1</ListItem><ListItem>x</ListItem><x:ListItem> 2 </x:ListItem></L>");
  EXPECT_EQ(read_list_item_numbers(list.children, "ListItem"), (std::vector<double>{1, 2}));
  const XmlElement e = parsed_xml("<e Left=\"3\" A=\"1\"><Properties><B>2</B></Properties></e>");
  const std::vector<std::string_view> names{"A", "B", "C"};
  EXPECT_EQ(read_numbers_by_name(e, names), (std::vector<std::optional<double>>{1, 2, std::nullopt}));
  const auto sides = read_four_sides(e, [](std::string_view side) { return std::string(side); });
  EXPECT_EQ(sides, (std::array<std::optional<double>, 4>{std::nullopt, 3, std::nullopt, std::nullopt}));
  EXPECT_EQ(map_id_list("Condition/a Condition/b", {{"Condition/a", "A"}}), std::vector<std::string>{"A"});
  EXPECT_EQ(split_id_list(" u1  u2 "), (std::vector<std::string>{"u1", "u2"}));
  const XmlElement p1 = parsed_xml("<Page OverrideList=\"ua ub\"/>"), p2 = parsed_xml("<Page/>");
  const std::vector<const XmlElement*> pages{&p1, &p2};
  EXPECT_EQ(read_override_lists(pages), (std::vector<std::vector<std::string>>{{"ua", "ub"}, {}}));
}

// The matching the automaton replaced: from each token, every join of the
// tokens after it looked up as it stands in the text, the longest kept.
std::vector<std::string> map_id_list_by_every_join(
    std::string_view text, const std::unordered_map<std::string, std::string>& names) {
  std::vector<std::string> out;
  std::size_t longest = 0;
  for (const auto& entry : names) longest = std::max(longest, entry.first.size());
  const std::vector<std::string_view> tokens = idml_tokens(text);
  for (std::size_t i = 0; i < tokens.size();) {
    const char* start = tokens[i].data();
    std::size_t taken = 0;
    const std::string* found = nullptr;
    for (std::size_t j = i; j < tokens.size(); ++j) {
      const auto length = static_cast<std::size_t>(tokens[j].data() + tokens[j].size() - start);
      if (length > longest) break;
      if (auto it = names.find(std::string(start, length)); it != names.end()) {
        found = &it->second;
        taken = j - i + 1;
      }
    }
    if (found) out.push_back(*found);
    i += found ? taken : 1;
  }
  return out;
}

TEST(IdmlLists, IdListsMatchAsEveryJoinWould) {
  // Pieces that make tokens, white space of each kind, and bytes that are
  // not UTF-8 (some of which make white space or a character only beside
  // another piece).
  const std::vector<std::string> pieces = {
      "a",    "b",    "ab",   "Condition/a", "\u00e9", " ",    "  ", "\t", "\n", "\u00A0", "\u3000",
      "\xFF", "\xE3", "\x80", "\xE3\x80",    "\xC2",   "\xA0", "w",  "w ", " w", "z"};
  std::mt19937 random(111);
  const auto text_of = [&](std::size_t most) {
    std::string t;
    for (std::size_t n = random() % (most + 1); n > 0; --n) t += pieces[random() % pieces.size()];
    return t;
  };
  for (int round = 0; round < 4000; ++round) {
    const std::string text = text_of(40);
    std::unordered_map<std::string, std::string> names;
    for (std::size_t n = random() % 8; n > 0; --n) {
      // Ids cut from the list itself, so that many are found, and others.
      std::string id;
      if (random() % 3 != 0 && !text.empty()) {
        const std::size_t at = random() % text.size();
        id = text.substr(at, random() % (text.size() - at + 1));
      } else {
        id = text_of(5);
      }
      // Every other round, ids of one token only (looked up token by token).
      if (round % 2 == 1) {
        const std::vector<std::string_view> tokens = idml_tokens(id);
        id = tokens.empty() ? std::string() : std::string(tokens.front());
      }
      names.emplace(id, "N" + std::to_string(names.size()));
    }
    const std::vector<std::string> want = map_id_list_by_every_join(text, names);
    ASSERT_EQ(IdListMatcher(names).map(text), want) << testing::PrintToString(text) << " round " << round;
  }
  // One matcher reads many lists, moved as the import moves it (its pieces
  // are views into the names it keeps).
  IdListMatcher made({{"Condition/a b", "AB"}, {"Condition/a", "A"}, {"Condition/a  b c", "ABC"}});
  IdListMatcher conditions;
  conditions = std::move(made);
  const IdListMatcher copied = conditions;
  EXPECT_EQ(copied.map("Condition/a b"), std::vector<std::string>{"AB"});
  EXPECT_EQ(conditions.map("Condition/a b Condition/a  b c Condition/a  b"),
            (std::vector<std::string>{"AB", "ABC", "A"}));
  EXPECT_EQ(conditions.map(" Condition/a\tb "), std::vector<std::string>{"A"});
  EXPECT_TRUE(IdListMatcher().map("Condition/a").empty());
  // An id of 16,000 tokens found whole, and not where its last token is missing.
  std::string long_id = "Condition/", tokens;
  for (int i = 0; i < 16000; ++i) {
    long_id += "w ";
    tokens += "w ";
  }
  const IdListMatcher long_ids({{long_id + "z", "Long"}, {"w", "W"}});
  EXPECT_EQ(long_ids.map("Condition/" + tokens + "z w"), (std::vector<std::string>{"Long", "W"}));
  EXPECT_EQ(long_ids.map("Condition/" + tokens).size(), 15999u);  // each "w" after the first token
  EXPECT_TRUE(IdListMatcher({{" Condition/a", "A"}, {"", "E"}}).map("Condition/a").empty());
}

TEST(IdmlLists, Builders) {
  const std::vector<double> quarter{0.25};
  EXPECT_EQ(percent_number_list(quarter), std::vector<std::string>{"25"});
  const std::vector<std::pair<double, double>> bands{{0, 0.3}, {0.6, 0.4}};
  EXPECT_EQ(percent_number_list(stripe_edge_list(bands)), (std::vector<std::string>{"0", "30", "60", "100"}));
  const std::vector<std::array<double, 4>> columns{{36, 36, 200.5, 700}, {212.5, 36, 576, 700}};
  EXPECT_EQ(column_edge_list(columns), (std::vector<std::string>{"36", "200.5", "212.5", "576"}));
  const std::vector<std::string> conditions{"50%:x", "a%3a"};
  EXPECT_EQ(condition_refs(conditions),
            (std::vector<std::string>{"Condition/50%25%3ax", "Condition/a%253a"}));
  EXPECT_EQ(self_id_list(std::map<std::uint64_t, int>{{12, 0}, {3, 0}}),
            (std::vector<std::string>{"u3", "u12"}));
}

TEST(IdmlCjk, MojikumiAndCompositeFonts) {
  const XmlElement list = parsed_xml(
      "<L><Other/><OverrideMojikumiAkiType TargetMojikumiClass=\"40000\" SideMojikumiClass=\"-1000000000\" "
      "SideIsAfterTarget=\"True\" Minimum=\"5\" CompressionPriority=\"-2.9\"><Properties><Minimum>7</Minimum>"
      "<Desired>3</Desired></Properties></OverrideMojikumiAkiType>"
      "<OverrideMojikumiAkiType TargetMojikumiClass=\"2.9\" AkiDoesNotFloat=\"true\"/></L>");
  const auto akis = read_mojikumi_overrides(list.children, "OverrideMojikumiAkiType");
  ASSERT_EQ(akis.size(), 2u);
  EXPECT_EQ(akis[0].targetClass, 32767);
  EXPECT_EQ(akis[0].sideClass, -32768);
  EXPECT_FALSE(akis[0].after);
  EXPECT_EQ(akis[0].minimum, 5);
  EXPECT_EQ(akis[0].desired, 3);
  EXPECT_EQ(akis[0].priority, -2);
  EXPECT_EQ(akis[1].targetClass, 2);
  EXPECT_TRUE(akis[1].doesNotFloat);
  EXPECT_TRUE(read_mojikumi_overrides(XmlElement("L").children, "OverrideMojikumiAkiType").empty());

  const XmlElement font = parsed_xml(
      "<CompositeFont><CompositeFontEntry/><x:CompositeFontEntry Name=\"n\" FontStyle=\"$ID/$ID/Bold\" "
      "RelativeSize=\"150\" BaselineShift=\"-10\" ScaleOption=\"false\"/><CompositeFontEntry "
      "FontStyle=\"a$ID/b\"/></CompositeFont>");
  const auto entries = read_composite_font_entries(font.children, "CompositeFontEntry");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], CompositeFontEntry{});
  EXPECT_EQ(entries[1].name, "n");
  EXPECT_EQ(entries[1].style, "Bold");
  EXPECT_EQ(entries[1].relativeSize, 1.5);
  EXPECT_DOUBLE_EQ(entries[1].baselineShift, -0.1);
  EXPECT_FALSE(entries[1].scaleOption);
  EXPECT_EQ(entries[2].style, "a$ID/b");

  EXPECT_EQ(kenten_character_for_kind("None"), "");
  EXPECT_EQ(kenten_character_for_kind("KentenBlackBullseye"), "\u25C9");
  EXPECT_EQ(kenten_character_for_kind("kentenblackcircle"), std::nullopt);
}

TEST(IdmlElements, SelectionAndNames) {
  const XmlElement t = parsed_xml("<T><Row a=\"1\"/><Column/>x<y:Row a=\"2\"/></T>");
  const auto rows = children_named(t.children, "Row");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(find_xml_attribute(*rows[1], "a"), "2");

  const std::vector<XmlElement> root{
      parsed_xml("<ColorGroup><ColorGroupSwatch SwatchItemRef=\"a\"/><ColorGroupSwatch/>"
                 "<ColorGroupSwatch SwatchItemRef=\"b\"/></ColorGroup>"),
      parsed_xml("<ColorGroupSwatch SwatchItemRef=\"z\"/>"),
      parsed_xml("<ColorGroup><ColorGroupSwatch SwatchItemRef=\"c\"/></ColorGroup>")};
  EXPECT_EQ(color_group_member_refs(root), (std::vector<std::string>{"a", "b", "c"}));
  const XmlElement group = parsed_xml(
      "<ColorGroup><ColorGroupSwatch SwatchItemRef=\"Color/u1\"/><ColorGroupSwatch SwatchItemRef=\"x\"/>"
      "<ColorGroupSwatch/></ColorGroup>");
  EXPECT_EQ(read_color_group_swatches(group.children, {{"Color/u1", "Red"}}),
            std::vector<std::string>{"Red"});

  const std::unordered_set<std::string> taken{"a", "a 2", "b 2"};
  EXPECT_EQ(unique_name_in_set("a", taken), "a 3");
  EXPECT_EQ(unique_name_in_set("b", taken), "b");
  const std::vector<Swatch> swatches{Swatch{"[Black]", SwatchNone{}}};
  EXPECT_EQ(unique_name_in_list("[Black]", swatches), "[Black] 2");
  EXPECT_EQ(normalize_content_text("\uFEFFa\r\nb\u2029c"), "a\u2028\u2028b\u2028c");

  std::vector<XmlNode> spliced;
  clone_element_children(spliced, t.children);
  EXPECT_EQ(spliced.size(), 3u);

  const XmlElement g = parsed_xml("<Group><Properties/><Rectangle/><Button/><TextFrame/><Oval/></Group>");
  IdmlImportContext ctx = new_import_context(nullptr);
  const auto items = import_child_page_items(
      ctx, g.children, [](IdmlImportContext& c, const XmlElement& e, const std::array<double, 6>& m) {
        EXPECT_EQ(m, (std::array<double, 6>{1, 0, 0, 1, 0, 0}));
        if (e.name == "Oval") return std::optional<Item>();  // a reader that gives nothing leaves no gap
        Item item;
        item.id = c.next_id();
        return std::optional<Item>(std::move(item));
      });
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1]->id, 2u);
}

}  // namespace
}  // namespace pm
