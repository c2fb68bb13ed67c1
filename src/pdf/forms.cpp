#include "pdf/forms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <iterator>
#include <map>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "base/utf8.h"
#include "doc/document.h"
#include "geom/path.h"
#include "geom/transform.h"
#include "images/sniff.h"
#include "pdf/objects.h"
#include "pdf/pdf_bytes.h"

namespace pm::pdf {

namespace {

// ---- collecting -------------------------------------------------------------

bool layer_visible(const Document& doc, Id layer) {
  for (const Layer& l : doc.layers)
    if (l.id == layer) return l.visible;
  return true;
}

// The item's bounds on the spread, through the transforms of its groups.
std::optional<Rect> spread_bounds(const Item& item, const Affine& to_spread) {
  auto box = path_bounds(item.path);
  if (!box) return std::nullopt;
  std::array<Point, 4> corners{Point{box->x0, box->y0}, Point{box->x1, box->y0}, Point{box->x1, box->y1},
                               Point{box->x0, box->y1}};
  Rect r{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (Point c : corners) {
    Point p = to_spread.apply(c);
    r = {std::fmin(r.x0, p.x), std::fmin(r.y0, p.y), std::fmax(r.x1, p.x), std::fmax(r.y1, p.y)};
  }
  if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1))
    return std::nullopt;
  return r;
}

// Calls `fn(item, bounds, page index)` for every visible item of each
// exported page's spread whose centre lies in that page's trim box, so an
// item across the spine lands on one page only.
template <class Fn>
void for_each_placed_item(const Document& doc, const std::vector<ExportPage>& pages, Fn&& fn) {
  struct Walker {
    const std::vector<ExportPage>& pages;
    const std::vector<std::size_t>& spread_pages;  // the exported pages of the spread walked
    Fn& fn;
    void walk(const std::vector<Shared<Item>>& items, const Affine& parent) {
      for (const Shared<Item>& it : items) {
        if (!it || it->hidden) continue;
        Affine xf = affine_multiply(parent, it->xf);
        if (const auto* group = std::get_if<Group>(&it->content)) walk(group->items, xf);
        auto box = spread_bounds(*it, xf);
        if (!box) continue;
        Point centre{(box->x0 + box->x1) / 2, (box->y0 + box->y1) / 2};
        for (const std::size_t p : spread_pages) {
          const ExportPage& page = pages[p];
          if (centre.x < page.trim.x0 || centre.x > page.trim.x1 || centre.y < page.trim.y0 ||
              centre.y > page.trim.y1)
            continue;
          Rect local{box->x0 - page.media.x0, box->y0 - page.media.y0, box->x1 - page.media.x0,
                     box->y1 - page.media.y0};
          fn(*it, local, p);
          break;
        }
      }
    }
  };
  // Each spread's pages listed once: looking through every page for each
  // item grew with the square of the pages.
  std::vector<std::vector<std::size_t>> spread_pages(doc.spreads.size());
  for (std::size_t p = 0; p < pages.size(); ++p)
    if (pages[p].spread < doc.spreads.size()) spread_pages[pages[p].spread].push_back(p);
  std::vector<bool> done(doc.spreads.size(), false);
  for (const ExportPage& page : pages) {
    if (page.spread >= doc.spreads.size() || done[page.spread]) continue;
    done[page.spread] = true;
    const Spread& spread = *doc.spreads[page.spread];
    Walker w{pages, spread_pages[page.spread], fn};
    std::vector<Shared<Item>> visible;
    for (const Shared<Item>& it : spread.items)
      if (it && layer_visible(doc, it->layer)) visible.push_back(it);
    w.walk(visible, Affine{});
  }
}

template <class T>
void sort_by_page(std::vector<T>& list) {
  std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.page < b.page; });
}

// Only what the document holds is embedded, and only when it is the video or
// sound its type says: a link is never read here, so no file of the user's
// leaves with the PDF unseen.
Shared<Bytes> media_data(const Asset& asset) {
  if (!asset.bytes || asset.bytes->empty() || !bytes_of_kind(*asset.bytes, asset.mime)) return nullptr;
  return asset.bytes;
}

// The file name a reader shows and saves under: the last part of the placing
// name, without control characters; "media" when nothing is left.
std::string embedded_media_name(std::string_view name) {
  if (const auto cut = name.find_last_of("/\\"); cut != std::string_view::npos) name.remove_prefix(cut + 1);
  std::string out;
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out.push_back(c);
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  while (!out.empty() && out.front() == '.') out.erase(0, 1);
  return out.empty() ? std::string("media") : utf8::sanitize(out);
}

