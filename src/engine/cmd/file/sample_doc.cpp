#include "engine/cmd/file/sample_doc.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/log.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/style_ops.h"
#include "doc/edit/table_ops.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "geom/shapes.h"
#include "images/pixmap.h"

namespace pm {

namespace {

using Build = Result<void>;

// Six paragraphs of plain prose, one each on grids, type, images, colour,
// styles and output.
constexpr std::string_view kBodyText =
    "Every page begins as an empty field of possibility. Before a word is set, a designer draws a grid: "
    "margins that frame the text, columns that give it rhythm, and a baseline that keeps lines in step "
    "across each spread. A good grid is felt rather than seen, and readers move through it without noticing "
    "the machinery that carries them.\n"
    "Typography does the heavy lifting. The choice of typeface sets the voice of the page, while size, "
    "leading and tracking decide how easily the eye travels along each line. Justified text with careful "
    "hyphenation gives columns a calm, even texture, and a generous first-line indent marks each new "
    "paragraph without wasting space.\n"
    "Images give a spread its pulse. A picture that bleeds off the edge of the page feels expansive, while "
    "one held within the margins feels considered and quiet. Cropping, scale and placement tell the reader "
    "where to look first, and a short caption beneath the picture explains what they are seeing and why it "
    "matters.\n"
    "Color holds it all together. A modest palette of named swatches, used consistently for kickers, rules "
    "and backgrounds, makes a publication recognisable at a glance and keeps every page feeling like a "
    "member of one family, from the cover to the very last folio.\n"
    "Behind the scenes, styles are the secret to working fast. Paragraph and character styles capture every "
    "typographic decision once, so that a change to the body text ripples through the entire document in an "
    "instant.\n"
    "And when the layout is done, the document must travel: to a printer as a press-ready PDF, to a tablet "
    "as an ebook, or to a colleague as a package with every font and image it needs. Good software honours "
    "the work by making every one of those journeys effortless.";

constexpr std::string_view kPageNumber = "\xEE\x80\x80";  // U+E000

Cmyk plum() { return {0.62f, 0.95f, 0.30f, 0.25f}; }
Cmyk sunset() { return {0, 0.62f, 0.78f, 0}; }

Swatch process_swatch(std::string name, Cmyk color) {
  Swatch swatch;
  swatch.name = std::move(name);
  swatch.value = SwatchColor{color, ColorType::Process};
  swatch.named = true;
  return swatch;
}

Swatch dusk_gradient() {
  Gradient gradient;
  gradient.kind = GradientKind::Linear;
  gradient.stops = {{0, plum(), 1, 0.5f}, {1, sunset(), 1, 0.5f}};
  Swatch swatch;
  swatch.name = "Dusk Gradient";
  swatch.value = SwatchGradient{gradient};
  swatch.named = true;
  return swatch;
}

CharAttrs font(std::string family, std::string style, std::optional<double> size = std::nullopt,
               std::optional<double> leading = std::nullopt) {
  CharAttrs chars;
  chars.fontFamily = std::move(family);
  chars.fontStyle = std::move(style);
  chars.size = size;
  if (leading) chars.leading = LeadingPoints{*leading};
  return chars;
}

ParagraphStyle sample_paragraph_style(std::string name, std::optional<std::string> based_on, ParaAttrs para,
                                      CharAttrs chars) {
  ParagraphStyle style;
  style.name = std::move(name);
  style.basedOn = std::move(based_on);
  style.para = std::move(para);
  style.chars = std::move(chars);
  return style;
}

std::vector<ParagraphStyle> sample_paragraph_styles() {
  const std::string serif = "Source Serif 4";
  const std::string sans = "Source Sans 3";
  std::vector<ParagraphStyle> out;
  {
    ParaAttrs p;
    p.firstLineIndent = 12;
    p.align = Align::LeftJustified;
    p.hyphMinWord = 6;
    out.push_back(sample_paragraph_style("Body", "[Basic Paragraph]", p, font(serif, "Regular", 9.75, 13.5)));
  }
  {
    ParaAttrs p;
    p.leftIndent = 10;
    p.firstLineIndent = -10;
    p.tabs = std::vector<TabStop>{TabStop{10, TabAlign::Left, "", ""}};
    out.push_back(sample_paragraph_style("Footnote", "[Basic Paragraph]", p, font(serif, "Regular", 7, 9)));
  }
  {
    ParaAttrs p;
    p.firstLineIndent = 0;
    out.push_back(sample_paragraph_style("Body First", "Body", p, {}));
  }
  {
    ParaAttrs p;
    p.spaceAfter = 10;
    p.hyphenate = false;
    p.align = Align::Left;
    CharAttrs c = font(serif, "Bold", 46, 46);
    c.tracking = -20;
    c.fill = "Ink Plum";
    out.push_back(sample_paragraph_style("Headline", std::nullopt, p, c));
  }
  {
    ParaAttrs p;
    p.spaceAfter = 14;
    p.hyphenate = false;
    CharAttrs c = font(serif, "Italic", 14, 19);
    c.fill = "[Black]";
    c.fillTint = 0.75f;
    out.push_back(sample_paragraph_style("Deck", std::nullopt, p, c));
  }
  {
    ParaAttrs p;
    p.spaceAfter = 6;
    Rule rule;
    rule.on = true;
    rule.weight = 1.5;
    rule.color = "Sunset";
    rule.tint = 1;
    rule.columnWidth = false;
    rule.offset = 5;
    p.ruleBelow = rule;
    CharAttrs c = font(sans, "Semibold", 9);
    c.tracking = 160;
    c.fill = "Sunset";
    c.capitalization = Capitalization::AllCaps;
    out.push_back(sample_paragraph_style("Kicker", std::nullopt, p, c));
  }
  {
    ParaAttrs p;
    p.hyphenate = false;
    p.align = Align::Left;
    CharAttrs c = font(serif, "Italic", 19, 24);
    c.fill = "Ink Plum";
    out.push_back(sample_paragraph_style("Pull Quote", std::nullopt, p, c));
  }
  {
    CharAttrs c = font(sans, "Regular", 7.5, 10.5);
    c.fillTint = 0.7f;
    out.push_back(sample_paragraph_style("Caption", std::nullopt, {}, c));
  }
  {
    ParaAttrs p;
    p.hyphenate = false;
    CharAttrs c = font(sans, "Semibold", 7.5, 10);
    c.tracking = 40;
    c.fill = "[Paper]";
    out.push_back(sample_paragraph_style("Table Head", std::nullopt, p, c));
  }
  {
    ParaAttrs p;
    p.hyphenate = false;
    out.push_back(sample_paragraph_style("Table Body", std::nullopt, p, font(sans, "Regular", 8.5, 11)));
  }
  {
    CharAttrs c = font(sans, "Semibold", 7.5);
    c.tracking = 60;
    out.push_back(sample_paragraph_style("Folio", std::nullopt, {}, c));
  }
  {
    ParaAttrs p;
    p.hyphenate = false;
    p.align = Align::Left;
    CharAttrs c = font(serif, "Bold", 84, 82);
    c.tracking = -30;
    c.fill = "[Paper]";
    out.push_back(sample_paragraph_style("Cover Title", std::nullopt, p, c));
  }
  {
    ParaAttrs p;
    p.hyphenate = false;
    CharAttrs c = font(serif, "Italic", 17, 22);
    c.fill = "[Paper]";
    out.push_back(sample_paragraph_style("Cover Deck", std::nullopt, p, c));
  }
  return out;
}

std::vector<CharacterStyle> sample_character_styles() {
  CharacterStyle emphasis;
  emphasis.name = "Emphasis";
  emphasis.chars.fontStyle = "Italic";
  CharacterStyle accent;
  accent.name = "Accent";
  accent.chars.fontStyle = "Semibold";
  accent.chars.fill = "Sunset";
  return {emphasis, accent};
}

Id first_layer(const Document& doc) { return doc.layers.empty() ? 0 : doc.layers.front().id; }

Build doc_ok(const DocResult<void>& result) {
  if (!result) return Err(fmt_doc_error(result.error()));
  return {};
}

Result<std::pair<Id, Id>> add_sample_text_frame(Document& doc, bool parent, std::size_t spread,
                                                const Rect& rect, std::string_view text,
                                                std::string_view style) {
  ParaFormat format = para_format_default();
  format.style = std::string(style);
  auto made = new_text_frame(doc, parent ? SpreadList::Parent : SpreadList::Doc, spread, rect,
                             first_layer(doc), text, format);
  if (!made) return Err(fmt_doc_error(made.error()));
  return *made;
}

Result<Id> add_sample_image_frame(Document& doc, std::size_t spread, const Rect& rect, Id asset,
                                  std::uint32_t width, std::uint32_t height) {
  const double w = rect.width(), h = rect.height();
  const double pw = width, ph = height;
  const double g = std::max(w / pw, h / ph);
  Item item = new_item(issue_id(doc), first_layer(doc), Shape::Rectangle, rect_path(rect));
  item.objectStyle = "[Basic Graphics Frame]";
  Graphic graphic;
  graphic.asset = asset;
  graphic.size = {pw, ph};
  graphic.xf = Affine{g, 0, 0, g, rect.x0 + (w - g * pw) / 2, rect.y0 + (h - g * ph) / 2};
  graphic.autoFit = Fitting::FillProportionally;
  graphic.fitAlign = 4;
  graphic.crop = {0, 0, 0, 0};
  item.content = graphic;
  auto inserted = insert_item(doc, SpreadList::Doc, spread, std::move(item));
  if (!inserted) return Err(fmt_doc_error(inserted.error()));
  return *inserted;
}

Build add_item(Document& doc, SpreadList list, std::size_t spread, Item item) {
  auto inserted = insert_item(doc, list, spread, std::move(item));
  if (!inserted) return Err(fmt_doc_error(inserted.error()));
  return {};
}

TextFrame* text_frame_of(Document& doc, Id frame) {
  Item* item = item_by_id_mut(doc, frame);
  return item ? std::get_if<TextFrame>(&item->content) : nullptr;
}

// Sets overrides on every run of the story.
template <class F>
void for_all_runs(Document& doc, Id story_id, F f) {
  if (Story* story = story_by_id_mut(doc, story_id))
    for (CharRun& run : story->chars.mut()) f(run.format.over);
}

Build build_parent_spread(Document& doc) {
  PM_TRY(add_sample_text_frame(doc, true, 0, {42, 750, 300, 762}, std::string(kPageNumber) + "  ·  QUARTERLY",
                               "Folio"));
  auto [frame, story] =
      PM_TRY(add_sample_text_frame(doc, true, 0, {924, 750, 1182, 762},
                                   std::string("SPRING ISSUE  ·  ") + std::string(kPageNumber), "Folio"));
  if (Story* s = story_by_id_mut(doc, story))
    if (!s->paras.empty()) s->paras.mut().front().para.align = Align::Right;
  for (double x : {42.0, 654.0}) {
    Item rule = new_item(issue_id(doc), first_layer(doc), Shape::GraphicLine,
                         line_path({x, 742}, {x + 612 - 96, 742}));
    Stroke stroke = default_stroke();
    stroke.swatch = "[Black]";
    stroke.weight = 0.5;
    stroke.tint = 0.4f;
    rule.stroke = stroke;
    PM_TRY(add_item(doc, SpreadList::Parent, 0, std::move(rule)));
  }
  return {};
}

Build build_cover(Document& doc) {
  for (auto& spread : doc.spreads)
    if (!spread->pages.empty()) {
      spread_make_mut(spread).pages.front().parent.reset();
      break;
    }
  const Id cover = generate_sample_landscape(doc, "dusk-cover.png", 1400, 1812, 0);
  PM_TRY(add_sample_image_frame(doc, 0, {-9, -9, 621, 801}, cover, 1400, 1812));
  PM_TRY(add_sample_text_frame(doc, false, 0, {42, 60, 570, 120}, "THE SPRING ISSUE  ·  NO. 01", "Kicker"));
  if (!doc.stories.empty())
    for_all_runs(doc, doc.stories.rbegin()->first, [](CharAttrs& over) { over.fill = "[Paper]"; });
  PM_TRY(
      add_sample_text_frame(doc, false, 0, {42, 420, 570, 698}, "The Quiet\nArt of Layout", "Cover Title"));
  PM_TRY(add_sample_text_frame(
      doc, false, 0, {42, 700, 420, 760},
      "Grids, type and color: how great pages are made — and the tools that make them.", "Cover Deck"));
  return {};
}

void edit_body_story(Story& story) {
  if (!story.paras.empty()) story.paras.mut().front().style = "Body First";
  story_split_run_at(story, 20);
  std::uint64_t at = 0;
  for (CharRun& run : story.chars.mut()) {
    if (at >= 20) break;
    run.format.style = "Accent";
    run.format.over = CharAttrs{};
    at += run.len;
  }
  story_insert_text(story, story.text.size(), "\n" + std::string(kBodyText) + "\n" + std::string(kBodyText));
  std::string_view text = story.text;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (const auto stop = text.rfind('.'); stop != std::string_view::npos) {
    ParaFormat note = para_format_default();
    note.style = "Footnote";
    story_insert_footnote(
        story, stop + 1,
        "Every image, swatch and paragraph in this sample is generated in code — no stock assets.", note);
  }
}

Build build_feature(Document& doc) {
  PM_TRY(add_sample_text_frame(doc, false, 1, {42, 54, 558, 70}, "Feature  ·  Design", "Kicker"));
  PM_TRY(add_sample_text_frame(doc, false, 1, {42, 80, 558, 190}, "Notes on the Grid", "Headline"));
  PM_TRY(
      add_sample_text_frame(doc, false, 1, {42, 182, 492, 240},
                            "A good layout is invisible. Here is what is going on underneath the page — from "
                            "the baseline grid to the paragraph composer.",
                            "Deck"));
  const Id hills = generate_sample_landscape(doc, "hills.png", 1200, 760, 0.6f);
  PM_TRY(add_sample_image_frame(doc, 1, {42, 252, 558, 552}, hills, 1200, 760));
  PM_TRY(add_sample_text_frame(
      doc, false, 1, {42, 558, 558, 572},
      "Evening light over layered hills — generated entirely in code for this sample.", "Caption"));
  auto [one, story] = PM_TRY(add_sample_text_frame(doc, false, 1, {42, 584, 558, 738}, kBodyText, "Body"));
  if (TextFrame* frame = text_frame_of(doc, one)) {
    frame->options.columns = 2;
    frame->options.gutter = 14;
  }
  auto [two, unused] = PM_TRY(add_sample_text_frame(doc, false, 1, {666, 54, 1182, 708}, "", "Body"));
  (void)unused;
  if (TextFrame* frame = text_frame_of(doc, two)) {
    frame->options.columns = 3;
    frame->options.gutter = 14;
  }
  PM_TRY(doc_ok(thread_frames(doc, one, two)));
  if (Story* body = story_by_id_mut(doc, story)) edit_body_story(*body);

  auto [quote, quote_story] = PM_TRY(add_sample_text_frame(
      doc, false, 1, {844, 300, 1182, 420},
      "\xE2\x80\x9CThe best layouts disappear. What remains is the story.\xE2\x80\x9D", "Pull Quote"));
  (void)quote_story;
  if (Item* item = item_by_id_mut(doc, quote)) {
    item->fill = fill_with_swatch("Paper Warm");
    item->wrap.mode = WrapMode::BoundingBox;
    item->wrap.offsets = {10, 10, 10, 10};
    if (auto* frame = std::get_if<TextFrame>(&item->content)) {
      frame->options.inset = {14, 14, 14, 14};
      frame->options.verticalJustification = VerticalJustification::Center;
    }
  }
  Item bar = new_item(issue_id(doc), first_layer(doc), Shape::Rectangle, rect_path({666, 720, 1182, 726}));
  bar.fill = default_fill();
  bar.fill.swatch = "Dusk Gradient";
  return add_item(doc, SpreadList::Doc, 1, std::move(bar));
}

Cell table_cell(std::string_view text, bool head) {
  ParaFormat format = para_format_default();
  format.style = head ? "Table Head" : "Table Body";
  Cell cell = cell_with_text(text, format);
  cell.insets = {4, 6, 4, 6};
  cell.vj = VerticalJustification::Center;
  CellStroke rule;
  rule.color = "Ink Plum";
  rule.weight = 0.5;
  rule.tint = 0.35f;
  CellStroke hidden;
  hidden.color = "[Black]";
  hidden.weight = 0;
  hidden.tint = 1;
  cell.strokes = {rule, hidden, rule, hidden};
  if (head) cell.fill = "Ink Plum";
  return cell;
}

Table swatch_table(Id id) {
  Table table = new_table(id, 4, 3, 1, 0, 258);
  const std::array<double, 3> widths{74, 90, 94};
  for (std::size_t c = 0; c < table.columns.size() && c < widths.size(); ++c)
    table.columns[c].width = widths[c];
  static constexpr std::array<std::array<std::string_view, 3>, 5> kRows{{
      {"SWATCH", "BUILD", "USED FOR"},
      {"Ink Plum", "C62 M95 Y30 K25", "Backgrounds, heads"},
      {"Sunset", "M62 Y78", "Kickers, rules"},
      {"Cyan", "C100", "Charts, links"},
      {"Paper Warm", "M3 Y8", "Pull quotes"},
  }};
  for (std::size_t r = 0; r < kRows.size(); ++r)
    for (std::size_t c = 0; c < 3; ++c) {
      const std::size_t slot = r * table.columns.size() + c;
      if (slot < table.cells.size()) table.cells.set(slot, table_cell(kRows[r][c], r == 0));
    }
  table.options.border.kind = StrokeType{};
  table.options.border.color = "Ink Plum";
  table.options.border.weight = 1;
  table.options.border.tint = 1;
  AltFills fills;
  fills.first = 1;
  fills.firstColor = "Paper Warm";
  fills.firstTint = 1;
  fills.next = 1;
  fills.nextColor = "[None]";
  fills.nextTint = 1;
  fills.skipFirst = 0;
  fills.skipLast = 0;
  table.options.altRows = fills;
  table.options.spaceBefore = 0;
  return table;
}

Build build_colour_page(Document& doc) {
  Item block = new_item(issue_id(doc), first_layer(doc), Shape::Rectangle, rect_path({-9, -9, 621, 396}));
  block.fill = fill_with_swatch("Ink Plum");
  PM_TRY(add_item(doc, SpreadList::Doc, 2, std::move(block)));
  PM_TRY(add_sample_text_frame(doc, false, 2, {42, 80, 400, 100}, "Coming next", "Kicker"));
  auto [title, title_story] =
      PM_TRY(add_sample_text_frame(doc, false, 2, {42, 110, 560, 330}, "Color, Ink & Paper", "Cover Title"));
  (void)title;
  for_all_runs(doc, title_story, [](CharAttrs& over) {
    over.size = 64;
    over.leading = LeadingPoints{64};
  });
  constexpr std::array<std::string_view, 4> kChips{"Ink Plum", "Sunset", "C=100 M=0 Y=0 K=0", "Paper Warm"};
  for (std::size_t i = 0; i < kChips.size(); ++i) {
    const double x = 42 + 132 * static_cast<double>(i);
    Item chip = new_item(issue_id(doc), first_layer(doc), Shape::Oval, ellipse_path({x, 440, x + 116, 556}));
    chip.fill = fill_with_swatch(std::string(kChips[i]));
    if (kChips[i] == "Paper Warm") {
      chip.stroke = default_stroke();
      chip.stroke.weight = 0.5;
    }
    PM_TRY(add_item(doc, SpreadList::Doc, 2, std::move(chip)));
    PM_TRY(add_sample_text_frame(doc, false, 2, {x, 566, x + 116, 580}, kChips[i], "Caption"));
  }
  const std::string_view first_para = kBodyText.substr(0, kBodyText.find('\n'));
  auto [frame, story_id] =
      PM_TRY(add_sample_text_frame(doc, false, 2, {42, 610, 570, 730}, first_para, "Body First"));
  if (TextFrame* options = text_frame_of(doc, frame)) options->options.columns = 2;
  const Id table_id = issue_id(doc);
  Story* story = story_by_id_mut(doc, story_id);
  if (!story) return Err(fmt_doc_error(DocError{DocError::Kind::NoSuchStory, story_id, {}}));
  const std::size_t anchor = story_insert_table(*story, story->text.size(), swatch_table(table_id));
  const auto para = static_cast<std::size_t>(
      std::count(story->text.begin(), story->text.begin() + static_cast<std::ptrdiff_t>(anchor), '\n'));
  if (para < story->paras.size()) story->paras.mut()[para].para.startParagraph = StartParagraph::NextColumn;
  return {};
}

Document blank_letter_document() {
  NewDocumentOptions options;
  options.title = "Untitled-1";
  options.width = 612;
  options.height = 792;
  options.pages = 1;
  options.facingPages = true;
  options.margins = {36, 36, 36, 36};
  options.columns = 1;
  options.gutter = 12;
  options.units = Unit::Picas;
  return document_new(options);
}

}  // namespace

Id generate_sample_landscape(Document& doc, std::string_view name, std::uint32_t width, std::uint32_t height,
                             float tone) {
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  const float sun_x = 0.68f * W, sun_y = 0.42f * H;
  const float sun_r = 0.16f * H, glow_r = 0.5f * H;
  const float phase = 4 * tone;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  auto to_byte = [](float c) {
    const float v = std::clamp(std::clamp(c, 0.0f, 1.0f) * 255.0f, 0.0f, 255.0f);
    return static_cast<std::uint8_t>(v);
  };
  std::size_t at = 0;
  for (std::uint32_t row = 0; row < height; ++row) {
    const float y = static_cast<float>(row);
    const float v = y / H;
    const float s = std::min(v / 0.62f, 1.0f);
    const float a = 0.1f + 0.2f * tone;
    const float b = 0.32f + 0.1f * tone;
    const float sky_r = a + (0.95f - a) * s;
    const float sky_g = 0.12f + (0.45f + 0.2f * tone - 0.12f) * s;
    const float sky_b = b + (0.3f - b) * s;
    for (std::uint32_t col = 0; col < width; ++col) {
      const float x = static_cast<float>(col);
      const float u = x / W;
      const float d = std::hypot(x - sun_x, y - sun_y);
      float r, g, bl;
      if (d < sun_r) {
        r = 1.0f, g = 0.86f, bl = 0.55f;
      } else {
        float glow = std::max(0.0f, 1.0f - (d - sun_r) / glow_r);
        glow = 0.5f * glow * glow;
        r = sky_r + glow, g = sky_g + 0.7f * glow, bl = sky_b + 0.3f * glow;
      }
      const float w = 0.5f * std::sin(13 * u + phase);
      const float q1 = 0.62f + 0.05f * (std::sin(5 * u) + w);
      const float q2 = 0.72f + 0.07f * (std::sin(8 * u + 1) + w);
      const float q3 = 0.84f + 0.04f * (std::sin(11 * u + 2) + w);
      if (v > q1) r = 0.32f, g = 0.16f, bl = 0.30f;
      if (v > q2) r = 0.20f, g = 0.10f, bl = 0.22f;
      if (v > q3) r = 0.10f, g = 0.06f, bl = 0.14f;
      pixels[at++] = to_byte(r);
      pixels[at++] = to_byte(g);
      pixels[at++] = to_byte(bl);
      pixels[at++] = 255;
    }
  }
  Pixmap pixmap{PixelBytes(pixels), width, height};
  std::vector<std::uint8_t> png = encode_png(pixmap);
  Asset asset;
  asset.id = issue_id(doc);
  asset.name = std::string(name);
  asset.mime = "image/png";
  asset.pixels = std::pair<std::uint32_t, std::uint32_t>{width, height};
  asset.page = 0;
  asset.bytes = share(Bytes(png.begin(), png.end()));
  const Id id = asset.id;
  doc.assets.insert_or_assign(id, share(std::move(asset)));
  return id;
}

Result<Document> build_sample_document() {
  NewDocumentOptions options;
  options.title = "Quarterly — Spring Issue";
  options.width = 612;
  options.height = 792;
  options.pages = 4;
  options.facingPages = true;
  options.primaryTextFrame = false;
  options.margins = {54, 54, 54, 42};
  options.columns = 3;
  options.gutter = 14;
  options.bleed = {9, 9, 9, 9};
  options.startPage = 1;
  options.intent = Intent::Print;
  options.units = Unit::Picas;
  Document doc = document_new(options);
  doc.title = options.title;
  doc.footnoteOptions.paraStyle = "Footnote";
  for (Swatch swatch : {process_swatch("Ink Plum", plum()), process_swatch("Sunset", sunset()),
                        process_swatch("Paper Warm", {0, 0.03f, 0.08f, 0}), dusk_gradient()})
    doc.swatches.push_back(std::move(swatch));
  Styles& styles = styles_mut(doc);
  for (ParagraphStyle& style : sample_paragraph_styles()) styles.paragraph.push_back(std::move(style));
  for (CharacterStyle& style : sample_character_styles()) styles.character.push_back(std::move(style));

  PM_TRY(build_parent_spread(doc));
  PM_TRY(build_cover(doc));
  PM_TRY(build_feature(doc));
  PM_TRY(build_colour_page(doc));
  return doc;
}

Document sample_document_or_blank() {
  auto built = build_sample_document();
  if (built) return std::move(*built);
  log::error("pressmere_engine::sample", "sample document: " + built.error().message);
  return blank_letter_document();
}

CommandResult handle_file_new_sample(Engine& engine, json::Value) {
  Document doc = sample_document_or_blank();
  PM_TRY(check_new_document(doc));
  const std::size_t index = add_document(engine, doc_slot_new(std::move(doc)));
  json::Object out;
  out.insert_or_assign("index", json::Value(static_cast<std::uint64_t>(index)));
  return json::Value(std::move(out));
}

CommandSpec file_new_sample_command() {
  return {std::nullopt,
          "file.newSample",
          "Sample Document",
          {},
          "{} — a multi-page magazine sample",
          always_available,
          handle_file_new_sample,
          true,
          false};
}

}  // namespace pm
