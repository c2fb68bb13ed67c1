#include "epub/story_markup.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/document.h"
#include "doc/edit/note_ops.h"
#include "doc/edit/style_ops.h"
#include "doc/hyperlink.h"
#include "doc/story_marks.h"
#include "doc/text/resolve.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_unicode.h"
#include "epub/stylesheet.h"

namespace pm {

namespace {

// The UTF-8 of the markers the writer acts on: three bytes, EE 80 xx.
constexpr char kTableByte = '\x89';
constexpr char kFootnoteByte = '\x8A';
constexpr char kXrefByte = '\x8C';
constexpr char kObjectByte = '\x8E';
constexpr char kEndnoteByte = '\x8F';

bool is_marker_at(std::string_view text, std::size_t at, char last) {
  return at + 2 < text.size() && text[at] == '\xEE' && text[at + 1] == '\x80' && text[at + 2] == last;
}

std::size_t count_marker(std::string_view text, char last) {
  std::size_t n = 0;
  for (std::size_t at = text.find('\xEE'); at != std::string_view::npos; at = text.find('\xEE', at + 1))
    n += is_marker_at(text, at, last) ? 1 : 0;
  return n;
}

std::string class_for(const ClassMap& map, const std::string& style) {
  if (auto it = map.find(style); it != map.end()) return it->second;
  return css_class_name(style);
}

// Whether conditions hide the run: every condition it names is a hidden
// one of the document.
bool hidden_by_conditions(const Document& doc, const CharAttrs& own) {
  if (!own.conditions || own.conditions->empty() || doc.conditions.empty()) return false;
  return std::all_of(own.conditions->begin(), own.conditions->end(), [&](const std::string& name) {
    return std::any_of(doc.conditions.begin(), doc.conditions.end(),
                       [&](const Condition& c) { return c.name == name && !c.visible; });
  });
}

std::string inline_declarations(const Document& doc, const CharAttrs& own) {
  std::string css;
  if (own.fontStyle) {
    const std::string lower = unicode_lower(*own.fontStyle);
    if (lower.find("bold") != std::string::npos) css += "font-weight: bold; ";
    if (lower.find("italic") != std::string::npos) css += "font-style: italic; ";
  }
  if (own.fill)
    if (auto color = css_color_declaration(doc, *own.fill, own.fillTint.value_or(1.0f))) css += *color;
  if (own.underline == true) css += "text-decoration: underline; ";
  if (own.capitalization == Capitalization::AllCaps) css += "text-transform: uppercase; ";
  while (!css.empty() && css.back() == ' ') css.pop_back();
  return css;
}

// A text link of the story that may be written: its byte range and href.
struct TextLink {
  std::size_t start = 0, end = 0;
  std::string href;
};

std::optional<std::string> link_href(MarkupContext& context, const HyperlinkDest& dest) {
  if (const auto* page = std::get_if<DestPage>(&dest)) {
    if (!context.page_anchor) return std::nullopt;
    std::optional<std::string> anchor = context.page_anchor(page->value.index);
    return anchor ? std::optional<std::string>("#" + *anchor) : std::nullopt;
  }
  std::string buffer;
  const std::optional<std::string_view> outside = outside_address(dest, buffer);
  if (!outside) return std::nullopt;
  std::optional<std::string> address = link_address(*outside);
  return address ? std::optional<std::string>(escape_html_attribute(*address)) : std::nullopt;
}

std::vector<TextLink> story_links(MarkupContext& context, Id story) {
  std::vector<TextLink> links;
  if (story == 0) return links;
  for (const Hyperlink& link : context.doc.hyperlinks) {
    const auto* text = std::get_if<HyperlinkSourceText>(&link.source);
    if (!text || text->story != story || text->end <= text->start) continue;
    std::optional<std::string> href = link_href(context, link.dest);
    if (href)
      links.push_back({text->start, text->end, std::move(*href)});
    else
      ++context.losses.links;  // its text stays, as plain text
  }
  std::stable_sort(links.begin(), links.end(),
                   [](const TextLink& a, const TextLink& b) { return a.start < b.start; });
  return links;
}

// The number shown for the n-th note (from 0) of a kind.
std::string note_number(const Document& doc, bool endnote, std::uint32_t n) {
  FootnoteOptions options;
  if (endnote) {
    options.style = doc.endnoteOptions.style;
    options.startAt = doc.endnoteOptions.startAt;
  } else {
    options = doc.footnoteOptions;
    options.prefix.clear();
    options.suffix.clear();
  }
  return escape_html_text(format_note_number(options, options.startAt + n, false));
}

class StoryWriter {
 public:
  StoryWriter(MarkupContext& context, const Story& story, Id story_id)
      : c_(context),
        doc_(context.doc),
        styles_(*context.doc.styles),
        story_(story),
        text_(story.text),
        links_(story_links(context, story_id)) {}

