// Every corpus package imported, exported and imported again: what the
// second import keeps of the first (its whole document value), the export
// of the second import against the first export, and the ids every export
// hands out.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/json/mapping.h"
#include "base/json/writer.h"
#include "base/strings.h"
#include "base/zip.h"
#include "doc/edit/validate.h"
#include "doc/text/resolve.h"
#include "idml/export/idml_export.h"
#include "idml/idml_corpus.h"
#include "idml/import/idml_import.h"
#include "support/json_support.h"

namespace pm {
namespace {

// Differences between two documents, one line each, in document order.
class RoundTripDiff {
 public:
  RoundTripDiff(const Document& a, const Document& b) : a_(a), b_(b) {}

  std::vector<std::string> run() {
    pages();
    spreads(a_.spreads, b_.spreads, "spread");
    spreads(a_.parents, b_.parents, "parent");
    stories();
    names();
    if (a_.sections != b_.sections) out_.push_back("sections");
    for (const std::string& name : lostObjectStyles_) note("object style " + name);
    return out_;
  }

 private:
  template <class T>
  static std::string str(const T& v) {
    std::ostringstream s;
    s << v;
    return s.str();
  }

  void note(std::string what) { out_.push_back(std::move(what)); }

  void pages() {
    std::vector<const Page*> pa, pb;
    for (const auto& s : a_.spreads)
      for (const Page& p : s->pages) pa.push_back(&p);
    for (const auto& s : b_.spreads)
      for (const Page& p : s->pages) pb.push_back(&p);
    if (pa.size() != pb.size()) return note("pages " + str(pa.size()) + " -> " + str(pb.size()));
    for (std::size_t i = 0; i < pa.size(); ++i) {
      const Page& p = *pa[i];
      const Page& q = *pb[i];
      const std::string where = "page " + str(i + 1);
      if (std::abs(p.width - q.width) > 1e-9 || std::abs(p.height - q.height) > 1e-9 ||
          std::abs(p.x - q.x) > 1e-9)
        note(where + " geometry");
      if (std::abs(p.margins.top - q.margins.top) > 1e-9 ||
          std::abs(p.margins.bottom - q.margins.bottom) > 1e-9 ||
          std::abs(p.margins.inside - q.margins.inside) > 1e-9 ||
          std::abs(p.margins.outside - q.margins.outside) > 1e-9)
        note(where + " margins");
      if (p.columns.count != q.columns.count) note(where + " columns");
      if (p.overridden.size() != q.overridden.size())
        note(where + " overrides " + str(p.overridden.size()) + " -> " + str(q.overridden.size()));
    }
  }

  static bool near(const Affine& x, const Affine& y) {
    const double d[] = {x.a - y.a, x.b - y.b, x.c - y.c, x.d - y.d, x.e - y.e, x.f - y.f};
    return std::all_of(std::begin(d), std::end(d), [](double v) { return std::abs(v) <= 1e-9; });
  }

  // Gradient vectors are written to 1e-9.
  static bool same_fill(const Fill& x, const Fill& y) {
    if (x.gradientVector.has_value() != y.gradientVector.has_value()) return false;
    for (std::size_t i = 0; x.gradientVector && i < 4; ++i)
      if (std::abs((*x.gradientVector)[i] - (*y.gradientVector)[i]) > 1e-6) return false;
    return x.swatch == y.swatch && x.tint == y.tint && x.gradientAngle == y.gradientAngle &&
           x.overprint == y.overprint;
  }

  // A stroke that draws nothing (no colour, no weight) is written with
  // weight 0: any such stroke is as good as another.
  static bool same_stroke(const Stroke& x, const Stroke& y) {
    const auto drawn = [](const Stroke& s) { return s.swatch != "[None]" && s.weight > 0; };
    if (!drawn(x) || !drawn(y)) return drawn(x) == drawn(y);
    Stroke z = y;
    if (std::abs(z.weight - x.weight) <= 1e-9) z.weight = x.weight;
    return x == z;
  }