// ---- writing ----------------------------------------------------------------

std::string num(double v) { return pdf_number(v); }
std::string ref(std::uint64_t n) { return std::to_string(n) + " 0 R"; }

// Field flags of the widget dictionaries.
constexpr std::uint32_t kRequired = 1u << 1;
constexpr std::uint32_t kMultiline = 1u << 12;
constexpr std::uint32_t kCombo = 1u << 17;

struct PageBox {
  double x0 = 0, y1 = 0;  // the media box's left and top edges
  double unit = 1;        // points per unit of a large page
};

std::string pdf_rect(const Rect& r, const PageBox& box) {
  Rect n = normalized(r);
  const double u = box.unit;
  return "[" + num(box.x0 + n.x0 / u) + " " + num(box.y1 - n.y1 / u) + " " + num(box.x0 + n.x1 / u) + " " +
         num(box.y1 - n.y0 / u) + "]";
}

bool checked(const FormField& f) { return !f.value.empty() && f.value != "Off"; }

// The entries that a field shares with all of its widgets.
std::string field_entries(const FormField& f) {
  std::string out;
  std::uint32_t flags = f.required ? kRequired : 0;
  std::string da = "/DA(/Helv " + num(f.fontSize > 0 ? f.fontSize : 0) + " Tf 0 g)";
  switch (f.kind) {
    case FieldKind::TextField:
      out += "/FT/Tx";
      if (f.multiline) flags |= kMultiline;
      if (!f.value.empty()) out += "/V" + pdf_text_string(f.value);
      out += da;
      break;
    case FieldKind::CheckBox:
      out += checked(f) ? "/FT/Btn/V/Yes" : "/FT/Btn/V/Off";
      break;
    case FieldKind::ComboBox:
    case FieldKind::ListBox:
      out += "/FT/Ch";
      if (f.kind == FieldKind::ComboBox) flags |= kCombo;
      out += "/Opt[";
      for (const std::string& o : f.options) out += pdf_text_string(o);
      out += "]";
      if (!f.value.empty()) out += "/V" + pdf_text_string(f.value);
      out += da;
      break;
    case FieldKind::Signature:
      out += "/FT/Sig";
      break;
  }
  if (flags) out += "/Ff " + std::to_string(flags);
  return out;
}

// The check mark of a ticked box, drawn like the canvas draws it.
std::string check_mark(double w, double h) {
  double width = std::max(std::min(w, h) * 0.12, 0.8);
  return "q 0 G " + num(width) + " w 1 J 1 j " + num(0.22 * w) + " " + num(0.52 * h) + " m " + num(0.42 * w) +
         " " + num(0.28 * h) + " l " + num(0.78 * w) + " " + num(0.76 * h) + " l S Q";
}

// The objects of the update, numbered on from the old file's /Size, and
// the annotations each page gains.
class FormUpdate {
 public:
  FormUpdate(std::string_view file, const TrailerInfo& trailer, std::vector<QPDFPageObjectHelper> pages)
      : update_(file), next_(trailer.size), pages_(std::move(pages)), new_annots_(pages_.size()) {
    for (QPDFPageObjectHelper& page : pages_) {
      QPDFObjectHandle mb = page.getAttribute("/MediaBox", false);
      PageBox box;
      if (mb.isRectangle()) {
        auto r = mb.getArrayAsRectangle();
        box = {std::min(r.llx, r.urx), std::max(r.lly, r.ury)};
      }
      if (QPDFObjectHandle unit = page.getObjectHandle().getKey("/UserUnit"); unit.isNumber())
        if (const double u = unit.getNumericValue(); std::isfinite(u) && u > 0) box.unit = u;
      boxes_.push_back(box);
    }
  }

