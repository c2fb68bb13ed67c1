#include "doc/text/outside_names.h"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "base/strings.h"
#include "base/utf8.h"

namespace pm {

OutsideNames mend_outside_names(const std::vector<std::string>& given,
                                const std::function<bool(std::string_view)>& held, bool marks) {
  OutsideNames out;
  out.names.resize(given.size());
  // What each distinct name became; a name given twice is one record.
  std::unordered_map<std::string_view, std::size_t> first;
  std::unordered_set<std::string> taken;  // every name of the file, as given and as used
  first.reserve(given.size());
  taken.reserve(given.size());
  struct Mended {
    std::size_t at;
    std::string name;
    OutsideTextMends mends;
  };
  std::vector<Mended> to_mend;
  for (std::size_t i = 0; i < given.size(); ++i) {
    taken.insert(given[i]);
    if (!first.try_emplace(given[i], i).second) continue;
    // A name the document holds is kept as given; so is one with nothing to mend.
    if (!held(given[i])) {
      std::string name = given[i];
      if (const OutsideTextMends mends = mend_outside_text(name, marks); mends.marks + mends.invalid > 0) {
        to_mend.push_back(Mended{i, std::move(name), mends});
        continue;
      }
    }
    out.names[i] = given[i];
  }
  // The names kept claim theirs first, then the mended ones in the file's order.
  // Names are only ever taken, so the first free number of a name never goes
  // down: each twin tries on from where the last twin of that name stopped.
  std::unordered_map<std::string, std::size_t> next_number;
  for (Mended& m : to_mend) {
    const std::size_t i = m.at;
    std::string name = std::move(m.name);
    out.mends += m.mends;
    if (!taken.insert(name).second) {
      std::size_t& n = next_number.try_emplace(name, 2).first->second;
      const std::string base = std::move(name);
      for (;; ++n) {
        name = cat(base, " ", n);
        if (taken.insert(name).second) break;
      }
      ++n;
      out.renamed.push_back(outside_name_renamed_warning(given[i], name));
    }
    out.names[i] = std::move(name);
  }
  for (std::size_t i = 0; i < given.size(); ++i)
    if (const std::size_t at = first.at(given[i]); at != i) out.names[i] = out.names[at];
  return out;
}

std::string shown_outside_name(std::string_view name) {
  std::string out;
  for (std::size_t at = 0; at < name.size();) {
    const utf8::Decoded d = utf8::decode(name, at);
    const bool invalid = d.cp == utf8::kReplacement && !utf8::is_encoding_of(name.substr(at, d.size), d.cp);
    char buf[16];
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(name[at + k]); };
    if (invalid && d.size == 3 && byte(0) == 0xED && byte(1) >= 0xA0) {
      // A lone surrogate of a UTF-16 name, kept as the bytes that would encode it.
      std::snprintf(buf, sizeof buf, "<U+%04X>",
                    static_cast<unsigned>(0xD000 | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F)));
      out += buf;
    } else if (invalid) {
      for (std::size_t k = 0; k < d.size; ++k) {
        std::snprintf(buf, sizeof buf, "<0x%02X>",
                      static_cast<unsigned>(static_cast<unsigned char>(name[at + k])));
        out += buf;
      }
    } else if (is_reserved_mark(d.cp)) {
      std::snprintf(buf, sizeof buf, "<U+%04X>", static_cast<unsigned>(d.cp));
      out += buf;
    } else {
      out.append(name.substr(at, d.size));
    }
    at += d.size;
  }
  return out;
}

std::string outside_name_renamed_warning(std::string_view given, std::string_view name) {
  return cat("the name \"", shown_outside_name(given), "\" is brought in as \"", name,
             "\": with U+FFFD, it reads as another name of the file");
}

namespace {

// Adds `more` to the count of the warning `say` gives in `notices`, or adds
// that warning.
void add_to_count(std::vector<std::string>& notices, std::size_t more, std::string (*say)(std::size_t)) {
  if (more == 0) return;
  for (std::string& notice : notices) {
    std::size_t count = 0, digits = 0;
    for (; digits < notice.size() && notice[digits] >= '0' && notice[digits] <= '9'; ++digits)
      count = count * 10 + static_cast<std::size_t>(notice[digits] - '0');
    if (digits > 0 && notice == say(count)) {
      notice = say(count + more);
      return;
    }
  }
  notices.push_back(say(more));
}

}  // namespace

void add_outside_text_notices(std::vector<std::string>& notices, const OutsideTextMends& mends) {
  add_to_count(notices, mends.marks, reserved_marks_warning);
  add_to_count(notices, mends.invalid, invalid_utf8_warning);
}

}  // namespace pm
