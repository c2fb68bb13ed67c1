// The DTD parser and the structure validator: models, faults, parameter
// entities, hostile DTDs and the matching of children against a model.

#include "engine/dtd/dtd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/cmd/xml/xml.h"

namespace pm {
namespace {

// The first element's model written out, "EMPTY", "ANY", "Mixed(a,b)", or
// "ERR:" and the message.
std::string dtd_first_model(std::string_view dtd) {
  auto model = parse_dtd(dtd);
  if (!model) return "ERR:" + model.error().message;
  return std::visit(
      [](const auto& k) -> std::string {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, ContentModel::Empty>) return "EMPTY";
        if constexpr (std::is_same_v<T, ContentModel::Any>) return "ANY";
        if constexpr (std::is_same_v<T, ContentModel::Mixed>) {
          std::string out = "Mixed(";
          for (std::size_t i = 0; i < k.names.size(); ++i) out += (i ? "," : "") + k.names[i];
          return out + ")";
        }
        if constexpr (std::is_same_v<T, ContentModel::Children>) return format_content_particle(k.particle);
      },
      model->elements.front().model.kind);
}

TEST(DtdParser, ModelsAndFaults) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "ERR:no element declarations"},
      {"<!-- <!ELEMENT a EMPTY> -->", "ERR:no element declarations"},
      {"<!ELEMENT a EMPTY>", "EMPTY"},
      {"<!ELEMENT a ANY>", "ANY"},
      {"<!ELEMENT a any>", "any"},
      {"<!ELEMENT a (b, (c | d)*, e?)>", "(b, (c | d)*, e?)"},
      {"<!ELEMENT a ( title,para+ )>", "(title, para+)"},
      {"<!ELEMENT a (a)>", "(a)"},
      {"<!ELEMENT x (b | c, d)>", "ERR:<!ELEMENT x>: mixed `,` and `|` in one group"},
      {"<!ELEMENT x (b, c | d)>", "ERR:<!ELEMENT x>: mixed `,` and `|` in one group"},
      {"<!ELEMENT x ()>", "ERR:<!ELEMENT x>: unexpected `)` in a content model"},
      {"<!ELEMENT x (b>", "ERR:<!ELEMENT x>: unexpected `end` in a content model"},
      {"<!ELEMENT x (b c)>", "ERR:<!ELEMENT x>: unexpected `c` in a content model"},
      {"<!ELEMENT x (b) c>", "ERR:<!ELEMENT x>: unexpected `c` after the content model"},
      {"<!ELEMENT x (b)**>", "ERR:<!ELEMENT x>: unexpected `*` after the content model"},
      {"<!ELEMENT p (#PCDATA)>", "Mixed()"},
      {"<!ELEMENT p (#PCDATA | em | strong)*>", "Mixed(em,strong)"},
      {"<!ENTITY % inline \"em | strong\"><!ELEMENT p (%inline;)*>", "(em | strong)*"},
      {"<!ENTITY % b \"%a; | c\"><!ENTITY % a \"x\"><!ELEMENT p (%b;)>", "(x | c)"},
      {"<![INCLUDE[<!ELEMENT a EMPTY><!ELEMENT b ANY>]]>", "ANY"},
      {"<!element a EMPTY><!ELEMENT b ANY>", "ANY"},
      {"<!ELEMENT x (b,)><!ELEMENT y EMPTY>", "ERR:<!ELEMENT x>: unexpected `)` in a content model"},
      {"<!ENTITY % ext SYSTEM \"/etc/passwd\"><!ELEMENT a (b)>", "(b)"},
  };
  for (const auto& [dtd, want] : cases) EXPECT_EQ(dtd_first_model(dtd), want) << dtd;
}

