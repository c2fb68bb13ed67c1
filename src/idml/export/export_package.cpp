// The export entry: the shared state, the part list in package order and
// the ZIP container around it.

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <variant>
#include <vector>

#include "base/base64.h"
#include "base/json/mapping.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "base/xml/pull_reader.h"
#include "base/zip.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/style_ops.h"
#include "doc/hyperlink.h"
#include "idml/export/idml_export.h"
#include "idml/idml_names.h"

namespace pm {

namespace {

constexpr std::string_view kIdmlMimetype = "application/vnd.adobe.indesign-idml-package";
constexpr std::string_view kIdmlContainer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
    "\t<rootfiles>\n"
    "\t\t<rootfile full-path=\"designmap.xml\" media-type=\"text/xml\"/>\n"
    "\t</rootfiles>\n"
    "</container>\n";

std::string_view swatch_kind_word(const SwatchValue& value) {
  switch (value.index()) {
    case 0:
      return "Swatch";
    case 4:
      return "Tint";
    case 5:
      return "Gradient";
    default:
      return "Color";
  }
}

}  // namespace

std::uint64_t IdmlExportContext::fresh_id() {
  if (counter != std::numeric_limits<std::uint64_t>::max()) ++counter;
  return counter;
}

std::string IdmlExportContext::fresh_self() { return idml_uid(fresh_id()); }

std::string IdmlExportContext::unique_self(std::string base) {
  if (usedSelfs.insert(base).second) return base;
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = base + " " + std::to_string(n);
    if (usedSelfs.insert(candidate).second) return candidate;
  }
}

std::uint32_t IdmlExportContext::destination_key(Id anchor) {
  if (auto it = destinationKeys.find(anchor); it != destinationKeys.end()) return it->second;
  auto key = static_cast<std::uint32_t>(anchor);
  while (!usedDestinationKeys.insert(key).second) ++key;
  destinationKeys.emplace(anchor, key);
  return key;
}

std::uint32_t IdmlExportContext::fresh_destination_key() {
  auto key = static_cast<std::uint32_t>(fresh_id());
  while (!usedDestinationKeys.insert(key).second) ++key;
  return key;
}

std::string IdmlExportContext::style_id(std::string_view kind, IdmlNameTable table,
                                        std::string_view name) const {
  std::string key = std::string(kind) + "/" + std::string(name);
  if (auto it = styleIds.find(key); it != styleIds.end()) return it->second;
  return escape_idml_name(kind, table, name);
}

std::string IdmlExportContext::record_id(std::string_view kind, std::string_view name) const {
  std::string key = cat(kind, "/", name);
  if (auto it = recordIds.find(key); it != recordIds.end()) return it->second;
  return cat(kind, "/", kind == "Condition" ? escape_idml_list_id_part(name) : escape_idml_name_part(name));
}

std::string idml_uid(Id id) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "u%llx", static_cast<unsigned long long>(id));
  return buf;
}

XmlElement write_idml_part_root(std::string_view kind) {
  XmlElement root("idPkg:" + std::string(kind));
  xml_set_attr(root, "xmlns:idPkg", "http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging");
  xml_set_attr(root, "DOMVersion", "16.0");
  return root;
}

void set_idml_label(XmlElement& element, std::string_view key, std::string_view value) {
  XmlElement* props = nullptr;
  for (XmlNode& n : element.children)
    if (XmlElement* c = n.element(); c && c->name == "Properties") {
      props = c;
      break;
    }
  if (!props) {
    element.children.insert(element.children.begin(), XmlNode(XmlElement("Properties")));
    props = element.children.front().element();
  }
  XmlElement* label = nullptr;
  for (XmlNode& n : props->children)
    if (XmlElement* c = n.element(); c && c->name == "Label") label = c;
  if (!label) {
    props->children.emplace_back(XmlElement("Label"));
    label = props->children.back().element();
  }
  XmlElement pair("KeyValuePair");
  xml_set_attr(pair, "Key", key);
  xml_set_attr(pair, "Value", value);
  label->children.emplace_back(std::move(pair));
}