  std::string write() {
    // Each cell and note has a writer of its own.
    count_run_kinds(doc_, story_, kEpubStoryKinds, c_.losses.kinds, false);
    out_.reserve(text_.size() * 2);
    const auto ranges = story_paragraph_ranges(story_);
    for (std::size_t p = 0; p < ranges.size(); ++p) paragraph(p, ranges[p].first, ranges[p].second);
    return std::move(out_);
  }

 private:
  MarkupContext& c_;
  const Document& doc_;
  const Styles& styles_;
  const Story& story_;
  std::string_view text_;
  std::vector<TextLink> links_;
  std::string out_;
  std::size_t run_ = 0;        // the first run that may overlap the paragraph
  std::size_t run_start_ = 0;  // where it starts
  const std::string* open_link_ = nullptr;
  struct NoteScan {
    std::size_t at = 0;     // where counting resumes
    std::size_t count = 0;  // markers before it
  };
  NoteScan scans_[2];  // footnotes, endnotes

  // The text link around `at`, if any.
  const TextLink* link_at(std::size_t at) const {
    for (const TextLink& l : links_)
      if (l.start <= at && at < l.end) return &l;
    return nullptr;
  }

  void set_link(const std::string* href) {
    if (href == open_link_ || (href && open_link_ && *href == *open_link_)) return;
    if (open_link_) out_ += "</a>";
    if (href) out_ += cat("<a href=\"", *href, "\">");
    open_link_ = href;
  }

  void paragraph(std::size_t p, std::size_t start, std::size_t end) {
    static const ParaFormat kPlain;
    const ParaFormat& format = p < story_.paras.size() ? story_.paras[p] : kPlain;
    const std::string_view body = text_.substr(start, end - start);
    // A table stands where its anchor paragraph is: after the paragraph's
    // own text when it has any, else alone (a table cannot sit in a <p>).
    const Table* table = nullptr;
    if (format.table)
      if (auto it = story_.tables.find(*format.table); it != story_.tables.end() && it->second)
        table = it->second.get();
    bool text_beside_table = true;
    if (table) {
      std::string rest;
      for (std::size_t i = 0; i < body.size(); ++i)
        if (is_marker_at(body, i, kTableByte))
          i += 2;
        else
          rest += body[i];
      text_beside_table = !trim_unicode_white_space(rest).empty();
    }
    const std::optional<ExportTag> tag = find_export_tag(styles_, format.style, false);
    const std::string element = tag && is_allowed_export_element(tag->tag, false) ? tag->tag : "p";
    const std::string cls = tag && !tag->class_.empty() ? escape_html_attribute(tag->class_)
                                                        : class_for(c_.classes.paragraph, format.style);
    const ResolvedPara resolved = resolve_para_format(styles_, format);
    const bool rtl = resolved.para.direction == TextDirection::RightToLeft;
    // Runs are laid end to end; those ending before this paragraph are done.
    while (run_ < story_.chars.size() && run_start_ + story_.chars[run_].len <= start) {
      run_start_ += story_.chars[run_].len;
      ++run_;
    }
    if (text_beside_table) {
      out_ += cat('<', element, " class=\"", cls, '"', rtl ? " dir=\"rtl\"" : "", '>');
      if (trim_unicode_white_space(body).empty()) out_ += "&#160;";
      runs(start, end, resolved.chars);
      set_link(nullptr);
      out_ += cat("</", element, ">\n");
    } else {
      count_objects(start, end);
    }
    if (table) out_ += table_markup(*table);
  }

