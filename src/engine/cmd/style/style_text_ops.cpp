#include "engine/cmd/style/style_text_ops.h"

#include <algorithm>
#include <string>

#include "base/utf8.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"

namespace pm {

namespace {

std::size_t to_text(const Story& story, std::size_t offset) {
  return utf8::floor_char_boundary(story.text, std::min(offset, story.text.size()));
}

template <class Fn>
void for_runs_within(Story& story, std::size_t start, std::size_t end, Fn&& fn) {
  start = to_text(story, start);
  end = to_text(story, end);
  if (start >= end) return;
  story_split_run_at(story, start);
  story_split_run_at(story, end);
  std::size_t at = 0;
  for (CharRun& run : story.chars.mut()) {
    if (run.len > 0 && at >= start && at + run.len <= end) fn(run);
    at += run.len;
  }
  story_merge_runs(story);
  story.rev += 1;
}

}  // namespace

std::size_t line_feeds_before(const std::string& text, std::size_t offset) {
  offset = std::min(offset, text.size());
  return static_cast<std::size_t>(
      std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

void apply_character_style_range(Story& story, std::size_t start, std::size_t end, std::string_view style) {
  for_runs_within(story, start, end, [&](CharRun& run) { run.format.style = std::string(style); });
}

void clear_char_overrides_range(Story& story, std::size_t start, std::size_t end) {
  for_runs_within(story, start, end, [](CharRun& run) { run.format.over = CharAttrs{}; });
}

void apply_paragraph_style_range(Story& story, std::size_t start, std::size_t end, std::string_view style,
                                 bool clear) {
  const std::size_t a = to_text(story, start);
  const std::size_t b = to_text(story, std::max(start, end));
  const std::size_t first = line_feeds_before(story.text, a);
  const std::size_t last = line_feeds_before(story.text, b);
  story.paras.edit_range(first, last + 1, [&](ParaFormat& format) {
    format.style = std::string(style);
    if (clear) {
      format.para = ParaAttrs{};
      format.chars = CharAttrs{};
    }
  });
  story.rev += 1;
}

}  // namespace pm
