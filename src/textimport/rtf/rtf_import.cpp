#include "textimport/rtf/rtf_import.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/enums.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "doc/text_attrs.h"
#include "textimport/unicode_space.h"

namespace pm {

namespace {

// The paragraph properties carried, kept small: every group copies them.
struct RtfParaProps {
  std::optional<Align> align;
  std::optional<double> leftIndent;
  std::optional<double> rightIndent;
  std::optional<double> firstLineIndent;
  std::optional<double> spaceBefore;
  std::optional<double> spaceAfter;
  // \sl and \slmult: line spacing has no place here, and is named.
  std::int64_t lineSpacing = 0;
  bool lineMultiple = false;
  // Shading, borders and tab stops have no place here either, and are named.
  bool shaded = false;
  bool bordered = false;
  bool tabbed = false;

  // Spacing other than the single spacing of \sl0 or one line of \slmult.
  bool spaced() const { return lineSpacing != 0 && !(lineMultiple && lineSpacing == 240); }

  ParaAttrs attrs() const {
    ParaAttrs out;
    out.align = align;
    out.leftIndent = leftIndent;
    out.rightIndent = rightIndent;
    out.firstLineIndent = firstLineIndent;
    out.spaceBefore = spaceBefore;
    out.spaceAfter = spaceAfter;
    return out;
  }
};

struct RtfGroupState {
  std::optional<double> size;
  std::uint64_t unicodeSkip = 1;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  bool deleted = false;      // a tracked deletion: its text is left out
  bool colored = false;      // \cf other than the automatic colour: not carried, named
  bool highlighted = false;  // \highlight, \cb or \chcbpat: not carried, named
  Position position = Position::Normal;
  bool skipped = false;
  bool fieldInstruction = false;     // inside a field's instruction: its text is read for the field's kind
  bool inTable = false;              // the paragraph is a table cell's
  bool fontTable = false;            // inside the font table: \f and \fcharset define fonts
  std::optional<std::int64_t> font;  // \f of the text
  // The \f whose family the text shows: \plain takes it back to the
  // default font, which, as a Word file's defaults, is not carried.
  std::optional<std::int64_t> familyFont;
  bool starred = false;        // inside a "\*" destination
  RtfParaProps para;           // the paragraph's alignment, indents and spacing, until \pard
  std::int64_t paraStyle = 0;  // \s of the paragraph; 0 is the default style
  std::int64_t charStyle = 0;  // \cs of the text
};

// "nonesttables" holds what a reader of nested tables leaves out.
constexpr std::array<std::string_view, 26> kRtfDestinations = {
    "info",        "pict",       "header",       "headerl",           "headerr",
    "headerf",     "footer",     "footerl",      "footerr",           "footerf",
    "object",      "fonttbl",    "rsidtbl",      "fldinst",           "colortbl",
    "footnote",    "xmlnstbl",   "listtable",    "generator",         "themedata",
    "datastore",   "stylesheet", "latentstyles", "listoverridetable", "colorschememapping",
    "nonesttables"};

bool is_header_or_footer(std::string_view word) {
  return word.starts_with("header") || word.starts_with("footer");
}

// Windows-1252 for 80 to 9F; the unassigned bytes keep their own value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Windows code page a font's character set stands for; 0 for "the
// document's own".
int rtf_charset_code_page(std::int64_t charset) {
  switch (charset) {
    case 77:
      return 10000;
    case 128:
      return 932;
    case 129:
      return 949;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    default:
      return 0;
  }
}

bool is_double_byte_code_page(int cp) { return cp == 932 || cp == 936 || cp == 949 || cp == 950; }

class RtfReader {
 public:
  explicit RtfReader(std::string_view in) : in_(in) { story_ = story_new(0); }
  ~RtfReader() {
    for (auto& [cp, conv] : converters_)
      if (conv) ucnv_close(conv);
  }
  RtfReader(const RtfReader&) = delete;
  RtfReader& operator=(const RtfReader&) = delete;

  Result<ImportedText, TextImportError> run();

