// Every XML part of the corpus IDML packages reads into a tree and writes
// back as well-formed XML with the same elements, as xmllint judges it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "idml/idml_corpus.h"
#include "idml/xml_tree.h"
#include "support/corpus.h"

namespace pm {
namespace {

// The tree without its whitespace-only text nodes, which the writer's own
// layout adds and the reader keeps.
void drop_blank_text(XmlElement& e) {
  std::vector<XmlElement*> open{&e};
  while (!open.empty()) {
    XmlElement* top = open.back();
    open.pop_back();
    std::erase_if(top->children, [](const XmlNode& n) {
      const auto* t = std::get_if<XmlText>(&n.value);
      return t && t->text.find_first_not_of(" \t\r\n") == std::string::npos;
    });
    for (XmlNode& n : top->children)
      if (XmlElement* c = n.element()) open.push_back(c);
  }
}

std::string layout_free(XmlElement e) {
  drop_blank_text(e);
  std::string out;
  write_xml_dom(e, out, 0);
  return out;
}

// One line of output per file: xmllint's element count, or its complaint.
std::vector<std::string> xmllint_counts(const std::vector<std::filesystem::path>& files) {
  std::string command = "xmllint --xpath 'count(//*)'";
  for (const auto& f : files) command += " '" + f.string() + "'";
  command += " 2>&1";
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return lines;
  std::string all;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) all.append(buf, n);
  pclose(pipe);
  std::istringstream in(all);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(XmlCorpus, EveryIdmlPartReadsAndWritesBack) {
  PM_REQUIRE_CORPUS(corpus);
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint not installed";
  const auto parts = test::idml_corpus_parts(corpus);
  ASSERT_EQ(test::idml_corpus_packages(corpus).size(), 15u);
  ASSERT_EQ(parts.size(), 868u);

  const auto dir = std::filesystem::temp_directory_path() / ("pm_idml_corpus_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::vector<std::filesystem::path> originals, rewritten;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto& part = parts[i];
    auto tree = parse_xml_dom(part.bytes);
    ASSERT_TRUE(tree.has_value()) << part.package << " " << part.name << ": " << tree.error().message;
    std::string text(kXmlDeclarationLine);
    write_xml_dom(*tree, text, 0);
    auto again = parse_xml_dom(text);
    ASSERT_TRUE(again.has_value()) << part.package << " " << part.name << ": " << again.error().message;
    EXPECT_EQ(layout_free(std::move(*again)), layout_free(std::move(*tree)))
        << part.package << " " << part.name;
    originals.push_back(dir / (std::to_string(i) + ".in.xml"));
    rewritten.push_back(dir / (std::to_string(i) + ".out.xml"));
    std::ofstream(originals.back(), std::ios::binary) << part.bytes;
    std::ofstream(rewritten.back(), std::ios::binary) << text;
  }
  const auto want = xmllint_counts(originals);
  const auto got = xmllint_counts(rewritten);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(want.size(), parts.size());
  ASSERT_EQ(got, want);
  long total = 0;
  for (const auto& n : want) total += std::stol(n);
  EXPECT_EQ(total, 73882);
}

}  // namespace
}  // namespace pm