  void count_objects(std::size_t start, std::size_t end) {
    const std::string_view part = text_.substr(start, end - start);
    c_.losses.anchoredFrames += count_marker(part, kObjectByte);
    c_.losses.crossReferences += count_marker(part, kXrefByte);
    // The other marks markup does not hold: every marker is EE 80 80 to
    // EE 87 BF.
    for (std::size_t at = part.find('\xEE'); at != std::string_view::npos && at + 2 < part.size();
         at = part.find('\xEE', at + 1)) {
      const StoryKind kind = story_kind_of_mark(utf8::decode(part, at).cp);
      if (kind == static_cast<StoryKind>(kStoryKindCount) || kind == StoryKind::Object ||
          kind == StoryKind::Xref)
        continue;
      if (kind_named(kEpubStoryKinds, kind)) ++c_.losses.kinds[static_cast<std::size_t>(kind)];
    }
  }

  void runs(std::size_t start, std::size_t end, const CharProps& para_chars) {
    std::size_t r_start = run_start_;
    for (std::size_t r = run_; r < story_.chars.size() && r_start < end;
         r_start += story_.chars[r].len, ++r) {
      const CharRun& cr = story_.chars[r];
      const std::size_t a = std::max<std::size_t>(r_start, start);
      const std::size_t b = std::min<std::size_t>(r_start + cr.len, end);
      if (a >= b) continue;
      const CharAttrs& own = cr.format.over;
      if (hidden_by_conditions(doc_, own) || own.change == ChangeMark::Deleted) continue;
      count_objects(a, b);
      run_part(cr, a, b, para_chars);
    }
  }

  // The wrappers of a run's text: the inline element with its class and
  // declarations, then sup or sub, then s.
  struct Wrap {
    std::string open, close;
  };

  Wrap run_wrap(const CharRun& cr, const CharProps& para_chars) const {
    std::string inline_element = "span";
    std::string class_attr;
    if (cr.format.style != "[None]") {
      const std::optional<ExportTag> ctag = find_export_tag(styles_, cr.format.style, true);
      if (ctag && is_allowed_export_element(ctag->tag, true)) inline_element = ctag->tag;
      const std::string ccls = ctag && !ctag->class_.empty()
                                   ? escape_html_attribute(ctag->class_)
                                   : class_for(c_.classes.character, cr.format.style);
      class_attr = cat(" class=\"", ccls, '"');
    }
    Wrap w;
    const std::string css = inline_declarations(doc_, cr.format.over);
    if (!class_attr.empty() || !css.empty()) {
      w.open =
          cat('<', inline_element, class_attr, css.empty() ? std::string() : cat(" style=\"", css, '"'), '>');
      w.close = cat("</", inline_element, '>');
    }
    // A plain run has its paragraph's position and strike: no resolving.
    const CharAttrs& own = cr.format.over;
    Position position = own.position.value_or(para_chars.position);
    bool strike = own.strikethrough.value_or(para_chars.strikethrough);
    if (cr.format.style != "[None]") {
      const CharProps props = resolve_char_format(styles_, para_chars, cr);
      position = props.position;
      strike = props.strikethrough;
    }
    const std::string_view shift =
        position == Position::Superscript || position == Position::OtSuperscript ? "sup"
        : position == Position::Subscript || position == Position::OtSubscript   ? "sub"
                                                                                 : "";
    if (!shift.empty()) {
      w.open += cat('<', shift, '>');
      w.close = cat("</", shift, '>', w.close);
    }
    if (strike) {
      w.open += "<s>";
      w.close = "</s>" + w.close;
    }
    return w;
  }

