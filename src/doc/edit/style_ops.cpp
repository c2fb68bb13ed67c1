#include "doc/edit/style_ops.h"

#include <algorithm>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/document.h"
#include "doc/text/text_unicode.h"

namespace pm {

namespace {

template <class T>
T named(std::string name) {
  T style;
  style.name = std::move(name);
  return style;
}

}  // namespace

Styles default_styles() {
  Styles s;
  s.paragraph.push_back(named<ParagraphStyle>("[No Paragraph Style]"));
  s.paragraph.push_back(named<ParagraphStyle>("[Basic Paragraph]"));
  s.paragraph.back().basedOn = "[No Paragraph Style]";
  s.character.push_back(named<CharacterStyle>("[None]"));
  s.object.push_back(named<ObjectStyle>("[None]"));
  s.object.push_back(named<ObjectStyle>("[Basic Graphics Frame]"));
  s.object.back().stroke = default_stroke();
  s.object.push_back(named<ObjectStyle>("[Basic Text Frame]"));
  s.object.back().fill = fill_with_swatch("[None]");
  s.object.back().paragraphStyle = "[Basic Paragraph]";
  s.cell.push_back(named<CellStyle>("[None]"));
  s.table.push_back(named<TableStyle>("[Basic Table]"));
  s.defaultParagraph = "[Basic Paragraph]";
  s.defaultCharacter = "[None]";
  s.defaultTextFrame = "[Basic Text Frame]";
  s.defaultGraphicFrame = "[Basic Graphics Frame]";
  return s;
}

Styles& styles_mut(Document& doc) { return make_mut(doc.styles); }

void set_default_text_language(Document& doc, std::string_view language) {
  const std::string basic = doc.styles->defaultParagraph;
  Styles& styles = styles_mut(doc);
  for (ParagraphStyle& style : styles.paragraph)
    if (style.name == basic) style.chars.language = std::string(language);
}

std::optional<ExportTag> find_export_tag(const Styles& styles, std::string_view name, bool character) {
  const auto found = styles.exportTags.find(cat(character ? "c:" : "p:", name));
  if (found == styles.exportTags.end()) return std::nullopt;
  return found->second;
}

std::pair<std::string, bool> resolve_ink_alias(const InkManager& inks, std::string_view ink) {
  std::string name(ink);
  for (int step = 0; step < 8; ++step) {
    const auto pair = std::find_if(inks.aliases.begin(), inks.aliases.end(),
                                   [&](const auto& alias) { return alias.first == name; });
    if (pair == inks.aliases.end() || pair->second == name) break;
    name = pair->second;
  }
  const bool process = inks.allToProcess ||
                       std::find(inks.toProcess.begin(), inks.toProcess.end(), name) != inks.toProcess.end();
  return {std::move(name), process};
}

std::map<std::string, std::vector<std::size_t>> hyphenation_exception_map(
    const std::vector<std::string>& entries) {
  std::map<std::string, std::vector<std::size_t>> out;
  for (const std::string& entry : entries) {
    std::string word;
    std::vector<std::size_t> breaks;
    std::size_t count = 0;
    for (auto [offset, cp] : utf8::chars(trim_unicode_white_space(entry))) {
      (void)offset;
      if (cp == U'~') {
        if (count > 0 && (breaks.empty() || breaks.back() != count)) breaks.push_back(count);
        continue;
      }
      word += unicode_lower(utf8::encode(cp));
      ++count;
    }
    out[word] = std::move(breaks);
  }
  return out;
}

}  // namespace pm
