// Our hyphenation measured against two outside judges: the TUGboat list of
// correct US English breaks (corpus) and pyphen with the same Debian patterns.
// Both give rates, printed here; the floors only catch a collapse.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compose/hyphen/builtin.h"
#include "compose/hyphen/hyphenate.h"
#include "support/corpus.h"

namespace pm {
namespace {

// "hy-phen-ation" -> ("hyphenation", {2, 6})
std::pair<std::string, std::vector<std::size_t>> split_marked(const std::string& marked, char mark) {
  std::pair<std::string, std::vector<std::size_t>> out;
  for (char c : marked) {
    if (c == mark)
      out.second.push_back(out.first.size());
    else
      out.first += c;
  }
  return out;
}

struct Tally {
  std::size_t words = 0, exact = 0, found = 0, missed = 0, wrong = 0;
  void add(const std::vector<std::size_t>& expected, const std::vector<std::size_t>& ours) {
    ++words;
    exact += expected == ours;
    for (std::size_t p : ours)
      (std::find(expected.begin(), expected.end(), p) != expected.end() ? found : wrong) += 1;
    for (std::size_t p : expected) missed += std::find(ours.begin(), ours.end(), p) == ours.end();
  }
  double rate() const { return words ? 100.0 * static_cast<double>(exact) / static_cast<double>(words) : 0; }
  void print(const char* what) const {
    std::printf("%s: %zu of %zu words exact (%.1f %%); breaks found %zu, missed %zu, wrong %zu\n", what,
                exact, words, rate(), found, missed, wrong);
  }
};

// The lowercase words of the TUGboat exception log, with their breaks.
std::vector<std::string> tugboat_words(const std::string& tex) {
  std::vector<std::string> words;
  std::size_t start = tex.find("\\hyphenation{");
  if (start == std::string::npos) return words;
  std::size_t end = tex.find('}', start);
  std::string word;
  bool comment = false;
  for (std::size_t i = start + 13; i < end; ++i) {
    char c = tex[i];
    if (c == '%') comment = true;
    if (c == '\n') comment = false;
    if (!comment && ((c >= 'a' && c <= 'z') || c == '-' || (c >= 'A' && c <= 'Z') || c == '\'')) {
      word += c;
      continue;
    }
    if (!word.empty() && word.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos)
      words.push_back(word);
    word.clear();
  }
  return words;
}

TEST(HyphenJudges, TugboatListAsARate) {
  PM_REQUIRE_CORPUS(corpus);
  const std::string tex = test::read_file(corpus / "hyphenation" / "ushyphex.tex");
  ASSERT_FALSE(tex.empty());
  const std::vector<std::string> words = tugboat_words(tex);
  ASSERT_GT(words.size(), 1400u);

  // Whole hyphenation (dictionary first), and the patterns alone with their
  // own limits of two letters before and three after a break.
  const HyphenationPatterns& patterns = hyphenation_patterns();
  Tally full, alone;
  for (const std::string& marked : words) {
    auto [word, expected] = split_marked(marked, '-');
    full.add(expected, hyphenate_word(word));
    std::u32string w(word.begin(), word.end());
    std::vector<std::size_t> ours;
    if (auto values = pattern_break_points(patterns, w))
      for (std::size_t m = 2; m + 3 <= w.size(); ++m)
        if ((*values)[m] % 2 == 1) ours.push_back(m);
    alone.add(expected, ours);
  }
  full.print("TUGboat list, hyphenate_word");
  alone.print("TUGboat list, patterns alone");
  EXPECT_GT(full.rate(), 50.0);
  EXPECT_GT(alone.found, alone.wrong);
}

bool pyphen_available() {
  // Debian's own interpreter, where python3-pyphen installs (not one a
  // version manager may put first on the path).
  return std::system("/usr/bin/python3 -c 'import pyphen' >/dev/null 2>&1") == 0;
}

TEST(HyphenJudges, PyphenAsASecondJudge) {
  if (!pyphen_available()) GTEST_SKIP() << "python3-pyphen not installed; skipping";
  // Every 40th word of our list without an apostrophe or accent.
  const HyphenationDictionary& dict = hyphenation_dictionary();
  std::vector<std::string> words;
  for (std::size_t i = 0; i < dictionary_word_count(dict); i += 40) {
    std::string w = dictionary_word_at(dict, i);
    if (w.size() >= 2 && w.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos)
      words.push_back(w);
  }
  const auto dir = std::filesystem::temp_directory_path() / ("pm_hyphen_judge_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(dir / "words.txt");
    for (const std::string& w : words) out << w << "\n";
  }
  const std::string cmd =
      "/usr/bin/python3 -c \"import sys,pyphen; d=pyphen.Pyphen(lang='en_US',left=2,right=3)\n"
      "for w in open(sys.argv[1]): print(d.inserted(w.strip()))\" '" +
      (dir / "words.txt").string() + "' > '" + (dir / "judged.txt").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(dir / "judged.txt");
  std::string line;
  Tally tally;
  const HyphenationSettings limits{0, 2, 3, true};
  for (const std::string& w : words) {
    ASSERT_TRUE(std::getline(in, line));
    auto [word, expected] = split_marked(line, '-');
    ASSERT_EQ(word, w);
    tally.add(expected, hyphenation_points(w, limits));
  }
  std::filesystem::remove_all(dir);
  tally.print("pyphen (hyph_en_US.dic, 2/3)");
  EXPECT_GT(tally.rate(), 90.0);
}

}  // namespace
}  // namespace pm