 private:
  RtfGroupState& top() { return stack_.back(); }
  void flush();
  void derive_format();
  template <class F>
  void change(F&& f) {
    flush();
    f(top());
    derive_format();
  }
  void paragraph_break();
  void end_paragraph();
  void note_once(std::string_view text);
  void font_name_char(char32_t c);
  void end_field_instruction();
  void append(std::string_view s);
  void append_cp(char32_t c);
  // A break the file's control words ask for: made here, past the check
  // the file's own characters pass.
  void append_mark(char32_t mark);
  void unicode_escape(std::int64_t param);
  void control_word(std::string_view word, std::optional<std::int64_t> param);
  void control_symbol(char c);
  void hex_byte(unsigned char byte);
  void decode_bytes(std::string_view bytes, int cp);
  int code_page() const;
  UConverter* converter(int cp);

  std::string_view in_;
  std::size_t pos_ = 0;
  std::vector<RtfGroupState> stack_{RtfGroupState{}};
  bool firstBrace_ = true;
  std::string pending_;
  CharFormat format_ = char_format_default();
  std::uint64_t fallback_ = 0;
  std::optional<char16_t> high_;       // a high surrogate from \u waiting for its pair
  std::optional<unsigned char> lead_;  // a double-byte lead byte waiting for its trail
  int ansiCodePage_ = 1252;
  std::map<std::int64_t, int> fontCodePages_;
  std::optional<std::int64_t> definingFont_;
  std::map<std::int64_t, std::string> fontNames_;
  std::string fontName_;      // the name of the font being defined, up to its ";"
  bool fontNameBad_ = false;  // it holds bytes of a code page not read here
  std::map<int, UConverter*> converters_;
  std::vector<std::string> notices_;
  Story story_;
  bool cellTab_ = false;  // the pending text ends with the tab of a \cell
  bool nestTab_ = false;  // the text ends with the tab of a \nestcell, pending or not
  std::uint64_t paragraphs_ = 1;
  std::uint64_t allowedParagraphs_ = imported_paragraphs_allowed(in_.size(), kRtfBytesPerParagraph);
  std::uint64_t footnotes_ = 0;
  std::string fieldInst_;  // the start of the instruction being read
  std::uint64_t hyperlinks_ = 0;
  std::uint64_t tables_ = 0;
  bool rowsRun_ = false;  // the last paragraphs were table rows: the next row continues their table
  std::uint64_t nestedTables_ = 0;
  bool nestedRowsRun_ = false;  // as rowsRun_, for the rows of a table nested in a cell
  std::uint64_t deletions_ = 0;
  std::uint64_t spacedParagraphs_ = 0;
  std::uint64_t shadedParagraphs_ = 0;
  std::uint64_t borderedParagraphs_ = 0;
  std::uint64_t tabbedParagraphs_ = 0;
  std::uint64_t coloredRuns_ = 0;
  std::uint64_t highlightedRuns_ = 0;
  std::size_t reservedReplaced_ = 0;
  std::size_t controlsReplaced_ = 0;
  std::uint64_t textBoxes_ = 0;
  std::uint64_t styledParagraphs_ = 0;
  bool styledText_ = false;  // the paragraph holds text of a character style
  bool paragraphText_ = false;
};

void RtfReader::flush() {
  if (high_) {
    high_.reset();
    pending_ += "\uFFFD";
  }
  if (pending_.empty()) return;
  reservedReplaced_ += replace_reserved_marks(pending_);
  // `\u1?` or `\u-2?` would hold a character no XML-based file can write.
  controlsReplaced_ += replace_control_characters(pending_);
  if (top().colored) ++coloredRuns_;
  if (top().highlighted) ++highlightedRuns_;
  import_append_text(story_, pending_, format_);
  pending_.clear();
  cellTab_ = false;
}

void RtfReader::derive_format() {
  const RtfGroupState& s = top();
  format_ = char_format_default();
  format_.over.size = s.size;
  if (s.bold || s.italic)
    format_.over.fontStyle = s.bold && s.italic ? "Bold Italic" : s.bold ? "Bold" : "Italic";
  if (s.underline) format_.over.underline = true;
  if (s.strikethrough) format_.over.strikethrough = true;
  if (s.position != Position::Normal) format_.over.position = s.position;
  if (s.familyFont)
    if (auto it = fontNames_.find(*s.familyFont); it != fontNames_.end() && !it->second.empty())
      format_.over.fontFamily = it->second;
}

void RtfReader::paragraph_break() {
  flush();
  end_paragraph();
  import_append_text(story_, "\n", format_);
}

// Gives the paragraph that ends its alignment, indents and spacing, and
// counts it, and whether it used a style (styles are not imported).
void RtfReader::end_paragraph() {
  // A new paragraph starts with the format of the one before: each is set.
  const std::size_t last = story_.paras.size() - 1;
  if (ParaAttrs attrs = top().para.attrs(); story_.paras[last].para != attrs)
    story_.paras.edit_range(last, last + 1, [&](ParaFormat& format) { format.para = std::move(attrs); });
  if (paragraphText_ && (top().paraStyle != 0 || styledText_)) ++styledParagraphs_;
  if (paragraphText_ && top().para.spaced()) ++spacedParagraphs_;
  if (paragraphText_ && top().para.shaded) ++shadedParagraphs_;
  if (paragraphText_ && top().para.bordered) ++borderedParagraphs_;
  if (paragraphText_ && top().para.tabbed) ++tabbedParagraphs_;
  styledText_ = paragraphText_ = false;
  ++paragraphs_;
}

// A character of a font table entry's name: the name ends at ";".
void RtfReader::font_name_char(char32_t c) {
  if (!definingFont_ || top().starred) return;
  if (c == ';') {
    const std::string_view name = trim_unicode_space(fontName_);
    if (!fontNameBad_ && utf8::is_valid(name)) fontNames_[*definingFont_] = std::string(name);
    fontName_.clear();
    fontNameBad_ = false;
    definingFont_.reset();
  } else if (fontName_.size() < 256) {
    utf8::append(fontName_, c);
  }
}

void RtfReader::note_once(std::string_view text) {
  if (std::find(notices_.begin(), notices_.end(), text) == notices_.end()) notices_.emplace_back(text);
}

// A HYPERLINK field keeps its shown text; its address has nowhere to go.
void RtfReader::end_field_instruction() {
  const std::string_view inst = trim_leading_unicode_space(fieldInst_);
  if (to_lower_ascii(inst.substr(0, inst.find_first_of(" \t\"\\"))) == "hyperlink") ++hyperlinks_;
  fieldInst_.clear();
}

void RtfReader::append_mark(char32_t mark) {
  if (top().deleted) return;
  flush();
  lead_.reset();
  import_append_text(story_, marker_text(mark), format_);
  cellTab_ = nestTab_ = false;
}

void RtfReader::append(std::string_view s) {
  if (top().deleted) return;
  if (high_) {
    high_.reset();
    pending_ += "\uFFFD";
  }
  lead_.reset();
  pending_ += s;
  cellTab_ = nestTab_ = false;
  paragraphText_ = true;
  if (top().charStyle != 0) styledText_ = true;
}

void RtfReader::append_cp(char32_t c) {
  std::string s;
  utf8::append(s, c);
  append(s);
}

void RtfReader::unicode_escape(std::int64_t param) {
  const std::uint32_t unit = static_cast<std::uint32_t>(param < 0 ? param + 65536 : param);
  if (unit >= 0xDC00 && unit <= 0xDFFF && high_) {
    const char32_t c = 0x10000 + ((char32_t{*high_} - 0xD800) << 10) + (unit - 0xDC00);
    high_.reset();
    if (!top().skipped) append_cp(c);
  } else if (top().skipped) {
  } else if (unit >= 0xD800 && unit <= 0xDBFF) {
    if (high_) append("\uFFFD");
    high_ = static_cast<char16_t>(unit);
  } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
    append("\uFFFD");
  } else if (unit < 0x110000) {
    append_cp(unit);
  }
  fallback_ = stack_.empty() ? 1 : top().unicodeSkip;
}

int RtfReader::code_page() const {
  const RtfGroupState& s = stack_.back();
  if (s.font)
    if (auto it = fontCodePages_.find(*s.font); it != fontCodePages_.end() && it->second != 0)
      return it->second;
  return ansiCodePage_;
}

UConverter* RtfReader::converter(int cp) {
  auto [it, fresh] = converters_.try_emplace(cp, nullptr);
  if (fresh) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string name = cp == 10000 ? std::string("macintosh") : cat("windows-", cp);
    it->second = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status)) it->second = nullptr;
  }
  return it->second;
}

