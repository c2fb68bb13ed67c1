#pragma once
// The DTD parser: element declarations with their content models and the
// attributes each element must carry, from a practical subset of DTD syntax.
// Parameter entities with literal values are expanded textually; external
// entities are never fetched. The model is built when a command needs it and
// never stored.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/result.h"

namespace pm {

struct ContentParticle {
  struct Name {
    std::string name;
  };
  struct Seq {
    std::vector<ContentParticle> items;
  };
  struct Choice {
    std::vector<ContentParticle> items;
  };
  struct Repeat {
    std::unique_ptr<ContentParticle> inner;
    char indicator = '*';  // '?', '*' or '+'
  };
  std::variant<Name, Seq, Choice, Repeat> node;
};

struct ContentModel {
  struct Empty {};
  struct Any {};
  struct Mixed {
    std::vector<std::string> names;  // allowed children, as written
  };
  struct Children {
    ContentParticle particle;
  };
  std::variant<Empty, Any, Mixed, Children> kind;
};

struct ElementDecl {
  std::string name;
  ContentModel model;
};

struct DtdModel {
  std::vector<ElementDecl> elements;  // in declaration order, repeats kept
  // Element name → its #REQUIRED attributes, in the order met.
  std::unordered_map<std::string, std::vector<std::string>> required;

  // Element name → the index of its first declaration, when filled (the
  // reader fills it; a model built by hand may leave it empty).
  std::unordered_map<std::string, std::size_t> index;

  // The first declaration of `name`, or nullptr.
  const ElementDecl* find(std::string_view name) const;
};

// Groups nested deeper than this are refused rather than followed.
inline constexpr std::size_t kMaxDtdGroupDepth = 256;
// Parameter-entity expansion stops with an error once the text grows past
// max(this, 16 × the DTD's own size), and never past kMaxDtdExpansionLimit.
inline constexpr std::size_t kMinDtdExpansionLimit = std::size_t{1} << 20;
inline constexpr std::size_t kMaxDtdExpansionLimit = std::size_t{512} << 20;

// The model, or the message of the first fault ("no element declarations",
// "<!ELEMENT {name}>: {message}"); callers add their own prefix.
Result<DtdModel> parse_dtd(std::string_view text);
// The bodies of the markup declarations of `text` ("<!" to the first ">"
// outside quotes, exclusive), comments left out.
std::vector<std::string_view> split_markup_declarations(std::string_view text);
std::vector<std::string> tokenize_content_model(std::string_view text);
// One particle from tokens[pos], pos moved past it.
Result<ContentParticle> parse_content_particle(const std::vector<std::string>& tokens, std::size_t& pos);
std::vector<std::string> mixed_content_names(const std::vector<std::string>& tokens);

}  // namespace pm
