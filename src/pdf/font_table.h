#pragma once
// The fonts of one PDF file: each made once from the font bytes, subset to
// the glyphs drawn and embedded as a Type0 font (Identity-H, CIDFontType2)
// with widths and a Unicode map. Thread-safe: pages show text in their fonts
// from several threads at once. The fonts get their object numbers only
// when the file is finished, from the caller, in the order pages drew them.

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/objects.h"
#include "pdf/writer.h"

namespace pm::pdf {

class FontTable {
 public:
  explicit FontTable(ObjectWriter& objects);
  ~FontTable();
  FontTable(const FontTable&) = delete;
  FontTable& operator=(const FontTable&) = delete;

  // Fails when the bytes are no font this writer can embed.
  Result<FontRef> make_font(ByteSpan font_bytes, std::uint32_t face_index,
                            std::span<const FontVariation> variations);
  // Whether `font` names a font of this table. Pages name it in their
  // resources by a placeholder that is resolved when the file is finished.
  bool contains(FontRef font) const;
  // Fonts made so far (FontRef indices run below this).
  std::size_t font_count() const;

  // Records the glyphs as used (with their texts for the Unicode map) and
  // gives the operand of TJ that shows them at `size` ("[<0012>-20<003a>]").
  // A glyph's Unicode map text is the lowest character the face's own
  // character map gives it; for a glyph the map does not reach, the least
  // text (in byte order) it stood for anywhere. `needs_actual_text` is set
  // when the map may not say the run's text: a glyph standing for no text,
  // for text another glyph of the run gave, for other text than its
  // character, or one the character map does not reach. It depends on the
  // run and the face alone, never on the order runs were shown in.
  struct Shown {
    std::string tj_array;
    bool needs_actual_text = false;
  };
  // Shows glyphs [begin, end) of the run (all by default): the operand
  // carries the first glyph's own offset only when the piece starts the
  // run, and the move to the next glyph after its last, so the pieces of a
  // run shown one after the other place every glyph as the whole would.
  Shown show(FontRef font, std::span<const RunGlyph> glyphs, std::string_view text, std::size_t begin = 0,
             std::size_t end = SIZE_MAX);
  // The operand alone, for callers that decide actual text themselves.
  std::string show_tj(FontRef font, std::span<const RunGlyph> glyphs, std::string_view text,
                      std::size_t begin = 0, std::size_t end = SIZE_MAX);
  // The same, appended to `out`.
  void append_tj(std::string& out, FontRef font, std::span<const RunGlyph> glyphs, std::string_view text,
                 std::size_t begin = 0, std::size_t end = SIZE_MAX);
  // The whole run's operand appended to `out`, when no glyph of it needs
  // actual text (unsaid_glyphs would find none); false, with `out` as it
  // was, when one may: the caller then looks for them. One walk for the
  // common run instead of two.
  bool append_said_tj(std::string& out, FontRef font, std::span<const RunGlyph> glyphs,
                      std::string_view text);
  // The glyphs of the run (indices, ascending) whose text the Unicode map
  // cannot say (the cases listed above): such glyphs need actual text.
  std::vector<std::uint32_t> unsaid_glyphs(FontRef font, std::span<const RunGlyph> glyphs,
                                           std::string_view text) const;

  // Subsets each font to its used glyphs and puts its objects, the Type0
  // dictionary of font i at `type0_objects[i]` (reserved by the caller);
  // fonts numbered 0 there, or past its end, are left out. Called once, by
  // PdfDocument::finish.
  Result<bool> finish(std::span<const std::uint32_t> type0_objects);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The ToUnicode CMap of a font: each CID to the UTF-8 text its glyph stands
// for, written as UTF-16BE (bfchar entries, bfrange for runs).
std::string to_unicode_cmap(const std::map<std::uint32_t, std::string>& texts);

}  // namespace pm::pdf