  // [a, b) of one run, cut at link edges and notes.
  void run_part(const CharRun& cr, std::size_t a, std::size_t b, const CharProps& para_chars) {
    const Wrap wrap = run_wrap(cr, para_chars);
    std::size_t piece = a;
    const auto flush = [&](std::size_t upto) {
      while (piece < upto) {
        // The piece ends where a link starts or ends.
        const TextLink* link = link_at(piece);
        std::size_t stop = upto;
        for (const TextLink& l : links_) {
          if (l.start > piece && l.start < stop) stop = l.start;
          if (l.end > piece && l.end < stop) stop = l.end;
        }
        set_link(link ? &link->href : nullptr);
        const std::string_view part = text_.substr(piece, stop - piece);
        const std::string escaped = has_variable_marker(part)
                                        ? escape_html_text(expand_text_variables(doc_, part))
                                        : escape_html_text(part);
        if (!escaped.empty()) out_ += cat(wrap.open, escaped, wrap.close);
        piece = stop;
      }
    };
    // Only inside the part: a search to the text's end for every run would
    // make a long story quadratic.
    const std::string_view part = text_.substr(0, b);
    for (std::size_t i = part.find('\xEE', a); i != std::string_view::npos; i = part.find('\xEE', i + 1)) {
      const bool foot = is_marker_at(text_, i, kFootnoteByte);
      if (!foot && !is_marker_at(text_, i, kEndnoteByte)) continue;
      flush(i);
      note_reference(!foot, i);
      piece = i + 3;
    }
    flush(b);
  }

  // The reference to the note whose marker stands at `at`, and the note
  // itself into the pending list.
  void note_reference(bool endnote, std::size_t at) {
    const auto& list = endnote ? story_.endnotes : story_.notes;
    // References come in text order: count on from the previous one.
    NoteScan& scan = scans_[endnote ? 1 : 0];
    scan.count += count_marker(text_.substr(scan.at, at - scan.at), endnote ? kEndnoteByte : kFootnoteByte);
    scan.at = at + 3;
    const std::size_t index = scan.count++;
    if (index >= list.size() || !list[index]) return;
    set_link(nullptr);  // a link may not hold another
    std::uint32_t& count = endnote ? c_.endnotes : c_.footnotes;
    const std::string number = note_number(doc_, endnote, count++);
    const std::string id = cat(endnote ? "en" : "fn", count);
    const bool epub = c_.notes == NoteMarkup::Epub;
    out_ += cat("<sup><a", epub ? " epub:type=\"noteref\"" : " role=\"doc-noteref\"", " href=\"#", id,
                "\" id=\"", id, "-ref\">", number, "</a></sup>");
    // The note's own notes would have nowhere to go: none exist in notes.
    std::string note = story_markup(c_, list[index]->text, 0);
    std::string& pending = endnote ? c_.pending_endnotes : c_.pending_footnotes;
    if (epub)
      pending += cat("<aside epub:type=\"", endnote ? "endnote" : "footnote", "\" id=\"", id,
                     "\" class=\"note\">\n<a class=\"note-back\" href=\"#", id, "-ref\">", number, "</a>\n",
                     note, "</aside>\n");
    else
      pending +=
          cat("<div id=\"", id, "\" class=\"note\"><a class=\"note-back\" role=\"doc-backlink\" href=\"#", id,
              "-ref\">", number, "</a>\n", note, "</div>\n");
  }

