#include "engine/dtd/dtd.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/text/text_unicode.h"

namespace pm {

namespace {

// Leading Unicode white space dropped.
std::string_view dtd_drop_leading_space(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto d = utf8::decode(s, i);
    if (!is_unicode_white_space(d.cp)) break;
    i += d.size;
  }
  return s.substr(i);
}

// The run of characters up to the first white space, and the rest.
std::pair<std::string_view, std::string_view> dtd_split_word(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto d = utf8::decode(s, i);
    if (is_unicode_white_space(d.cp)) break;
    i += d.size;
  }
  return {s.substr(0, i), s.substr(i)};
}

struct ParameterEntity {
  std::string name;
  std::string value;
};

std::optional<ParameterEntity> read_parameter_entity(std::string_view body) {
  std::string_view rest = dtd_drop_leading_space(body.substr(6));
  if (rest.empty() || rest.front() != '%') return std::nullopt;
  rest = dtd_drop_leading_space(rest.substr(1));
  auto [name, after] = dtd_split_word(rest);
  after = trim_unicode_white_space(after);
  if (after.empty() || name.empty()) return std::nullopt;
  const char quote = after.front();
  // SYSTEM and PUBLIC entities name outside files, which are never read:
  // they contribute nothing and their references stay as written.
  if (quote != '"' && quote != '\'') return std::nullopt;
  const std::size_t close = after.find(quote, 1);
  if (close == std::string_view::npos) return std::nullopt;
  return ParameterEntity{std::string(name), std::string(after.substr(1, close - 1))};
}

// Replaces every "%name;" by the entity's value (the first declaration of a
// name), itself expanded, in one walk over the text with one look-up per
// reference; an expanded value is kept for its next reference. A reference
// met an eighth time inside its own expansion, or more than 64 entities
// deep, stays as written. A text growing past `limit` ends the expansion
// with an error, since a few self-repeating entities would otherwise reach
// gigabytes.
class ParameterExpansion {
 public:
  ParameterExpansion(const std::vector<ParameterEntity>& entities, std::size_t limit) : limit_(limit) {
    for (const ParameterEntity& e : entities) values_.try_emplace(e.name, &e.value);
  }

  Result<std::string> expand(std::string_view text) {
    std::string out;
    PM_TRY(append_expanded(text, out, 0));
    return out;
  }

 private:
  static constexpr int kMaxDepth = 64;

  // Appends `text` to `out` with its references expanded, straight into
  // `out` at every depth, so the size bound holds for all that is written.
  Result<void> append_expanded(std::string_view text, std::string& out, int depth) {
    std::size_t from = 0;
    for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
      const std::size_t semi = text.find(';', at + 1);
      if (semi == std::string_view::npos) break;
      const std::string_view name = text.substr(at + 1, semi - at - 1);
      const std::string* value = lookup(name);
      if (!value) continue;
      out.append(text.substr(from, at - from));
      PM_TRY(append_entity(name, *value, text.substr(at, semi + 1 - at), out, depth));
      if (out.size() > limit_) return Err(too_large());
      from = semi + 1;
      at = semi;
    }
    out.append(text.substr(from));
    if (out.size() > limit_) return Err(too_large());
    return {};
  }

  const std::string* lookup(std::string_view name) const {
    if (name.empty() || name.find_first_of(" \t\r\n%") != std::string_view::npos) return nullptr;
    auto it = values_.find(std::string(name));
    return it == values_.end() ? nullptr : it->second;
  }

  // The entity's value expanded, or `reference` as written when it is met
  // inside its own expansion an eighth time (as often as the eight passes of
  // earlier versions followed it) or too deep.
  Result<void> append_entity(std::string_view name, const std::string& value, std::string_view reference,
                             std::string& out, int depth) {
    const std::string key(name);
    if (auto it = done_.find(key); it != done_.end()) {
      out.append(it->second);
      return {};
    }
    int& open = open_[key];
    if (depth >= kMaxDepth || open >= 8) {
      cut_ = true;
      out.append(reference);
      return {};
    }
    const bool cut_before = cut_;
    cut_ = false;
    ++open;
    const std::size_t start = out.size();
    auto appended = append_expanded(value, out, depth + 1);
    --open_[key];
    if (!appended) return appended;
    // Only an expansion nothing was cut from is the same at every depth.
    if (!cut_) done_.insert_or_assign(key, out.substr(start));
    cut_ = cut_before || cut_;
    return {};
  }

  Error too_large() const { return Error(cat("parameter entities expand to more than ", limit_, " bytes")); }

  std::size_t limit_;
  std::unordered_map<std::string, const std::string*> values_;
  std::unordered_map<std::string, std::string> done_;
  std::unordered_map<std::string, int> open_;
  bool cut_ = false;
};

