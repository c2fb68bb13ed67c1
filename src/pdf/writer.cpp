// The document: pages, outline, structure tree, information and the catalog.

#include "pdf/writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/panic.h"
#include "pdf/rgb_scan.h"
#include "pdf/writer_p.h"

namespace pm::pdf {

std::string_view pdf_version_name(PdfVersion v) {
  switch (v) {
    case PdfVersion::V1_4:
      return "PDF 1.4";
    case PdfVersion::V1_5:
      return "PDF 1.5";
    case PdfVersion::V1_6:
      return "PDF 1.6";
    case PdfVersion::V1_7:
      return "PDF 1.7";
  }
  return "PDF 1.7";
}

std::string_view pdf_version_number(PdfVersion v) { return pdf_version_name(v).substr(4); }

std::string_view blend_mode_name(BlendMode m) {
  static constexpr std::string_view kNames[] = {"Normal",    "Multiply",   "Screen",     "Overlay",
                                                "Darken",    "Lighten",    "ColorDodge", "ColorBurn",
                                                "HardLight", "SoftLight",  "Difference", "Exclusion",
                                                "Hue",       "Saturation", "Color",      "Luminosity"};
  auto i = static_cast<std::size_t>(m);
  return i < std::size(kNames) ? kNames[i] : "Normal";
}

namespace detail {

DocState::DocState(const WriterSettings& s) : settings(s), objects(s.compress_streams), fonts(objects) {
  if (pdfx()) {
    srgb_profile = objects.reserve();
    objects.put_stream(srgb_profile, "/N 3", srgb_icc_profile());
  }
}

std::optional<DocState::ImageInfo> DocState::image(ImageRef ref) {
  std::lock_guard lock(mutex);
  if (ref.index >= images.size()) return std::nullopt;
  return ImageInfo{images[ref.index].cmyk};
}

namespace {

// Page boxes to a thousandth of a point: single-precision arithmetic on the
// way leaves traces like 0.0000146 that readers show as they stand.
double box_number(double v) { return std::round(v * 1000) / 1000; }

std::string box_text(const Rect& r) {
  return "[" + num(box_number(r.x0)) + " " + num(box_number(r.y0)) + " " + num(box_number(r.x1)) + " " +
         num(box_number(r.y1)) + "]";
}

// A y-down page rectangle in PDF space, in units of `unit` points.
Rect flip(const Rect& r, double height, double unit = 1) {
  Rect n = normalized(r);
  return {n.x0 / unit, (height - n.y1) / unit, n.x1 / unit, (height - n.y0) / unit};
}

double page_dimension(double v) { return std::isfinite(v) && v > 0 ? v : 1; }

}  // namespace

double page_user_unit(const PageSettings& page) {
  const double largest = std::max(page_dimension(page.width), page_dimension(page.height));
  return largest > kMaxPageUnits ? std::ceil(largest / kMaxPageUnits) : 1;
}

namespace {

// The numbers of the objects pages share, given when the document is
// finished; 0 for what no page drew.
struct SharedNumbers {
  std::map<ForeignKey, std::uint32_t> foreign;
  std::vector<std::uint32_t> fonts;   // by font index
  std::vector<std::uint32_t> images;  // by image index
};

// Replaces the placeholders of page-made and shared objects.
std::string resolve(std::string_view text, const std::vector<std::uint32_t>& locals,
                    const SharedNumbers& shared) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t at = text.find('\x01', i);
    if (at == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, at - i));
    std::size_t end = text.find('\x02', at);
    if (end == std::string_view::npos) panic("unterminated object placeholder");
    std::string_view ph = text.substr(at + 1, end - at - 1);
    std::uint32_t obj = 0;
    if (ph.front() == 'L') {
      obj = locals.at(std::stoul(std::string(ph.substr(1))));
    } else if (ph.front() == 'T') {
      obj = shared.fonts.at(std::stoul(std::string(ph.substr(1))));
    } else if (ph.front() == 'I') {
      obj = shared.images.at(std::stoul(std::string(ph.substr(1))));
    } else {
      auto dot = ph.find('.');
      ForeignKey key{static_cast<std::uint32_t>(std::stoul(std::string(ph.substr(1, dot - 1)))),
                     static_cast<std::uint32_t>(std::stoul(std::string(ph.substr(dot + 1))))};
      obj = shared.foreign.at(key);
    }
    if (obj == 0) panic("an object placeholder without a number");
    out += pdf_ref(obj);
    i = end + 1;
  }
  return out;
}