  // Widgets of one name are kids of one field; an unnamed field stands alone.
  void add_fields(const std::vector<PdfFormField>& fields) {
    font_ = take();
    update_.add_object(font_, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>");
    std::vector<std::vector<const PdfFormField*>> groups;
    std::map<std::string, std::size_t> group_of;
    for (const PdfFormField& f : fields) {
      if (!f.field.name.empty()) {
        auto [it, fresh] = group_of.try_emplace(f.field.name, groups.size());
        if (!fresh) {
          groups[it->second].push_back(&f);
          continue;
        }
      }
      groups.push_back({&f});
    }
    for (const auto& group : groups) {
      const FormField& first = group.front()->field;
      std::string name = first.name.empty() ? "" : "/T" + pdf_text_string(first.name);
      std::uint64_t field = take();
      fields_.push_back(field);
      if (group.size() == 1) {
        update_.add_object(field, "<<" + widget_entries(*group.front()) + name + field_entries(first) + ">>");
        new_annots_[group.front()->page].push_back(field);
        continue;
      }
      std::string kids;
      for (const PdfFormField* w : group) {
        std::uint64_t kid = take();
        PdfFormField same = *w;
        same.field = first;  // one field has one kind and one value
        update_.add_object(kid, "<<" + widget_entries(same) + "/Parent " + ref(field) + ">>");
        new_annots_[w->page].push_back(kid);
        kids += (kids.empty() ? "" : " ") + ref(kid);
      }
      update_.add_object(field, "<<" + name + field_entries(first) + "/Kids[" + kids + "]>>");
    }
  }

  // An embedded file played by a rendition from a screen annotation.
  void add_media(const PdfMedia& m) {
    std::uint64_t file = take(), spec = take(), rendition = take(), screen = take();
    std::string_view data(reinterpret_cast<const char*>(m.data->data()), m.data->size());
    update_.add_stream(file,
                       "/Type/EmbeddedFile/Subtype" + pdf_name(m.mime) + "/Params<</Size " +
                           std::to_string(data.size()) + ">>",
                       data);
    std::string name = pdf_text_string(m.name);
    update_.add_object(spec, "<</Type/Filespec/F" + pdf_literal_string(m.name) + "/UF" + name + "/EF<</F " +
                                 ref(file) + ">>>>");
    update_.add_object(rendition, "<</Type/Rendition/S/MR/N" + name + "/C<</Type/MediaClip/S/MCD/N" + name +
                                      "/CT" + pdf_literal_string(m.mime) + "/D " + ref(spec) +
                                      "/P<</TF(TEMPACCESS)>>>>/P<</Type/MediaPlayParams/BE<</C " +
                                      (m.options.controls ? "true" : "false") + "/RC " +
                                      (m.options.loop ? "0" : "1") + ">>>>>>");
    std::string play = "<</S/Rendition/OP 0/AN " + ref(screen) + "/R " + ref(rendition) + ">>";
    std::string body = "<</Type/Annot/Subtype/Screen/Rect" + pdf_rect(m.rect, boxes_[m.page]) + "/P " +
                       page_ref(m.page) + "/F 4/T" + name + "/A" + play;
    if (m.options.playOnPageLoad) body += "/AA<</PO" + play + ">>";
    update_.add_object(screen, body + ">>");
    new_annots_[m.page].push_back(screen);
  }

  // The pages that gained annotations, their old ones kept first; the
  // catalog names the form, keeping the fields of one it had.
  Bytes finish(QPDFObjectHandle root, const TrailerInfo& trailer) && {
    for (std::size_t p = 0; p < pages_.size(); ++p) {
      if (new_annots_[p].empty()) continue;
      QPDFObjectHandle page = pages_[p].getObjectHandle();
      std::string annots = unparsed_items(page.getKey("/Annots"));
      for (std::uint64_t a : new_annots_[p]) annots += ref(a) + " ";
      annots.pop_back();
      QPDFObjectHandle copy = page.shallowCopy();
      copy.removeKey("/Annots");
      update_.add_object(static_cast<std::uint64_t>(page.getObjectID()),
                         with_entries(copy.unparse(), "/Annots[" + annots + "]"));
    }
    if (!fields_.empty()) {
      std::uint64_t acro = take();
      QPDFObjectHandle old = root.getKey("/AcroForm");
      QPDFObjectHandle form = old.isDictionary() ? old.shallowCopy() : QPDFObjectHandle::newDictionary();
      std::string list = unparsed_items(form.getKey("/Fields"));
      for (std::uint64_t f : fields_) list += ref(f) + " ";
      list.pop_back();
      std::string extra = "/Fields[" + list + "]/NeedAppearances true";
      if (!form.hasKey("/DR")) extra += "/DR<</Font<</Helv " + ref(font_) + ">>>>";
      if (!form.hasKey("/DA")) extra += "/DA(/Helv 0 Tf 0 g)";
      form.removeKey("/Fields");
      form.removeKey("/NeedAppearances");
      update_.add_object(acro, with_entries(form.unparse(), extra));
      QPDFObjectHandle catalog = root.shallowCopy();
      catalog.removeKey("/AcroForm");
      update_.add_object(trailer.root, with_entries(catalog.unparse(), "/AcroForm " + ref(acro)));
    }
    std::string entries = "/Size " + std::to_string(next_) + "/Root " + ref(trailer.root);
    if (trailer.info) entries += "/Info " + ref(*trailer.info);
    entries += trailer.id;
    return std::move(update_).finish(entries, trailer.prev);
  }

 private:
  std::uint64_t take() { return next_++; }

  std::string page_ref(std::size_t p) {
    return ref(static_cast<std::uint64_t>(pages_[p].getObjectHandle().getObjectID()));
  }

  std::string widget_entries(const PdfFormField& w) {
    std::string out = "/Type/Annot/Subtype/Widget/Rect" + pdf_rect(w.rect, boxes_[w.page]) + "/P " +
                      page_ref(w.page) + "/F 4";
    if (w.field.kind == FieldKind::CheckBox) {
      double width = std::fabs(w.rect.width()), height = std::fabs(w.rect.height());
      std::uint64_t on = take(), off = take();
      std::string bbox = "/Type/XObject/Subtype/Form/BBox[0 0 " + num(width) + " " + num(height) + "]";
      update_.add_stream(on, bbox, check_mark(width, height));
      update_.add_stream(off, bbox, "");
      out += std::string(checked(w.field) ? "/AS/Yes" : "/AS/Off") + "/AP<</N<</Yes " + ref(on) + "/Off " +
             ref(off) + ">>>>";
    }
    return out;
  }

  // The items of an array, each followed by a space; empty for no array.
  static std::string unparsed_items(QPDFObjectHandle array) {
    std::string out;
    if (array.isArray())
      for (QPDFObjectHandle item : array.aitems()) out += item.unparse() + " ";
    return out;
  }

  // The dictionary text with entries added before its closing ">>".
  static std::string with_entries(std::string dict, std::string_view entries) {
    dict.insert(*dict_end_position(dict), entries);
    return dict;
  }

  PdfUpdate update_;
  std::uint64_t next_;
  std::vector<QPDFPageObjectHelper> pages_;
  std::vector<PageBox> boxes_;
  std::vector<std::vector<std::uint64_t>> new_annots_;
  std::vector<std::uint64_t> fields_;
  std::uint64_t font_ = 0;
};

}  // namespace

