#include "engine/outside_args.h"

#include <algorithm>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "doc/document.h"

namespace pm {

namespace {

using OT = OwnText;
using RN = RecordName;

// The arguments that keep their marks. A row for a member the registry's
// description does not name fails its test.
constexpr OwnTextArgument kOwnTextArguments[] = {
    {"file.open", "path", OT::Path},
    {"file.openBytes", "name", OT::Path},
    {"file.openBytes", "base64", OT::Bytes},
    {"file.save", "path", OT::Path},
    {"file.saveAs", "path", OT::Path},
    {"file.saveACopy", "path", OT::Path},
    {"file.recovery.list", "dir", OT::Path},
    {"file.recovery.save", "dir", OT::Path},
    {"file.recovery.open", "dir", OT::Path},
    {"snippet.export", "path", OT::Path},
    {"place.styles", "path", OT::Path},
    {"place.styles", "base64", OT::Bytes},
    {"place.styles", "name", OT::Path},
    {"snippet.place", "path", OT::Path},
    {"snippet.place", "base64", OT::Bytes},
    {"place.load", "path", OT::Path},
    {"place.load", "base64", OT::Bytes},
    {"place.load", "name", OT::Path},
    {"file.place", "path", OT::Path},
    {"file.place", "base64", OT::Bytes},
    {"file.place", "name", OT::Path},
    {"file.exportIdml", "path", OT::Path},
    {"file.openIdml", "path", OT::Path},
    {"file.openIdml", "base64", OT::Bytes},
    {"file.openIdml", "name", OT::Path},
    {"file.exportPdf", "path", OT::Path},
    {"file.exportEpub", "path", OT::Path},
    {"file.exportEpub", "cover", OT::Path},
    {"file.exportFixedEpub", "path", OT::Path},
    {"file.printBooklet", "path", OT::Path},
    {"file.exportHtml", "path", OT::Path},
    {"file.exportText", "path", OT::Path},
    {"book.new", "path", OT::Path},
    {"book.open", "path", OT::Path},
    {"book.add", "path", OT::Path},
    {"book.exportPdf", "path", OT::Path},
    {"color.loadProfile", "path", OT::Path},
    {"library.new", "path", OT::Path},
    {"library.open", "path", OT::Path},
    {"library.open", "json", OT::Bytes},
    {"media.options", "poster.path", OT::Path},
    {"media.options", "poster.base64", OT::Bytes},
    {"media.options", "poster.name", OT::Path},
    {"file.exportXml", "path", OT::Path},
    {"xml.loadDtd", "path", OT::Path},
    {"xml.loadDtd", "text", OT::Bytes},
    {"file.importXml", "path", OT::Path},
    {"file.importXml", "text", OT::Bytes},
    {"script.run", "text", OT::Commands},
    {"file.package", "dir", OT::Path},
    {"links.copyTo", "dir", OT::Path},
    {"file.print", "printer", OT::Find},
    {"text.insert", "text", OT::Typed},
    {"story.setText", "text", OT::StoryText},
    {"story.replaceRange", "text", OT::StoryText},
    {"swatch.load", "path", OT::Path},
    {"swatch.load", "base64", OT::Bytes},
    {"swatch.save", "path", OT::Path},
    {"table.placeGraphic", "path", OT::Path},
    {"table.placeGraphic", "base64", OT::Bytes},
    {"table.placeGraphic", "name", OT::Path},
    {"find.find", "find", OT::Find},
    {"find.change", "find", OT::Find},
    {"find.next", "find", OT::Find},
    {"links.relink", "path", OT::Path},
    {"links.relinkFolder", "dir", OT::Path},
    {"links.relinkFolder", "extension", OT::Path},
    {"data.source.select", "path", OT::Path},
    {"data.source.select", "bytes", OT::Bytes},
    {"data.source.select", "base64", OT::Bytes},
    {"data.source.select", "name", OT::Path},
    {"data.fields", "path", OT::Path},
    {"data.fields", "bytes", OT::Bytes},
    {"data.fields", "name", OT::Path},
    {"data.merge", "path", OT::Path},
    {"data.merge", "bytes", OT::Bytes},
    {"data.merge", "name", OT::Path},
    {"kestrova.importImages", "paths", OT::Path},
    {"kestrova.importImages", "folder", OT::Path},
    {"kestrova.importImages", "textColor", OT::Record, RN::Swatch},
    {"kestrova.printerTemplate", "path", OT::Path},
    {"file.exportFolded", "path", OT::Path},
    {"kestrova.foldedTest", "path", OT::Path},
    // The arguments that name a record the document holds.
    {"endnote.options", "headingStyle", OT::MayName, RN::ParagraphStyle},
    {"endnote.options", "paraStyle", OT::MayName, RN::ParagraphStyle},
    {"object.fill", "swatch", OT::MayName, RN::Swatch},
    {"object.stroke", "swatch", OT::MayName, RN::Swatch},
    {"object.stroke", "gapSwatch", OT::MayName, RN::Swatch},
    {"object.dropShadow", "color", OT::MayName, RN::Swatch},
    {"article.add", "name", OT::Record, RN::Article},
    {"article.remove", "name", OT::Record, RN::Article},
    {"article.options", "name", OT::Record, RN::Article},
    {"article.delete", "name", OT::Record, RN::Article},
    {"object.caption", "style", OT::MayName, RN::ParagraphStyle},
    {"condition.options", "name", OT::Record, RN::Condition},
    {"condition.delete", "name", OT::Record, RN::Condition},
    {"condition.apply", "name", OT::Record, RN::Condition},
    {"list.define", "name", OT::MayName, RN::NumberedList},
    {"list.delete", "name", OT::MayName, RN::NumberedList},
    {"xml.deleteTag", "name", OT::MayName, RN::XmlTag},
    {"xml.tagText", "tag", OT::MayName, RN::XmlTag},
    {"xml.tag", "tag", OT::MayName, RN::XmlTag},
    {"xml.mapStyle", "style", OT::MayName, RN::ParagraphStyle},
    {"xml.mapStyle", "tag", OT::MayName, RN::XmlTag},
    {"strokeStyle.delete", "name", OT::Record, RN::StrokeStyle},
    {"object.qrCode", "color", OT::MayName, RN::Swatch},
    {"type.char", "attrs.fill", OT::MayName, RN::Swatch},
    {"style.compositeFont.set", "name", OT::MayName, RN::CompositeFont},
    {"style.exportTag", "style", OT::MayName, RN::ParagraphStyle},
    {"style.exportTag", "style", OT::MayName, RN::CharacterStyle},
    {"style.paragraph.apply", "name", OT::Record, RN::ParagraphStyle},
    {"style.character.apply", "name", OT::Record, RN::CharacterStyle},
    {"style.paragraph.create", "basedOn", OT::MayName, RN::ParagraphStyle},
    {"style.paragraph.create", "nextStyle", OT::MayName, RN::ParagraphStyle},
    {"style.paragraph.edit", "name", OT::MayName, RN::ParagraphStyle},
    {"style.paragraph.edit", "basedOn", OT::MayName, RN::ParagraphStyle},
    {"style.paragraph.delete", "name", OT::MayName, RN::ParagraphStyle},
    {"style.paragraph.delete", "replaceWith", OT::MayName, RN::ParagraphStyle},
    {"style.character.create", "basedOn", OT::MayName, RN::CharacterStyle},
    {"style.character.edit", "name", OT::MayName, RN::CharacterStyle},
    {"style.object.apply", "name", OT::Record, RN::ObjectStyle},
    {"style.object.create", "fill", OT::MayName, RN::Swatch},
    {"style.object.create", "paragraphStyle", OT::MayName, RN::ParagraphStyle},
    {"style.group", "names", OT::MayName, RN::ParagraphStyle},
    {"style.group", "names", OT::MayName, RN::CharacterStyle},
    {"swatch.addToSwatches", "swatch", OT::Record, RN::Swatch},
    {"swatch.delete", "name", OT::MayName, RN::Swatch},
    {"ink.options", "ink", OT::MayName, RN::Swatch},
    {"ink.options", "alias", OT::MayName, RN::Swatch},
    {"swatch.newColorGroup", "swatches", OT::MayName, RN::Swatch},
    {"swatch.moveToGroup", "swatches", OT::MayName, RN::Swatch},
    {"swatch.moveToGroup", "group", OT::Record, RN::ColorGroup},
    {"swatch.ungroupColorGroup", "name", OT::Record, RN::ColorGroup},
    {"swatch.renameColorGroup", "name", OT::Record, RN::ColorGroup},
    {"style.cell.create", "fill", OT::MayName, RN::Swatch},
    {"style.cell.create", "stroke.color", OT::MayName, RN::Swatch},
    {"style.cell.create", "paragraphStyle", OT::MayName, RN::ParagraphStyle},
    {"style.cell.apply", "name", OT::Record, RN::CellStyle},
    {"style.cell.edit", "name", OT::Record, RN::CellStyle},
    {"style.table.create", "header", OT::MayName, RN::CellStyle},
    {"style.table.create", "body", OT::MayName, RN::CellStyle},
    {"style.table.create", "footer", OT::MayName, RN::CellStyle},
    {"style.table.create", "leftColumn", OT::MayName, RN::CellStyle},
    {"style.table.create", "rightColumn", OT::MayName, RN::CellStyle},
    {"style.table.create", "border.color", OT::MayName, RN::Swatch},
    {"style.table.create", "altRows.firstColor", OT::MayName, RN::Swatch},
    {"style.table.create", "altRows.nextColor", OT::MayName, RN::Swatch},
    {"style.table.apply", "name", OT::Record, RN::TableStyle},
    {"style.table.edit", "name", OT::Record, RN::TableStyle},
    {"table.setCell", "fill", OT::MayName, RN::Swatch},
    {"table.setCell", "stroke.color", OT::MayName, RN::Swatch},
    {"table.options", "border.color", OT::MayName, RN::Swatch},
    {"table.options", "altRows.firstColor", OT::MayName, RN::Swatch},
    {"table.options", "altRows.nextColor", OT::MayName, RN::Swatch},
    {"layout.pages.insert", "parent", OT::MayName, RN::Parent},
    {"layout.pages.applyParent", "parent", OT::MayName, RN::Parent},
    {"find.objects", "fill", OT::MayName, RN::Swatch},
    {"find.objects", "stroke", OT::MayName, RN::Swatch},
    {"find.objects", "layer", OT::MayName, RN::Layer},
    {"find.changeObjects", "change.fill", OT::MayName, RN::Swatch},
    {"find.changeObjects", "change.stroke", OT::MayName, RN::Swatch},
    {"variables.define", "name", OT::MayName, RN::TextVariable},
    {"variables.define", "style", OT::MayName, RN::ParagraphStyle},
    {"variables.define", "style", OT::MayName, RN::CharacterStyle},
    {"variables.delete", "name", OT::MayName, RN::TextVariable},
    {"variables.insert", "name", OT::MayName, RN::TextVariable},
    {"toc.generate", "entries.style", OT::MayName, RN::ParagraphStyle},
    {"toc.generate", "styles", OT::MayName, RN::ParagraphStyle},
    {"toc.entries", "entries", OT::MayName, RN::ParagraphStyle},
    {"toc.entries", "styles", OT::MayName, RN::ParagraphStyle},
    {"footnote.options", "refCharStyle", OT::MayName, RN::CharacterStyle},
    {"footnote.options", "paraStyle", OT::MayName, RN::ParagraphStyle},
    {"footnote.options", "rule.color", OT::MayName, RN::Swatch},
    {"xref.insert", "format", OT::Record, RN::XrefFormat},
    {"xref.defineFormat", "name", OT::MayName, RN::XrefFormat},
    {"xref.setFormat", "format", OT::Record, RN::XrefFormat},
    {"kestrova.applyBleed", "template.path", OT::Path},
    {"kestrova.applyBleed", "background", OT::MayName, RN::Swatch},
};

// The rows the member at `path` (steps joined by dots) lies under, and
// whether a row lies deeper below it.
std::vector<const OwnTextArgument*> rows_over(std::span<const OwnTextArgument> rows, std::string_view path) {
  std::vector<const OwnTextArgument*> out;
  for (const OwnTextArgument& row : rows)
    if (path.starts_with(row.path) && (path.size() == row.path.size() || path[row.path.size()] == '.'))
      out.push_back(&row);
  return out;
}

bool row_below(std::span<const OwnTextArgument> rows, std::string_view path) {
  for (const OwnTextArgument& row : rows)
    if (row.path.size() > path.size() && row.path.starts_with(path) && row.path[path.size()] == '.')
      return true;
  return false;
}

// A scan of one list, once for each name an argument gives: the length
// first, so that most records cost a compare of two numbers.
template <class List>
bool holds(const List& list, std::string_view name) {
  for (const auto& record : list)
    if (record.name.size() == name.size() && record.name.compare(name) == 0) return true;
  return false;
}

class Door {
 public:
  Door(const Document* doc, std::span<const OwnTextArgument> rows) : doc_(doc), rows_(rows) {}