void keep_exact_name(XmlElement& element, std::string_view exact, std::string_view written, bool reads_back) {
  if (reads_back && idml_xml_carries(written)) return;
  set_idml_label(element, kIdmlExactNameKey, idml_exact_name_value(exact));
}

XmlElement& attach_properties(XmlElement& element, std::vector<XmlNode> nodes) {
  if (nodes.empty()) return element;
  // A reader takes the first "Properties" only: a label set before joins it.
  for (XmlNode& n : element.children)
    if (XmlElement* c = n.element(); c && c->name == "Properties") {
      c->children.insert(c->children.begin(), std::make_move_iterator(nodes.begin()),
                         std::make_move_iterator(nodes.end()));
      return element;
    }
  XmlElement props("Properties");
  props.children = std::move(nodes);
  element.children.insert(element.children.begin(), XmlNode(std::move(props)));
  return element;
}

std::string format_item_transform(const Affine& xf) {
  std::string out;
  for (double v : {xf.a, xf.b, xf.c, xf.d, xf.e, xf.f}) {
    if (!out.empty()) out += ' ';
    out += format_idml_number(v);
  }
  return out;
}

std::string idml_swatch_id(const IdmlExportContext& context, std::string_view name) {
  auto it = context.swatchIds.find(std::string(name));
  if (it != context.swatchIds.end()) return it->second;
  ++context.unheldSwatchRefs;
  return "Swatch/None";
}

void write_swatch_ref(const IdmlExportContext& context, XmlElement& element, std::string_view attribute,
                      std::string_view name) {
  auto it = context.swatchIds.find(std::string(name));
  if (it != context.swatchIds.end()) return xml_set_attr(element, attribute, it->second);
  xml_set_attr(element, attribute, "Swatch/None");
  set_idml_label(element, cat(kIdmlSwatchKeyPrefix, attribute), idml_exact_name_value(name));
}

XmlElement enumeration_property(std::string_view name, std::string_view value) {
  XmlElement e{std::string(name)};
  xml_set_attr(e, "type", "enumeration");
  return xml_push_text_str(std::move(e), value);
}

void note_written_selfs(IdmlExportContext& context, const XmlElement& root) {
  std::vector<const XmlElement*> stack{&root};
  std::string mended;
  while (!stack.empty()) {
    const XmlElement* e = stack.back();
    stack.pop_back();
    if (auto self = find_xml_attribute(*e, "Self")) {
      // As the part holds it: what XML cannot carry mended as it is written
      // (printable ASCII but for the escaped "&<>\"" is written as it is).
      const bool plain = std::all_of(self->begin(), self->end(), [](char c) {
        return c >= 0x20 && c < 0x7f && c != '&' && c != '<' && c != '>' && c != '"';
      });
      std::string_view key = *self;
      if (!plain) {
        mended.clear();
        escape_xml(mended, *self, true);
        key = mended;
      }
      if (!context.writtenSelfs.emplace(key).second && context.repeatedSelf.empty())
        context.repeatedSelf = std::string(*self);
    }
    for (const XmlNode& n : e->children)
      if (const XmlElement* c = n.element()) stack.push_back(c);
  }
}

std::string idml_part_text(IdmlExportContext& context, const XmlElement& root) {
  note_written_selfs(context, root);
  std::string out(kXmlDeclarationLine);
  if (!write_xml_dom(root, out, 0, &context.replacedCharacters)) context.unvouchedPart = true;
  return out;
}

std::string base64_encode_wrapped(std::string_view bytes) {
  // Lines of 76 characters, as the packages of other producers hold them.
  const std::string plain = base64_encode(bytes);
  std::string out;
  out.reserve(plain.size() + plain.size() / 76);
  for (std::size_t at = 0; at < plain.size(); at += 76) {
    if (at > 0) out += '\n';
    out.append(plain, at, 76);
  }
  return out;
}