void RtfReader::decode_bytes(std::string_view bytes, int cp) {
  UConverter* conv = cp == 1252 ? nullptr : converter(cp);
  if (!conv) {
    // Windows-1252, also for a code page the converters do not know.
    for (unsigned char b : bytes) append_cp(b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : b);
    return;
  }
  std::array<UChar, 8> units{};
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t n = ucnv_toUChars(conv, units.data(), static_cast<std::int32_t>(units.size()),
                                       bytes.data(), static_cast<std::int32_t>(bytes.size()), &status);
  if (U_FAILURE(status) || n <= 0) {
    append("\uFFFD");
    return;
  }
  std::string out;
  for (std::int32_t i = 0; i < n; ++i) {
    char32_t c = units[static_cast<std::size_t>(i)];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
      const char32_t low = units[static_cast<std::size_t>(i + 1)];
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    utf8::append(out, c);
  }
  append(out);
}

void RtfReader::hex_byte(unsigned char byte) {
  const int cp = code_page();
  if (lead_) {
    const char pair[2] = {static_cast<char>(*lead_), static_cast<char>(byte)};
    lead_.reset();
    decode_bytes(std::string_view(pair, 2), cp);
    return;
  }
  if (is_double_byte_code_page(cp) && byte >= 0x81 && byte != 0xFF &&
      !(cp == 932 && byte >= 0xA0 && byte <= 0xDF)) {
    lead_ = byte;
    return;
  }
  const char one = static_cast<char>(byte);
  decode_bytes(std::string_view(&one, 1), cp);
}

