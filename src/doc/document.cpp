#include "doc/document.h"

#include <memory>
#include <type_traits>
#include <vector>

#include "doc/document_fields.inc"

namespace pm {

namespace {

// What a field's rules chain on in the table, taken and dropped.
struct DocumentFieldRules {
  template <class A>
  DocumentFieldRules& when(A&&) {
    return *this;
  }
  DocumentFieldRules& alias(std::string_view) { return *this; }
  template <class C>
  DocumentFieldRules& with() {
    return *this;
  }
  DocumentFieldRules& as_usize() { return *this; }
};

// A member compares with ==; a shared part, or a list or map of them, by
// identity first, then by value (`equal_values`).
template <class T>
bool same_document_field(const T& a, const T& b) {
  return a == b;
}
template <class T>
bool same_document_field(const Shared<T>& a, const Shared<T>& b) {
  return equal_values(a, b);
}
template <class T>
bool same_document_field(const std::vector<Shared<T>>& a, const std::vector<Shared<T>>& b) {
  return equal_values(a, b);
}
template <class K, class T>
bool same_document_field(const std::map<K, Shared<T>>& a, const std::map<K, Shared<T>>& b) {
  return equal_values(a, b);
}

struct DocumentFieldEqual {
  virtual ~DocumentFieldEqual() = default;
  virtual bool equal(const Document& a, const Document& b) const = 0;
  bool story_text = false;  // the stories, or the hyperlinks that follow their text
  bool hyperlinks = false;
};

template <class M>
struct DocumentMemberEqual final : DocumentFieldEqual {
  explicit DocumentMemberEqual(M Document::*m) : member(m) {}
  bool equal(const Document& a, const Document& b) const override {
    return same_document_field(a.*member, b.*member);
  }
  M Document::*member;
};

// The comparisons of the fields of the document's one table (the project
// file's), in its order: a field added there is compared too. Made once,
// so that a comparison builds none of the table's defaults.
struct DocumentFieldsCollector {
  std::vector<std::unique_ptr<const DocumentFieldEqual>>* out;
  template <class M, class... Rules>
  DocumentFieldRules operator()(std::string_view, M Document::*member, Rules&&...) {
    auto field = std::make_unique<DocumentMemberEqual<M>>(member);
    if constexpr (std::is_same_v<M, decltype(Document::stories)>)
      field->story_text = member == &Document::stories;
    if constexpr (std::is_same_v<M, decltype(Document::hyperlinks)>)
      field->hyperlinks = member == &Document::hyperlinks;
    out->push_back(std::move(field));
    return {};
  }
};

const std::vector<std::unique_ptr<const DocumentFieldEqual>>& document_field_equals() {
  static const auto* fields = [] {
    auto* list = new std::vector<std::unique_ptr<const DocumentFieldEqual>>;
    DocumentFieldsCollector collect{list};
    Document::fields(collect);
    return list;
  }();
  return *fields;
}

bool equal_documents(const Document& a, const Document& b, bool stories, bool hyperlinks) {
  // Not in the file, and a part of the document all the same: the fonts
  // beside its file, which its text is composed with.
  if (a.font_set_id != b.font_set_id) return false;
  for (const auto& field : document_field_equals()) {
    if ((field->story_text && !stories) || (field->hyperlinks && !hyperlinks)) continue;
    if (!field->equal(a, b)) return false;
  }
  return true;
}

}  // namespace

bool operator==(const Document& a, const Document& b) { return equal_documents(a, b, true, true); }

bool equal_apart_from_stories(const Document& a, const Document& b) {
  return equal_documents(a, b, false, true);
}

bool equal_apart_from_stories_and_hyperlinks(const Document& a, const Document& b) {
  return equal_documents(a, b, false, false);
}

}  // namespace pm

PM_JSON_INSTANTIATE_RECORD(pm::Document)

namespace pm {

PM_DEFINE_OUT_OF_LINE_COPY(Document)

}  // namespace pm