std::vector<PdfFormField> collect_form_fields(const Document& doc, const std::vector<ExportPage>& pages) {
  std::vector<PdfFormField> out;
  for_each_placed_item(doc, pages, [&](const Item& item, const Rect& rect, std::size_t page) {
    if (item.formField) out.push_back({page, rect, *item.formField});
  });
  sort_by_page(out);
  return out;
}

std::vector<PdfMedia> collect_media(const Document& doc, const std::vector<ExportPage>& pages) {
  std::vector<PdfMedia> out;
  for_each_placed_item(doc, pages, [&](const Item& item, const Rect& rect, std::size_t page) {
    if (!item.media) return;
    const auto* graphic = std::get_if<Graphic>(&item.content);
    if (!graphic) return;
    auto it = doc.assets.find(graphic->asset);
    if (it == doc.assets.end() || !it->second) return;
    const Asset& asset = *it->second;
    if (!asset.mime.starts_with("video/") && !asset.mime.starts_with("audio/")) return;
    Shared<Bytes> data = media_data(asset);
    if (!data) return;
    out.push_back({page, rect, embedded_media_name(asset.name), asset.mime, std::move(data), *item.media});
  });
  sort_by_page(out);
  return out;
}

Result<Bytes> add_form_fields(const Bytes& bytes, const std::vector<PdfFormField>& fields,
                              const std::vector<PdfMedia>& media) {
  if (fields.empty() && media.empty()) return bytes;
  std::string_view file = as_text(bytes);
  TrailerInfo trailer = PM_TRY(read_last_trailer(file));
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  try {
    pdf.processMemoryFile("exported PDF", file.data(), file.size());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    // The update writes generation 0 only.
    for (QPDFPageObjectHelper& page : pages)
      if (page.getObjectHandle().getObjGen().getGen() != 0) return Err("a page has a generation number");
    for (const PdfFormField& f : fields)
      if (f.page >= pages.size()) return Err("a form field lies on a page the file does not have");
    for (const PdfMedia& m : media)
      if (m.page >= pages.size()) return Err("a media item lies on a page the file does not have");
    QPDFObjectHandle root = pdf.getRoot();
    if (root.getObjectID() != static_cast<int>(trailer.root) || root.getGeneration() != 0)
      return Err("the catalog is not the trailer's");

    FormUpdate update(file, trailer, std::move(pages));
    if (!fields.empty()) update.add_fields(fields);
    for (const PdfMedia& m : media) update.add_media(m);
    return std::move(update).finish(root, trailer);
  } catch (const std::exception& e) {
    return Err(std::string("the PDF could not be updated: ") + e.what());
  }
}

}  // namespace pm::pdf