  // `over`: the rows the value lies under; `track`: whether a row may lie
  // below, so that the path is kept.
  void mend(json::Value& v, const std::vector<const OwnTextArgument*>& over, bool track) {
    switch (v.kind()) {
      case json::Kind::String:
        return mend_string(v.as_string(), over);
      case json::Kind::Array:
        for (json::Value& item : v.as_array()) mend(item, over, track);
        return;
      case json::Kind::Object:
        return mend_object(v.as_object(), over, track);
      default:
        return;
    }
  }

  const OutsideTextMends& mends() const { return mends_; }

 private:
  bool held(const std::vector<const OwnTextArgument*>& over, const std::string& name) const {
    if (!doc_) return false;
    return std::any_of(over.begin(), over.end(), [&](const OwnTextArgument* row) {
      return (row->why == OwnText::Record || row->why == OwnText::MayName) &&
             document_holds_name(*doc_, row->names, name);
    });
  }

  // A record's name is kept while a record holds it as given; otherwise it
  // is mended. A name with nothing to mend reads the same either way, so it
  // goes to the handler unlooked-at: the handler's own look-up answers it,
  // a name no record holds included. Text no row names is mended in one
  // scan, however long.
  void mend_string(std::string& text, const std::vector<const OwnTextArgument*>& over) {
    if (keeps(over)) return void(mends_ += mend_outside_text(text, false));
    if (over.empty()) return void(mends_ += mend_outside_text(text, true));
    if (text.find('\xEE') == std::string::npos && is_valid_utf8(text)) return;
    mends_ += mend_outside_text(text, !held(over, text));
  }

