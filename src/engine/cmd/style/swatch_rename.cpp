#include "engine/cmd/style/swatch_rename.h"

#include <optional>
#include <string>

#include "base/shared.h"
#include "doc/edit/style_ops.h"

namespace pm {

namespace {

// Each routine renames in place and says whether anything changed.
struct Renamer {
  std::string_view from, to;

  bool name(std::string& s) const {
    if (s != from) return false;
    s = std::string(to);
    return true;
  }
  bool name(std::optional<std::string>& s) const { return s && name(*s); }

  bool chars(CharAttrs& a) const {
    bool changed = name(a.fill);
    changed |= name(a.stroke);
    changed |= name(a.underlineColor);
    changed |= name(a.strikethroughColor);
    return changed;
  }
  bool para(ParaAttrs& a) const {
    bool changed = name(a.shadingColor);
    changed |= name(a.borderColor);
    if (a.ruleAbove) changed |= name(a.ruleAbove->color);
    if (a.ruleBelow) changed |= name(a.ruleBelow->color);
    return changed;
  }
  bool fill(Fill& f) const { return name(f.swatch); }
  bool stroke(Stroke& s) const {
    bool changed = name(s.swatch);
    changed |= name(s.gapSwatch);
    return changed;
  }
  bool alt(std::optional<AltFills>& a) const {
    if (!a) return false;
    bool changed = name(a->firstColor);
    changed |= name(a->nextColor);
    return changed;
  }

  bool item(Item& it) const {
    bool changed = fill(it.fill);
    changed |= stroke(it.stroke);
    Effects& e = it.effects;
    for (std::string* c :
         {&e.dropShadow.color, &e.innerShadow.color, &e.outerGlow.color, &e.innerGlow.color, &e.satin.color})
      changed |= name(*c);
    if (TextFrame* tf = std::get_if<TextFrame>(&it.content)) changed |= name(tf->options.columnRuleColor);
    if (Group* g = std::get_if<Group>(&it.content))
      for (Shared<Item>& member : g->items) changed |= shared(member, [&](Item& m) { return item(m); });
    return changed;
  }

  bool table(Table& t) const {
    bool changed = name(t.options.border.color);
    changed |= alt(t.options.altRows);
    changed |= alt(t.options.altCols);
    for (Cell& c : t.cells.mut()) {
      changed |= name(c.fill);
      for (CellStroke& s : c.strokes) changed |= name(s.color);
      changed |= story(c.text);
    }
    return changed;
  }

  // Also raises the story's revision when it changed, so that linked
  // copies and caches learn of it.
  bool story(Story& s) const {
    bool changed = false;
    s.paras.edit_each([&](ParaFormat& p) {
      changed |= para(p.para);
      changed |= chars(p.chars);
    });
    for (CharRun& r : s.chars.mut()) changed |= chars(r.format.over);
    for (auto& [id, t] : s.tables) changed |= shared(t, [&](Table& x) { return table(x); });
    for (auto* notes : {&s.notes, &s.endnotes})
      for (Shared<Footnote>& n : *notes) changed |= shared(n, [&](Footnote& f) { return story(f.text); });
    for (Shared<AnchoredObject>& o : s.objects)
      changed |= shared(o, [&](AnchoredObject& a) { return item(a.item); });
    if (changed) ++s.rev;
    return changed;
  }

  // Works on a copy and puts it in place only when something changed, so
  // that nothing another version of the document shares is copied for
  // nothing.
  template <class T, class F>
  static bool shared(Shared<T>& p, F&& f) {
    if (!p) return false;
    T copy = *p;
    if (!f(copy)) return false;
    p = share(std::move(copy));
    return true;
  }
};

}  // namespace

void rename_swatch_in_item(Item& item, std::string_view from, std::string_view to) {
  Renamer{from, to}.item(item);
}

void rename_swatch_everywhere(Document& doc, std::string_view from, std::string_view to) {
  const Renamer r{from, to};
  for (Swatch& s : doc.swatches)
    if (SwatchTint* t = std::get_if<SwatchTint>(&s.value)) r.name(t->base);
  for (ColorGroup& g : doc.colorGroups)
    for (std::string& n : g.swatches) r.name(n);
  for (std::string& n : doc.inks.toProcess) r.name(n);
  for (auto& [ink, alias] : doc.inks.aliases) {
    r.name(ink);
    r.name(alias);
  }
  for (auto* list : {&doc.spreads, &doc.parents})
    for (Shared<Spread>& spread : *list)
      Renamer::shared(spread, [&](Spread& sp) {
        bool changed = false;
        for (Shared<Item>& it : sp.items) changed |= Renamer::shared(it, [&](Item& x) { return r.item(x); });
        return changed;
      });
  for (auto& [id, story] : doc.stories) Renamer::shared(story, [&](Story& s) { return r.story(s); });
  r.name(doc.footnoteOptions.rule.color);

  // The style sheet is copied only when one of its styles names the swatch.
  Styles styles = *doc.styles;
  bool changed = false;
  for (ParagraphStyle& p : styles.paragraph) {
    changed |= r.para(p.para);
    changed |= r.chars(p.chars);
  }
  for (CharacterStyle& c : styles.character) changed |= r.chars(c.chars);
  for (ObjectStyle& o : styles.object) {
    if (o.fill) changed |= r.fill(*o.fill);
    if (o.stroke) changed |= r.stroke(*o.stroke);
    if (o.textFrame) changed |= r.name(o.textFrame->columnRuleColor);
  }
  for (CellStyle& c : styles.cell) {
    changed |= r.name(c.fill);
    if (c.stroke) changed |= r.name(c.stroke->color);
  }
  for (TableStyle& t : styles.table) {
    if (t.border) changed |= r.name(t.border->color);
    changed |= r.alt(t.altRows);
  }
  if (changed) styles_mut(doc) = std::move(styles);
}

}  // namespace pm