void RtfReader::control_word(std::string_view word, std::optional<std::int64_t> param) {
  for (std::string_view d : kRtfDestinations)
    if (word == d) {
      flush();
      top().skipped = true;
      if (word == "fonttbl") top().fontTable = true;
      if (word == "pict") note_once("Pictures in the RTF file were not imported.");
      if (is_header_or_footer(word)) note_once("Headers and footers in the RTF file were not imported.");
      if (word == "footnote") ++footnotes_;
      // Only a field of the body is counted: one in a header is left out whole.
      if (word == "fldinst" && (stack_.size() < 2 || !stack_[stack_.size() - 2].skipped)) {
        top().fieldInstruction = true;
        fieldInst_.clear();
      }
      return;
    }
  // A shape's text (a text box) sits in the skipped shape instructions.
  if (word == "shptxt") ++textBoxes_;
  if (word == "bin" && param && *param > 0) {
    // Binary data is skipped by its length, whatever bytes it holds.
    pos_ += static_cast<std::size_t>(
        std::min<std::int64_t>(*param, static_cast<std::int64_t>(in_.size() - pos_)));
    return;
  }
  if (top().fontTable) {
    if (word == "f" && param) {
      definingFont_ = *param;
      fontName_.clear();
      fontNameBad_ = false;
    }
    // A name spelt with \u is not read: its fallback would stand in it.
    if (word == "u") fontNameBad_ = true;
    if (word == "fcharset" && param && definingFont_)
      fontCodePages_[*definingFont_] = rtf_charset_code_page(*param);
    return;
  }
  if (word == "ansicpg" && param && *param > 0 && *param < 100000) ansiCodePage_ = static_cast<int>(*param);
  // A nested row ends inside its "\*\nesttableprops" destination, skipped
  // as readers without nested tables do; its cells become one line.
  if (word == "nestrow" && !(stack_.size() >= 2 && stack_[stack_.size() - 2].skipped)) {
    flush();
    if (nestTab_ && !story_.text.empty() && story_.text.back() == '\t')
      story_delete_range(story_, story_.text.size() - 1, story_.text.size());
    nestTab_ = false;
    if (!nestedRowsRun_) ++nestedTables_;
    nestedRowsRun_ = true;
    const bool skipped = std::exchange(top().skipped, false);
    paragraph_break();
    top().skipped = skipped;
    return;
  }
  if (top().skipped) return;
  const bool on = !param || *param != 0;
  if (word == "b") {
    change([&](RtfGroupState& s) { s.bold = on; });
  } else if (word == "i") {
    change([&](RtfGroupState& s) { s.italic = on; });
  } else if (word == "ul") {
    change([&](RtfGroupState& s) { s.underline = on; });
  } else if (word == "ulnone") {
    change([&](RtfGroupState& s) { s.underline = false; });
  } else if (word == "strike") {
    change([&](RtfGroupState& s) { s.strikethrough = on; });
  } else if (word == "super" || word == "sub" || word == "nosupersub") {
    change([&](RtfGroupState& s) {
      s.position = word == "super" ? Position::Superscript
                   : word == "sub" ? Position::Subscript
                                   : Position::Normal;
    });
  } else if (word == "deleted") {
    flush();
    if (on && !top().deleted) ++deletions_;
    top().deleted = on;
  } else if (word == "plain") {
    change([&](RtfGroupState& s) {
      s.charStyle = 0;
      s.familyFont.reset();
      s.size.reset();
      s.bold = s.italic = s.underline = s.strikethrough = s.deleted = false;
      s.colored = s.highlighted = false;
      s.position = Position::Normal;
    });
  } else if (word == "fs") {
    change([&](RtfGroupState& s) {
      if (param)
        s.size = static_cast<double>(*param) / 2.0;
      else
        s.size.reset();
    });
  } else if (word == "f") {
    if (param)
      change([&](RtfGroupState& s) {
        s.font = *param;
        s.familyFont = *param;
      });
  } else if (word == "ql" || word == "qc" || word == "qr" || word == "qj" || word == "qd") {
    top().para.align = word == "qc"   ? Align::Center
                       : word == "qr" ? Align::Right
                       : word == "ql" ? Align::Left
                                      : Align::LeftJustified;
  } else if (word == "li" || word == "lin" || word == "ri" || word == "rin" || word == "fi" || word == "sb" ||
             word == "sa") {
    // Twips, as the Word reader takes them.
    const double points = static_cast<double>(param.value_or(0)) / 20.0;
    RtfParaProps& p = top().para;
    (word == "li" || word == "lin"   ? p.leftIndent
     : word == "ri" || word == "rin" ? p.rightIndent
     : word == "fi"                  ? p.firstLineIndent
     : word == "sb"                  ? p.spaceBefore
                                     : p.spaceAfter) = points;
  } else if (word == "cf") {
    change([&](RtfGroupState& s) { s.colored = param.value_or(0) > 0; });
  } else if (word == "highlight" || word == "cb" || word == "chcbpat") {
    change([&](RtfGroupState& s) { s.highlighted = param.value_or(0) > 0; });
  } else if (word == "cbpat" || word == "cfpat" || word == "shading") {
    if (param.value_or(0) > 0) top().para.shaded = true;
  } else if (word == "brdrt" || word == "brdrb" || word == "brdrl" || word == "brdrr" || word == "box" ||
             word == "brdrbtw" || word == "brdrbar") {
    top().para.bordered = true;
  } else if (word == "tx" || word == "tb") {
    top().para.tabbed = true;
  } else if (word == "sl") {
    top().para.lineSpacing = param.value_or(0);
  } else if (word == "slmult") {
    top().para.lineMultiple = on;
  } else if (word == "s") {
    top().paraStyle = param.value_or(0);
  } else if (word == "cs") {
    top().charStyle = param.value_or(0);
  } else if (word == "pard") {
    top().paraStyle = 0;
    top().inTable = false;
    top().para = RtfParaProps{};
  } else if (word == "intbl") {
    top().inTable = true;
  } else if (word == "u") {
    if (param) unicode_escape(*param);
  } else if (word == "uc") {
    if (param) top().unicodeSkip = *param < 0 ? 0 : static_cast<std::uint64_t>(*param);
  } else if (word == "par" || word == "sect") {
    if (!top().inTable) rowsRun_ = false;
    paragraph_break();
  } else if (word == "row") {
    // The tab after the row's last cell goes: cells are separated, not ended.
    if (cellTab_) pending_.pop_back();
    cellTab_ = false;  // a second \row in a row has no tab to take
    if (!rowsRun_) ++tables_;
    rowsRun_ = true;
    nestedRowsRun_ = false;
    paragraph_break();
  } else if (word == "cell" || word == "nestcell") {
    // An outer cell ends whatever table was nested in it.
    if (word == "cell") nestedRowsRun_ = false;
    // The tab stays even in deleted text: the cells after it keep their places.
    const bool deleted = std::exchange(top().deleted, false);
    append("\t");
    top().deleted = deleted;
    cellTab_ = true;
    nestTab_ = word == "nestcell";
  } else if (word == "line") {
    append("\u2028");
  } else if (word == "tab") {
    append("\t");
  } else if (word == "page") {
    append_mark(0xE004);
  } else if (word == "column") {
    append_mark(0xE002);
  } else if (word == "emdash") {
    append("\u2014");
  } else if (word == "endash") {
    append("\u2013");
  } else if (word == "bullet") {
    append("\u2022");
  } else if (word == "lquote") {
    append("\u2018");
  } else if (word == "rquote") {
    append("\u2019");
  } else if (word == "ldblquote") {
    append("\u201C");
  } else if (word == "rdblquote") {
    append("\u201D");
  }
}

