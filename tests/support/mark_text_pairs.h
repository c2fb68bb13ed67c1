#pragma once
// Random pairs of an old and a new text of a story holding record marks,
// for the tests that check where each mark's record goes against the
// character diff's answer.

#include <algorithm>
#include <cctype>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "doc/text/story_ops.h"

namespace pm::test {

// Random old and new texts of few words, so that lines repeat and the same
// words stand around several marks; the new text moves, swaps, removes and
// duplicates marks and lines, re-cases heads of lines or whole lines, moves
// lines whole or changed, and changes words.
class TextPairs {
 public:
  // `kinds`: the marks the texts may hold.
  TextPairs(unsigned seed, std::span<const char32_t> kinds) : rng_(seed), all_(kinds.begin(), kinds.end()) {}

  std::pair<std::string, std::string> next() {
    // One or two kinds mostly, so that a kind holds several marks.
    kinds_.clear();
    for (std::size_t n = pick(1, 3); kinds_.size() < n;) kinds_.push_back(all_[pick(0, all_.size() - 1)]);
    std::vector<std::string> lines;
    for (std::size_t n = pick(1, 7); lines.size() < n;) lines.push_back(line());
    if (pick(0, 3) == 0 && lines.size() > 2) lines[2] = lines[0];  // a mark between two identical lines
    std::string was = join(lines);
    for (std::size_t n = pick(1, 5); n > 0; --n) was.insert(place(was), mark());
    std::string now = was;
    for (std::size_t n = pick(1, 4); n > 0; --n) change(now);
    return {was, now};
  }

 private:
  std::size_t pick(std::size_t lo, std::size_t hi) {
    return std::uniform_int_distribution<std::size_t>(lo, hi)(rng_);
  }

  std::string mark() { return marker_text(kinds_[pick(0, kinds_.size() - 1)]); }

  std::string line() {
    static const char* const heads[] = {"One", "Two", "Three", "", "Alike"};
    // Longer than the words a mark is told by, and the same in many lines.
    static const char* const words[] = {"the same words stand here", "and the same words once more", "x",
                                        "plain"};
    std::string out = heads[pick(0, std::size(heads) - 1)];
    for (std::size_t n = pick(1, 3); n > 0; --n)
      out += std::string(out.empty() ? "" : " ") + words[pick(0, 3)];
    return out;
  }

  static std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out;
  }

  // A place between characters: mostly at a space or a line's end, where
  // marks stand and the words around them repeat.
  std::size_t place(const std::string& text) {
    std::vector<std::size_t> at{0, text.size()};
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == ' ' || text[i] == '\n' || (pick(0, 9) == 0 && (text[i] & 0xC0) != 0x80)) at.push_back(i);
    return at[pick(0, at.size() - 1)];
  }

  // Where the marks of the text stand.
  static std::vector<std::size_t> marks_of(const std::string& text) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i + 3 <= text.size(); ++i)
      if (text[i] == '\xEE' && text[i + 1] == '\x80') out.push_back(i);
    return out;
  }

  std::vector<std::size_t> line_starts(const std::string& text) {
    std::vector<std::size_t> out{0};
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') out.push_back(i + 1);
    return out;
  }

  std::string line_at(const std::string& text, std::size_t start) {
    return text.substr(start, std::min(text.find('\n', start), text.size()) - start);
  }

  void change(std::string& text) {
    const std::vector<std::size_t> marks = marks_of(text);
    switch (pick(0, 9)) {
      case 0:  // a mark moved
        if (!marks.empty()) {
          const std::size_t m = marks[pick(0, marks.size() - 1)];
          const std::string mark = text.substr(m, 3);
          text.erase(m, 3);
          text.insert(place(text), mark);
        }
        break;
      case 1:  // two marks swapped
        if (marks.size() >= 2) {
          const std::size_t a = marks[pick(0, marks.size() - 1)], b = marks[pick(0, marks.size() - 1)];
          const std::string ma = text.substr(a, 3), mb = text.substr(b, 3);
          text.replace(a, 3, mb);
          text.replace(b, 3, ma);
        }
        break;
      case 2:  // a mark removed
        if (!marks.empty()) text.erase(marks[pick(0, marks.size() - 1)], 3);
        break;
      case 3:  // a mark duplicated
        if (!marks.empty()) text.insert(place(text), text.substr(marks[pick(0, marks.size() - 1)], 3));
        break;
      case 4: {  // a line's head re-cased
        const std::vector<std::size_t> starts = line_starts(text);
        const std::size_t s = starts[pick(0, starts.size() - 1)];
        const bool up = pick(0, 1) == 0;
        for (std::size_t i = s; i < text.size() && i < s + 5 && text[i] != '\n'; ++i)
          if ((text[i] & 0x80) == 0)
            text[i] = static_cast<char>(up ? std::toupper(static_cast<unsigned char>(text[i]))
                                           : std::tolower(static_cast<unsigned char>(text[i])));
        break;
      }
      case 5: {  // a line duplicated, or two swapped
        const std::vector<std::size_t> starts = line_starts(text);
        const std::string a = line_at(text, starts[pick(0, starts.size() - 1)]);
        const std::size_t bs = starts[pick(0, starts.size() - 1)];
        const std::string b = line_at(text, bs);
        if (pick(0, 1) == 0) {
          text.insert(bs, a + "\n");
        } else {
          text.replace(bs, b.size(), a);
          if (const std::size_t as = text.find(a); as != std::string::npos && as != bs)
            text.replace(as, a.size(), b);
        }
        break;
      }
      case 6:  // a new line
        text.insert(line_starts(text)[pick(0, line_starts(text).size() - 1)], line() + "\n");
        break;
      case 7: {  // a line moved, whole or changed (words added, or re-cased)
        const std::vector<std::size_t> starts = line_starts(text);
        if (starts.size() < 2) break;
        const std::size_t s = starts[pick(0, starts.size() - 1)];
        std::string moved = line_at(text, s);
        text.erase(s, std::min(moved.size() + 1, text.size() - s));
        if (s == text.size() && s > 0 && text[s - 1] == '\n') text.pop_back();
        const std::size_t how = pick(0, 2);
        if (how == 1) {
          std::vector<std::size_t> at{moved.size()};
          for (std::size_t i = 0; i < moved.size(); ++i)
            if (moved[i] == ' ') at.push_back(i);
          moved.insert(at[pick(0, at.size() - 1)], " changed");
        }
        if (how == 2)
          for (char& c : moved)
            if ((c & 0x80) == 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::vector<std::size_t> now_starts = line_starts(text);
        const std::size_t to = pick(0, now_starts.size());
        if (to == now_starts.size())
          text += "\n" + moved;
        else
          text.insert(now_starts[to], moved + "\n");
        break;
      }
      case 8: {  // a line re-cased whole
        const std::vector<std::size_t> starts = line_starts(text);
        for (std::size_t i = starts[pick(0, starts.size() - 1)]; i < text.size() && text[i] != '\n'; ++i)
          if ((text[i] & 0x80) == 0)
            text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        break;
      }
      default: {  // words changed
        const std::size_t at = place(text);
        text.insert(at, pick(0, 1) == 0 ? " changed" : "\n");
        break;
      }
    }
  }

  std::mt19937 rng_;
  std::vector<char32_t> all_, kinds_;
};

inline std::string shown(std::string text) {
  for (std::size_t at; (at = text.find('\xEE')) != std::string::npos;)
    text.replace(at, 3, "<" + std::to_string(static_cast<unsigned char>(text[at + 2]) - 0x80) + ">");
  return text;
}

}  // namespace pm::test