  void items(const std::vector<Shared<Item>>& a, const std::vector<Shared<Item>>& b,
             const std::string& where) {
    if (a.size() != b.size()) return note(where + " items " + str(a.size()) + " -> " + str(b.size()));
    for (std::size_t i = 0; i < a.size(); ++i) {
      const Item& x = *a[i];
      const Item& y = *b[i];
      const std::string at = where + "/" + str(i);
      if (x.content.index() != y.content.index()) {
        note(at + " kind");
        continue;
      }
      if (!near(x.xf, y.xf)) note(at + " transform");
      if (x.shape != y.shape) note(at + " shape");
      if (!same_fill(x.fill, y.fill)) note(at + " fill");
      if (!same_stroke(x.stroke, y.stroke)) note(at + " stroke");
      // An object style the first document holds no record of is written
      // as "[None]": the package would otherwise name a style it lacks.
      const bool recorded = std::any_of(a_.styles->object.begin(), a_.styles->object.end(),
                                        [&](const ObjectStyle& s) { return s.name == x.objectStyle; });
      if (x.objectStyle != y.objectStyle && (recorded || y.objectStyle != "[None]"))
        lostObjectStyles_.insert(x.objectStyle);
      if (auto t = std::get_if<TextFrame>(&x.content)) {
        const auto& u = std::get<TextFrame>(y.content);
        auto sa = a_.stories.find(t->story);
        auto sb = b_.stories.find(u.story);
        if ((sa == a_.stories.end()) != (sb == b_.stories.end()))
          note(at + " story");
        else if (sa != a_.stories.end() && sa->second->text != sb->second->text)
          note(at + " story text");
      }
      if (auto g = std::get_if<Group>(&x.content)) items(g->items, std::get<Group>(y.content).items, at);
    }
  }

  void spreads(const std::vector<Shared<Spread>>& a, const std::vector<Shared<Spread>>& b, const char* kind) {
    if (a.size() != b.size()) return note(std::string(kind) + "s " + str(a.size()) + " -> " + str(b.size()));
    for (std::size_t i = 0; i < a.size(); ++i) items(a[i]->items, b[i]->items, kind + str(i + 1));
  }

  static void cells(const Story& s, std::vector<std::string>& out) {
    for (const auto& [id, table] : s.tables) {
      std::ostringstream line;
      line << table->rows.size() << "x" << table->columns.size();
      for (const Cell& c : table->cells) {
        line << " " << c.rowSpan << "," << c.colSpan;
        for (double inset : c.insets) line << "," << inset;
        line << ":" << c.text.text;
      }
      out.push_back(line.str());
    }
  }

  // Story texts and tables as sorted lists: the two imports number stories
  // alike only when they meet them in the same order.
  void stories() {
    // The text, then each stretch of one character style.
    auto texts = [](const Document& d) {
      std::multimap<std::string, const Story*> out;
      for (const auto& [id, s] : d.stories) {
        std::string line = s->text;
        const std::string* style = nullptr;
        std::uint64_t len = 0;
        auto close = [&] {
          if (style) line += "|" + std::to_string(len) + " " + *style;
        };
        for (const CharRun& r : s->chars) {
          if (style && *style == r.format.style) {
            len += r.len;
            continue;
          }
          close();
          style = &r.format.style;
          len = r.len;
        }
        close();
        out.emplace(std::move(line), s.get());
      }
      return out;
    };
    auto tables = [](const Document& d) {
      std::vector<std::string> out;
      for (const auto& [id, s] : d.stories) cells(*s, out);
      std::sort(out.begin(), out.end());
      return out;
    };
    if (a_.stories.size() != b_.stories.size())
      note("stories " + str(a_.stories.size()) + " -> " + str(b_.stories.size()));
    else {
      const auto ta = texts(a_), tb = texts(b_);
      const bool same = std::equal(ta.begin(), ta.end(), tb.begin(),
                                   [](const auto& x, const auto& y) { return x.first == y.first; });
      if (!same) note("story texts");
      // The objects anchored in each story.
      for (auto x = ta.begin(), y = tb.begin(); same && x != ta.end(); ++x, ++y) {
        std::vector<Shared<Item>> ia, ib;
        for (const auto& o : x->second->objects) ia.push_back(share(o->item));
        for (const auto& o : y->second->objects) ib.push_back(share(o->item));
        items(ia, ib, "anchored");
      }
    }
    if (tables(a_) != tables(b_)) note("tables");
  }

  template <class T>
  static std::vector<std::string> names_of(const std::vector<T>& list) {
    std::vector<std::string> out;
    for (const T& t : list) out.push_back(t.name);
    return out;
  }

  void names() {
    const Styles& x = *a_.styles;
    const Styles& y = *b_.styles;
    if (names_of(x.paragraph) != names_of(y.paragraph)) note("paragraph styles");
    if (names_of(x.character) != names_of(y.character)) note("character styles");
    if (names_of(x.object) != names_of(y.object)) note("object styles");
    if (names_of(x.cell) != names_of(y.cell)) note("cell styles");
    if (names_of(x.table) != names_of(y.table)) note("table styles");
    if (names_of(a_.swatches) != names_of(b_.swatches)) note("swatches");
    if (names_of(a_.layers) != names_of(b_.layers)) note("layers");
  }