Result<std::string> expand_parameter_entities(std::string_view text,
                                              const std::vector<ParameterEntity>& entities,
                                              std::size_t limit) {
  if (entities.empty()) return std::string(text);
  return ParameterExpansion(entities, limit).expand(text);
}

bool is_particle_symbol(std::string_view t) {
  return t == "(" || t == ")" || t == "," || t == "|" || t == "?" || t == "*" || t == "+";
}

Result<ContentParticle> parse_particle_at(const std::vector<std::string>& tokens, std::size_t& pos,
                                          std::size_t depth) {
  const auto unexpected = [](std::string_view token) {
    return cat("unexpected `", token, "` in a content model");
  };
  if (pos >= tokens.size()) return Err(("unexpected `end` in a content model"));
  ContentParticle particle;
  const std::string& token = tokens[pos];
  if (token == "(") {
    if (depth >= kMaxDtdGroupDepth) return Err(cat("groups nest deeper than ", kMaxDtdGroupDepth, " levels"));
    ++pos;
    std::vector<ContentParticle> items;
    auto first = parse_particle_at(tokens, pos, depth + 1);
    if (!first) return first;
    items.push_back(std::move(*first));
    char separator = 0;
    while (true) {
      if (pos >= tokens.size()) return Err(("unexpected `end` in a content model"));
      const std::string& t = tokens[pos];
      if (t == ")") {
        ++pos;
        if (separator == '|')
          particle.node = ContentParticle::Choice{std::move(items)};
        else
          particle.node = ContentParticle::Seq{std::move(items)};
        break;
      }
      if (t == "," || t == "|") {
        if (separator && separator != t[0]) return Err(("mixed `,` and `|` in one group"));
        separator = t[0];
        ++pos;
        auto item = parse_particle_at(tokens, pos, depth + 1);
        if (!item) return item;
        items.push_back(std::move(*item));
        continue;
      }
      return Err(unexpected(t));
    }
  } else if (is_particle_symbol(token)) {
    return Err(unexpected(token));
  } else {
    ++pos;
    particle.node = ContentParticle::Name{token};
  }
  if (pos < tokens.size() && (tokens[pos] == "?" || tokens[pos] == "*" || tokens[pos] == "+")) {
    const char indicator = tokens[pos][0];
    ++pos;
    ContentParticle wrapped;
    wrapped.node = ContentParticle::Repeat{std::make_unique<ContentParticle>(std::move(particle)), indicator};
    return wrapped;
  }
  return particle;
}

Result<ContentModel> read_content_model(std::string_view text) {
  ContentModel model;
  if (text == "ANY") {
    model.kind = ContentModel::Any{};
    return model;
  }
  if (text == "EMPTY") {
    model.kind = ContentModel::Empty{};
    return model;
  }
  if (text.find("#PCDATA") != std::string_view::npos) {
    std::string spaced;
    std::size_t from = 0;
    for (std::size_t at = text.find("#PCDATA"); at != std::string_view::npos;
         at = text.find("#PCDATA", from)) {
      spaced.append(text.substr(from, at - from));
      spaced.append(" #PCDATA ");
      from = at + 7;
    }
    spaced.append(text.substr(from));
    model.kind = ContentModel::Mixed{mixed_content_names(tokenize_content_model(spaced))};
    return model;
  }
  const std::vector<std::string> tokens = tokenize_content_model(text);
  std::size_t pos = 0;
  auto particle = parse_particle_at(tokens, pos, 0);
  if (!particle) return Err(std::move(particle).error());
  if (pos < tokens.size()) return Err(cat("unexpected `", tokens[pos], "` after the content model"));
  model.kind = ContentModel::Children{std::move(*particle)};
  return model;
}

// Tokens of an attribute-list declaration: white space separates them
// outside quotes and parentheses.
std::vector<std::string_view> attlist_tokens(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0, i = 0;
  int depth = 0;
  bool in_token = false;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      if (!in_token) start = i, in_token = true;
      const std::size_t close = s.find(c, i + 1);
      i = close == std::string_view::npos ? s.size() : close + 1;
      continue;
    }
    const auto d = utf8::decode(s, i);
    if (depth == 0 && is_unicode_white_space(d.cp)) {
      if (in_token) out.push_back(s.substr(start, i - start));
      in_token = false;
      i += d.size;
      continue;
    }
    if (!in_token) start = i, in_token = true;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    i += d.size;
  }
  if (in_token && i > start) out.push_back(s.substr(start, i - start));
  return out;
}

