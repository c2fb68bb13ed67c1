#include <algorithm>
#include <variant>

#include "base/strings.h"
#include "base/utf8.h"
#include "base/xml/pull_reader.h"
#include "engine/cmd/xml/xml.h"

namespace pm {

namespace {

using ParticlePositions = std::vector<std::size_t>;

void sort_unique_positions(ParticlePositions& p) {
  std::sort(p.begin(), p.end());
  p.erase(std::unique(p.begin(), p.end()), p.end());
}

ParticlePositions match_from_set(const ContentParticle& particle, const std::vector<std::string>& names,
                                 const ParticlePositions& from) {
  ParticlePositions out;
  for (std::size_t s : from) {
    ParticlePositions m = match_content_particle(particle, names, s);
    out.insert(out.end(), m.begin(), m.end());
  }
  sort_unique_positions(out);
  return out;
}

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

std::vector<std::size_t> match_content_particle(const ContentParticle& particle,
                                                const std::vector<std::string>& names, std::size_t start) {
  return std::visit(
      [&](const auto& node) -> ParticlePositions {
        using T = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<T, ContentParticle::Name>) {
          if (start < names.size() && names[start] == node.name) return {start + 1};
          return {};
        } else if constexpr (std::is_same_v<T, ContentParticle::Seq>) {
          ParticlePositions set{start};
          for (const ContentParticle& p : node.items) {
            set = match_from_set(p, names, set);
            if (set.empty()) break;
          }
          return set;
        } else if constexpr (std::is_same_v<T, ContentParticle::Choice>) {
          ParticlePositions out;
          for (const ContentParticle& p : node.items) {
            ParticlePositions m = match_content_particle(p, names, start);
            out.insert(out.end(), m.begin(), m.end());
          }
          sort_unique_positions(out);
          return out;
        } else {
          const ContentParticle& inner = *node.inner;
          ParticlePositions first = match_content_particle(inner, names, start);
          if (node.indicator == '?') {
            first.push_back(start);
            sort_unique_positions(first);
            return first;
          }
          // Each position joins the result once, so the loop ends within
          // names.size() + 1 rounds.
          std::vector<char> in_result(names.size() + 2, 0);
          ParticlePositions result;
          if (node.indicator == '*') {
            result.push_back(start);
            in_result[start] = 1;
          }
          ParticlePositions frontier = std::move(first);
          while (!frontier.empty()) {
            ParticlePositions fresh;
            for (std::size_t p : frontier)
              if (!in_result[p]) {
                in_result[p] = 1;
                fresh.push_back(p);
                result.push_back(p);
              }
            ParticlePositions from;
            for (std::size_t p : fresh)
              if (p > start) from.push_back(p);
            frontier.clear();
            for (std::size_t p : match_from_set(inner, names, from))
              if (!in_result[p]) frontier.push_back(p);
          }
          sort_unique_positions(result);
          return result;
        }
      },
      particle.node);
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
  const auto problem = [&](std::string message) { problems.push_back({path, std::move(message)}); };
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
