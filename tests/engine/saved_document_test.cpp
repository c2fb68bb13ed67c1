// What is saved opens the same: a document whose records hold values away
// from their defaults comes back field by field through the reader of the
// parser's tape (the archive), the value tree (the bare document text) and a
// crash-recovery entry, and saves again to the same document text.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "doc/document.h"
#include "doc/document_fields.inc"  // the fill below walks the document record
#include "doc/edit/validate.h"
#include "doc/story_marks.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/recovery.h"
#include "format/project.h"
#include "format/project_fixtures.h"

namespace pm {
namespace {

namespace fs = std::filesystem;
using json::Value;

// The path of the first place where two values differ; empty when equal.
std::string first_difference(const Value& a, const Value& b, const std::string& path = "") {
  if (a.is_object() && b.is_object()) {
    for (const auto& [key, va] : a.as_object()) {
      const Value* vb = b.find(key);
      if (!vb) return cat(path, "/", key, " (lost)");
      if (std::string d = first_difference(va, *vb, cat(path, "/", key)); !d.empty()) return d;
    }
    for (const auto& [key, vb] : b.as_object())
      if (!a.find(key)) return cat(path, "/", key, " (added)");
    return "";
  }
  if (a.is_array() && b.is_array()) {
    if (a.as_array().size() != b.as_array().size()) return cat(path, " (length)");
    for (std::size_t i = 0; i < a.as_array().size(); ++i)
      if (std::string d = first_difference(a.as_array()[i], b.as_array()[i], cat(path, "/", i)); !d.empty())
        return d;
    return "";
  }
  return a == b ? "" : cat(path, ": ", json::to_compact(a), " became ", json::to_compact(b));
}

// Fills what a record leaves unset: each optional member gets a value and
// each empty list one element, down through the records they hold, so that
// the mover below has something to move. `skip` names top-level keys left
// alone; lists nest `depth` deep at most.
struct Unset {
  Unset& alias(std::string_view) { return *this; }
  template <class W>
  Unset& when(W&&) {
    return *this;
  }
  template <class C>
  Unset& with() {
    return *this;
  }
  Unset& as_usize() { return *this; }
};

template <class T>
void fill(T& x, int depth);

template <class R>
struct Filler {
  R* rec;
  int depth;
  const std::vector<std::string>* skip;
  template <class M, class... Rules>
  Unset operator()(std::string_view key, M R::*mp, Rules&&...) {
    if (!skip || std::find(skip->begin(), skip->end(), key) == skip->end()) fill(rec->*mp, depth);
    return {};
  }
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};
template <class T>
struct is_array : std::false_type {};
template <class T, std::size_t N>
struct is_array<std::array<T, N>> : std::true_type {};
template <class T>
struct is_variant : std::false_type {};
template <class... T>
struct is_variant<std::variant<T...>> : std::true_type {};

template <class R>
void fill_record(R& r, int depth, const std::vector<std::string>* skip = nullptr) {
  Filler<R> f{&r, depth, skip};
  R::fields(f);
}

template <class T>
void fill(T& x, int depth) {
  if constexpr (is_optional<T>::value) {
    if (!x) {
      if (depth <= 0) return;
      x.emplace();
    }
    fill(*x, depth);
  } else if constexpr (is_vector<T>::value) {
    if constexpr (!std::is_same_v<typename T::value_type, bool>) {
      if (x.empty() && depth > 0) x.emplace_back();
      for (auto& e : x) fill(e, depth - 1);
    }
  } else if constexpr (is_array<T>::value) {
    for (auto& e : x) fill(e, depth);
  } else if constexpr (is_variant<T>::value) {
    std::visit([&](auto& alt) { fill(alt, depth); }, x);
  } else if constexpr (requires(Filler<T> & f) { T::fields(f); }) {
    fill_record(x, depth);
  }
}

// Copies of `root`, one for each alternative of each tagged variant it
// holds (at any depth, through the first element of each list) that it
// does not already take, filled as above; `skip` names top-level keys left
// alone.
template <class Root, class T>
void sweep(const Root& root, const std::function<T&(Root&)>& at, std::vector<Root>& out);

template <class Root, class R>
struct Sweeper {
  const Root* root;
  const std::function<R&(Root&)>* at;
  std::vector<Root>* out;
  const std::vector<std::string>* skip;
  template <class M, class... Rules>
  Unset operator()(std::string_view key, M R::*mp, Rules&&...) {
    if (skip && std::find(skip->begin(), skip->end(), key) != skip->end()) return {};
    const std::function<R&(Root&)> outer = *at;
    sweep<Root, M>(
        *root, [outer, mp](Root& r) -> M& { return outer(r).*mp; }, *out);
    return {};
  }
};

template <class Root, class T>
void sweep(const Root& root, const std::function<T&(Root&)>& at, std::vector<Root>& out) {
  Root probe = root;
  T& x = at(probe);
  if constexpr (is_variant<T>::value) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (
          [&] {
            if (x.index() == I) return;
            Root r = root;
            at(r) = T(std::in_place_index<I>);
            fill(at(r), 2);
            out.push_back(std::move(r));
          }(),
          ...);
    }
    (std::make_index_sequence<std::variant_size_v<T>>{});
    std::visit(
        [&](auto& alt) {
          using A = std::decay_t<decltype(alt)>;
          if constexpr (requires(Sweeper<Root, A> & f) { A::fields(f); }) {
            sweep<Root, A>(
                root, [at](Root& r) -> A& { return std::get<A>(at(r)); }, out);
          }
        },
        x);
  } else if constexpr (is_optional<T>::value) {
    if (x)
      sweep<Root, typename T::value_type>(
          root, [at](Root & r) -> auto& { return *at(r); }, out);
  } else if constexpr (is_vector<T>::value) {
    if constexpr (!std::is_same_v<typename T::value_type, bool>)
      if (!x.empty())
        sweep<Root, typename T::value_type>(
            root, [at](Root & r) -> auto& { return at(r)[0]; }, out);
  } else if constexpr (is_array<T>::value) {
    sweep<Root, typename T::value_type>(
        root, [at](Root & r) -> auto& { return at(r)[0]; }, out);
  } else if constexpr (requires(Sweeper<Root, T> & f) { T::fields(f); }) {
    Sweeper<Root, T> f{&root, &at, &out, nullptr};
    T::fields(f);
  }
}