namespace {

// The document's hyperlinks the package carries, from text and from page
// items, and the count of those it cannot.
void select_hyperlinks(IdmlExportContext& c) {
  const Document& d = c.document();
  const std::size_t pages = [&] {
    std::size_t n = 0;
    for (const auto& s : d.spreads) n += s->pages.size();
    return n;
  }();
  for (std::size_t i = 0; i < d.hyperlinks.size(); ++i) {
    const Hyperlink& h = d.hyperlinks[i];
    bool ok = true;
    if (const auto* page = std::get_if<DestPage>(&h.dest)) {
      ok = page->value.index < pages;
    } else {
      std::string buffer;
      const auto address = outside_address(h.dest, buffer);
      ok = address && link_address(*address);
    }
    if (const auto* item = std::get_if<HyperlinkSourceItem>(&h.source)) {
      ok = ok && item_by_id(d, item->id) != nullptr;
      if (ok) c.itemLinks.push_back(i);
    } else if (ok) {
      const auto& text = std::get<HyperlinkSourceText>(h.source);
      auto story = d.stories.find(text.story);
      // Whole characters only: the range's ends must not split one.
      const auto boundary = [&](std::uint64_t at) {
        return at == story->second->text.size() ||
               (static_cast<unsigned char>(story->second->text[at]) & 0xC0) != 0x80;
      };
      ok = story != d.stories.end() && text.start < text.end && text.end <= story->second->text.size() &&
           boundary(text.start) && boundary(text.end);
      if (ok) c.textLinks[text.story].emplace_back(text.start, text.end, i);
    }
    if (!ok) ++c.unwrittenLinks[h.dest.index()];
  }
  for (auto& [story, links] : c.textLinks) {
    std::stable_sort(links.begin(), links.end());
    std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> kept;
    for (const auto& link : links) {
      if (!kept.empty() && std::get<0>(link) < std::get<1>(kept.back())) {
        ++c.unwrittenLinks[d.hyperlinks[std::get<2>(link)].dest.index()];
        continue;
      }
      kept.push_back(link);
    }
    links = std::move(kept);
  }
}

}  // namespace

IdmlExportContext new_idml_export_context(Shared<Document> doc, bool embed_images) {
  IdmlExportContext c;
  c.doc = std::move(doc);
  c.embedImages = embed_images;
  const Document& d = *c.doc;
  c.counter = d.nextId > std::numeric_limits<std::uint64_t>::max() - 256
                  ? std::numeric_limits<std::uint64_t>::max()
                  : d.nextId + 256;
  c.swatchIds = {{"[None]", "Swatch/None"},
                 {"[Paper]", "Color/Paper"},
                 {"[Black]", "Color/Black"},
                 {"[Registration]", "Color/Registration"}};
  // The ids the parts always write, which no name may take.
  c.usedSelfs = {"Swatch/None",
                 "Color/Paper",
                 "Color/Black",
                 "Color/Registration",
                 "NumberingList/$ID/[Default]",
                 "ColorGroup/[Root Color Group]",
                 "dTextVariablen<?AID 001b?>TV XRefChapterNumber",
                 "dTextVariablen<?AID 001b?>TV XRefPageNumber"};
  for (const Swatch& s : d.swatches) {
    if (c.swatchIds.contains(s.name)) continue;
    std::string base = std::string(swatch_kind_word(s.value)) + "/" + escape_idml_name_part(s.name);
    c.swatchIds.emplace(s.name, c.unique_self(std::move(base)));
  }
  const auto add_record = [&](std::string_view kind, const std::string& name) {
    std::string key = cat(kind, "/", name);
    if (!c.recordIds.contains(key)) c.recordIds.emplace(key, c.unique_self(c.record_id(kind, name)));
  };
  for (const Condition& condition : d.conditions) add_record("Condition", condition.name);
  for (const NumberedList& list : d.settings.lists) add_record("NumberingList", list.name);
  const Styles& styles = *d.styles;
  auto add_styles = [&](std::string_view kind, IdmlNameTable table, const auto& list) {
    for (const auto& style : list) {
      std::string key = std::string(kind) + "/" + style.name;
      if (c.styleIds.contains(key)) continue;
      c.styleIds.emplace(std::move(key), c.unique_self(escape_idml_name(kind, table, style.name)));
    }
  };
  add_styles("CharacterStyle", kIdmlCharacterStyleNames, styles.character);
  add_styles("ParagraphStyle", kIdmlParagraphStyleNames, styles.paragraph);
  add_styles("CellStyle", kIdmlCellStyleNames, styles.cell);
  add_styles("TableStyle", kIdmlTableStyleNames, styles.table);
  add_styles("ObjectStyle", kIdmlObjectStyleNames, styles.object);
  // The styles part always holds the built-in object styles.
  add_styles("ObjectStyle", kIdmlObjectStyleNames, default_styles().object);
  for (const auto& [id, story] : d.stories) {
    const auto& frames = story->frames;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      std::optional<Id> prev = i > 0 ? std::optional<Id>(frames[i - 1]) : std::nullopt;
      std::optional<Id> next = i + 1 < frames.size() ? std::optional<Id>(frames[i + 1]) : std::nullopt;
      c.frameLinks[frames[i]] = {prev, next};
    }
  }
  select_hyperlinks(c);
  return c;
}

