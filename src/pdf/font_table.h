#pragma once
// The fonts of one PDF file: each made once from the font bytes, subset to
// the glyphs drawn and embedded as a Type0 font (Identity-H, CIDFontType2)
// with widths and a Unicode map. Thread-safe.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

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
  // The object number of the font's Type0 dictionary, reserved when the font
  // was made.
  std::uint32_t font_object(FontRef font) const;

  // Records the glyphs as used (with their texts for the Unicode map) and
  // gives the operand of TJ that shows them at `size` ("[<0012>-20<003a>]").
  // `needs_actual_text` is set when some glyph's text differs from what the
  // font's Unicode map holds for it, so the run must carry an actual-text span.
  struct Shown {
    std::string tj_array;
    bool needs_actual_text = false;
  };
  Shown show(FontRef font, std::span<const RunGlyph> glyphs, std::string_view text);

  // Subsets every font to its used glyphs and puts its objects. Called once,
  // by PdfDocument::finish.
  Result<bool> finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The ToUnicode CMap of a font: each CID to the UTF-8 text its glyph stands
// for, written as UTF-16BE (bfchar entries, bfrange for runs).
std::string to_unicode_cmap(const std::map<std::uint32_t, std::string>& texts);

}  // namespace pm::pdf
