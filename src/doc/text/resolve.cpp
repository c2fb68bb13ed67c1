#include "doc/text/resolve.h"

#include <array>

namespace pm {

ParaProps para_props_defaults() { return ParaProps{}; }
CharProps char_props_defaults() { return CharProps{}; }

void para_props_apply(ParaProps& props, const ParaAttrs& attrs) {
// clang-format off
#define PM_APPLY(f) \
  if (attrs.f) props.f = *attrs.f;
  // clang-format on
  PM_PARA_FIELDS(PM_APPLY)
}

void char_props_apply(CharProps& props, const CharAttrs& attrs) {
  PM_CHAR_FIELDS(PM_APPLY)
#undef PM_APPLY
}

namespace {

// Default == on doubles and floats is the IEEE comparison, so a NaN never
// matches and always becomes an override.
template <class T>
bool same(const T& a, const T& b) {
  return a == b;
}
bool same(const std::vector<NestedStyle>& a, const std::vector<NestedStyle>& b) {
  return a.size() == b.size() && nested_styles_equal(a, b);
}

}  // namespace

ParaAttrs para_props_diff(const ParaProps& base, const ParaProps& target) {
  ParaAttrs out;
// clang-format off
#define PM_DIFF(f) \
  if (!same(base.f, target.f)) out.f.emplace(target.f);
  // clang-format on
  PM_PARA_FIELDS(PM_DIFF)
  return out;
}

CharAttrs char_props_diff(const CharProps& base, const CharProps& target) {
  CharAttrs out;
  PM_CHAR_FIELDS(PM_DIFF)
#undef PM_DIFF
  return out;
}

bool nested_styles_equal(const std::vector<NestedStyle>& a, const std::vector<NestedStyle>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const NestedStyle& x = a[i];
    const NestedStyle& y = b[i];
    if (x.through != y.through || x.count != y.count || x.style != y.style || !(x.until == y.until))
      return false;
  }
  return true;
}

namespace {

template <class S>
const S* find_style(const std::vector<S>& styles, std::string_view name) {
  for (const S& s : styles)
    if (s.name == name) return &s;
  return nullptr;
}

// Collects the chain into `out` leaf first; gives its length.
template <class S>
std::size_t collect_chain(const std::vector<S>& styles, std::string_view name,
                          std::array<const S*, kMaxStyleChain>& out) {
  std::size_t n = 0;
  const S* s = find_style(styles, name);
  while (s && n < kMaxStyleChain) {
    for (std::size_t i = 0; i < n; ++i)
      if (out[i]->name == s->name) return n;
    out[n++] = s;
    if (!s->basedOn) break;
    s = find_style(styles, *s->basedOn);
  }
  return n;
}

template <class S>
std::vector<const S*> chain_root_first(const std::vector<S>& styles, std::string_view name) {
  std::array<const S*, kMaxStyleChain> buf{};
  std::size_t n = collect_chain(styles, name, buf);
  return std::vector<const S*>(buf.rend() - static_cast<std::ptrdiff_t>(n), buf.rend());
}

}  // namespace

std::vector<const ParagraphStyle*> paragraph_style_chain(const std::vector<ParagraphStyle>& styles,
                                                         std::string_view name) {
  return chain_root_first(styles, name);
}

std::vector<const CharacterStyle*> character_style_chain(const std::vector<CharacterStyle>& styles,
                                                         std::string_view name) {
  return chain_root_first(styles, name);
}

bool based_on_creates_cycle(const std::vector<ParagraphStyle>& styles, std::string_view style,
                            std::string_view parent) {
  if (style == parent) return true;
  std::array<const ParagraphStyle*, kMaxStyleChain> buf{};
  std::size_t n = collect_chain(styles, parent, buf);
  for (std::size_t i = 0; i < n; ++i)
    if (buf[i]->name == style) return true;
  return false;
}

ResolvedPara resolve_para_format(const Styles& styles, const ParaFormat& format) {
  ResolvedPara out;
  std::array<const ParagraphStyle*, kMaxStyleChain> buf{};
  std::size_t n = collect_chain(styles.paragraph, format.style, buf);
  while (n > 0) {
    const ParagraphStyle* s = buf[--n];
    para_props_apply(out.para, s->para);
    char_props_apply(out.chars, s->chars);
  }
  para_props_apply(out.para, format.para);
  char_props_apply(out.chars, format.chars);
  return out;
}

CharProps resolve_char_format(const Styles& styles, const CharProps& para_chars, const CharFormat& format) {
  CharProps out = para_chars;
  std::array<const CharacterStyle*, kMaxStyleChain> buf{};
  std::size_t n = collect_chain(styles.character, format.style, buf);
  while (n > 0) char_props_apply(out, buf[--n]->chars);
  char_props_apply(out, format.over);
  return out;
}

CharProps resolve_char_format(const Styles& styles, const CharProps& para_chars, const CharRun& run) {
  return resolve_char_format(styles, para_chars, run.format);
}

ResolvedPara resolve_paragraph_style(const Styles& styles, std::string_view name) {
  ParaFormat format;
  format.style = std::string(name);
  return resolve_para_format(styles, format);
}

}  // namespace pm

PM_JSON_INSTANTIATE_RECORD(pm::ParaProps)
PM_JSON_INSTANTIATE_RECORD(pm::CharProps)

namespace pm {

PM_DEFINE_OUT_OF_LINE_COPY(ParaProps)
bool operator==(const ParaProps&, const ParaProps&) = default;
PM_DEFINE_OUT_OF_LINE_COPY(CharProps)
bool operator==(const CharProps&, const CharProps&) = default;

}  // namespace pm