IdmlPartList write_idml_parts(IdmlExportContext& context) {
  const Document& doc = context.document();
  IdmlPartList stories, parents, spreads;
  for (const auto& [id, story] : doc.stories) {
    const std::string self = idml_uid(id);
    XmlElement el("Story");
    xml_set_attr(el, "Self", self);
    xml_set_attr(el, "AppliedTOCStyle", "n");
    xml_set_attr(el, "TrackChanges", "false");
    xml_set_attr(el, "StoryTitle", "$ID/");
    XmlElement pref("StoryPreference");
    xml_set_attr(pref, "OpticalMarginAlignment", "false");
    xml_set_attr(pref, "OpticalMarginSize", "12");
    xml_set_attr(pref, "FrameType", "TextFrameType");
    xml_set_attr(pref, "StoryOrientation", story->vertical ? "Vertical" : "Horizontal");
    xml_set_attr(
        pref, "StoryDirection",
        story->direction == TextDirection::RightToLeft ? "RightToLeftDirection" : "LeftToRightDirection");
    el.children.emplace_back(std::move(pref));
    context.written.enter(WrittenParagraphs::Kind::Story, id);
    for (XmlNode& n : write_story(context, *story)) el.children.push_back(std::move(n));
    context.written.leave();
    XmlElement root = write_idml_part_root("Story");
    root.children.emplace_back(std::move(el));
    stories.emplace_back("Stories/Story_" + self + ".xml", idml_part_text(context, root));
  }
  std::string styles = write_styles(context);
  for (const auto& spread : doc.parents) {
    XmlElement el = write_spread(context, *spread, true, 0);
    el.name = "MasterSpread";
    XmlElement root = write_idml_part_root("MasterSpread");
    root.children.emplace_back(std::move(el));
    parents.emplace_back("MasterSpreads/MasterSpread_" + idml_uid(spread->id) + ".xml",
                         idml_part_text(context, root));
  }
  std::uint64_t first_page = 0;
  for (const auto& spread : doc.spreads) {
    XmlElement el = write_spread(context, *spread, false, first_page);
    el.name = "Spread";
    first_page += spread->pages.size();
    XmlElement root = write_idml_part_root("Spread");
    root.children.emplace_back(std::move(el));
    spreads.emplace_back("Spreads/Spread_" + idml_uid(spread->id) + ".xml", idml_part_text(context, root));
  }
  std::string graphic = idml_part_text(context, write_graphic_resources(context));
  std::string fonts = idml_part_text(context, write_fonts(context));
  std::string prefs = idml_part_text(context, write_preferences(context));
  std::string designmap = write_designmap(context, parents, spreads, stories);

  IdmlPartList out;
  out.reserve(6 + parents.size() + spreads.size() + stories.size());
  out.emplace_back("META-INF/container.xml", std::string(kIdmlContainer));
  out.emplace_back("designmap.xml", std::move(designmap));
  out.emplace_back("Resources/Graphic.xml", std::move(graphic));
  out.emplace_back("Resources/Fonts.xml", std::move(fonts));
  out.emplace_back("Resources/Styles.xml", std::move(styles));
  out.emplace_back("Resources/Preferences.xml", std::move(prefs));
  for (auto* list : {&parents, &spreads, &stories})
    for (auto& part : *list) out.push_back(std::move(part));
  return out;
}