  const Document& a_;
  const Document& b_;
  std::vector<std::string> out_;
  std::set<std::string> lostObjectStyles_;  // of items, by name
};

// Whether two parts are alike but for numbers one apart in their ninth
// decimal: a value read back from nine decimals and halved (a page's offset
// from its height) may round the other way the second time.
bool alike_but_rounding(std::string_view x, std::string_view y) {
  auto number_at = [](std::string_view s, std::size_t i) {
    return i < s.size() &&
           (std::isdigit(static_cast<unsigned char>(s[i])) ||
            (s[i] == '-' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))));
  };
  std::size_t i = 0, j = 0;
  while (i < x.size() && j < y.size()) {
    if (number_at(x, i) && number_at(y, j)) {
      char* xe = nullptr;
      char* ye = nullptr;
      const std::string xs(x.substr(i, 32)), ys(y.substr(j, 32));
      const double a = std::strtod(xs.c_str(), &xe);
      const double b = std::strtod(ys.c_str(), &ye);
      if (std::abs(a - b) > 1.5e-9 * std::max(1.0, std::abs(a))) return false;
      i += static_cast<std::size_t>(xe - xs.c_str());
      j += static_cast<std::size_t>(ye - ys.c_str());
      continue;
    }
    if (x[i++] != y[j++]) return false;
  }
  return i == x.size() && j == y.size();
}

// The parts of two packages that differ by more than rounding, by name.
std::vector<std::string> differing_parts(std::string_view first, std::string_view second) {
  auto a = zip::Reader::open(std::string(first));
  auto b = zip::Reader::open(std::string(second));
  if (!a || !b) return {"(not a package)"};
  std::vector<std::string> out;
  if (a->names() != b->names()) out.push_back("(entry list)");
  for (const std::string& name : a->names()) {
    auto x = a->read(name);
    auto y = b->read(name);
    if (!x || !y || (*x != *y && !alike_but_rounding(*x, *y))) out.push_back(name);
  }
  return out;
}

void collect_ids(const XmlElement& e, std::map<std::string, int>& selfs, std::map<std::string, int>& keys) {
  if (auto self = find_xml_attribute(e, "Self")) ++selfs[std::string(*self)];
  // Hyperlinks repeat their destination's key; destinations may not.
  if (auto key = find_xml_attribute(e, "DestinationUniqueKey"); key && e.name.ends_with("Destination"))
    ++keys[std::string(*key)];
  for (const XmlNode& n : e.children)
    if (const XmlElement* c = n.element()) collect_ids(*c, selfs, keys);
}

struct RoundTripCase {
  std::string_view file;
  // What the second import loses of the first, and the parts whose second
  // export differs from the first.
  std::vector<std::string> lost;
  std::vector<std::string> reexport;
};

// A difference of two documents' value forms: where (keys, and "[n]" for
// an array's element) and the two values, either absent.
struct ValueDifference {
  std::vector<std::string> path;
  const json::Value* before;
  const json::Value* after;
};

// Numbers within a millionth are equal; arrays of one length are compared
// element by element.
void value_differences(const json::Value& a, const json::Value& b, std::vector<std::string>& path,
                       std::vector<ValueDifference>& out) {
  if (a.is_object() && b.is_object()) {
    std::set<std::string> keys;
    for (const json::Value* v : {&a, &b})
      for (const auto& [key, value] : v->as_object()) keys.insert(key);
    for (const std::string& key : keys) {
      path.push_back(key);
      const json::Value* x = a.find(key);
      const json::Value* y = b.find(key);
      if (x && y)
        value_differences(*x, *y, path, out);
      else
        out.push_back({path, x, y});
      path.pop_back();
    }
  } else if (a.is_array() && b.is_array() && a.as_array().size() == b.as_array().size()) {
    for (std::size_t i = 0; i < a.as_array().size(); ++i) {
      path.push_back(cat("[", i, "]"));
      value_differences(a.as_array()[i], b.as_array()[i], path, out);
      path.pop_back();
    }
  } else if (!test::near_values(a, b)) {
    out.push_back({path, &a, &b});
  }
}

// The value at `path` less its last `drop` steps.
const json::Value* value_at(const json::Value& root, const std::vector<std::string>& path, std::size_t drop) {
  const json::Value* at = &root;
  for (std::size_t i = 0; at && i + drop < path.size(); ++i) {
    if (path[i].starts_with('[')) {
      const std::size_t n = std::stoul(path[i].substr(1));
      at = at->is_array() && n < at->as_array().size() ? &at->as_array()[n] : nullptr;
    } else {
      at = at->find(path[i]);
    }
  }
  return at;
}