TEST(DtdParser, RequiredAttributesEntitiesAndRepeats) {
  auto model = parse_dtd(
      "<!ELEMENT a EMPTY><!ATTLIST a id ID #REQUIRED kind (x | y) 'x' ver CDATA #FIXED '1' lang CDATA "
      "#REQUIRED>"
      "<!ATTLIST a note CDATA \"x>y\" >"
      "<!ELEMENT a ANY>");
  ASSERT_TRUE(model.has_value());
  EXPECT_EQ(model->required.at("a"), (std::vector<std::string>{"id", "lang"}));
  EXPECT_EQ(model->elements.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<ContentModel::Empty>(model->find("a")->model.kind));

  // Entities that use one another expand whatever their order.
  for (const char* dtd :
       {"<!ENTITY % c \"x\"><!ENTITY % b \"%c; | y\"><!ENTITY % a \"(%b;)\"><!ELEMENT r %a;>",
        "<!ENTITY % a \"(%b;)\"><!ENTITY % b \"%c; | y\"><!ENTITY % c \"x\"><!ELEMENT r %a;>"}) {
    auto chained = parse_dtd(dtd);
    ASSERT_TRUE(chained.has_value()) << dtd;
    EXPECT_EQ(
        format_content_particle(std::get<ContentModel::Children>(chained->elements[0].model.kind).particle),
        "(x | y)")
        << dtd;
  }

  // A self-referring entity leaves a reference after eight passes.
  auto self = parse_dtd("<!ENTITY % s \"%s;\"><!ELEMENT a (%s;)>");
  ASSERT_TRUE(self.has_value());
  EXPECT_EQ(format_content_particle(std::get<ContentModel::Children>(self->elements[0].model.kind).particle),
            "(%s;)");
}

// A DTD of a few dozen bytes whose entities multiply must fail quickly
// instead of growing to gigabytes; deep groups are refused, not followed.
TEST(DtdParser, HostileDtds) {
  const auto started = std::chrono::steady_clock::now();
  auto bomb = parse_dtd("<!ENTITY % a \"%a;%a;%a;%a;%a;%a;%a;%a;%a;%a;\"><!ELEMENT r (%a;)>");
  // A guard against a hang, not a speed figure: the expansion stops at its
  // byte bound, which takes about a second in a debug build on a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  ASSERT_FALSE(bomb.has_value());
  EXPECT_EQ(bomb.error().message, "parameter entities expand to more than 1048576 bytes");

  EXPECT_EQ(dtd_first_model("<!ELEMENT x " + std::string(100000, '(') + ">"),
            "ERR:<!ELEMENT x>: groups nest deeper than 256 levels");
  std::string deep_ok = "<!ELEMENT x ";
  for (int i = 0; i < 256; ++i) deep_ok += "(";
  deep_ok += "a";
  for (int i = 0; i < 256; ++i) deep_ok += ")";
  EXPECT_EQ(dtd_first_model(deep_ok + ">").substr(0, 4), "((((");
  EXPECT_EQ(dtd_first_model("<!ELEMENT x (" + deep_ok.substr(12) + ")>"),
            "ERR:<!ELEMENT x>: groups nest deeper than 256 levels");
}

TEST(DtdParser, ReadsDebiansFontconfigDtd) {
  const std::filesystem::path path = "/usr/share/xml/fontconfig/fonts.dtd";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path << " (package fontconfig-config)";
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto model = parse_dtd(text);
  ASSERT_TRUE(model.has_value()) << model.error().message;
  EXPECT_EQ(model->elements.size(), 55u);
  EXPECT_EQ(model->elements.front().name, "fontconfig");
}

ContentParticle dtd_particle_of(std::string_view text) {
  auto tokens = tokenize_content_model(text);
  std::size_t pos = 0;
  return std::move(*parse_content_particle(tokens, pos));
}

TEST(StructureValidation, MatchesChildrenAgainstModels) {
  struct Case {
    std::string model;
    std::vector<std::string> children;
    bool valid;
  };
  const std::vector<Case> cases{
      {"(a*)", {}, true},
      {"(a?)", {}, true},
      {"((a | b)*)", {}, true},
      {"(a+)", {}, false},
      {"(a, b)", {"a"}, false},
      {"(a, (b | c)+, d?)", {"a", "c", "b", "c"}, true},
      {"(a, (b | c)+, d?)", {"a", "d"}, false},
      {"(title, para*)", {"title", "para", "para"}, true},
      {"((a, b?)*, c)", {"a", "a", "b", "a", "c"}, true},
      {"((a, b?)*, c)", {"b", "c"}, false},
      {"((a*)*)", {"a", "a"}, true},
      {"((a?)+)", {}, true},
  };
  for (const Case& c : cases) {
    const auto reach = match_content_particle(dtd_particle_of(c.model), c.children, 0);
    EXPECT_EQ(std::binary_search(reach.begin(), reach.end(), c.children.size()), c.valid) << c.model;
  }
  EXPECT_EQ(match_content_particle(dtd_particle_of("(title, para*)"), {"title", "para", "para"}, 0),
            (std::vector<std::size_t>{1, 2, 3}));
  // Nested repeats over many children: one walk over them, not a search
  // through every way of splitting them (which took minutes).
  const std::vector<std::string> many(2000, "a");
  const auto all = match_content_particle(dtd_particle_of("((((a)*)*)*)*"), many, 0);
  ASSERT_EQ(all.size(), 2001u);
  EXPECT_EQ(all.back(), 2000u);
  std::vector<std::string> spoiled = many;
  spoiled.back() = "b";
  const auto cut = match_content_particle(dtd_particle_of("((((a)*)*)*)*"), spoiled, 0);
  EXPECT_EQ(cut.back(), 1999u);
}

