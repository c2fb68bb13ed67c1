#include "doc/story.h"

#include "doc/table.h"

namespace pm {

namespace {

template <class T>
bool same_value(const Shared<T>& a, const Shared<T>& b) {
  return a == b || (a && b && *a == *b);
}

template <class T>
bool same_values(const std::vector<Shared<T>>& a, const std::vector<Shared<T>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same_value(a[i], b[i])) return false;
  return true;
}

bool same_tables(const std::map<Id, Shared<Table>>& a, const std::map<Id, Shared<Table>>& b) {
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
    if (i->first != j->first || !same_value(i->second, j->second)) return false;
  return true;
}

}  // namespace

bool operator==(const Story& a, const Story& b) {
  return a.id == b.id && a.text == b.text && a.paras == b.paras && a.chars == b.chars && a.frames == b.frames &&
         a.direction == b.direction && a.vertical == b.vertical && a.rev == b.rev && same_tables(a.tables, b.tables) &&
         same_values(a.notes, b.notes) && same_values(a.endnotes, b.endnotes) && same_values(a.anchors, b.anchors) &&
         same_values(a.xrefs, b.xrefs) && same_values(a.indexRefs, b.indexRefs) &&
         same_values(a.objects, b.objects) && same_values(a.editorial, b.editorial) && a.link == b.link;
}

}  // namespace pm

PM_JSON_INSTANTIATE_RECORD(pm::ParaFormat)
PM_JSON_INSTANTIATE_RECORD(pm::CharFormat)
PM_JSON_INSTANTIATE_RECORD(pm::CharRun)
PM_JSON_INSTANTIATE_RECORD(pm::AnchoredObject)
PM_JSON_INSTANTIATE_RECORD(pm::Story)
PM_JSON_INSTANTIATE_RECORD(pm::Footnote)
