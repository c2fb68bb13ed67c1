// Generates the compiled-in US English hyphenation data from Debian packages:
// the pattern text from hyph_en_US.dic (hyphen-en-us) and the exception word
// list from american-english-large (wamerican-large). See README.md here.
//
// usage: hyphen_gen DIC WORDS OUT_PATTERNS OUT_DICTIONARY OUT_SOURCE

#include <unicode/unorm2.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "base/zip.h"
#include "compose/hyphen/chars.h"
#include "compose/hyphen/dictionary.h"
#include "compose/hyphen/patterns.h"

namespace {

using namespace pm;

[[noreturn]] void fail(const std::string& msg) {
  std::cerr << "hyphen_gen: " << msg << "\n";
  std::exit(1);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out) fail("cannot write " + path);
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    lines.push_back(std::move(line));
    pos = end + 1;
  }
  return lines;
}

std::u32string decode(std::string_view s) {
  std::u32string out;
  for (auto [offset, c] : utf8::chars(s)) out.push_back(c);
  return out;
}

std::string encode(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) utf8::append(out, c);
  return out;
}

struct Counts {
  std::size_t dic_lines = 0, patterns = 0, exceptions = 0, ligature_dropped = 0, long_dropped = 0,
              words_read = 0, words_rejected = 0, words_folded = 0, words_unfoldable = 0,
              exceptions_applied = 0, exceptions_added = 0;
};

// The pattern file: hyphenmins from its header; plain patterns kept in
// Liang's notation; whole-word patterns with values 8 and 9 (the exceptions
// libhyphen encodes as patterns) turned into hyphenated words.
struct DicContent {
  unsigned left_min = 2, right_min = 3;
  std::string pattern_text;
  std::map<std::string, std::string> exceptions;  // word -> entry with hyphens
};

DicContent read_dic(const std::string& text, Counts& counts) {
  DicContent out;
  std::vector<std::string> lines = lines_of(text);
  if (lines.empty() || lines[0] != "UTF-8") fail("the pattern file is not marked UTF-8");
  out.pattern_text =
      "% US English hyphenation patterns in Liang's notation, made at build time from\n"
      "% Debian's hyphen-en-us (hyph_en_US.dic: the TeX US English patterns, licence in its copyright "
      "file).\n"
      "% Its whole-word exceptions went to the exception dictionary; its ligature forms and its\n"
      "% patterns of more than nine symbols (combinations of shorter ones) were left out.\n";
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;
    if (line[0] >= 'A' && line[0] <= 'Z') {  // a keyword line
      unsigned v = 0;
      if (std::sscanf(line.c_str(), "LEFTHYPHENMIN %u", &v) == 1) out.left_min = v;
      if (std::sscanf(line.c_str(), "RIGHTHYPHENMIN %u", &v) == 1) out.right_min = v;
      continue;
    }
    ++counts.dic_lines;
    std::string symbols;
    std::vector<int> values{0};
    bool plain = true;
    for (char c : line) {
      if (c >= '0' && c <= '9') {
        values.back() = c - '0';
      } else {
        if (!((c >= 'a' && c <= 'z') || c == '\'' || c == '.')) plain = false;
        symbols.push_back(c);
        values.push_back(0);
      }
    }
    if (!plain) {
      ++counts.ligature_dropped;
      continue;
    }
    const bool whole = symbols.size() >= 3 && symbols.front() == '.' && symbols.back() == '.';
    if (whole && *std::max_element(values.begin(), values.end()) >= 8) {
      // Symbol t + 1 is character t of the word; value m + 1 sits before character m.
      std::string word = symbols.substr(1, symbols.size() - 2), entry;
      for (std::size_t m = 0; m < word.size(); ++m) {
        if (m > 0 && values[m + 1] % 2 == 1) entry.push_back('-');
        entry.push_back(word[m]);
      }
      out.exceptions[word] = entry;
      continue;
    }
    if (symbols.size() > 9) {
      ++counts.long_dropped;
      continue;
    }
    out.pattern_text += line;
    out.pattern_text += '\n';
    ++counts.patterns;
  }
  counts.exceptions = out.exceptions.size();
  return out;
}

// The base letter of an accented Latin letter (é -> e), or 0.
char32_t fold(char32_t c) {
  if (c < 0x80) return c;
  UErrorCode err = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&err);
  UChar buf[8];
  int32_t len = unorm2_getDecomposition(nfd, static_cast<UChar32>(c), buf, 8, &err);
  if (U_FAILURE(err) || len < 1) return 0;
  char32_t base = buf[0];
  return base >= U'a' && base <= U'z' ? base : 0;
}