template <class R>
std::vector<R> every_kind(const R& root, std::vector<std::string> skip = {}) {
  std::vector<R> out;
  const std::function<R&(R&)> self = [](R& r) -> R& { return r; };
  Sweeper<R, R> f{&root, &self, &out, &skip};
  R::fields(f);
  return out;
}

// Moves one scalar of the value form: a boolean flips, a number grows.
bool move_scalar(Value& v) {
  switch (v.kind()) {
    case json::Kind::Bool:
      v = Value(!v.as_bool());
      return true;
    case json::Kind::U64:
      v = Value(v.as_u64() + 1);
      return true;
    case json::Kind::F64:
      v = Value(v.as_f64() + 0.5);
      return true;
    default:
      return false;
  }
}

// The wire names a refusal of `probe` lists ("unknown variant `probe`,
// expected one of `a`, `b`"); empty when the refusal is of another kind.
std::vector<std::string> wire_names_refusing(const std::string& message, const std::string& probe) {
  std::vector<std::string> names;
  const std::string head = cat("unknown variant `", probe, "`, expected ");
  std::size_t at = message.find(head);
  if (at == std::string::npos) return names;
  at += head.size();
  while (at < message.size() && message[at] != '\n') {
    const std::size_t open = message.find('`', at);
    if (open == std::string::npos) break;
    const std::size_t close = message.find('`', open + 1);
    if (close == std::string::npos) break;
    names.push_back(message.substr(open + 1, close - open - 1));
    at = close + 1;
    if (message.compare(at, 2, ", ") != 0 && message.compare(at, 4, " or ") != 0) break;
  }
  return names;
}

