#pragma once
// The error of document-model edits and the issuing of ids from the
// document's counter.

#include <cstdint>
#include <string>

#include "base/id.h"
#include "base/result.h"

namespace pm {

struct Document;

// A failed document-model operation: a missing item, story, page or layer,
// or a message of its own.
struct DocError {
  enum class Kind : std::uint8_t { NoSuchItem, NoSuchStory, NoSuchPage, NoSuchLayer, Message };
  Kind kind = Kind::Message;
  std::uint64_t value = 0;  // the id or page index of the lookups
  std::string message;      // the text of Kind::Message

  static DocError no_such_item(Id id) { return {Kind::NoSuchItem, id, {}}; }
  static DocError no_such_story(Id id) { return {Kind::NoSuchStory, id, {}}; }
  static DocError no_such_page(std::uint64_t n) { return {Kind::NoSuchPage, n, {}}; }
  static DocError no_such_layer(Id id) { return {Kind::NoSuchLayer, id, {}}; }
  static DocError msg(std::string text) { return {Kind::Message, 0, std::move(text)}; }

  friend bool operator==(const DocError&, const DocError&) = default;
};

template <class T>
using DocResult = Result<T, DocError>;

// "no such item {id}", "no such story {id}", "no such page {n}", "no such
// layer {id}", or the error's own message.
std::string fmt_doc_error(const DocError& error);

// Ids stay below 2^53 so that they survive a trip through a JSON double.
inline constexpr Id kIdLimit = Id{1} << 53;

// True when `count` more ids can be issued below the limit.
bool ids_available(const Document& doc, std::uint64_t count);
// Fails, changing nothing, when fewer than `count` ids are left.
DocResult<void> require_ids(const Document& doc, std::uint64_t count);
// nextId + 1, which nextId then holds. The caller has checked
// ids_available; issuing past the limit is a bug.
Id issue_id(Document& doc);

}  // namespace pm
