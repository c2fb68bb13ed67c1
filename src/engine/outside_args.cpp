#include "engine/outside_args.h"

#include <utility>
#include <vector>

#include "base/utf8.h"

namespace pm {

namespace {

// Typed text, pasted text, notes' and captions' text mend their own (their
// handlers count as they go): these are the rest.
constexpr OutsideTextArgument kOutsideTextArguments[] = {
    {"endnote.options", "prefix"},
    {"endnote.options", "suffix"},
    {"endnote.options", "heading"},
    {"endnote.options", "separator"},
    {"note.new", "text"},
    {"note.edit", "text"},
    {"type.ruby", "text"},
    {"variables.define", "text"},
    {"toc.generate", "title"},
    {"index.addReference", "topics[]"},
    {"index.addReference", "topic"},
    {"index.generate", "title"},
    {"spelling.change", "to"},
    {"data.placeholder.add", "field"},
    {"kestrova.updateImageReferences", "text"},
    {"kestrova.insertToc", "title"},
};

// Invalid UTF-8 in every string of `v`, keys included.
std::size_t mend_all_strings(json::Value& v) {
  std::size_t mended = 0;
  switch (v.kind()) {
    case json::Kind::String:
      return mend_invalid_utf8(v.as_string());
    case json::Kind::Array:
      for (json::Value& item : v.as_array()) mended += mend_all_strings(item);
      return mended;
    case json::Kind::Object: {
      json::Object& members = v.as_object();
      bool bad_key = false;
      for (auto& [key, member] : members) {
        mended += mend_all_strings(member);
        bad_key = bad_key || !utf8::is_valid(key);
      }
      if (bad_key) {
        // Keys keep the object's order: it is built again.
        std::vector<json::Object::value_type> rebuilt;
        for (auto& [key, member] : members) {
          std::string mended_key = key;
          mended += mend_invalid_utf8(mended_key);
          rebuilt.emplace_back(std::move(mended_key), std::move(member));
        }
        members = json::Object::from_members(std::move(rebuilt));
      }
      return mended;
    }
    default:
      return 0;
  }
}

// The marks in the strings `path` names under `v`.
std::size_t replace_marks_at(json::Value& v, std::string_view path) {
  if (path.empty()) {
    if (v.is_string()) return replace_reserved_marks(v.as_string());
    return 0;
  }
  const std::size_t dot = path.find('.');
  std::string_view step = path.substr(0, dot);
  const std::string_view rest = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  const bool each = step.ends_with("[]");
  if (each) step.remove_suffix(2);
  if (!v.is_object()) return 0;
  json::Object& members = v.as_object();
  const auto found = members.find(step);
  if (found == members.end()) return 0;
  if (!each) return replace_marks_at(found->second, rest);
  if (!found->second.is_array()) return 0;
  std::size_t replaced = 0;
  for (json::Value& item : found->second.as_array()) replaced += replace_marks_at(item, rest);
  return replaced;
}

}  // namespace

std::span<const OutsideTextArgument> outside_text_arguments() { return kOutsideTextArguments; }

OutsideTextMends mend_command_arguments(std::string_view command, json::Value& args) {
  OutsideTextMends mends;
  mends.invalid = mend_all_strings(args);
  for (const OutsideTextArgument& argument : kOutsideTextArguments)
    if (argument.command == command) mends.marks += replace_marks_at(args, argument.path);
  return mends;
}

}  // namespace pm