namespace {

// The items, grouped ones too, whose label (by which scripts find them) the
// package does not carry.
std::size_t labelled_items(const std::vector<Shared<Item>>& items) {
  std::size_t n = 0;
  for (const Shared<Item>& item : items) {
    if (!item->label.empty()) ++n;
    if (const auto* group = std::get_if<Group>(&item->content)) n += labelled_items(group->items);
  }
  return n;
}

std::size_t bookmark_count(const std::vector<Bookmark>& list) {
  std::size_t n = list.size();
  for (const Bookmark& b : list) n += bookmark_count(b.children);
  return n;
}

// The tracked changes of the story, its notes and its cells: each stretch of
// runs marked inserted or deleted alike counts once.
std::size_t tracked_changes(const Story& story) {
  std::size_t n = 0;
  ChangeMark last = ChangeMark::None;
  for (const CharRun& run : story.chars) {
    const ChangeMark mark = run.format.over.change.value_or(ChangeMark::None);
    if (mark != ChangeMark::None && mark != last) ++n;
    last = mark;
  }
  for (const auto* list : {&story.notes, &story.endnotes})
    for (const Shared<Footnote>& note : *list) n += tracked_changes(note->text);
  for (const auto& [id, table] : story.tables)
    for (const Cell& cell : table->cells) n += tracked_changes(cell.text);
  return n;
}

// The items, grouped ones too, whose button action the package does not
// carry.
std::size_t button_items(const std::vector<Shared<Item>>& items) {
  std::size_t n = 0;
  for (const Shared<Item>& item : items) {
    if (item->button) ++n;
    if (const auto* group = std::get_if<Group>(&item->content)) n += button_items(group->items);
  }
  return n;
}

// Each item field the writer does not carry, by key, with the items that
// set it away from its default: taken from the record mapping itself.
void count_uncarried_item_fields(const Item& item, std::map<std::string_view, std::size_t>& out) {
  static const std::vector<const json::FieldDesc*>* uncarried = [] {
    auto* list = new std::vector<const json::FieldDesc*>;
    for (const json::FieldDesc& f : json::record_desc<Item>().fields)
      if (std::find(kIdmlItemFieldsCarried.begin(), kIdmlItemFieldsCarried.end(), f.key) ==
          kIdmlItemFieldsCarried.end())
        list->push_back(&f);
    return list;
  }();
  for (const json::FieldDesc* f : *uncarried)
    if (!f->ops->is_default(&item)) ++out[f->key];
  if (const auto* group = std::get_if<Group>(&item.content))
    for (const Shared<Item>& member : group->items) count_uncarried_item_fields(*member, out);
}

// The fields of the record its list does not carry, set away from their
// default, by `kind` and key.
template <class R, std::size_t N>
void count_fields_left_out(const R& record, const std::array<std::string_view, N>& carried,
                           std::string_view kind, std::string_view prefix,
                           std::map<std::string, std::size_t>& out) {
  for (const json::FieldDesc& f : json::record_desc<R>().fields)
    if (std::find(carried.begin(), carried.end(), f.key) == carried.end() && !f.ops->is_default(&record))
      ++out[cat(kind, "\t", prefix, f.key)];
}

std::size_t labelled_items(const Document& doc) {
  std::size_t n = 0;
  for (const auto* list : {&doc.parents, &doc.spreads})
    for (const Shared<Spread>& spread : *list) n += labelled_items(spread->items);
  return n;
}

// The document's text variables the reader does not take back as they
// are: one with no name, a second of one name.
std::size_t unwritten_text_variables(const Document& doc) {
  std::size_t n = 0;
  std::unordered_set<std::string_view> names;
  for (const TextVariable& v : doc.textVariables)
    if (v.name.empty() || !names.insert(v.name).second) ++n;
  return n;
}

// What the colours part leaves out of the document's swatches, by what the
// warnings call it: a swatch's own lock and its place out of the panel
// (the package knows neither; the built-in swatches are locked as they
// open), a grey (written as black ink alone), a gradient stop's opacity.
void count_uncarried_swatch_fields(const Document& doc, std::map<std::string, std::size_t>& out) {
  const auto grey = [](const Color& c) { return std::holds_alternative<Gray>(c); };
  for (const Swatch& s : doc.swatches) {
    const bool built_in =
        s.name == "[None]" || s.name == "[Paper]" || s.name == "[Black]" || s.name == "[Registration]";
    if (s.locked && !built_in) ++out["the locked setting of \tswatch(es)"];
    if (s.hidden) ++out["the hidden setting of \tswatch(es)"];
    // The package's black is its own, as every reader has it.
    if (s.name == "[Black]" && !(s.value == SwatchValue{SwatchColor{Cmyk{0, 0, 0, 1}, ColorType::Process}}))
      ++out["the colour of \t[Black] swatch(es), which opens as black ink"];
    if (const auto* c = std::get_if<SwatchColor>(&s.value); c && grey(c->color))
      ++out["\tgrey colour(s), written as CMYK"];
    if (const auto* c = std::get_if<SwatchPaper>(&s.value); c && grey(c->color))
      ++out["\tgrey colour(s), written as CMYK"];
    if (const auto* g = std::get_if<SwatchGradient>(&s.value);
        g && g->gradient.kind == GradientKind::Freeform)
      ++out["\tfreeform gradient(s), written as linear"];
    if (const auto* g = std::get_if<SwatchGradient>(&s.value))
      for (const GradientStop& stop : g->gradient.stops) {
        if (grey(stop.color)) ++out["\tgrey colour(s), written as CMYK"];
        if (stop.opacity != 1) ++out["the opacity of \tgradient stop(s)"];
      }
  }
}

// Adds to `out`, by kind of record ("page(s)") and key, each field of the
// spread and its pages the package leaves out.
void count_uncarried_page_fields(const Spread& spread, bool parent, std::map<std::string, std::size_t>& out) {
  const std::string_view kind = parent ? "parent spread(s)" : "spread(s)";
  count_fields_left_out(spread, kIdmlSpreadFieldsCarried, kind, "", out);
  if (parent && !spread.allowShuffle) ++out[cat(kind, "\tallowShuffle")];
  if (spread.parent) {
    count_fields_left_out(*spread.parent, kIdmlParentInfoFieldsCarried, kind, "parent.", out);
    // The parent it is based on is named by its first page.
    if (spread.pages.empty() && spread.parent->basedOn) ++out[cat(kind, "\tparent.basedOn")];
  }
  const bool show =
      std::all_of(spread.pages.begin(), spread.pages.end(), [](const Page& p) { return p.showParentItems; });
  for (const Page& page : spread.pages) {
    count_fields_left_out(page, kIdmlPageFieldsCarried, "page(s)", "", out);
    count_fields_left_out(page.margins, kIdmlMarginsFieldsCarried, "page(s)", "margins.", out);
    count_fields_left_out(page.columns, kIdmlColumnsFieldsCarried, "page(s)", "columns.", out);
    if (page.columns.count == 0 || page.columns.count > 40) ++out["page(s)\tcolumns.count"];
    if (parent && page.parent) ++out["page(s)\tparent"];
    if (page.showParentItems != show) ++out["page(s)\tshowParentItems"];
    for (const Guide& guide : page.guides)
      count_fields_left_out(guide, kIdmlGuideFieldsCarried, "guide(s)", "", out);
  }
}

}  // namespace