// What the second import of an outside package holds that the first did
// not, over the whole document value, style parents included: each
// difference is one the export names, or is explained here.
std::vector<std::string> unexplained_value_differences(const Document& first, const Document& second,
                                                       const std::vector<std::string>& warnings) {
  const json::Value a = json::to_value(first), b = json::to_value(second);
  std::vector<std::string> path;
  std::vector<ValueDifference> differences;
  value_differences(a, b, path, differences);
  // The root paragraph style is written with every attribute: the defaults
  // under its own.
  const json::Value root_para = json::to_value(para_attrs_from_props(para_props_defaults()));
  const json::Value root_chars = json::to_value(char_attrs_from_props(char_props_defaults()));
  std::vector<std::string> out;
  for (const ValueDifference& d : differences) {
    const std::vector<std::string>& p = d.path;
    const std::string& key = p.back();
    // Each import is made at its own time.
    if (p == std::vector<std::string>{"created"}) continue;
    if (p.size() == 5 && p[0] == "styles" && p[1] == "paragraph" && !d.before && d.after) {
      const json::Value* name = value_at(a, p, 2)->find("name");
      const json::Value& defaults = p[3] == "para" ? root_para : root_chars;
      if (name && *name == json::Value("[No Paragraph Style]") && defaults.find(key) &&
          test::near_values(*defaults.find(key), *d.after))
        continue;
    }
    // The fields the export names by their key.
    if (std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
          return w.starts_with(cat("IDML export left out the ", key, " "));
        }))
      continue;
    std::string where;
    for (const std::string& step : p) where += step.starts_with('[') ? step : "." + step;
    const auto shown = [](const json::Value* v) {
      if (!v) return std::string("absent");
      const std::string text = json::to_compact(*v);
      return text.size() > 160 ? text.substr(0, 157) + "..." : text;
    };
    out.push_back(cat(where, ": ", shown(d.before), " -> ", shown(d.after)));
  }
  // The links' bytes, which the value form leaves to the project's entries.
  for (const auto& [id, asset] : first.assets) {
    auto other = second.assets.find(id);
    if (other != second.assets.end() && *asset->bytes != *other->second->bytes)
      out.push_back(cat("assets.", id, " bytes"));
  }
  return out;
}

TEST(IdmlRoundTrip, CorpusPackagesSurviveExportAndImport) {
  PM_REQUIRE_CORPUS(corpus);
  const RoundTripCase cases[] = {
      {"ch1nq-shapes.idml", {}, {}},
      {"ch1nq-text.idml", {}, {}},
      {"dimelords-tripple.idml", {}, {}},
      {"elya-anuga-template.idml", {}, {}},
      {"elya-feat-drop-shadow.idml", {}, {}},
      {"elya-feat-gradient-linear.idml", {}, {}},
      {"elya-feat-tabs-leader.idml", {}, {}},
      {"helgefox-test.idml", {}, {}},
      {"jung-math-1.idml", {}, {}},
      {"package-test/test.idml", {}, {}},
      {"simpleidml-4-pages-layers-with-guides.idml", {}, {}},
      {"simpleidml-interview.idml", {}, {}},
      {"simpleidml-magazineA-courrier-des-lecteurs-3pages.idml", {}, {}},
      {"tika-testIndesign.idml", {}, {}},
      {"transpect-testdokument.idml", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto first = import_idml(test::read_file(corpus / "idml" / c.file), nullptr);
    ASSERT_TRUE(first) << first.error().text();
    std::vector<std::string> warnings;
    auto bytes = export_idml(share(*first), true, &warnings);
    ASSERT_TRUE(bytes) << bytes.error().message;
    auto second = import_idml(*bytes, nullptr);
    ASSERT_TRUE(second) << second.error().text();
    EXPECT_TRUE(validate_document(*second)) << validate_document(*second).error().message;
    EXPECT_EQ(RoundTripDiff(*first, *second).run(), c.lost);
    EXPECT_EQ(unexplained_value_differences(*first, *second, warnings), std::vector<std::string>{});

    auto again = export_idml(share(*second), true);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(differing_parts(*bytes, *again), c.reexport);
    // PM_IDML_ROUNDTRIP_DUMP=folder keeps both exports for unzip and diff.
    if (const char* dump = std::getenv("PM_IDML_ROUNDTRIP_DUMP")) {
      std::string base = std::string(dump) + "/" + std::filesystem::path(c.file).stem().string();
      std::ofstream(base + ".1.idml", std::ios::binary) << *bytes;
      std::ofstream(base + ".2.idml", std::ios::binary) << *again;
    }

    // No Self and no destination key twice in the whole package.
    auto zip = zip::Reader::open(*bytes);
    ASSERT_TRUE(zip);
    std::map<std::string, int> selfs, keys;
    for (const std::string& name : zip->names()) {
      if (!name.ends_with(".xml")) continue;
      auto root = parse_xml_dom(*zip->read(name));
      ASSERT_TRUE(root) << name;
      collect_ids(*root, selfs, keys);
    }
    for (const auto& [self, n] : selfs) EXPECT_EQ(n, 1) << self;
    for (const auto& [key, n] : keys) EXPECT_EQ(n, 1) << "DestinationUniqueKey " << key;
  }
}

}  // namespace
}  // namespace pm
