// The document map: document-wide records (languages, conditions, layers,
// sections, cross-reference formats, hyperlinks and their destinations, the
// root colour group) and one reference per part.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "doc/hyperlink.h"
#include "idml/export/idml_export.h"
#include "idml/idml_lists.h"
#include "idml/idml_names.h"

namespace pm {

namespace {

std::string_view dm_bool(bool b) { return b ? "true" : "false"; }

// A text variable's definition: its IDML type and the preference that
// holds its settings, with the texts around its value.
XmlElement dm_text_variable(IdmlExportContext& context, const TextVariable& v) {
  XmlElement e("TextVariable");
  xml_set_attr(e, "Self", context.unique_self("dTextVariablen" + escape_idml_name_part(v.name)));
  xml_set_attr(e, "Name", v.name);
  keep_exact_name(e, v.name, v.name);
  XmlElement pref = std::visit(
      [&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        const auto with = [&](std::string_view type, std::string_view element) {
          xml_set_attr(e, "VariableType", type);
          XmlElement p{std::string(element)};
          xml_set_attr(p, "TextBefore", v.before);
          return p;
        };
        XmlElement p;
        if constexpr (std::is_same_v<K, VarCustom>) {
          p = with("CustomTextType", "CustomTextVariablePreference");
          xml_set_attr(p, "Contents", kind.text);
        } else if constexpr (std::is_same_v<K, VarLastPageNumber>) {
          p = with("LastPageNumberType", "PageNumberVariablePreference");
          xml_set_attr(p, "Format", "Current");
          xml_set_attr(p, "Scope", kind.section ? "SectionScope" : "DocumentScope");
        } else if constexpr (std::is_same_v<K, VarChapterNumber>) {
          p = with("ChapterNumberType", "ChapterNumberVariablePreference");
          xml_set_attr(p, "Format", "Current");
        } else if constexpr (std::is_same_v<K, VarFileName>) {
          p = with("FileNameType", "FileNameVariablePreference");
          xml_set_attr(p, "IncludePath", "false");
          xml_set_attr(p, "IncludeExtension", dm_bool(kind.extension));
        } else if constexpr (std::is_same_v<K, VarRunningHeader>) {
          if (kind.character) {
            p = with("MatchCharacterStyleType", "MatchCharacterStylePreference");
            xml_set_attr(p, "AppliedCharacterStyle",
                         context.style_id("CharacterStyle", kIdmlCharacterStyleNames, kind.style));
          } else {
            p = with("MatchParagraphStyleType", "MatchParagraphStylePreference");
            xml_set_attr(p, "AppliedParagraphStyle",
                         context.style_id("ParagraphStyle", kIdmlParagraphStyleNames, kind.style));
          }
          xml_set_attr(p, "SearchStrategy",
                       kind.use == RunningHeaderUse::LastOnPage ? "LastOnPage" : "FirstOnPage");
          xml_set_attr(p, "ChangeCase", "None");
          xml_set_attr(p, "DeleteEndPunctuation", "false");
        } else {
          p = with(std::is_same_v<K, VarCreationDate>       ? "CreationDateType"
                   : std::is_same_v<K, VarModificationDate> ? "ModificationDateType"
                                                            : "OutputDateType",
                   "DateVariablePreference");
          xml_set_attr(p, "Format", kind.format);
        }
        xml_set_attr(p, "TextAfter", v.after);
        return p;
      },
      v.kind);
  e.children.emplace_back(std::move(pref));
  return e;
}

XmlElement dm_part_ref(std::string_view kind, std::string_view src) {
  XmlElement e("idPkg:" + std::string(kind));
  xml_set_attr(e, "src", src);
  return e;
}

void dm_building_block(XmlElement& format, const std::string& self, std::size_t& counter,
                       std::string_view type, std::string_view text, std::string_view delimiter,
                       bool include) {
  XmlElement b("BuildingBlock");
  xml_set_attr(b, "Self", self + "BuildingBlock" + std::to_string(counter++));
  xml_set_attr(b, "BlockType", type);
  xml_set_attr(b, "AppliedCharacterStyle", "n");
  xml_set_attr(b, "CustomText", text.empty() ? std::string_view("$ID/") : text);
  xml_set_attr(b, "AppliedDelimiter", delimiter.empty() ? std::string_view("$ID/") : delimiter);
  xml_set_attr(b, "IncludeDelimiter", dm_bool(include));
  format.children.emplace_back(std::move(b));
}

// The Self of every page, in document order.
std::vector<std::string> dm_page_selfs(const Document& doc) {
  std::vector<std::string> out;
  for (const auto& spread : doc.spreads)
    for (const Page& page : spread->pages) out.push_back(idml_uid(page.id));
  return out;
}

// One "Hyperlink" element from its source to its destination, as the
// format draws it: invisible, with no highlight.
XmlElement dm_hyperlink(IdmlExportContext& context, std::string_view name, std::string_view source,
                        std::string_view destination, std::uint32_t key) {
  XmlElement e("Hyperlink");
  xml_set_attr(e, "Self", context.fresh_self());
  xml_set_attr(e, "Name", name);
  xml_set_attr(e, "Source", source);
  xml_set_attr(e, "Visible", "false");
  xml_set_attr(e, "Highlight", "None");
  xml_set_attr(e, "Width", "Thin");
  xml_set_attr(e, "BorderStyle", "Solid");
  xml_set_attr(e, "Hidden", "false");
  xml_set_attr_u32(e, "DestinationUniqueKey", key);
  XmlElement dest("Destination");
  xml_set_attr(dest, "type", "object");
  std::vector<XmlNode> props;
  props.emplace_back(xml_push_text(std::move(dest), std::string(destination)));
  attach_properties(e, std::move(props));
  return e;
}

// The document's hyperlinks: a source for each linked page item (those of
// text were written with the stories), one destination a link, and one
// "Hyperlink" a source.
void dm_hyperlinks(IdmlExportContext& context, XmlElement& root) {
  const Document& doc = context.document();
  std::vector<std::pair<std::string, std::size_t>> sources = context.linkSources;
  for (const std::size_t i : context.itemLinks) {
    const auto& item = std::get<HyperlinkSourceItem>(doc.hyperlinks[i].source);
    XmlElement e("HyperlinkPageItemSource");
    const std::string self = context.fresh_self();
    xml_set_attr(e, "Self", self);
    xml_set_attr(e, "Name", cat("Hyperlink source ", sources.size() + 1));
    xml_set_attr(e, "SourcePageItem", idml_uid(item.id));
    xml_set_attr(e, "Hidden", "false");
    root.children.emplace_back(std::move(e));
    sources.emplace_back(self, i);
  }
  const std::vector<std::string> pages = dm_page_selfs(doc);
  std::map<std::size_t, std::pair<std::string, std::uint32_t>> destinations;  // Self and key, by link
  for (const auto& [source, index] : sources) {
    if (destinations.contains(index)) continue;
    const Hyperlink& h = doc.hyperlinks[index];
    const std::uint32_t key = context.fresh_destination_key();
    XmlElement e;
    if (const auto* page = std::get_if<DestPage>(&h.dest)) {
      e = XmlElement("HyperlinkPageDestination");
      xml_set_attr(e, "Self", cat("HyperlinkPageDestination/", context.fresh_self()));
      xml_set_attr(e, "Name", cat("Page ", page->value.index + 1));
      xml_set_attr(e, "DestinationPage", pages[page->value.index]);
      xml_set_attr(e, "ViewSetting", "FitWindow");
      xml_set_attr(e, "ViewPercentage", "100");
    } else {
      std::string buffer;
      const std::string address = *link_address(*outside_address(h.dest, buffer));
      e = XmlElement("HyperlinkURLDestination");
      xml_set_attr(e, "Self", cat("HyperlinkURLDestination/", context.fresh_self()));
      xml_set_attr(e, "Name", address);
      xml_set_attr(e, "DestinationURL", address);
    }
    xml_set_attr(e, "Hidden", "false");
    xml_set_attr_u32(e, "DestinationUniqueKey", key);
    destinations.emplace(index, std::pair{std::string(*find_xml_attribute(e, "Self")), key});
    root.children.emplace_back(std::move(e));
  }
  // Names are unique among a document's hyperlinks.
  std::set<std::string> names;
  for (const auto& [source, index] : sources) {
    const Hyperlink& h = doc.hyperlinks[index];
    std::string name = h.name.empty() ? std::string("Hyperlink") : h.name;
    for (std::size_t n = 2; !names.insert(name).second; ++n)
      name = cat(h.name.empty() ? std::string("Hyperlink") : h.name, " ", n);
    const auto& [destination, key] = destinations.at(index);
    root.children.emplace_back(dm_hyperlink(context, name, source, destination, key));
  }
}

std::string_view dm_trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

void dm_index_topics(IdmlExportContext& context, const std::set<std::vector<std::string>>& topics,
                     const std::vector<std::string>& parent, XmlElement& out) {
  for (const auto& path : topics) {
    if (path.size() != parent.size() + 1 || !std::equal(parent.begin(), parent.end(), path.begin())) continue;
    XmlElement t("Topic");
    xml_set_attr(t, "Self", index_topic_id(path));
    xml_set_attr(t, "SortOrder", "");
    xml_set_attr(t, "Name", path.back());
    keep_exact_name(t, path.back(), path.back());
    for (const auto& [from, type, to] : context.indexCrossRefs) {
      if (from != path) continue;
      XmlElement x("CrossReference");
      xml_set_attr(x, "Self", context.fresh_self());
      xml_set_attr(x, "ReferencedTopic", index_topic_id({to}));
      xml_set_attr(x, "CrossReferenceType", type);
      xml_set_attr(x, "CustomTypeString", "");
      t.children.emplace_back(std::move(x));
    }
    dm_index_topics(context, topics, path, t);
    out.children.emplace_back(std::move(t));
  }
}

}  // namespace

std::string tag_attribute_value(std::string_view tag, std::string_view name) {
  const std::string needle = std::string(name) + "=\"";
  const auto at = tag.find(needle);
  if (at == std::string_view::npos) return {};
  const auto from = at + needle.size();
  const auto to = tag.find('"', from);
  return std::string(tag.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
}

std::string write_designmap(IdmlExportContext& context, const IdmlPartList& parents,
                            const IdmlPartList& spreads, const IdmlPartList& stories) {
  const Document& doc = context.document();
  XmlElement root("Document");
  xml_set_attr(root, "xmlns:idPkg", "http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging");
  xml_set_attr(root, "DOMVersion", "16.0");
  xml_set_attr(root, "Self", "d");
  // The settings no part carries (glyph fallback among them, with which
  // every other package opens off): kept for this program's reader.
  for (const json::FieldDesc& f : json::record_desc<DocSettings>().fields) {
    if (!idml_setting_in_label(f.key)) continue;
    set_idml_label(root, cat(kIdmlSettingKeyPrefix, f.key), json::to_compact(f.ops->to_value(&doc.settings)));
  }
  for (const json::FieldDesc& f : json::record_desc<Document>().fields)
    if (std::find(kIdmlDocumentFieldsInLabel.begin(), kIdmlDocumentFieldsInLabel.end(), f.key) !=
            kIdmlDocumentFieldsInLabel.end() &&
        !f.ops->is_default(&doc))
      set_idml_label(root, cat(kIdmlDocumentKeyPrefix, f.key), json::to_compact(f.ops->to_value(&doc)));
  std::vector<std::string> story_ids;
  story_ids.reserve(doc.stories.size());
  for (const auto& [id, story] : doc.stories) story_ids.push_back(idml_uid(id));
  xml_set_attr(root, "StoryList", idml_reference_list(story_ids));
  xml_set_attr(root, "Name", doc.title + ".indd");
  xml_set_attr(root, "ZeroPoint", "0 0");
  xml_set_attr(root, "ActiveLayer", doc.layers.empty() ? std::string("n") : idml_uid(doc.layers.front().id));

  auto language = [&](std::string_view self, std::string_view name, std::string_view single,
                      std::string_view dbl, std::string_view primary, std::string_view sub,
                      std::string_view id, std::string_view vendor) {
    XmlElement e("Language");
    xml_set_attr(e, "Self", self);
    xml_set_attr(e, "Name", name);
    xml_set_attr(e, "SingleQuotes", single);
    xml_set_attr(e, "DoubleQuotes", dbl);
    xml_set_attr(e, "PrimaryLanguageName", primary);
    xml_set_attr(e, "SublanguageName", sub);
    xml_set_attr(e, "Id", id);
    xml_set_attr(e, "HyphenationVendor", vendor);
    xml_set_attr(e, "SpellingVendor", vendor);
    root.children.emplace_back(std::move(e));
  };
  language("Language/$ID/[No Language]", "$ID/[No Language]", "''", "\"\"", "$ID/[No Language]",
           "$ID/[No Language]", "0", "$ID/");
  language("Language/$ID/English%3a USA", "$ID/English: USA", "\u2018\u2019", "\u201c\u201d", "$ID/English",
           "$ID/USA", "269", "Hunspell");

  // Kinsoku sets in use, styles first, then paragraphs; a later record of a
  // name replaces an earlier one.
  std::map<std::string, Kinsoku> kinsoku;
  auto note_kinsoku = [&](const ParaAttrs& para) {
    if (para.kinsoku && *para.kinsoku && !(*para.kinsoku)->name.empty())
      kinsoku.insert_or_assign((*para.kinsoku)->name, **para.kinsoku);
  };
  for (const ParagraphStyle& style : doc.styles->paragraph) note_kinsoku(style.para);
  for (const auto& [id, story] : doc.stories)
    for (const ParaFormat& format : story->paras) note_kinsoku(format.para);
  for (const auto& [name, k] : kinsoku) {
    XmlElement e("KinsokuTable");
    xml_set_attr(e, "Self", "KinsokuTable/" + escape_idml_name_part(name));
    xml_set_attr(e, "Name", name);
    keep_exact_name(e, name, name, unescape_idml_name(name) == name);
    xml_set_attr(e, "CantBeginLineChars", k.noStart);
    xml_set_attr(e, "CantEndLineChars", k.noEnd);
    xml_set_attr(e, "CantBeSeparatedChars", k.inseparable);
    xml_set_attr(e, "HangingPunctuationChars", k.hanging);
    root.children.emplace_back(std::move(e));
  }
  for (const MojikumiTable& table : doc.styles->mojikumiTables) {
    XmlElement e("MojikumiTable");
    xml_set_attr(e, "Self", "MojikumiTable/" + escape_idml_name_part(table.name));
    xml_set_attr(e, "Name", table.name);
    if (!table.basedOn.empty()) xml_set_attr(e, "BasedOnMojikumiSet", table.basedOn);
    if (!table.overrides.empty()) {
      XmlElement list("OverrideMojikumiAkiList");
      for (const MojikumiAki& aki : table.overrides) {
        XmlElement o("OverrideMojikumiAkiType");
        xml_set_attr(o, "TargetMojikumiClass", std::to_string(aki.targetClass));
        xml_set_attr(o, "SideMojikumiClass", std::to_string(aki.sideClass));
        xml_set_attr(o, "SideIsAfterTarget", dm_bool(aki.after));
        xml_set_attr(o, "Minimum", format_idml_number(aki.minimum));
        xml_set_attr(o, "Desired", format_idml_number(aki.desired));
        xml_set_attr(o, "Maximum", format_idml_number(aki.maximum));
        xml_set_attr(o, "CompressionPriority", std::to_string(aki.priority));
        xml_set_attr(o, "AkiDoesNotFloat", dm_bool(aki.doesNotFloat));
        list.children.emplace_back(std::move(o));
      }
      std::vector<XmlNode> props;
      props.emplace_back(std::move(list));
      attach_properties(e, std::move(props));
    }
    keep_exact_name(e, table.name, table.name, unescape_idml_name(table.name) == table.name);
    root.children.emplace_back(std::move(e));
  }
  root.children.emplace_back(dm_part_ref("Graphic", "Resources/Graphic.xml"));
  root.children.emplace_back(dm_part_ref("Fonts", "Resources/Fonts.xml"));
  root.children.emplace_back(dm_part_ref("Styles", "Resources/Styles.xml"));
  XmlElement numbering("NumberingList");
  xml_set_attr(numbering, "Self", "NumberingList/$ID/[Default]");
  xml_set_attr(numbering, "Name", "$ID/[Default]");
  xml_set_attr(numbering, "ContinueNumbersAcrossStories", "false");
  xml_set_attr(numbering, "ContinueNumbersAcrossDocuments", "false");
  root.children.emplace_back(std::move(numbering));
  root.children.emplace_back(dm_part_ref("Preferences", "Resources/Preferences.xml"));

  for (const Condition& c : doc.conditions) {
    XmlElement e("Condition");
    xml_set_attr(e, "Self", context.record_id("Condition", c.name));
    xml_set_attr(e, "Name", c.name);
    xml_set_attr(
        e, "IndicatorColor",
        std::to_string(c.color[0]) + " " + std::to_string(c.color[1]) + " " + std::to_string(c.color[2]));
    xml_set_attr(e, "IndicatorMethod", "UseUnderline");
    xml_set_attr(e, "UnderlineIndicatorAppearance", "Solid");
    xml_set_attr(e, "Visible", dm_bool(c.visible));
    keep_exact_name(e, c.name, c.name);
    root.children.emplace_back(std::move(e));
  }
  for (const auto& [name, type] :
       {std::pair<std::string_view, std::string_view>{"XRefChapterNumber", "XrefChapterNumberType"},
        {"XRefPageNumber", "XrefPageNumberType"}}) {
    const std::string variable = "<?AID 001b?>TV " + std::string(name);
    XmlElement e("TextVariable");
    xml_set_attr(e, "Self", "dTextVariablen" + variable);
    xml_set_attr(e, "Name", variable);
    xml_set_attr(e, "VariableType", type);
    root.children.emplace_back(std::move(e));
  }
  for (const TextVariable& v : doc.textVariables) root.children.emplace_back(dm_text_variable(context, v));
  for (const Layer& layer : doc.layers) {
    XmlElement e("Layer");
    xml_set_attr(e, "Self", idml_uid(layer.id));
    xml_set_attr(e, "Name", layer.name);
    xml_set_attr(e, "Visible", dm_bool(layer.visible));
    xml_set_attr(e, "Locked", dm_bool(layer.locked));
    xml_set_attr(e, "IgnoreWrap", dm_bool(layer.suppressWrapWhenHidden));
    xml_set_attr(e, "ShowGuides", dm_bool(layer.showGuides));
    xml_set_attr(e, "LockGuides", "false");
    xml_set_attr(e, "UI", "true");
    xml_set_attr(e, "Expendable", "true");
    xml_set_attr(e, "Printable", dm_bool(layer.printable));
    XmlElement color("LayerColor");
    if (auto word = ui_color_to_idml(layer.color)) {
      xml_set_attr(color, "type", "enumeration");
      color = xml_push_text(std::move(color), *word);
    } else {
      xml_set_attr(color, "type", "list");
      for (std::uint8_t v : layer.color) {
        XmlElement li("ListItem");
        xml_set_attr(li, "type", "double");
        color.children.emplace_back(xml_push_text(std::move(li), format_idml_number(v)));
      }
    }
    std::vector<XmlNode> props;
    props.emplace_back(std::move(color));
    attach_properties(e, std::move(props));
    keep_exact_name(e, layer.name, layer.name);
    root.children.emplace_back(std::move(e));
  }
  for (const auto& part : parents) root.children.emplace_back(dm_part_ref("MasterSpread", part.first));
  for (const auto& part : spreads) root.children.emplace_back(dm_part_ref("Spread", part.first));

  std::vector<Section> sections = doc.sections;
  std::stable_sort(sections.begin(), sections.end(),
                   [](const Section& a, const Section& b) { return a.start < b.start; });
  if (sections.empty() || sections.front().start != 0) {
    Section first;
    first.startNumber = 1;
    sections.insert(sections.begin(), first);
  }
  std::vector<const Page*> pages;
  for (const auto& spread : doc.spreads)
    for (const Page& p : spread->pages) pages.push_back(&p);
  static constexpr std::array<std::string_view, 7> kStyles{
      "Arabic", "UpperRoman", "LowerRoman", "UpperLetters", "LowerLetters", "SingleLeadingZeros", "Symbols"};
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const Section& s = sections[i];
    if (s.start >= pages.size()) continue;
    std::size_t end = pages.size();
    if (i + 1 < sections.size()) end = std::min(end, sections[i + 1].start);
    XmlElement e("Section");
    xml_set_attr(e, "Self", context.fresh_self());
    xml_set_attr_u64(e, "Length", std::max<std::size_t>(1, end > s.start ? end - s.start : 0));
    xml_set_attr(e, "Name", s.prefix);
    xml_set_attr(e, "ContinueNumbering", dm_bool(!s.startNumber));
    xml_set_attr(e, "IncludeSectionPrefix", dm_bool(s.includePrefix));
    if (s.startNumber) xml_set_attr_u32(e, "PageNumberStart", *s.startNumber);
    xml_set_attr(e, "Marker", s.marker);
    xml_set_attr(e, "PageStart", idml_uid(pages[s.start]->id));
    xml_set_attr(e, "SectionPrefix", s.prefix);
    std::vector<XmlNode> props;
    props.emplace_back(
        enumeration_property("PageNumberStyle", kStyles[static_cast<std::size_t>(s.style) % 7]));
    attach_properties(e, std::move(props));
    root.children.emplace_back(std::move(e));
  }

  if (!context.indexTopics.empty() || !context.indexCrossRefs.empty()) {
    std::set<std::vector<std::string>> topics = context.indexTopics;
    for (const auto& ref : context.indexCrossRefs) topics.insert({std::get<2>(ref)});
    XmlElement index("Index");
    xml_set_attr(index, "Self", "ix");
    dm_index_topics(context, topics, {}, index);
    root.children.emplace_back(std::move(index));
  }

  for (std::size_t f = 0; f < doc.xrefFormats.size(); ++f) {
    const XrefFormat& format = doc.xrefFormats[f];
    const std::string self = "CrossReferenceFormat/f" + std::to_string(f);
    XmlElement e("CrossReferenceFormat");
    xml_set_attr(e, "Self", self);
    xml_set_attr(e, "Name", format.name);
    xml_set_attr(e, "AppliedCharacterStyle", "n");
    keep_exact_name(e, format.name, format.name);
    std::size_t counter = 0;
    std::string_view rest = format.definition;
    auto custom = [&](std::string_view t) {
      dm_building_block(e, self, counter, "CustomStringBuildingBlock", t, "", false);
    };
    while (!rest.empty()) {
      const auto lt = rest.find('<');
      if (lt == std::string_view::npos) {
        custom(rest);
        break;
      }
      if (lt > 0) custom(rest.substr(0, lt));
      const auto gt = rest.find('>', lt);
      if (gt == std::string_view::npos) {
        custom(rest.substr(lt));
        break;
      }
      std::string_view tag = dm_trim(rest.substr(lt + 1, gt - lt - 1));
      while (!tag.empty() && tag.back() == '/') tag.remove_suffix(1);
      tag = dm_trim(tag);
      const std::string_view tag_name = tag.substr(0, tag.find_first_of(" \t\n\r"));
      static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kBlocks{{
          {"paraNum", "ParagraphNumberBuildingBlock"},
          {"pageNum", "PageNumberBuildingBlock"},
          {"chapNum", "ChapterNumberBuildingBlock"},
          {"fullPara", "FullParagraphBuildingBlock"},
          {"paraText", "ParagraphTextBuildingBlock"},
          {"fileName", "FileNameBuildingBlock"},
          {"txtAnchrName", "BookmarkNameBuildingBlock"},
      }};
      auto block =
          std::find_if(kBlocks.begin(), kBlocks.end(), [&](const auto& b) { return b.first == tag_name; });
      if (block != kBlocks.end())
        dm_building_block(e, self, counter, block->second, "", "", false);
      else if (tag_name == "partialPara")
        dm_building_block(e, self, counter, "PartialParagraphBuildingBlock", "",
                          tag_attribute_value(tag, "delim"),
                          tag_attribute_value(tag, "includeDelim") == "true");
      else
        custom(rest.substr(lt, gt - lt + 1));
      rest = rest.substr(gt + 1);
    }
    root.children.emplace_back(std::move(e));
  }
  for (const auto& part : stories) root.children.emplace_back(dm_part_ref("Story", part.first));
  for (const auto& [source, target] : context.xrefSources) {
    root.children.emplace_back(dm_hyperlink(context, "Cross-Reference", source,
                                            "HyperlinkTextDestination/a" + std::to_string(target),
                                            context.destination_key(target)));
  }
  dm_hyperlinks(context, root);

  XmlElement group("ColorGroup");
  xml_set_attr(group, "Self", "ColorGroup/[Root Color Group]");
  xml_set_attr(group, "Name", "[Root Color Group]");
  xml_set_attr(group, "IsRootColorGroup", "true");
  const std::uint64_t c = context.fresh_id();
  std::unordered_set<std::string> seen;
  for (const Swatch& s : doc.swatches) {
    const std::string id = idml_swatch_id(context, s.name);
    if (!seen.insert(id).second) continue;
    char buf[48];
    std::snprintf(buf, sizeof buf, "u%llxColorGroupSwatch%zx", static_cast<unsigned long long>(c),
                  group.children.size());
    XmlElement m("ColorGroupSwatch");
    xml_set_attr(m, "Self", buf);
    xml_set_attr(m, "SwatchItemRef", id);
    group.children.emplace_back(std::move(m));
  }
  root.children.emplace_back(std::move(group));

  std::string out(kXmlDeclarationLine);
  out +=
      "<?aid style=\"50\" type=\"document\" readerVersion=\"6.0\" featureSet=\"257\" product=\"16.0(1)\" "
      "?>\n";
  note_written_selfs(context, root);
  if (!write_xml_dom(root, out, 0, &context.replacedCharacters)) context.unvouchedPart = true;
  return out;
}

}  // namespace pm
