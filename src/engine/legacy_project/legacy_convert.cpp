#include "engine/legacy_project/legacy_convert.h"

#include <algorithm>

#include "base/utf8.h"
#include "color/color.h"
#include "color/swatch.h"
#include "doc/document.h"
#include "doc/story.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "engine/kestrova/template_builders.h"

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
  story_edit_paragraphs(story, start, end, [&](ParaFormat& p) {
    ParaFormat fresh;
    fresh.style = format.style;
    fresh.table = p.table;
    if (format.align) fresh.para.align = *format.align;
    p = std::move(fresh);
  });
}

namespace {

void apply_legacy_chars(CharAttrs& c, const LegacyCharFormat& format) {
  c.size = format.size;
  c.fontStyle = format.fontStyle;
  if (format.fontFamily) c.fontFamily = *format.fontFamily;
  if (format.fill) c.fill = *format.fill;
}

ParaFormat legacy_para_format(const ParaFormat& old, const LegacyParaFormat& format) {
  ParaFormat fresh;
  fresh.style = format.style;
  fresh.table = old.table;
  if (format.align) fresh.para.align = *format.align;
  return fresh;
}

}  // namespace

void story_set_char_format_range(Story& story, std::uint64_t start, std::uint64_t end,
                                 const LegacyCharFormat& format) {
  story_edit_runs(story, start, end, [&](CharAttrs& c) { apply_legacy_chars(c, format); });
}

void story_set_paragraph_formats(Story& story, const std::vector<LegacyParaFormat>& paras,
                                 const std::vector<LegacyCharFormat>& chars) {
  const auto ranges = story_paragraph_ranges(story);
  // Each paragraph set in place; equal neighbours share one format.
  for (std::size_t i = 0; i < paras.size() && i < story.paras.size(); ++i)
    story.paras.set(i, legacy_para_format(story.paras[i], paras[i]));
  // The runs cut at the edges of the paragraphs' texts, the pieces inside
  // one taking its character format; runs and ranges are both in order.
  const std::size_t n = std::min(ranges.size(), chars.size());
  std::vector<CharRun> out;
  out.reserve(story.chars.size() + 2 * n);
  std::size_t k = 0;
  std::uint64_t at = 0;
  for (const CharRun& run : story.chars) {
    if (run.len == 0) out.push_back(run);
    std::uint64_t s = at;
    const std::uint64_t e = at + run.len;
    while (s < e) {
      while (k < n && ranges[k].second <= s) ++k;
      std::uint64_t piece_end = e;
      const bool inside = k < n && ranges[k].first <= s;
      if (inside)
        piece_end = std::min<std::uint64_t>(e, ranges[k].second);
      else if (k < n && ranges[k].first < e)
        piece_end = ranges[k].first;
      CharRun& piece = out.emplace_back(CharRun{piece_end - s, run.format});
      if (inside) apply_legacy_chars(piece.format.over, chars[k]);
      s = piece_end;
    }
    at = e;
  }
  story.chars = CowVector<CharRun>(std::move(out));
  story_merge_runs(story);
  if (story.rev != UINT64_MAX) ++story.rev;
}

}  // namespace pm