// Pattern breaks of a lowercase word with the set's hyphenmins: each part
// between apostrophes is read on its own; accented letters are read as their
// base letters. Empty when a part cannot be read.
std::vector<std::size_t> pattern_breaks(const HyphenationPatterns& patterns, std::u32string_view w,
                                        unsigned left_min, unsigned right_min, bool& folded,
                                        bool& unfoldable) {
  std::vector<std::size_t> out;
  std::size_t start = 0;
  while (start < w.size()) {
    std::size_t end = w.find(U'\'', start);
    if (end == std::u32string_view::npos) end = w.size();
    std::u32string part(w.substr(start, end - start));
    bool readable = true;
    for (char32_t& c : part) {
      char32_t f = fold(c);
      if (f == 0) readable = false;
      if (f != c) folded = true;
      c = f;
    }
    if (!readable) unfoldable = true;
    if (readable && part.size() >= left_min + right_min) {
      if (auto values = pattern_break_points(patterns, part))
        for (std::size_t m = left_min; m + right_min <= part.size(); ++m)
          if ((*values)[m] % 2 == 1) out.push_back(start + m);
    }
    start = end + 1;
  }
  return out;
}

void append_array(std::string& src, const char* name, std::string_view data) {
  src += "extern const unsigned char ";
  src += name;
  src += "[] = {";
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i % 24 == 0) src += "\n";
    src += std::to_string(static_cast<unsigned char>(data[i]));
    src += ',';
  }
  src += "\n};\nextern const std::size_t ";
  src += name;
  src += "Size = ";
  src += std::to_string(data.size());
  src += ";\n";
}

// A byte string as C++ string literals, 80 bytes a line.
void append_text(std::string& src, const char* name, std::string_view data) {
  src += "extern const char ";
  src += name;
  src += "[] =";
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i % 80 == 0) src += "\n    \"";
    const auto c = static_cast<unsigned char>(data[i]);
    if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\' || c == '?') {
      // Three octal digits always: a digit after the escape stays itself.
      const char octal[] = {'\\', char('0' + (c >> 6)), char('0' + ((c >> 3) & 7)), char('0' + (c & 7)), 0};
      src += octal;
    } else {
      src += static_cast<char>(c);
    }
    if (i % 80 == 79 || i + 1 == data.size()) src += '"';
  }
  if (data.empty()) src += " \"\"";
  src += ";\n";
}