struct OutlineWriter {
  ObjectWriter& objects;
  const std::vector<std::uint32_t>& page_objs;
  const std::vector<double>& page_heights;
  const std::vector<double>& page_units;

  std::string dest(std::uint32_t page, Point at) const {
    if (page >= page_objs.size() || !std::isfinite(at.x) || !std::isfinite(at.y)) return {};
    return "[" + pdf_ref(page_objs[page]) + "/XYZ " + num(at.x / page_units[page]) + " " +
           num((page_heights[page] - at.y) / page_units[page]) + " null]";
  }

  // Writes the entries under `parent`; (first, last, visible descendants).
  std::tuple<std::uint32_t, std::uint32_t, std::uint32_t> level(const std::vector<OutlineEntry>& entries,
                                                                std::uint32_t parent) {
    std::vector<std::uint32_t> nums;
    for (std::size_t i = 0; i < entries.size(); ++i) nums.push_back(objects.reserve());
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& e = entries[i];
      std::string body = "<</Title " + pdf_text_string(e.title) + "/Parent " + pdf_ref(parent);
      if (i > 0) body += "/Prev " + pdf_ref(nums[i - 1]);
      if (i + 1 < entries.size()) body += "/Next " + pdf_ref(nums[i + 1]);
      if (!e.children.empty()) {
        auto [first, last, n] = level(e.children, nums[i]);
        body += "/First " + pdf_ref(first) + "/Last " + pdf_ref(last) + "/Count " + std::to_string(n);
        count += n;
      }
      std::string d = dest(e.page, e.at);
      if (!d.empty()) body += "/Dest" + d;
      body += ">>";
      objects.put(nums[i], std::move(body));
      ++count;
    }
    return {nums.front(), nums.back(), count};
  }
};

// A form holding marked content has a parent-tree key of its own.
struct FormKey {
  std::uint32_t object = 0;
  std::uint32_t key = 0;
};

struct StructWriter {
  ObjectWriter& objects;
  const std::vector<std::uint32_t>& page_objs;
  const std::vector<std::vector<std::uint32_t>>& mcid_stream;  // per page
  const std::vector<std::map<std::uint32_t, FormKey>>& forms;  // per page, by object index
  std::vector<std::vector<std::uint32_t>>& parents;            // per key, per MCID: the element

  std::uint32_t element(const StructElement& e, std::uint32_t parent) {
    std::uint32_t me = objects.reserve();
    std::string kids;
    for (const auto& kid : e.kids) {
      if (auto* child = std::get_if<StructElement>(&kid)) {
        kids += pdf_ref(element(*child, me)) + " ";
        continue;
      }
      const auto& mc = std::get<MarkedContentRef>(kid);
      if (mc.page >= mcid_stream.size() || mc.mcid >= mcid_stream[mc.page].size()) continue;
      std::string mcr = "<</Type/MCR/Pg " + pdf_ref(page_objs[mc.page]);
      std::uint32_t key = mc.page;
      if (std::uint32_t k = mcid_stream[mc.page][mc.mcid]; k != 0) {
        const FormKey& f = forms[mc.page].at(k);
        mcr += "/Stm " + pdf_ref(f.object);
        key = f.key;
      }
      auto& slots = parents[key];
      if (slots.size() <= mc.mcid) slots.resize(mc.mcid + 1);
      slots[mc.mcid] = me;
      kids += mcr + "/MCID " + std::to_string(mc.mcid) + ">> ";
    }
    if (!kids.empty()) kids.pop_back();
    std::string body =
        "<</Type/StructElem/S" + pdf_name(e.type.empty() ? "Div" : e.type) + "/P " + pdf_ref(parent);
    if (e.title) body += "/T " + pdf_text_string(*e.title);
    if (e.alt) body += "/Alt " + pdf_text_string(*e.alt);
    body += "/K[" + kids + "]>>";
    objects.put(me, std::move(body));
    return me;
  }
};

}  // namespace
}  // namespace detail

