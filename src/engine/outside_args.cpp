#include "engine/outside_args.h"

#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pm {

namespace {

using OT = OwnText;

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
    {"kestrova.printerTemplate", "path", OT::Path},
    {"file.exportFolded", "path", OT::Path},
    {"kestrova.foldedTest", "path", OT::Path},
};

// Whether the member at `path` (steps joined by dots) lies under a row, and
// whether a row lies deeper below it.
bool under_row(std::span<const OwnTextArgument> rows, std::string_view path) {
  for (const OwnTextArgument& row : rows)
    if (path.starts_with(row.path) && (path.size() == row.path.size() || path[row.path.size()] == '.'))
      return true;
  return false;
}

bool row_below(std::span<const OwnTextArgument> rows, std::string_view path) {
  for (const OwnTextArgument& row : rows)
    if (row.path.size() > path.size() && row.path.starts_with(path) && row.path[path.size()] == '.')
      return true;
  return false;
}

class Door {
 public:
  explicit Door(std::span<const OwnTextArgument> rows) : rows_(rows) {}

  // `track`: whether a row may lie below, so that the path is kept.
  void mend(json::Value& v, bool own, bool track) {
    switch (v.kind()) {
      case json::Kind::String:
        mends_ += mend_outside_text(v.as_string(), !own);
        return;
      case json::Kind::Array:
        for (json::Value& item : v.as_array()) mend(item, own, track);
        return;
      case json::Kind::Object:
        return mend_object(v.as_object(), own, track);
      default:
        return;
    }
  }

  const OutsideTextMends& mends() const { return mends_; }

 private:
  void mend_object(json::Object& members, bool own, bool track) {
    bool bad_key = false;
    for (auto& [key, member] : members) {
      bool member_own = own, member_track = false;
      const std::size_t depth = path_.size();
      if (track) {
        if (!path_.empty()) path_ += '.';
        path_ += key;
        member_own = under_row(rows_, path_);
        member_track = !member_own && row_below(rows_, path_);
      }
      mend(member, member_own, member_track);
      path_.resize(depth);
      if (is_valid_utf8(key) && (own || key.find('\xEE') == std::string::npos)) continue;
      std::string probe = key;
      const OutsideTextMends found = mend_outside_text(probe, !own);
      bad_key = bad_key || found.marks > 0 || found.invalid > 0;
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

  std::span<const OwnTextArgument> rows_;
  std::string path_;
  OutsideTextMends mends_;
};

}  // namespace

std::span<const OwnTextArgument> own_text_arguments() { return kOwnTextArguments; }

OutsideTextMends mend_command_arguments(std::string_view command, json::Value& args) {
  // The command's rows lie together, found by its name at once: a script's
  // every step comes through here.
  static const auto rows_of = [] {
    std::unordered_map<std::string_view, std::span<const OwnTextArgument>> out;
    const std::span<const OwnTextArgument> all = kOwnTextArguments;
    for (std::size_t i = 0, n = 1; i < all.size(); i += n, n = 1) {
      while (i + n < all.size() && all[i + n].command == all[i].command) ++n;
      out.emplace(all[i].command, all.subspan(i, n));
    }
    return out;
  }();
  const auto found = rows_of.find(command);
  const std::span<const OwnTextArgument> rows =
      found == rows_of.end() ? std::span<const OwnTextArgument>() : found->second;
  Door door(rows);
  door.mend(args, false, !rows.empty());
  return door.mends();
}

}  // namespace pm