std::vector<std::string> problems_of(std::string_view dtd, std::string_view xml) {
  auto model = parse_dtd(dtd);
  EXPECT_TRUE(model.has_value());
  std::vector<std::string> out;
  for (const ValidationProblem& p : parse_exported_xml(*model, xml))
    out.push_back(p.path + " | " + p.message);
  return out;
}

TEST(StructureValidation, AThousandProblemsAtMostThenANote) {
  std::string dtd = "<!ELEMENT r EMPTY><!ATTLIST r";
  for (int i = 0; i < 5000; ++i) dtd += " a" + std::to_string(i) + " CDATA #REQUIRED";
  dtd += ">";
  const auto problems = problems_of(dtd, "<r/>");
  ASSERT_EQ(problems.size(), kMaxValidationProblems + 1);
  EXPECT_EQ(problems.front(), "r | `r` is missing the required attribute `a0`");
  EXPECT_EQ(problems.back(), " | more problems left out: only the first 1000 are listed");
}

TEST(StructureValidation, ProblemsWithTheirPaths) {
  const std::string dtd =
      "<!ELEMENT chapter (title, para+)><!ELEMENT title (#PCDATA)><!ELEMENT para (#PCDATA | em)*>"
      "<!ELEMENT em (#PCDATA)><!ELEMENT e EMPTY><!ATTLIST para id ID #REQUIRED><!ATTLIST Root v CDATA "
      "#REQUIRED>";
  EXPECT_EQ(problems_of(dtd,
                        "<Root><chapter><title>t</title><para id='1'>x</para><para><b/><em/><b/></para>"
                        "</chapter><e>  \n</e><e>&amp;</e></Root>"),
            (std::vector<std::string>{
                "Root | `Root` isn't declared in the DTD",
                "Root | `Root` is missing the required attribute `v`",
                "Root/chapter[1]/para[2] | `b` isn't allowed in `para`",
                "Root/chapter[1]/para[2] | `b` isn't allowed in `para`",
                "Root/chapter[1]/para[2] | `para` is missing the required attribute `id`",
                "Root/chapter[1]/para[2]/b[1] | `b` isn't declared in the DTD",
                "Root/chapter[1]/para[2]/b[2] | `b` isn't declared in the DTD",
                "Root/e[2] | `e` should be empty",
            }));
  const std::string x_dtd = "<!ELEMENT x (a, b)><!ELEMENT a EMPTY><!ELEMENT b EMPTY>";
  EXPECT_EQ(problems_of(x_dtd, "<x><a/></x>"),
            (std::vector<std::string>{"x | `x` contains a; the DTD asks for (a, b)"}));
  EXPECT_EQ(problems_of(x_dtd, "<x/>"),
            (std::vector<std::string>{"x | `x` contains nothing; the DTD asks for (a, b)"}));
  EXPECT_EQ(problems_of(x_dtd, "<x>t<a/><b/></x>"), (std::vector<std::string>{"x | `x` can't contain text"}));
  EXPECT_EQ(problems_of(x_dtd, "<x>t<b/></x>"),
            (std::vector<std::string>{"x | `x` can't contain text",
                                      "x | `x` contains b; the DTD asks for (a, b)"}));
  EXPECT_EQ(problems_of(x_dtd, "<x><a></b></x>"),
            (std::vector<std::string>{
                " | not well-formed XML: ill-formed document: expected `</a>`, but `</b>` was found"}));
  EXPECT_EQ(problems_of(x_dtd, "<?xml version='1.0'?>"),
            (std::vector<std::string>{" | not well-formed XML: no root element"}));
}

}  // namespace
}  // namespace pm