PdfDocument::PdfDocument(const WriterSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}
PdfDocument::~PdfDocument() = default;

const WriterSettings& PdfDocument::settings() const { return impl_->settings; }

void PdfDocument::set_info(const DocInfo& info) {
  std::lock_guard lock(impl_->mutex);
  impl_->info = info;
}
void PdfDocument::set_outline(std::vector<OutlineEntry> outline) {
  std::lock_guard lock(impl_->mutex);
  impl_->outline = std::move(outline);
}
void PdfDocument::set_structure_tree(StructElement root) {
  std::lock_guard lock(impl_->mutex);
  impl_->structure = std::move(root);
}

std::uint32_t PdfDocument::start_page(const PageSettings& page) {
  auto state = std::make_unique<detail::PageState>();
  state->settings = page;
  state->settings.width = detail::page_dimension(page.width);
  state->settings.height = detail::page_dimension(page.height);
  std::lock_guard lock(impl_->mutex);
  auto index = static_cast<std::uint32_t>(impl_->pages.size());
  state->surface = detail::make_surface(*impl_, index, state->settings);
  impl_->pages.push_back(std::move(state));
  return index;
}

PageSurface& PdfDocument::page_surface(std::uint32_t page) {
  std::lock_guard lock(impl_->mutex);
  if (page >= impl_->pages.size() || !impl_->pages[page]->surface)
    panic("page_surface: page " + std::to_string(page) + " is not open");
  return detail::surface_interface(*impl_->pages[page]->surface);
}

void PdfDocument::add_annotation(std::uint32_t page, LinkAnnotation link) {
  std::lock_guard lock(impl_->mutex);
  if (page >= impl_->pages.size()) return;
  impl_->pages[page]->links.push_back(std::move(link));
}

void PdfDocument::finish_page(std::uint32_t page) {
  detail::PageState* state = nullptr;
  {
    std::lock_guard lock(impl_->mutex);
    if (page >= impl_->pages.size() || impl_->pages[page]->finished) return;
    state = impl_->pages[page].get();
    state->finished = true;
  }
  // Compressing runs on the caller's thread, outside the lock.
  state->result = detail::close_surface(*state->surface);
  state->surface.reset();
}

Result<FontRef> PdfDocument::make_font(ByteSpan font_bytes, std::uint32_t face_index,
                                       std::span<const FontVariation> variations) {
  return impl_->fonts.make_font(font_bytes, face_index, variations);
}

Result<ForeignPdfInfo> PdfDocument::open_pdf(ByteSpan bytes, std::string_view name, bool srgb_content) {
  return detail::open_foreign_pdf(*impl_, bytes, name, srgb_content);
}