// Every boolean, number and string of the record's written form, one by
// one, moved away from where it stands, as far as the record's reader takes
// it back (a value it refuses stays): an enumeration's wire name becomes the
// next one, any other text grows. Unset members are set first (fill).
// `skip` names top-level keys left alone, `keep` keys (at any depth) whose
// values stay, such as the ids and names other records refer to.
template <class R>
R away_from_default(R r = R{}, std::vector<std::string> skip = {}, std::vector<std::string> keep = {}) {
  fill_record(r, 2, &skip);
  Value v = json::to_value(r);
  const auto reads = [&] { return json::read<R>(Value(v)); };
  const auto move = [&](Value& member, const std::string& key) {
    const Value kept = member;
    if (std::find(keep.begin(), keep.end(), key) != keep.end()) return;
    // A variant's tag is left where it is: the next name is another
    // alternative, whose members the fill has not set (every_kind has them).
    if (key == "kind" || key == "type" || key == "model") return;
    if (member.is_string()) {
      const std::string was = member.as_string();
      const std::string probe = "\x7f?";
      member = Value(probe);
      auto tried = reads();
      if (tried) {
        member = Value(was.empty() ? std::string("moved") : cat(was, " moved"));
      } else {
        std::vector<std::string> names = wire_names_refusing(tried.error().message, probe);
        auto at = std::find(names.begin(), names.end(), was);
        if (names.size() < 2 || at == names.end()) {
          member = kept;
          return;
        }
        member = Value(++at == names.end() ? names.front() : *at);
      }
    } else if (!move_scalar(member)) {
      return;
    }
    if (!reads()) member = kept;
  };
  // The elements of a list are moved under the list's key.
  auto visit = [&](auto& self, Value& at, const std::string& key, bool top) -> void {
    if (at.is_object()) {
      for (auto& [k, member] : at.as_object()) {
        if (top && std::find(skip.begin(), skip.end(), k) != skip.end()) continue;
        if (member.is_object() || member.is_array())
          self(self, member, k, false);
        else
          move(member, k);
      }
    } else if (at.is_array()) {
      for (Value& e : at.as_array()) {
        if (e.is_object() || e.is_array())
          self(self, e, key, false);
        else
          move(e, key);
      }
    }
  };
  visit(visit, v, "", true);
  auto back = json::read<R>(std::move(v));
  EXPECT_TRUE(back.has_value());
  return back ? *back : r;
}

Effects every_effect_moved() {
  Effects e = away_from_default<Effects>();
  e.innerShadow = away_from_default<InnerShadow>();
  e.outerGlow = away_from_default<OuterGlow>();
  e.gradientFeather = away_from_default<GradientFeather>();
  e.gradientFeather.vector = std::array<double, 4>{1, 2, 30, 40};
  e.innerGlow = away_from_default<InnerGlow>();
  e.bevel = away_from_default<Bevel>();  // among others, its own light, not the document's
  e.satin = away_from_default<Satin>();
  e.directionalFeather = away_from_default<DirectionalFeather>();
  return e;
}

