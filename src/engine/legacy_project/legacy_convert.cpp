#include "engine/legacy_project/legacy_convert.h"

#include <algorithm>

#include "base/utf8.h"
#include "color/color.h"
#include "color/swatch.h"
#include "doc/document.h"
#include "doc/story.h"
#include "doc/text/story_edit.h"

namespace pm {

namespace {

std::string_view trim_ascii(std::string_view s) {
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

void raise_rev(Story& story) {
  if (story.rev != UINT64_MAX) ++story.rev;
}

}  // namespace

std::vector<std::pair<float, std::string>> legacy_gradient_stop_texts(
    const std::vector<json::Value>& entries) {
  std::vector<std::pair<float, std::string>> out;
  for (const json::Value& entry : entries) {
    if (!entry.is_array()) continue;
    const json::Array& parts = entry.as_array();
    if (parts.size() < 2 || !parts[0].is_number() || !parts[1].is_string()) continue;
    out.emplace_back(static_cast<float>(parts[0].as_f64()), parts[1].as_string());
  }
  return out;
}

std::vector<GradientStop> legacy_gradient_stops(const std::vector<std::pair<float, std::string>>& pairs) {
  std::vector<GradientStop> out;
  for (const auto& [offset, text] : pairs) {
    const std::optional<Color> color = parse_color_text(text);
    if (!color) continue;
    GradientStop stop;
    stop.offset = offset;
    stop.color = *color;
    stop.opacity = 1;
    stop.midpoint = 0.5f;
    out.push_back(stop);
  }
  return out;
}

std::vector<std::string> legacy_paragraph_texts(const std::vector<LegacyParagraph>& paragraphs) {
  std::vector<std::string> out;
  out.reserve(paragraphs.size());
  for (const LegacyParagraph& p : paragraphs) out.push_back(p.text);
  return out;
}

std::vector<std::optional<std::string>> legacy_paragraph_fill_swatches(
    Document& doc, const std::vector<LegacyParagraph>& paragraphs) {
  std::vector<std::optional<std::string>> out;
  out.reserve(paragraphs.size());
  for (const LegacyParagraph& p : paragraphs)
    out.push_back(p.color ? swatch_for_color_text(doc, *p.color) : std::nullopt);
  return out;
}

std::optional<std::string> swatch_for_color_text(Document& doc, std::string_view text) {
  const std::string_view trimmed = trim_ascii(text);
  if (trimmed.empty()) return std::nullopt;
  const std::optional<Color> color = parse_color_text(trimmed);
  if (!color) return std::nullopt;
  std::string name = upper_ascii(trimmed);
  const bool known =
      std::any_of(doc.swatches.begin(), doc.swatches.end(), [&](const Swatch& s) { return s.name == name; });
  if (!known) {
    Swatch swatch;
    swatch.name = name;
    swatch.value = SwatchColor{*color, ColorType::Process};
    swatch.named = true;
    doc.swatches.push_back(std::move(swatch));
  }
  return name;
}

void story_set_para_style_range(Story& story, std::uint64_t start, std::uint64_t end,
                                const LegacyParaFormat& format) {
  const std::string_view text = story.text;
  const std::size_t from = utf8::floor_char_boundary(text, std::min<std::uint64_t>(start, text.size()));
  const std::size_t to =
      utf8::floor_char_boundary(text, std::min<std::uint64_t>(std::max(start, end), text.size()));
  const auto first =
      static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<long>(from), '\n'));
  const auto last =
      static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<long>(to), '\n'));
  for (std::size_t i = first; i <= last && i < story.paras.size(); ++i) {
    ParaFormat fresh;
    fresh.style = format.style;
    fresh.table = story.paras[i].table;
    if (format.align) fresh.para.align = *format.align;
    story.paras[i] = std::move(fresh);
  }
  raise_rev(story);
}

void story_set_char_format_range(Story& story, std::uint64_t start, std::uint64_t end,
                                 const LegacyCharFormat& format) {
  const std::string_view text = story.text;
  const std::size_t from = utf8::floor_char_boundary(text, std::min<std::uint64_t>(start, text.size()));
  const std::size_t to = utf8::floor_char_boundary(text, std::min<std::uint64_t>(end, text.size()));
  if (from >= to) return;
  story_split_run_at(story, from);
  story_split_run_at(story, to);
  std::uint64_t at = 0;
  for (CharRun& run : story.chars) {
    const std::uint64_t run_end = at + run.len;
    if (run.len > 0 && at >= from && run_end <= to) {
      run.format.over.size = format.size;
      run.format.over.fontStyle = format.fontStyle;
      if (format.fontFamily) run.format.over.fontFamily = *format.fontFamily;
      if (format.fill) run.format.over.fill = *format.fill;
    }
    at = run_end;
  }
  story_merge_runs(story);
  raise_rev(story);
}

}  // namespace pm