void RtfReader::control_symbol(char c) {
  if (top().skipped) return;
  switch (c) {
    case '\\':
    case '{':
    case '}':
      append(std::string_view(&c, 1));
      break;
    case '~':
      append("\u00A0");
      break;
    case '-':
      append("\u00AD");
      break;
    case '_':
      append("\u2011");
      break;
    case '\r':
    case '\n':
      flush();
      end_paragraph();
      // The line end takes the format of the story's last run.
      import_append_text(story_, "\n", last_run_format(story_));
      break;
    default:
      break;
  }
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
int hex_digit_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Result<ImportedText, TextImportError> RtfReader::run() {
  while (pos_ < in_.size()) {
    if (paragraphs_ > allowedParagraphs_)
      return Err(TextImportError::unreadable(
          too_many_paragraphs_text("the file", std::nullopt, allowedParagraphs_)));
    const char c = in_[pos_];
    if (c == '\r' || c == '\n') {
      ++pos_;
    } else if (c == '{') {
      ++pos_;
      flush();
      if (!firstBrace_) {
        if (stack_.size() >= kRtfMaxDepth)
          return Err(TextImportError::unreadable(cat("groups nest deeper than ", kRtfMaxDepth, " levels")));
        stack_.push_back(top());
      }
      firstBrace_ = false;
      if (in_.substr(pos_, 2) == "\\*") top().skipped = top().starred = true;
    } else if (c == '}') {
      ++pos_;
      flush();
      if (top().fieldInstruction && (stack_.size() < 2 || !stack_[stack_.size() - 2].fieldInstruction))
        end_field_instruction();
      if (stack_.size() > 1) stack_.pop_back();
      derive_format();
    } else if (c == '\\') {
      const char next = pos_ + 1 < in_.size() ? in_[pos_ + 1] : ' ';
      if (next == '\'') {
        const std::string_view digits = in_.substr(pos_ + 2, 2);
        pos_ += 4;
        if (fallback_ > 0) {
          --fallback_;
        } else if (digits.size() == 2 && hex_digit_value(digits[0]) >= 0 && hex_digit_value(digits[1]) >= 0) {
          const auto byte =
              static_cast<unsigned char>(hex_digit_value(digits[0]) * 16 + hex_digit_value(digits[1]));
          if (!top().skipped) {
            hex_byte(byte);
          } else if (top().fontTable) {
            // A font's name in Windows-1252 is read; another code page's
            // bytes leave the name out, and its text in the default font.
            const auto cp = definingFont_ ? fontCodePages_.find(*definingFont_) : fontCodePages_.end();
            const int page = cp != fontCodePages_.end() && cp->second != 0 ? cp->second : ansiCodePage_;
            if (byte < 0x80 || page == 1252)
              font_name_char(byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : byte);
            else
              fontNameBad_ = true;
          }
        }
      } else if (is_ascii_letter(next)) {
        std::size_t end = pos_ + 1;
        while (end < in_.size() && is_ascii_letter(in_[end])) ++end;
        const std::string_view word = in_.substr(pos_ + 1, end - pos_ - 1);
        std::optional<std::int64_t> param;
        if (end < in_.size() && (in_[end] == '-' || is_ascii_digit(in_[end]))) {
          std::size_t num_end = end + 1;
          while (num_end < in_.size() && is_ascii_digit(in_[num_end])) ++num_end;
          std::int64_t v = 0;
          auto [ptr, ec] = std::from_chars(in_.data() + end, in_.data() + num_end, v);
          if (ec == std::errc() && ptr == in_.data() + num_end) param = v;
          end = num_end;
        }
        if (end < in_.size() && in_[end] == ' ') ++end;
        pos_ = end;
        control_word(word, param);
      } else {
        pos_ = std::min(pos_ + 2, in_.size());
        control_symbol(next);
      }
    } else {
      // One character of text: a UTF-8 sequence, or U+FFFD for bytes that are none.
      const utf8::Decoded d = utf8::decode(in_, pos_);
      pos_ += d.size;
      if (fallback_ > 0) {
        --fallback_;
      } else if (top().skipped) {
        if (top().fieldInstruction && fieldInst_.size() < 64) utf8::append(fieldInst_, d.cp);
        if (top().fontTable) font_name_char(d.cp);
      } else {
        if (lead_ && d.cp < 0x80)
          hex_byte(static_cast<unsigned char>(d.cp));  // the trail byte of a double-byte character
        else
          append_cp(d.cp);
      }
    }
  }
  flush();
  end_paragraph();
  if (!story_.text.empty() && story_.text.back() == '\n')
    story_delete_range(story_, story_.text.size() - 1, story_.text.size());
  if (top().fieldInstruction) end_field_instruction();
  if (hyperlinks_ > 0)
    notices_.push_back(cat(
        hyperlinks_, " hyperlink(s) in the RTF file were imported as plain text, without their address."));
  if (tables_ > 0)
    notices_.push_back(cat(tables_, " table(s) in the RTF file were imported as tab-separated paragraphs."));
  if (nestedTables_ > 0)
    notices_.push_back(cat(nestedTables_,
                           " table(s) nested in table cells of the RTF file were imported as tab-separated "
                           "lines of their cell."));
  if (deletions_ > 0)
    notices_.push_back(cat(deletions_, " tracked deletion(s) in the RTF file were left out."));
  if (spacedParagraphs_ > 0)
    notices_.push_back(
        cat("The line spacing of ", spacedParagraphs_, " paragraph(s) in the RTF file was not imported."));
  const auto not_imported = [&](std::uint64_t n, std::string_view what, std::string_view of) {
    if (n > 0)
      notices_.push_back(cat("The ", what, " of ", n, " ", of, " in the RTF file ",
                             what.ends_with('s') ? "were" : "was", " not imported."));
  };
  not_imported(coloredRuns_, "text colour", "run(s)");
  not_imported(highlightedRuns_, "highlighting", "run(s)");
  not_imported(shadedParagraphs_, "shading", "paragraph(s)");
  not_imported(borderedParagraphs_, "borders", "paragraph(s)");
  not_imported(tabbedParagraphs_, "tab stops", "paragraph(s)");
  if (reservedReplaced_ > 0) notices_.push_back(reserved_marks_warning(reservedReplaced_));
  if (controlsReplaced_ > 0) notices_.push_back(control_characters_warning(controlsReplaced_));
  if (textBoxes_ > 0) notices_.push_back(cat(textBoxes_, " text box(es) in the RTF file were not imported."));
  if (footnotes_ > 0) notices_.push_back(cat(footnotes_, " footnote(s) in the RTF file were not imported."));
  if (styledParagraphs_ > 0)
    notices_.push_back(
        cat("The styles of ", styledParagraphs_, " paragraph(s) in the RTF file were not imported."));
  ImportedText out;
  out.story = std::move(story_);
  out.notices = std::move(notices_);
  return out;
}

}  // namespace

Result<ImportedText, TextImportError> import_rtf(std::string_view bytes) {
  if (!trim_leading_unicode_space(bytes).starts_with("{\\rtf"))
    return Err(TextImportError::unreadable("not an RTF file"));
  RtfReader reader(bytes);
  return reader.run();
}

}  // namespace pm