// The fixture's document with every record kind it holds moved: settings,
// note options, layers, pages and guides, items of every content kind with
// their effects, strokes, frame options and interactive parts (form field,
// media, button, caption, states), a bevel with its own light at the top
// level and inside a group; swatches of every kind, styles of every kind
// with every attribute set, composite fonts; a story with every paragraph
// and character attribute, a table with merged cells and a cell style, a
// footnote and an endnote; and the document's lists (conditions, sections,
// hyperlinks, cross-reference formats, text variables, index, bookmarks,
// data merge, ...).
Document moved_document() {
  Document d = test::rich();
  d.settings = away_from_default<DocSettings>(d.settings);
  d.footnoteOptions = away_from_default<FootnoteOptions>(d.footnoteOptions);
  d.endnoteOptions = away_from_default<EndnoteOptions>(d.endnoteOptions);
  for (Layer& layer : d.layers) layer = away_from_default<Layer>(layer, {"id", "color"});

  Swatch tint;
  tint.name = "Ocean 40";
  tint.value = SwatchTint{"Ocean", 0.4f};
  d.swatches.push_back(away_from_default<Swatch>(tint, {"name"}, {"base"}));
  Swatch gradient;
  gradient.name = "Dusk";
  gradient.value = SwatchGradient{};
  d.swatches.push_back(away_from_default<Swatch>(gradient, {"name"}));
  d.swatches.back() = away_from_default<Swatch>(d.swatches.back(), {"name"});

  Styles& styles = make_mut(d.styles);
  styles = away_from_default<Styles>(styles);

  for (Shared<Spread>& shared : d.spreads) {
    Spread& spread = make_mut(shared);
    spread = away_from_default<Spread>(spread, {"id", "pages", "items", "parent"});
    for (Page& page : spread.pages) page = away_from_default<Page>(page, {"id", "parent", "overridden"});
    for (Shared<Item>& item : spread.items) {
      Item& it = make_mut(item);
      it = away_from_default<Item>(it, {"id", "layer", "path", "content", "shape"});
      it.effects = every_effect_moved();
      if (auto* frame = std::get_if<TextFrame>(&it.content))
        frame->options = away_from_default<TextFrameOptions>(frame->options);
      if (auto* group = std::get_if<Group>(&it.content))
        for (Shared<Item>& member : group->items) {
          Item& m = make_mut(member);
          m = away_from_default<Item>(m, {"id", "layer", "path", "content", "shape"});
          m.effects = every_effect_moved();
          if (auto* graphic = std::get_if<Graphic>(&m.content))
            *graphic = away_from_default<Graphic>(*graphic, {"asset"});
        }
    }
  }

  // One more rectangle for each kind of each tagged part an item holds
  // (button actions, colour models, stroke types, ...).
  Id next = 100;
  const std::vector<std::string> item_skip = {"id", "layer", "path", "content", "shape"};
  {
    Spread& spread = make_mut(d.spreads.at(1));
    for (Item kind : every_kind(*spread.items.at(0), item_skip)) {
      kind.id = ++next;
      spread.items.push_back(share(away_from_default<Item>(kind, item_skip)));
    }
  }
  // A path with a corner, handles on one side only, and a smooth anchor, on
  // the first rectangle; a parent spread with an item a page overrides.
  {
    Spread& spread = make_mut(d.spreads.at(1));
    Item& rect = make_mut(spread.items.at(0));
    SubPath sub;
    sub.anchors = {Anchor::corner({0, 0}), Anchor{{10, 0}, {10, 0}, {15, 5}, false},
                   Anchor{{20, 20}, {15, 20}, {20, 20}, false}, Anchor{{0, 20}, {5, 20}, {-5, 20}, true}};
    sub.closed = true;
    rect.path.subpaths = {sub, away_from_default<SubPath>()};
    Spread parent;
    parent.id = ++next;
    parent.parent = away_from_default<ParentInfo>({}, {"basedOn"});
    Page parent_page;
    parent_page.id = ++next;
    parent.pages.push_back(away_from_default<Page>(parent_page, {"id", "parent", "overridden"}));
    Item on_parent = away_from_default<Item>(new_item(++next, 6, Shape::Oval, PathData{}), item_skip);
    parent.items.push_back(share(on_parent));
    d.parents.push_back(share(parent));
    Item copy = on_parent;
    copy.id = ++next;
    copy.overrides = on_parent.id;
    spread.items.push_back(share(copy));
    spread.pages.at(0).parent = parent.id;
    spread.pages.at(0).overridden = {on_parent.id};
  }
  Asset& photo = make_mut(d.assets.at(12));
  photo = away_from_default<Asset>(photo, {"id", "mime", "pixels", "bytes"});

  const auto named_kinds = [&](auto& list, auto one, std::vector<std::string> keep = {}) {
    for (auto kind : every_kind(one, {"name", "id"})) {
      kind.name = cat(kind.name, " ", ++next);
      if constexpr (requires { kind.id; }) kind.id = next;
      list.push_back(away_from_default<decltype(kind)>(kind, {"name", "id"}, keep));
    }
  };
  named_kinds(d.swatches, d.swatches.back());
  named_kinds(styles.paragraph, styles.paragraph.front());
  named_kinds(styles.character, styles.character.front());
  named_kinds(styles.object, styles.object.front());

  Story& s = make_mut(d.stories.at(3));
  s = away_from_default<Story>(s,
                               {"id", "text", "chars", "frames", "tables", "notes", "endnotes", "anchors",
                                "xrefs", "indexRefs", "objects", "editorial", "link", "rev"},
                               {"table"});
  s.chars.mut()[0] = away_from_default<CharRun>(s.chars[0], {"len"});
  s.text += "\xEE\x80\x8F";  // an endnote reference
  s.chars.mut().back().len += 3;
  Footnote endnote;
  endnote.id = 17;
  endnote.text = test::plain_story(0, "An endnote.");
  s.endnotes.push_back(share(endnote));
  // Every other mark a story holds, each kind of each: a text anchor and a
  // cross-reference to it, index entries, anchored objects, an editorial note.
  const auto mark = [&](const char* marker) {
    s.text += marker;
    s.chars.mut().back().len += 3;
  };
  TextAnchor anchor = away_from_default<TextAnchor>({}, {"id"});
  anchor.id = (Id{3} << 24) + 1;
  s.anchors.push_back(share(anchor));
  mark("\xEE\x80\x8B");
  CrossRef xref = away_from_default<CrossRef>({}, {"target"});
  xref.target = anchor.id;
  s.xrefs.push_back(share(xref));
  mark("\xEE\x80\x8C");
  const IndexRef entry = away_from_default<IndexRef>();
  s.indexRefs.push_back(share(entry));
  mark("\xEE\x80\x8D");
  for (const IndexRef& kind : every_kind(entry)) {
    s.indexRefs.push_back(share(away_from_default<IndexRef>(kind)));
    mark("\xEE\x80\x8D");
  }
  const std::vector<std::string> object_skip = {"id", "layer", "path", "content", "shape"};
  AnchoredObject object;
  object.item = new_item(++next, 6, Shape::Rectangle, PathData{});
  object = away_from_default<AnchoredObject>(object);
  object.item = away_from_default<Item>(object.item, object_skip);
  s.objects.push_back(share(object));
  mark("\xEE\x80\x8E");
  for (AnchoredObject kind : every_kind(object, {"item"})) {
    kind.item.id = ++next;
    s.objects.push_back(share(away_from_default<AnchoredObject>(kind, {"item"})));
    mark("\xEE\x80\x8E");
  }
  EditorialNote remark = away_from_default<EditorialNote>({}, {"id"});
  remark.id = ++next;
  s.editorial.push_back(share(remark));
  mark("\xEE\x80\x90");
  Table& t = make_mut(s.tables.at(15));
  t = away_from_default<Table>(t, {"id", "rows", "columns", "cells"});
  for (Row& row : t.rows) row = away_from_default<Row>(row);
  for (Column& column : t.columns) column = away_from_default<Column>(column);
  for (Cell& cell : t.cells.mut()) cell = away_from_default<Cell>(cell, {"rowSpan", "colSpan", "text"});
  t.cells.mut()[0].style = styles.cell.front().name;
  t.cells.mut()[0].rowSpan = 2;

  // The document's own lists, moved without its spreads, stories and styles
  // (left alone, and read again for every value moved otherwise).
  Document lists = d;
  lists.spreads.clear();
  lists.stories.clear();
  lists.styles = share(Styles{});
  lists.assets.clear();
  lists = away_from_default<Document>(
      lists, {"title", "settings", "spreads", "parents", "layers", "stories", "styles", "swatches", "assets",
              "endnoteStory", "endnoteOptions", "footnoteOptions", "nextId"});
  lists.spreads = d.spreads;
  lists.stories = d.stories;
  lists.styles = d.styles;
  lists.assets = d.assets;
  d = std::move(lists);
  // The fill names one id as a list and as a story it lists, which the
  // reader refuses: the list shows another story's endnotes.
  for (EndnoteList& list : d.endnoteLists.mut()) list.stories = {list.story + 1};
  named_kinds(d.hyperlinks, d.hyperlinks.front());
  named_kinds(d.textVariables, d.textVariables.front());
  named_kinds(d.strokeStyles, d.strokeStyles.front());
  d.nextId = next;
  return d;
}

