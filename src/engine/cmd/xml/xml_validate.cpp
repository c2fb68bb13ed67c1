#include <algorithm>
#include <cstdint>
#include <utility>
#include <variant>

#include "base/strings.h"
#include "base/utf8.h"
#include "base/xml/pull_reader.h"
#include "engine/cmd/xml/xml.h"

namespace pm {

namespace {

using ParticlePositions = std::vector<std::size_t>;

ParsedElement element_from_tag(const xml::Event& e) {
  ParsedElement el;
  el.name = utf8::sanitize(e.name);
  xml::AttributeReader attrs(e.attrs);
  while (auto a = attrs.next())
    if (a->has_value()) el.attributes.push_back(utf8::sanitize((*a)->name));
  return el;
}

bool xml_has_non_space(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return c != ' ' && c != '\t' && c != '\n' && c != '\r'; });
}

std::string join_child_names(const ParsedElement& element) {
  if (element.children.empty()) return "nothing";
  std::string out;
  for (const ParsedElement& c : element.children) {
    if (!out.empty()) out.append(", ");
    out.append(c.name);
  }
  return out;
}

}  // namespace

namespace {

// The content model as a Thompson automaton: states joined by empty moves
// and by moves that take one child of a name. Matching walks the children
// once with the set of states reached, so nested repeats such as
// ((((a)*)*)*)* cost children × states, never a backtracking search.
class ParticleAutomaton {
 public:
  explicit ParticleAutomaton(const ContentParticle& particle) {
    start_ = add_state();
    accept_ = add_state();
    build(particle, start_, accept_);
  }

  std::vector<std::size_t> reachable(const std::vector<std::string>& names, std::size_t start) const {
    std::vector<std::size_t> out;
    std::vector<std::uint32_t> current{start_}, next;
    std::vector<char> seen(states_.size(), 0);
    close(current, seen);
    for (std::size_t at = start;; ++at) {
      if (seen[accept_]) out.push_back(at);
      if (at >= names.size() || current.empty()) break;
      next.clear();
      std::fill(seen.begin(), seen.end(), 0);
      for (std::uint32_t s : current)
        for (const auto& [name, target] : states_[s].named)
          if (*name == names[at] && !seen[target]) {
            seen[target] = 1;
            next.push_back(target);
          }
      close(next, seen);
      current.swap(next);
    }
    return out;
  }

 private:
  struct State {
    std::vector<std::uint32_t> empty;
    std::vector<std::pair<const std::string*, std::uint32_t>> named;
  };

  std::uint32_t add_state() {
    states_.emplace_back();
    return static_cast<std::uint32_t>(states_.size() - 1);
  }

  void build(const ContentParticle& particle, std::uint32_t from, std::uint32_t to) {
    std::visit(
        [&](const auto& node) {
          using T = std::decay_t<decltype(node)>;
          if constexpr (std::is_same_v<T, ContentParticle::Name>) {
            states_[from].named.emplace_back(&node.name, to);
          } else if constexpr (std::is_same_v<T, ContentParticle::Seq>) {
            std::uint32_t at = from;
            for (std::size_t i = 0; i < node.items.size(); ++i) {
              const std::uint32_t next = i + 1 == node.items.size() ? to : add_state();
              build(node.items[i], at, next);
              at = next;
            }
            if (node.items.empty()) states_[from].empty.push_back(to);
          } else if constexpr (std::is_same_v<T, ContentParticle::Choice>) {
            for (const ContentParticle& item : node.items) build(item, from, to);
          } else {
            const std::uint32_t in = add_state(), out = add_state();
            states_[from].empty.push_back(in);
            build(*node.inner, in, out);
            states_[out].empty.push_back(to);
            if (node.indicator != '+') states_[from].empty.push_back(to);
            if (node.indicator != '?') states_[out].empty.push_back(in);
          }
        },
        particle.node);
  }

  // Adds every state the empty moves reach to `set` (marked in `seen`).
  void close(std::vector<std::uint32_t>& set, std::vector<char>& seen) const {
    for (std::uint32_t s : set) seen[s] = 1;
    std::vector<std::uint32_t> stack(set.begin(), set.end());
    while (!stack.empty()) {
      const std::uint32_t s = stack.back();
      stack.pop_back();
      for (std::uint32_t t : states_[s].empty)
        if (!seen[t]) {
          seen[t] = 1;
          set.push_back(t);
          stack.push_back(t);
        }
    }
  }

  std::vector<State> states_;
  std::uint32_t start_ = 0, accept_ = 0;
};

}  // namespace

std::vector<std::size_t> match_content_particle(const ContentParticle& particle,
                                                const std::vector<std::string>& names, std::size_t start) {
  return ParticleAutomaton(particle).reachable(names, start);
}