  // Whether text under `over` keeps its marks whatever it says: all but a
  // record's name, which keeps them only while a record holds it.
  static bool keeps(const std::vector<const OwnTextArgument*>& over) {
    return std::any_of(over.begin(), over.end(), [](const OwnTextArgument* row) {
      return row->why != OwnText::Record && row->why != OwnText::MayName;
    });
  }

  void mend_object(json::Object& members, const std::vector<const OwnTextArgument*>& over, bool track) {
    const bool own = keeps(over);
    bool bad_key = false;
    for (auto& [key, member] : members) {
      const std::vector<const OwnTextArgument*>* member_over = &over;
      std::vector<const OwnTextArgument*> found;
      bool member_track = false;
      const std::size_t depth = path_.size();
      if (track) {
        if (!path_.empty()) path_ += '.';
        path_ += key;
        found = rows_over(rows_, path_);
        member_over = &found;
        member_track = found.empty() && row_below(rows_, path_);
      }
      mend(member, *member_over, member_track);
      path_.resize(depth);
      if (is_valid_utf8(key) && (own || key.find('\xEE') == std::string::npos)) continue;
      std::string probe = key;
      const OutsideTextMends found_mends = mend_outside_text(probe, !own);
      bad_key = bad_key || found_mends.marks > 0 || found_mends.invalid > 0;
    }
    if (!bad_key) return;
    // Keys keep the object's order: it is built again.
    std::vector<json::Object::value_type> rebuilt;
    for (auto& [key, member] : members) {
      std::string mended_key = key;
      mends_ += mend_outside_text(mended_key, !own);
      rebuilt.emplace_back(std::move(mended_key), std::move(member));
    }
    members = json::Object::from_members(std::move(rebuilt));
  }