// Numbers as an array of `type`.
template <typename T>
void append_numbers(std::string& src, const char* type, const char* name, const std::vector<T>& values) {
  src += "extern const ";
  src += type;
  src += " ";
  src += name;
  src += "[] = {";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i % 12 == 0) src += "\n";
    src += std::to_string(values[i]);
    src += "u,";
  }
  src += "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) fail("usage: hyphen_gen DIC WORDS OUT_PATTERNS OUT_DICTIONARY OUT_SOURCE");
  Counts counts;
  DicContent dic = read_dic(read_file(argv[1]), counts);
  const HyphenationPatterns patterns = parse_hyphenation_patterns(dic.pattern_text);
  if (patterns.table.size() != counts.patterns) fail("the pattern text does not read back whole");

  // The word list: lowercased as lookups are; words of letters and inner
  // apostrophes only, at most 63 bytes.
  std::map<std::string, std::string> entries;  // word -> entry, sorted by bytes
  for (const std::string& line : lines_of(read_file(argv[2]))) {
    if (line.empty()) continue;
    ++counts.words_read;
    std::u32string w = decode(line);
    bool ok = utf8::is_valid(line) && !hyphen::is_apostrophe(w.front()) && !hyphen::is_apostrophe(w.back());
    for (char32_t& c : w) {
      if (!hyphen::is_letter(c) && !hyphen::is_apostrophe(c)) ok = false;
      c = hyphen::lookup_lower(c);
    }
    std::string word = encode(w);
    if (!ok || word.size() > 63) {
      ++counts.words_rejected;
      continue;
    }
    if (entries.count(word)) continue;
    std::string entry;
    if (auto e = dic.exceptions.find(word); e != dic.exceptions.end()) {
      entry = e->second;
      ++counts.exceptions_applied;
    } else {
      bool folded = false, unfoldable = false;
      std::vector<std::size_t> breaks =
          pattern_breaks(patterns, w, dic.left_min, dic.right_min, folded, unfoldable);
      counts.words_folded += folded;
      counts.words_unfoldable += unfoldable;
      for (std::size_t m = 0; m < w.size(); ++m) {
        if (std::find(breaks.begin(), breaks.end(), m) != breaks.end()) entry += '-';
        utf8::append(entry, w[m]);
      }
    }
    entries.emplace(std::move(word), std::move(entry));
  }
  for (const auto& [word, entry] : dic.exceptions) {
    if (word.size() <= 63 && entries.emplace(word, entry).second) ++counts.exceptions_added;
  }

  // Front-coded records in word order.
  std::string stored = "PMHYPH1\n";
  std::string previous;
  std::size_t hyphens = 0, unhyphenated = 0, max_shared = 0, max_entry = 0, non_ascii = 0, apostrophes = 0;
  for (const auto& [word, entry] : entries) {
    std::size_t shared = 0;
    while (shared < 255 && shared < previous.size() && shared < entry.size() &&
           previous[shared] == entry[shared])
      ++shared;
    stored += static_cast<char>(shared);
    stored.append(entry, shared);
    stored += '\n';
    previous = entry;
    const std::size_t h = static_cast<std::size_t>(std::count(entry.begin(), entry.end(), '-'));
    hyphens += h;
    unhyphenated += h == 0;
    max_shared = std::max(max_shared, shared);
    max_entry = std::max(max_entry, entry.size());
    non_ascii += std::any_of(word.begin(), word.end(), [](char c) { return (c & 0x80) != 0; });
    apostrophes += word.find('\'') != std::string::npos;
  }
  const std::string compressed = zip::deflate_raw(stored, 9);

  // The data must read back as written.
  auto back = read_hyphenation_dictionary(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(compressed.data()), compressed.size()));
  if (!back) fail("the dictionary does not read back: " + back.error().message);
  if (back->masks.size() != entries.size()) fail("the dictionary reads back with another count");
  std::size_t i = 0;
  for (const auto& [word, entry] : entries) {
    if (dictionary_word_view(*back, i) != word || back->masks[i] != parse_hyphenated_word(entry).second)
      fail("the dictionary reads back differently at " + word);
    ++i;
  }

  write_file(argv[3], dic.pattern_text);
  write_file(argv[4], compressed);
  std::string src =
      "// Generated by tools/hyphen/hyphen_gen from Debian's hyphen-en-us and\n"
      "// wamerican-large. Do not edit.\n#include <cstddef>\n#include <cstdint>\n\nnamespace pm::hyphen "
      "{\n\n";
  append_array(src, "kPatternText", dic.pattern_text);
  src += "\n";
  append_array(src, "kDictionaryData", compressed);
  src += "\n";
  // The same list read already, so that the program's first hyphenated
  // word does not pay for inflating and parsing it.
  append_text(src, "kDictionaryText", back->text);
  append_numbers(src, "std::uint32_t", "kDictionaryOffsets", back->offsets);
  append_numbers(src, "std::uint64_t", "kDictionaryMasks", back->masks);
  src += "extern const std::size_t kDictionaryWordCount = " + std::to_string(back->masks.size()) + ";\n";
  src += "\n}  // namespace pm::hyphen\n";
  write_file(argv[5], src);

  std::cout << "hyphen_gen: patterns " << counts.patterns << " (" << dic.pattern_text.size()
            << " bytes; left out: " << counts.ligature_dropped << " ligature forms, " << counts.long_dropped
            << " longer than 9 symbols); hyphenmins " << dic.left_min << "/" << dic.right_min << "\n"
            << "hyphen_gen: exceptions " << counts.exceptions << " (" << counts.exceptions_applied
            << " in the word list, " << counts.exceptions_added << " added)\n"
            << "hyphen_gen: word list lines " << counts.words_read << ", rejected " << counts.words_rejected
            << ", accents folded " << counts.words_folded << ", unreadable parts " << counts.words_unfoldable
            << "\n"
            << "hyphen_gen: dictionary " << entries.size() << " words, " << hyphens << " hyphens, "
            << unhyphenated << " without a hyphen, " << non_ascii << " non-ASCII, " << apostrophes
            << " with apostrophes; text " << back->text.size() << " bytes; stored " << stored.size()
            << " bytes, deflated " << compressed.size() << "; longest entry " << max_entry
            << ", largest shared count " << max_shared << "\n";
  return 0;
}