std::string format_content_particle(const ContentParticle& particle) {
  return std::visit(
      [](const auto& node) -> std::string {
        using T = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<T, ContentParticle::Name>) {
          return node.name;
        } else if constexpr (std::is_same_v<T, ContentParticle::Repeat>) {
          return cat(format_content_particle(*node.inner), node.indicator);
        } else {
          const std::string_view sep = std::is_same_v<T, ContentParticle::Seq> ? ", " : " | ";
          std::string out = "(";
          for (std::size_t i = 0; i < node.items.size(); ++i) {
            if (i) out.append(sep);
            out.append(format_content_particle(node.items[i]));
          }
          out.push_back(')');
          return out;
        }
      },
      particle.node);
}

void validate_element(const DtdModel& model, const ParsedElement& element, const std::string& path,
                      std::vector<ValidationProblem>& problems) {
  const std::string& name = element.name;
  // A list no one reads to its end is cut: a DTD asking for a million
  // attributes would otherwise give millions of problems.
  const auto problem = [&](std::string message) {
    if (problems.size() < kMaxValidationProblems)
      problems.push_back({path, std::move(message)});
    else if (problems.size() == kMaxValidationProblems)
      problems.push_back(
          {std::string(), cat("more problems left out: only the first ",
                              static_cast<std::uint64_t>(kMaxValidationProblems), " are listed")});
  };
  if (const ElementDecl* decl = model.find(name)) {
    std::visit(
        [&](const auto& kind) {
          using T = std::decay_t<decltype(kind)>;
          if constexpr (std::is_same_v<T, ContentModel::Empty>) {
            if (element.hasText || !element.children.empty()) problem(cat("`", name, "` should be empty"));
          } else if constexpr (std::is_same_v<T, ContentModel::Mixed>) {
            for (const ParsedElement& c : element.children)
              if (std::find(kind.names.begin(), kind.names.end(), c.name) == kind.names.end())
                problem(cat("`", c.name, "` isn't allowed in `", name, "`"));
          } else if constexpr (std::is_same_v<T, ContentModel::Children>) {
            if (element.hasText) problem(cat("`", name, "` can't contain text"));
            std::vector<std::string> names;
            names.reserve(element.children.size());
            for (const ParsedElement& c : element.children) names.push_back(c.name);
            const ParticlePositions reach = match_content_particle(kind.particle, names, 0);
            if (!std::binary_search(reach.begin(), reach.end(), names.size()))
              problem(cat("`", name, "` contains ", join_child_names(element), "; the DTD asks for ",
                          format_content_particle(kind.particle)));
          }
        },
        decl->model.kind);
  } else {
    problem(cat("`", name, "` isn't declared in the DTD"));
  }
  if (auto it = model.required.find(name); it != model.required.end())
    for (const std::string& attr : it->second)
      if (std::find(element.attributes.begin(), element.attributes.end(), attr) == element.attributes.end())
        problem(cat("`", name, "` is missing the required attribute `", attr, "`"));
  std::vector<std::pair<std::string_view, std::size_t>> counts;
  for (const ParsedElement& c : element.children) {
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& p) { return p.first == c.name; });
    if (it == counts.end()) it = counts.insert(counts.end(), {c.name, 0});
    ++it->second;
    validate_element(model, c, cat(path, "/", c.name, "[", it->second, "]"), problems);
  }
}

std::vector<ValidationProblem> parse_exported_xml(const DtdModel& model, std::string_view text) {
  const auto failure = [](std::string f) {
    return std::vector<ValidationProblem>{{std::string(), cat("not well-formed XML: ", f)}};
  };
  xml::PullReader reader(text);
  std::vector<ParsedElement> stack;
  std::optional<ParsedElement> root;
  while (!root) {
    auto event = reader.next();
    if (!event) return failure(event.error().text());
    const xml::Event& e = *event;
    switch (e.kind) {
      case xml::EventKind::Start:
        stack.push_back(element_from_tag(e));
        break;
      case xml::EventKind::Empty:
        if (stack.empty())
          root = element_from_tag(e);
        else
          stack.back().children.push_back(element_from_tag(e));
        break;
      case xml::EventKind::End: {
        if (stack.empty()) return failure("unbalanced end tag");
        ParsedElement done = std::move(stack.back());
        stack.pop_back();
        if (stack.empty())
          root = std::move(done);
        else
          stack.back().children.push_back(std::move(done));
        break;
      }
      case xml::EventKind::Text:
        if (!stack.empty() && xml_has_non_space(e.text)) stack.back().hasText = true;
        break;
      case xml::EventKind::CData:
      case xml::EventKind::Reference:
        if (!stack.empty()) stack.back().hasText = true;
        break;
      case xml::EventKind::Eof:
        return failure("no root element");
      default:
        break;
    }
  }
  std::vector<ValidationProblem> problems;
  validate_element(model, *root, root->name, problems);
  return problems;
}

}  // namespace pm