void expect_same(const Document& back, const Document& d, const char* how) {
  EXPECT_EQ(first_difference(json::to_value(d), json::to_value(back)), "") << how;
  EXPECT_TRUE(back == d) << how;
  EXPECT_EQ(document_to_pretty_json(back), document_to_pretty_json(d)) << how;
}

// Through the archive, whose text is read from the parser's tape, and the
// bare document text, read through the value tree.
void expect_same_through_both_readers(const Document& d, const std::string& what) {
  auto bytes = write_project(d);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
  auto from_tape = read_project(*bytes);
  ASSERT_TRUE(from_tape.has_value()) << from_tape.error().message();
  expect_same(*from_tape, d, (what + " through the tape").c_str());

  auto from_tree = read_project(document_to_pretty_json(d));
  ASSERT_TRUE(from_tree.has_value()) << from_tree.error().message();
  from_tree->assets = d.assets;  // the bare text holds no asset bytes
  expect_same(*from_tree, d, (what + " through the value tree").c_str());
}

TEST(SavedDocument, OpensTheSameThroughEveryReader) {
  const Document d = moved_document();
  ASSERT_TRUE(validate_document(d).has_value()) << validate_document(d).error().message;
  ASSERT_FALSE(d.spreads[1]->items[0]->effects.bevel.globalLight);
  expect_same_through_both_readers(d, "the document");

  // The records a document holds once, in each kind of each tagged part.
  for (const DocSettings& kind : every_kind(d.settings)) {
    Document other = d;
    other.settings = away_from_default<DocSettings>(kind);
    expect_same_through_both_readers(other, "settings");
  }
  for (const DataMerge& kind : every_kind(d.dataMerge)) {
    Document other = d;
    other.dataMerge = away_from_default<DataMerge>(kind);
    expect_same_through_both_readers(other, "data merge");
  }

  // A crash-recovery entry, brought back by another engine.
  const fs::path folder = fs::temp_directory_path() / ("pm-saved-document-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(Document(d)));
  engine.docs.front().document = share(Document(d));  // unsaved: a recovery entry is written
  bump_revision(engine.docs.front());
  ASSERT_TRUE(save_recovery_entries(engine, folder).has_value());
  Engine next = engine_new();
  RecoveryReopen reopened = reopen_recovery_documents(next, folder);
  fs::remove_all(folder);
  ASSERT_EQ(reopened.opened.size(), 1u);
  expect_same(*next.docs.at(reopened.opened.front()).document, d, "through a recovery entry");
}

// An edit that would leave what the reader refuses is refused with the
// reader's reason, and the document stays as it was.
TEST(SavedDocument, AnEditThatWouldNotOpenAgainIsRefused) {
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(test::rich()));
  const Shared<Document> before = engine.active_slot()->document;
  auto edit = edit_active_document(engine, [](Document& doc, Selection&) -> CommandResult {
    Story& s = make_mut(doc.stories.at(3));
    s.text += "\xEE\x80\x8F";
    s.chars.mut().back().len += 3;
    return Value();
  });
  ASSERT_FALSE(edit.has_value());
  EXPECT_EQ(
      edit.error().message,
      "the change was not made: the saved document would not open again (story 3: 1 endnote references, 0 "
      "endnotes)");
  EXPECT_TRUE(same(engine.active_slot()->document, before));
  // A story the edit leaves alone is not looked at again.
  auto other = edit_active_document(engine, [](Document& doc, Selection&) -> CommandResult {
    doc.title = "Renamed";
    return Value();
  });
  EXPECT_TRUE(other.has_value());
}

// A file that names an endnote its story does not hold opens with the
// reference given an empty endnote, and the warning says so; the rest of the
// document is kept.
TEST(SavedDocument, AnEndnoteReferenceWithoutItsEndnoteOpensNamed) {
  Document d = test::rich();
  Story& s = make_mut(d.stories.at(3));
  s.text += "\xEE\x80\x8F";
  s.chars.mut().back().len += 3;
  ASSERT_FALSE(validate_document(d).has_value());
  for (const bool archive : {true, false}) {
    std::string bytes = archive ? *write_project(d) : document_to_pretty_json(d);
    std::vector<std::string> warnings;
    auto back = read_project(bytes, &warnings);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    ASSERT_EQ(back->stories.at(3)->endnotes.size(), 1u);
    EXPECT_EQ(back->stories.at(3)->endnotes[0]->text.text, "");
    EXPECT_EQ(back->stories.at(3)->text, s.text);
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"story 3: 1 endnote reference(s) had no endnote in the file; "
                                        "each was given an empty one"}));
  }
}

}  // namespace
}  // namespace pm
