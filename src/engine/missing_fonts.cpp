#include "engine/missing_fonts.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <string_view>
#include <utility>

#include "base/strings.h"
#include "compose/chain.h"
#include "doc/composite_font.h"
#include "doc/text/resolve.h"
#include "fonts/catalogue.h"
#include "fonts/folder_fonts.h"
#include "fonts/style_lookup.h"

namespace pm {

namespace {

// The families of the story's text, each once, in the order met. Equal
// paragraph formats and runs in a row are resolved once.
void story_families(const Styles& styles, const Story& story, std::vector<std::string>& out,
                    std::set<std::string, std::less<>>& seen) {
  std::size_t pos = 0, para = 0;
  const ParaFormat* last_para = nullptr;
  ResolvedPara resolved;
  const CharFormat* last_run = nullptr;
  for (const CharRun& run : story.chars) {
    const std::size_t end = std::min<std::size_t>(story.text.size(), pos + run.len);
    do {
      const ParaFormat& format = story.paras[std::min(para, story.paras.size() - 1)];
      if (!last_para || !(*last_para == format)) {
        resolved = resolve_para_format(styles, format);
        last_para = &format;
        last_run = nullptr;
      }
      if (!last_run || !(*last_run == run.format)) {
        last_run = &run.format;
        std::string family = resolve_char_format(styles, resolved.chars, run.format).fontFamily;
        if (!family.empty() && seen.insert(family).second) out.push_back(std::move(family));
      }
      const std::size_t newline = story.text.find('\n', pos);
      if (newline == std::string::npos || newline >= end) break;
      pos = newline + 1;
      ++para;
    } while (pos < end);
    pos = end;
  }
}

}  // namespace

std::vector<std::string> missing_font_warnings(const Document& doc, ComposeCache& cache) {
  const FontSet fonts = font_set_for_id(font_catalogue(), doc.font_set_id);
  std::vector<std::string> families;
  std::set<std::string, std::less<>> seen;
  for (const auto& [id, story] : doc.stories)
    if (!story->frames.empty() && !story->paras.empty()) story_families(*doc.styles, *story, families, seen);
  // A composite font is set in its entries' families: those are what
  // must be there.
  std::vector<std::string> set_in;
  for (std::string& family : families) {
    if (const CompositeFont* composite = find_composite_font(doc.styles->compositeFonts, family)) {
      for (const CompositeFontEntry& entry : composite->entries)
        if (!entry.family.empty() && seen.insert(entry.family).second) set_in.push_back(entry.family);
    } else {
      set_in.push_back(std::move(family));
    }
  }
  std::vector<std::string> out;
  for (const std::string& family : set_in) {
    if (family_available(fonts, family)) continue;
    const FaceRef instead = face_or_fallback(fonts, family, "Regular");
    out.push_back(cat("font `", family, "` is missing; its text is set in ",
                      instead ? cat(instead->family, " ", instead->style) : std::string("a fallback font")));
  }
  if (out.empty()) return out;
  std::size_t frames = 0, overset = 0;
  const DocumentPass pass(doc);  // each story's chain reads every spread: once for all of them
  for (const auto& [id, story] : doc.stories) {
    if (story->frames.empty()) continue;
    frames += story->frames.size();
    if (compose_story_cached(cache, doc, id)->overset) ++overset;
  }
  if (overset > 0) out.push_back(cat(overset, " of ", frames, " text frames end overset"));
  return out;
}

}  // namespace pm