Result<Bytes> PdfDocument::finish() {
  auto& d = *impl_;
  {
    std::lock_guard lock(d.mutex);
    if (d.finished) return Err("the document was already written");
    d.finished = true;
  }
  for (std::uint32_t i = 0; i < d.pages.size(); ++i) finish_page(i);
  if (d.pages.empty()) return Err("the document has no pages");

  const bool pdfa = d.pdfa();
  const bool tagged = d.settings.structure_tree;

  // What pages share is numbered in the order pages first drew it, never in
  // the order threads made it, so any number of workers writes one file.
  std::vector<std::string> violations;
  std::vector<detail::SharedUse> shared_used;
  std::set<detail::SharedUse> seen;
  std::vector<detail::ForeignKey> foreign_used;
  for (const auto& p : d.pages) {
    violations.insert(violations.end(), p->result.violations.begin(), p->result.violations.end());
    for (const auto& u : p->result.shared_used) {
      if (!seen.insert(u).second) continue;
      shared_used.push_back(u);
      if (u.kind == detail::SharedUse::Foreign) foreign_used.emplace_back(u.index, u.page);
    }
  }
  detail::SharedNumbers shared;
  std::map<detail::ForeignKey, std::vector<std::string>> rgb_findings;
  shared.foreign = PM_TRY(detail::copy_foreign_pages(d, foreign_used, violations, rgb_findings));
  if (pdfa && !violations.empty()) {
    std::string msg = "the file would break the PDF/A-2b rules: ";
    for (std::size_t i = 0; i < violations.size(); ++i) msg += (i ? "; " : "") + violations[i];
    return Err(std::move(msg));
  }
  if (!rgb_findings.empty()) {
    // What placed pages draw in device RGB, with the pages of this file
    // that show them, as the PDF/X-4 check words it.
    std::vector<RgbFinding> findings;
    for (std::size_t pi = 0; pi < d.pages.size(); ++pi)
      for (const auto& u : d.pages[pi]->result.shared_used) {
        if (u.kind != detail::SharedUse::Foreign) continue;
        auto it = rgb_findings.find({u.index, u.page});
        if (it == rgb_findings.end()) continue;
        for (const std::string& text : it->second) {
          auto f = std::find_if(findings.begin(), findings.end(),
                                [&](const RgbFinding& x) { return x.text == text; });
          if (f == findings.end()) {
            findings.push_back({text, {pi + 1}});
          } else if (f->pages.back() != pi + 1) {
            f->pages.push_back(pi + 1);
          }
        }
      }
    std::string msg = "the file would break the PDF/X-4 rules: ";
    for (std::size_t i = 0; i < findings.size(); ++i)
      msg += (i ? "; " : "") + rgb_finding_message(findings[i]);
    return Err(std::move(msg));
  }

  auto& objects = d.objects;
  shared.fonts.assign(d.fonts.font_count(), 0);
  shared.images.assign(d.images.size(), 0);
  for (const auto& u : shared_used) {
    if (u.kind == detail::SharedUse::Font && u.index < shared.fonts.size())
      shared.fonts[u.index] = objects.reserve();
    else if (u.kind == detail::SharedUse::Image && u.index < shared.images.size())
      shared.images[u.index] = objects.reserve();
  }
  PM_TRY(d.fonts.finish(shared.fonts));
  // Images no page drew are left out.
  for (const auto& u : shared_used) {
    if (u.kind != detail::SharedUse::Image || u.index >= shared.images.size()) continue;
    detail::ImageEntry& image = d.images[u.index];
    std::string dict = std::move(image.image.dict);
    if (image.mask) {
      const std::uint32_t mask = objects.reserve();
      objects.put_encoded_stream(mask, image.mask->dict, image.mask->filter, image.mask->data);
      dict += "/SMask " + pdf_ref(mask);
    }
    objects.put_encoded_stream(shared.images[u.index], dict, image.image.filter, image.image.data);
    image = {};
  }

  std::uint32_t catalog = objects.reserve();
  std::uint32_t page_tree = objects.reserve();
  std::uint32_t info = objects.reserve();

  std::vector<std::uint32_t> page_objs;
  std::vector<double> page_heights, page_units;
  for (const auto& p : d.pages) {
    page_objs.push_back(objects.reserve());
    page_heights.push_back(p->settings.height);
    page_units.push_back(detail::page_user_unit(p->settings));
  }

  // Each page with what it made, in page order. The content's digest names
  // the document in a PDF/X-4 file's metadata.
  std::uint64_t digest = 0xcbf29ce484222325ULL;
  std::vector<std::map<std::uint32_t, detail::FormKey>> struct_forms(d.pages.size());
  auto next_key = static_cast<std::uint32_t>(d.pages.size());
  for (std::size_t pi = 0; pi < d.pages.size(); ++pi) {
    auto& page = *d.pages[pi];
    auto& res = page.result;
    std::vector<std::uint32_t> locals;
    for (std::size_t k = 0; k < res.objects.size(); ++k) locals.push_back(objects.reserve());
    if (tagged)
      for (auto k : res.mcid_stream)
        if (k != 0 && !struct_forms[pi].count(k)) struct_forms[pi][k] = {locals[k], next_key++};
    for (std::size_t k = 0; k < res.objects.size(); ++k) {
      auto& o = res.objects[k];
      std::string dict = detail::resolve(o.dict, locals, shared);
      if (auto it = struct_forms[pi].find(static_cast<std::uint32_t>(k)); it != struct_forms[pi].end())
        dict += "/StructParents " + std::to_string(it->second.key);
      if (d.pdfx())
        for (unsigned char ch : o.data) digest = (digest ^ ch) * 0x100000001b3ULL;
      objects.put_encoded_stream(locals[k], dict, o.filter, o.data);
      o = {};
    }
    const double h = page.settings.height;
    const double unit = page_units[pi];
    std::string annots;
    for (const auto& link : page.links) {
      std::string action;
      if (auto* uri = std::get_if<std::string>(&link.target)) {
        action = "/A<</S/URI/URI " + pdf_literal_string(*uri) + ">>";
      } else {
        const auto& t = std::get<LinkAnnotation::PageTarget>(link.target);
        if (t.page >= page_objs.size()) continue;
        action = "/Dest[" + pdf_ref(page_objs[t.page]) + "/XYZ " + detail::num(t.at.x / page_units[t.page]) +
                 " " + detail::num((page_heights[t.page] - t.at.y) / page_units[t.page]) + " null]";
      }
      std::uint32_t a = objects.reserve();
      objects.put(a, "<</Type/Annot/Subtype/Link/Rect" + detail::box_text(detail::flip(link.rect, h, unit)) +
                         "/Border[0 0 0]/F 4" + action + ">>");
      annots += (annots.empty() ? "" : " ") + pdf_ref(a);
    }
    std::string body = "<</Type/Page/Parent " + pdf_ref(page_tree) + "/MediaBox" +
                       detail::box_text(detail::flip(Rect{0, 0, page.settings.width, h}, h, unit));
    if (page.settings.trim_box)
      body += "/TrimBox" + detail::box_text(detail::flip(*page.settings.trim_box, h, unit));
    if (page.settings.bleed_box)
      body += "/BleedBox" + detail::box_text(detail::flip(*page.settings.bleed_box, h, unit));
    if (unit != 1) body += "/UserUnit " + detail::num(unit);
    body += "/Resources" + detail::resolve(res.resources, locals, shared);
    body += "/Contents " + pdf_ref(locals[0]);
    if (res.transparency) body += "/Group<</Type/Group/S/Transparency/CS/DeviceRGB>>";
    if (tagged) body += "/StructParents " + std::to_string(pi) + "/Tabs/S";
    if (!annots.empty()) body += "/Annots[" + annots + "]";
    body += ">>";
    objects.put(page_objs[pi], std::move(body));
    res.resources.clear();
  }

  std::string kids;
  for (auto n : page_objs) kids += (kids.empty() ? "" : " ") + pdf_ref(n);
  objects.put(page_tree, "<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(page_objs.size()) + ">>");

  std::string cat = "<</Type/Catalog/Pages " + pdf_ref(page_tree);

  if (!d.outline.empty()) {
    std::uint32_t root = objects.reserve();
    detail::OutlineWriter ow{objects, page_objs, page_heights, page_units};
    auto [first, last, count] = ow.level(d.outline, root);
    objects.put(root, "<</Type/Outlines/First " + pdf_ref(first) + "/Last " + pdf_ref(last) + "/Count " +
                          std::to_string(count) + ">>");
    cat += "/Outlines " + pdf_ref(root);
  }

  if (tagged) {
    std::uint32_t root = objects.reserve();
    std::vector<std::vector<std::uint32_t>> parents(next_key);
    std::vector<std::vector<std::uint32_t>> mcid_stream;
    for (std::size_t pi = 0; pi < d.pages.size(); ++pi) {
      parents[pi].resize(d.pages[pi]->result.mcid_count);
      mcid_stream.push_back(std::move(d.pages[pi]->result.mcid_stream));
    }
    std::string k;
    if (d.structure) {
      detail::StructWriter sw{objects, page_objs, mcid_stream, struct_forms, parents};
      k = "/K " + pdf_ref(sw.element(*d.structure, root));
    }
    std::string nums;
    for (std::size_t pi = 0; pi < parents.size(); ++pi) {
      nums += (pi ? " " : "") + std::to_string(pi) + " [";
      for (std::size_t m = 0; m < parents[pi].size(); ++m)
        nums += (m ? " " : "") + (parents[pi][m] ? pdf_ref(parents[pi][m]) : std::string("null"));
      nums += "]";
    }
    std::uint32_t parent_tree = objects.reserve();
    objects.put(parent_tree, "<</Nums[" + nums + "]>>");
    objects.put(root, "<</Type/StructTreeRoot" + k + "/ParentTree " + pdf_ref(parent_tree) +
                          "/ParentTreeNextKey " + std::to_string(parents.size()) + ">>");
    cat += "/StructTreeRoot " + pdf_ref(root) + "/MarkInfo<</Marked true>>";
  }

  // Every file carries its XMP packet uncompressed: PDF/A needs it, and the
  // PDF/X step after writing adds its identification to it in place.
  std::uint32_t meta = objects.reserve();
  std::string digest_text;
  const std::uint64_t halves[] = {digest,
                                  (digest ^ 0x84222325cbf29ce4ULL) * 0x100000001b3ULL + d.pages.size()};
  for (const std::uint64_t h : halves) {
    char part[17];
    std::snprintf(part, sizeof part, "%016llx", static_cast<unsigned long long>(h));
    digest_text += part;
  }
  objects.put_stream(meta, "/Type/Metadata/Subtype/XML",
                     detail::xmp_metadata(d.info, d.settings.conformance, digest_text), false);
  cat += "/Metadata " + pdf_ref(meta);
  if (pdfa) {
    std::uint32_t icc = objects.reserve();
    objects.put_stream(icc, "/N 3", detail::srgb_icc_profile());
    cat += "/OutputIntents[<</Type/OutputIntent/S/GTS_PDFA1/DestOutputProfile " + pdf_ref(icc) +
           "/OutputConditionIdentifier (sRGB IEC61966-2.1)/Info (sRGB IEC61966-2.1)>>]";
  }
  cat += ">>";
  objects.put(catalog, std::move(cat));

  std::string inf = "<<";
  if (d.info.title) inf += "/Title " + pdf_text_string(*d.info.title);
  if (d.info.author) inf += "/Author " + pdf_text_string(*d.info.author);
  if (!d.info.creator.empty()) inf += "/Creator " + pdf_text_string(d.info.creator);
  if (!d.info.producer.empty()) inf += "/Producer " + pdf_text_string(d.info.producer);
  if (d.info.creation_time) {
    inf += "/CreationDate " + pdf_literal_string(detail::pdf_date(*d.info.creation_time));
    // PDF/X-4 asks for both dates; a new file was last changed as it was made.
    if (d.pdfx()) inf += "/ModDate " + pdf_literal_string(detail::pdf_date(*d.info.creation_time));
  }
  inf += ">>";
  objects.put(info, std::move(inf));

  return objects.write_file(pdf_version_number(d.settings.version), catalog, info, "");
}

}  // namespace pm::pdf
