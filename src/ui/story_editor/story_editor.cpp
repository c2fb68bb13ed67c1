#include "ui/story_editor/story_editor.h"

#include <imgui_internal.h>

#include "base/utf8.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

constexpr ImU32 kOversetRed = IM_COL32(230, 40, 40, 255);

bool story_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string story_replace_all(std::string text, std::string_view key, std::string_view value) {
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

// The word count and overset length of the story the editor shows.
struct StoryCounts {
  Shared<Story> story;
  std::size_t words = 0;
  std::optional<std::uint64_t> overset_at;
  std::size_t overset_chars = 0;
};

void close_story_editor(UiApp& app) {
  app.story_editor_open = false;
  app.story_editor_story.reset();
}

}  // namespace

std::size_t story_word_count(std::string_view text) {
  std::size_t words = 0;
  bool in_word = false;
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    const bool space = story_white_space(d.cp);
    if (!space && !in_word) ++words;
    in_word = !space;
    i += d.size;
  }
  return words;
}

std::size_t overset_char_count(std::string_view text, std::uint64_t offset) {
  std::size_t i = utf8::floor_char_boundary(text, std::size_t(std::min<std::uint64_t>(offset, text.size())));
  std::size_t n = 0;
  while (i < text.size()) {
    i += utf8::decode(text, i).size;
    ++n;
  }
  return n;
}

std::string drop_story_markers(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    if (d.cp < 0xE000 || d.cp > 0xE1FF) out.append(text, i, d.size);
    i += d.size;
  }
  return out;
}

std::string story_editor_title(std::size_t words) {
  return story_replace_all(std::string(localize_text(french_interface(), "Story Editor — {n} words")), "{n}",
                           std::to_string(words));
}

std::string overset_count_text(std::size_t count) {
  return story_replace_all(std::string(localize_text(french_interface(), "{count} characters don't fit")),
                           "{count}", std::to_string(count));
}

void show_overset_marker(std::size_t count) {
  ui::label_colored("OVERSET", kOversetRed);
  ImGui::SameLine();
  const std::string text = overset_count_text(count);
  const VerbatimTexts verbatim;  // translated and filled in already
  ui::label_colored(text, widget_color(widget_palette(), palette_slot::text_muted));
}

void show_story_editor(UiApp& app) {
  if (!app.story_editor_open || !app.story_editor_story) return;
  const std::optional<std::size_t> active = active_document_index(app);
  if (!active) return close_story_editor(app);
  const Shared<Document> doc = app.engine.docs[*active].document;
  const Shared<Story> story = story_by_id(*doc, *app.story_editor_story);
  if (!story) return close_story_editor(app);
  const Id story_id = *app.story_editor_story;
  std::optional<std::uint64_t> overset;
  if (app.engine.cache) overset = latest_complete_composition(*app.engine.cache, *doc, story_id)->overset;
  // Counting walks the whole story: counted again only when it changes.
  thread_local StoryCounts counts;
  if (!same(counts.story, story)) counts = StoryCounts{story, story_word_count(story->text), {}, 0};
  if (overset && counts.overset_at != overset) {
    counts.overset_at = overset;
    counts.overset_chars = overset_char_count(story->text, *overset);
  }
  const std::string title = story_editor_title(counts.words) + "###story_editor";
  ImGui::SetNextWindowSize(ImVec2(560, 520), ImGuiCond_FirstUseEver);
  bool open = true;
  std::optional<TextEditRange> edit;
  bool shown = false;
  {
    // Only the title, composed in the interface language above: the
    // overset row below is translated as it is drawn.
    const VerbatimTexts verbatim_title;
    shown = ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoSavedSettings);
  }
  if (shown) {
    if (ImGui::BeginChild("story_scroll", ImVec2(0, 0), false)) {
      const ImU32 muted = widget_color(widget_palette(), palette_slot::text_muted);
      story_editor_body_ui(story, app.state.language, app.state.storyEditorSize, muted, edit);
      if (overset) {
        ImGui::Dummy(ImVec2(0, 6));
        show_overset_marker(counts.overset_chars);
      }
    }
    ImGui::EndChild();
  }
  ImGui::End();
  if (edit) {
    // Markers stand for records (notes, anchors, page numbers) that typing
    // or pasting cannot make; a bare one would leave the story unsound.
    std::string text = drop_story_markers(edit->text);
    if (edit->start != edit->end || !text.empty()) {
      json::Value args = json::Object{};
      args["story"] = static_cast<std::uint64_t>(story_id);
      args["start"] = static_cast<std::uint64_t>(edit->start);
      args["end"] = static_cast<std::uint64_t>(edit->end);
      args["text"] = std::move(text);
      (void)run_ui_command(app, "story.replaceRange", std::move(args));
    }
  }
  if (!open) close_story_editor(app);
}

}  // namespace pm