Result<void> check_idml_part(std::string_view path, std::string_view bytes) {
  if (!path.ends_with(".xml")) return {};
  const auto refused = [&](const std::string& why) {
    return Err(
        Error{cat("the IDML package was not written: its part ", path, " would not open again (", why, ")")});
  };
  if (auto text = xml::decode_utf8(bytes); !text) return refused(text.error().text());
  if (auto tree = parse_xml_dom(bytes); !tree) return refused(tree.error().message);
  return {};
}

Result<std::string> export_idml(Shared<Document> doc, bool embed_images, std::vector<std::string>* warnings) {
  IdmlExportContext context = new_idml_export_context(std::move(doc), embed_images);
  IdmlPartList parts = write_idml_parts(context);
  if (warnings) {
    const auto left_out = [&](std::size_t n, std::string_view what) {
      if (n > 0) warnings->push_back(cat("IDML export left out ", n, " ", what));
    };
    left_out(context.unwrittenLinks[0], "URL hyperlink(s)");
    left_out(context.unwrittenLinks[1], "e-mail hyperlink(s)");
    left_out(context.unwrittenLinks[2], "page hyperlink(s)");
    for (std::size_t k = 0; k < kIdmlUnwrittenEffects.size(); ++k)
      left_out(context.unwrittenEffects[k], kIdmlUnwrittenEffects[k]);
    left_out(labelled_items(*context.doc), "script label(s)");
    std::map<std::string_view, std::size_t> uncarried;
    for (const auto* list : {&context.doc->parents, &context.doc->spreads})
      for (const Shared<Spread>& spread : *list)
        for (const Shared<Item>& item : spread->items) count_uncarried_item_fields(*item, uncarried);
    for (const auto& [id, story] : context.doc->stories)
      for (const auto& object : story->objects) count_uncarried_item_fields(object->item, uncarried);
    for (const auto& [key, n] : uncarried)
      warnings->push_back(cat("IDML export left out the ", key, " setting of ", n, " item(s)"));
    std::map<std::string, std::size_t> page_fields;
    for (const Shared<Spread>& spread : context.doc->parents)
      count_uncarried_page_fields(*spread, true, page_fields);
    for (const Shared<Spread>& spread : context.doc->spreads)
      count_uncarried_page_fields(*spread, false, page_fields);
    for (const auto& [kind_key, n] : page_fields) {
      const std::size_t tab = kind_key.find('\t');
      warnings->push_back(cat("IDML export left out the ", std::string_view(kind_key).substr(tab + 1),
                              " setting of ", n, " ", std::string_view(kind_key).substr(0, tab)));
    }
    std::map<std::string, std::size_t> swatch_fields;
    count_uncarried_swatch_fields(*context.doc, swatch_fields);
    for (const auto& [what, n] : swatch_fields) {
      const std::size_t tab = what.find('\t');
      warnings->push_back(cat("IDML export left out ", std::string_view(what).substr(0, tab), n, " ",
                              std::string_view(what).substr(tab + 1)));
    }
    for (const json::FieldDesc& f : json::record_desc<Document>().fields)
      if (std::find(kIdmlDocumentFieldsLeftOut.begin(), kIdmlDocumentFieldsLeftOut.end(), f.key) !=
              kIdmlDocumentFieldsLeftOut.end() &&
          !f.ops->is_default(context.doc.get()))
        warnings->push_back(cat("IDML export left out the document's ", f.key));
    for (const json::FieldDesc& f : json::record_desc<DocSettings>().fields)
      if (std::find(kIdmlSettingsLeftOut.begin(), kIdmlSettingsLeftOut.end(), f.key) !=
              kIdmlSettingsLeftOut.end() &&
          !f.ops->is_default(&context.doc->settings))
        warnings->push_back(cat("IDML export left out the document's ", f.key, " setting"));
    name_uncarried_style_fields(*context.doc, *warnings);
    context.left_out(StoryKind::Bookmark, bookmark_count(context.doc->bookmarks));
    for (const auto& [id, story] : context.doc->stories)
      context.left_out(StoryKind::TrackedChange, tracked_changes(*story));
    for (const auto* list : {&context.doc->parents, &context.doc->spreads})
      for (const Shared<Spread>& spread : *list)
        context.left_out(StoryKind::Button, button_items(spread->items));
    for (const StoryKindRow& row : kIdmlStoryKinds)
      if (row.out == KindOut::Named)
        left_out(context.unwrittenKinds[static_cast<std::size_t>(row.kind)], row.what);
    left_out(unwritten_text_variables(*context.doc), "text variable(s) with no name or a name taken");
    if (context.doc->textVariables.empty())
      warnings->push_back("IDML export wrote no text variables: the package opens with the default ones");
    if (context.unlistedLinkKinds > 0)
      warnings->push_back(cat("IDML export wrote the kind of ", context.unlistedLinkKinds,
                              " placed file(s) whose bytes the package does not hold as PNG"));
    if (context.turnedNotes > 0)
      warnings->push_back(cat("IDML export left out the direction and orientation of ", context.turnedNotes,
                              " footnote(s)' text"));
    if (context.carriageReturns > 0)
      warnings->push_back(
          cat("IDML export wrote ", context.carriageReturns, " carriage return(s) as paragraph breaks"));
    // A linked copy's link names its parent by an id the open gives anew,
    // and the parent's revision, which the open starts again.
    std::size_t linked = 0;
    for (const auto& [id, story] : context.doc->stories) linked += story->link ? 1 : 0;
    if (linked > 0)
      warnings->push_back(cat("IDML export left out the link setting of ", linked, " story(ies)"));
    if (context.coveredCells > 0)
      warnings->push_back(cat("IDML export left out the settings of ", context.coveredCells,
                              " cell(s) covered by a merged cell"));
    if (context.unheldSwatchRefs > 0)
      warnings->push_back(cat("IDML export wrote ", context.unheldSwatchRefs,
                              " colour(s) by a swatch name the document does not hold as [None]"));
    if (context.replacedCharacters > 0)
      warnings->push_back(cat("IDML export wrote U+FFFD for ", context.replacedCharacters,
                              " character(s) XML cannot carry (control characters, U+FFFE, U+FFFF)"));
  }
  // A paragraph past the bound every reader keeps, as the parts hold it,
  // makes a package that does not open again: it is not written.
  if (const std::optional<std::string>& fault = context.written.fault())
    return Err(Error{cat("the IDML package was not written: ", *fault)});
  // A part the reader would refuse makes a package that does not open
  // again: it is not written. The writer escapes and mends text and values
  // and judges the rest as it writes; the parts are read back when it met
  // something it could not vouch for.
  // Every Self names one element of the package: a reader would take a
  // repeat for the first, and two records would open as one.
  if (!context.repeatedSelf.empty())
    return Err(Error{cat("the IDML package was not written: it would give two elements the id ",
                         utf8::sanitize(context.repeatedSelf))});
  if (context.unvouchedPart)
    for (const auto& [path, bytes] : parts)
      if (auto bad = check_idml_part(path, bytes); !bad) return Err(std::move(bad).error());
  zip::Writer writer;
  if (auto r = writer.add("mimetype", kIdmlMimetype, zip::Method::Store); !r) return Err(r.error());
  for (const auto& [path, bytes] : parts)
    if (auto r = writer.add(path, bytes, zip::Method::Deflate, 6); !r) return Err(r.error());
  return writer.finish();
}

}  // namespace pm