void read_attlist(std::string_view body, DtdModel& model) {
  const std::vector<std::string_view> tokens = attlist_tokens(body.substr(7));
  if (tokens.empty()) return;
  const std::string element(tokens[0]);
  std::size_t i = 1;
  while (i + 3 <= tokens.size()) {
    const std::string_view dflt = tokens[i + 2];
    if (dflt == "#REQUIRED") model.required[element].emplace_back(tokens[i]);
    i += dflt == "#FIXED" ? 4 : 3;
  }
}

}  // namespace

const ElementDecl* DtdModel::find(std::string_view name) const {
  if (!index.empty()) {
    auto it = index.find(std::string(name));
    return it == index.end() ? nullptr : &elements[it->second];
  }
  for (const ElementDecl& e : elements)
    if (e.name == name) return &e;
  return nullptr;
}

std::vector<std::string_view> split_markup_declarations(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t at = text.find("<!", pos);
    if (at == std::string_view::npos) break;
    if (text.compare(at, 4, "<!--") == 0) {
      const std::size_t close = text.find("-->", at);
      if (close == std::string_view::npos) break;
      pos = close + 3;
      continue;
    }
    std::size_t i = at + 2;
    std::size_t end = std::string_view::npos;
    while (i < text.size()) {
      const char c = text[i];
      if (c == '"' || c == '\'') {
        const std::size_t close = text.find(c, i + 1);
        if (close == std::string_view::npos) {
          i = text.size();
          break;
        }
        i = close + 1;
        continue;
      }
      if (c == '>') {
        end = i;
        break;
      }
      ++i;
    }
    if (end == std::string_view::npos) {
      out.push_back(text.substr(at + 2));
      break;
    }
    out.push_back(text.substr(at + 2, end - at - 2));
    pos = end + 1;
  }
  return out;
}

std::vector<std::string> tokenize_content_model(std::string_view text) {
  std::vector<std::string> tokens;
  std::string word;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto d = utf8::decode(text, i);
    const char c = text[i];
    if (is_unicode_white_space(d.cp)) {
      if (!word.empty()) tokens.push_back(std::move(word)), word.clear();
    } else if (c == '(' || c == ')' || c == ',' || c == '|' || c == '?' || c == '*' || c == '+') {
      if (!word.empty()) tokens.push_back(std::move(word)), word.clear();
      tokens.emplace_back(1, c);
    } else {
      word.append(text.substr(i, d.size));
    }
    i += d.size;
  }
  if (!word.empty()) tokens.push_back(std::move(word));
  return tokens;
}

Result<ContentParticle> parse_content_particle(const std::vector<std::string>& tokens, std::size_t& pos) {
  return parse_particle_at(tokens, pos, 0);
}

std::vector<std::string> mixed_content_names(const std::vector<std::string>& tokens) {
  std::vector<std::string> names;
  for (const std::string& t : tokens)
    if (t != "#PCDATA" && t != "(" && t != ")" && t != "|" && t != "*") names.push_back(t);
  return names;
}

Result<DtdModel> parse_dtd(std::string_view text) {
  std::vector<ParameterEntity> entities;
  for (std::string_view body : split_markup_declarations(text))
    if (body.starts_with("ENTITY"))
      if (auto e = read_parameter_entity(body)) entities.push_back(std::move(*e));
  const std::size_t limit =
      std::min(kMaxDtdExpansionLimit, std::max(kMinDtdExpansionLimit, text.size() * 16));
  auto expanded = expand_parameter_entities(text, entities, limit);
  if (!expanded) return Err(std::move(expanded).error());

  DtdModel model;
  for (std::string_view body : split_markup_declarations(*expanded)) {
    if (body.starts_with("ELEMENT")) {
      auto [name, rest] = dtd_split_word(dtd_drop_leading_space(body.substr(7)));
      auto content = read_content_model(trim_unicode_white_space(rest));
      if (!content) return Err(cat("<!ELEMENT ", name, ">: ", content.error().message));
      model.index.try_emplace(std::string(name), model.elements.size());
      model.elements.push_back(ElementDecl{std::string(name), std::move(*content)});
    } else if (body.starts_with("ATTLIST")) {
      read_attlist(body, model);
    }
  }
  if (model.elements.empty()) return Err(("no element declarations"));
  return model;
}

}  // namespace pm