  std::string table_markup(const Table& table) {
    const std::size_t rows = table.rows.size(), cols = table.columns.size();
    if (rows == 0 || cols == 0 || table.cells.size() < rows * cols) return {};
    std::vector<bool> covered(rows * cols, false);
    std::string out = "<table class=\"table\">\n";
    std::size_t r = 0;
    for (const RowKind kind : {RowKind::Header, RowKind::Body, RowKind::Footer}) {
      // The rows of one group stand together; a span stays inside its group.
      std::size_t group_end = r;
      while (group_end < rows && table.rows[group_end].kind == kind) ++group_end;
      if (group_end == r) continue;
      const std::string_view group = kind == RowKind::Header ? "thead"
                                     : kind == RowKind::Body ? "tbody"
                                                             : "tfoot";
      const std::string_view cell_element = kind == RowKind::Header ? "th" : "td";
      out += cat('<', group, ">\n");
      for (; r < group_end; ++r) {
        out += "<tr>";
        for (std::size_t col = 0; col < cols; ++col) {
          if (covered[r * cols + col]) continue;
          const Cell& cell = table.cells[r * cols + col];
          const std::size_t rs = std::clamp<std::size_t>(cell.rowSpan, 1, group_end - r);
          const std::size_t cs = std::clamp<std::size_t>(cell.colSpan, 1, cols - col);
          for (std::size_t y = r; y < r + rs; ++y)
            for (std::size_t x = col; x < col + cs; ++x) covered[y * cols + x] = true;
          out += cat('<', cell_element, rs > 1 ? cat(" rowspan=\"", rs, '"') : std::string(),
                     cs > 1 ? cat(" colspan=\"", cs, '"') : std::string(), ">");
          if (cell.graphic && c_.image_src) {
            if (std::optional<std::string> src = c_.image_src(cell.graphic->asset))
              out += cat("<img src=\"", *src, "\" alt=\"\"/>");
            else
              ++c_.losses.images;
          }
          out += story_markup(c_, cell.text, 0);
          out += cat("</", cell_element, '>');
        }
        out += "</tr>\n";
      }
      out += cat("</", group, ">\n");
    }
    // Rows out of header, body, footer order still belong to the table.
    for (; r < rows; ++r) {
      out += "<tbody><tr>";
      for (std::size_t col = 0; col < cols; ++col)
        if (!covered[r * cols + col])
          out += cat("<td>", story_markup(c_, table.cells[r * cols + col].text, 0), "</td>");
      out += "</tr></tbody>\n";
    }
    return out + "</table>\n";
  }
};

}  // namespace

StyleClasses style_classes(const Document& doc) {
  return {assign_style_class_names(doc.styles->paragraph), assign_style_class_names(doc.styles->character)};
}

MarkupContext::MarkupContext(const Document& d, NoteMarkup n) : doc(d), classes(style_classes(d)), notes(n) {}

std::vector<std::string> export_warnings(const ExportLosses& losses) {
  std::vector<std::string> out;
  if (losses.anchoredFrames) out.push_back(cat(losses.anchoredFrames, " anchored frame(s) left out"));
  if (losses.crossReferences) out.push_back(cat(losses.crossReferences, " cross-reference(s) left out"));
  if (losses.drawnShapes) out.push_back(cat(losses.drawnShapes, " drawn shape(s) left out"));
  if (losses.textOnPaths)
    out.push_back(cat(losses.textOnPaths, " text path(s) written as plain paragraphs, without their path"));
  if (losses.links)
    out.push_back(cat(losses.links,
                      " link(s) written as plain text: only http, https, mailto and page links are kept"));
  if (losses.images) out.push_back(cat(losses.images, " picture(s) that could not be read left out"));
  if (losses.svgAsPng) out.push_back(cat(losses.svgAsPng, " SVG picture(s) written as PNG"));
  name_kinds_left_out(kEpubStoryKinds, losses.kinds, &out);
  return out;
}

std::string story_markup(const Document& doc, Id story) {
  MarkupContext context(doc);
  return story_markup(context, story);
}

std::string story_markup(MarkupContext& context, Id story_id) {
  const auto found = context.doc.stories.find(story_id);
  if (found == context.doc.stories.end() || !found->second) return {};
  return story_markup(context, *found->second, story_id);
}

std::string story_markup(MarkupContext& context, const Story& story, Id story_id) {
  return StoryWriter(context, story, story_id).write();
}

std::string take_footnotes(MarkupContext& context) { return std::exchange(context.pending_footnotes, {}); }

std::string take_endnotes(MarkupContext& context) { return std::exchange(context.pending_endnotes, {}); }

}  // namespace pm