  const Document* doc_;
  std::span<const OwnTextArgument> rows_;
  std::string path_;
  OutsideTextMends mends_;
};

}  // namespace

std::span<const OwnTextArgument> own_text_arguments() { return kOwnTextArguments; }

bool document_holds_name(const Document& doc, RecordName kind, std::string_view name) {
  const Styles& styles = *doc.styles;
  switch (kind) {
    case RecordName::None:
    case RecordName::Count:
      return false;
    case RecordName::Swatch:
      return holds(doc.swatches, name);
    case RecordName::ColorGroup:
      return holds(doc.colorGroups, name);
    case RecordName::ParagraphStyle:
      return holds(styles.paragraph, name);
    case RecordName::CharacterStyle:
      return holds(styles.character, name);
    case RecordName::ObjectStyle:
      return holds(styles.object, name);
    case RecordName::CellStyle:
      return holds(styles.cell, name);
    case RecordName::TableStyle:
      return holds(styles.table, name);
    case RecordName::Condition:
      return holds(doc.conditions, name);
    case RecordName::Layer:
      return holds(doc.layers, name);
    case RecordName::Article:
      return holds(doc.articles, name);
    case RecordName::NumberedList:
      return holds(doc.settings.lists, name);
    case RecordName::XmlTag:
      return holds(doc.xml.tags, name);
    case RecordName::StrokeStyle:
      return holds(doc.strokeStyles, name);
    case RecordName::CompositeFont:
      return holds(styles.compositeFonts, name);
    case RecordName::TextVariable:
      return holds(doc.textVariables, name);
    case RecordName::XrefFormat:
      return holds(doc.xrefFormats, name);
    case RecordName::Parent:
      return std::any_of(doc.parents.begin(), doc.parents.end(), [&](const Shared<Spread>& parent) {
        return parent->parent && parent->parent->prefix == name;
      });
  }
  return false;
}

namespace {

// The command's rows lie together, found by its name at once: a script's
// every step comes through here.
std::span<const OwnTextArgument> rows_of(std::string_view command) {
  static const auto by_command = [] {
    std::unordered_map<std::string_view, std::span<const OwnTextArgument>> out;
    const std::span<const OwnTextArgument> all = kOwnTextArguments;
    for (std::size_t i = 0, n = 1; i < all.size(); i += n, n = 1) {
      while (i + n < all.size() && all[i + n].command == all[i].command) ++n;
      out.emplace(all[i].command, all.subspan(i, n));
    }
    return out;
  }();
  const auto found = by_command.find(command);
  return found == by_command.end() ? std::span<const OwnTextArgument>() : found->second;
}

}  // namespace

OutsideTextMends mend_command_arguments(const Document* doc, std::string_view command, json::Value& args) {
  const std::span<const OwnTextArgument> rows = rows_of(command);
  Door door(doc, rows);
  door.mend(args, {}, !rows.empty());
  return door.mends();
}

}  // namespace pm
