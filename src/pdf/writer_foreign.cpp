// Pages of existing PDF files drawn as form XObjects: qpdf reads the file,
// and the objects a page needs are copied into ours with new numbers, each
// once however many pages use it.

#include <cmath>
#include <exception>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFMatrix.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "pdf/rgb_scan_p.h"
#include "pdf/writer_p.h"

namespace pm::pdf::detail {

namespace {

using Rectangle = QPDFObjectHandle::Rectangle;

bool usable(const Rectangle& r) {
  return std::isfinite(r.llx) && std::isfinite(r.lly) && std::isfinite(r.urx) && std::isfinite(r.ury) &&
         r.urx - r.llx > 0 && r.ury - r.lly > 0;
}

Rectangle normalized_box(QPDFObjectHandle box) {
  if (!box.isRectangle()) return {0, 0, 0, 0};
  auto r = box.getArrayAsRectangle();
  return {std::fmin(r.llx, r.urx), std::fmin(r.lly, r.ury), std::fmax(r.llx, r.urx), std::fmax(r.lly, r.ury)};
}

// The page as a form whose box is the page's crop box (the media box when
// that is missing or empty); none when neither gives an area.
std::optional<QPDFObjectHandle> page_form(QPDF& q, std::uint32_t page) {
  auto pages = QPDFPageDocumentHelper(q).getAllPages();
  if (page >= pages.size()) return std::nullopt;
  auto& helper = pages[page];
  Rectangle box = normalized_box(helper.getCropBox());
  if (!usable(box)) box = normalized_box(helper.getMediaBox());
  if (!usable(box)) return std::nullopt;
  QPDFObjectHandle form = helper.getFormXObjectForPage(true);
  form.getDict().replaceKey("/BBox", QPDFObjectHandle::newFromRectangle(box));
  return form;
}

// The form's box after its matrix.
Rectangle form_extent(QPDFObjectHandle form) {
  auto dict = form.getDict();
  Rectangle box = dict.getKey("/BBox").getArrayAsRectangle();
  auto m = dict.getKey("/Matrix");
  if (m.isMatrix()) return QPDFMatrix(m.getArrayAsMatrix()).transformRectangle(box);
  return box;
}

// Finds device CMYK in a content stream: its operators and the names of
// the space (inline images abbreviate it).
struct CmykScan : QPDFObjectHandle::ParserCallbacks {
  bool found = false;
  using ParserCallbacks::handleObject;
  void handleObject(QPDFObjectHandle o) override {
    if (o.isOperator()) {
      const std::string v = o.getOperatorValue();
      if (v == "k" || v == "K") found = true;
    } else if (o.isName()) {
      const std::string n = o.getName();
      if (n == "/DeviceCMYK" || n == "/CMYK") found = true;
    }
    if (found) terminateParsing();
  }
  void handleEOF() override {}
};

struct Copier {
  ObjectWriter& objects;
  ForeignPdf& source;
  std::vector<QPDFObjectHandle> pending;
  // When set, device CMYK in what is copied is looked for (PDF/A).
  bool check_cmyk = false;
  bool cmyk = false;

  void scan_content(QPDFObjectHandle stream) {
    if (!check_cmyk || cmyk) return;
    CmykScan scan;
    stream.parseAsContents(&scan);
    cmyk = scan.found;
  }

  std::uint32_t ref_for(QPDFObjectHandle h) {
    auto og = h.getObjGen();
    auto [it, fresh] = source.copied.try_emplace({og.getObj(), og.getGen()}, 0);
    if (fresh) {
      it->second = objects.reserve();
      pending.push_back(h);
    }
    return it->second;
  }

  std::string value(QPDFObjectHandle h, bool top) {
    if (!top && h.isIndirect()) {
      // Pages are never part of what a form needs; a link back to one would
      // drag the whole source document along.
      if (h.isDictionary() && (h.isPageObject() || h.isPagesObject())) return "null";
      if (h.isNull()) return "null";
      return pdf_ref(ref_for(h));
    }
    switch (h.getTypeCode()) {
      case ::ot_array: {
        std::string out = "[";
        int n = h.getArrayNItems();
        for (int i = 0; i < n; ++i) {
          if (i) out += ' ';
          out += value(h.getArrayItem(i), false);
        }
        return out + "]";
      }
      case ::ot_dictionary:
        return "<<" + entries(h, false) + ">>";
      case ::ot_stream:
        return "null";  // streams are always indirect
      case ::ot_name:
        if (check_cmyk && h.getName() == "/DeviceCMYK") cmyk = true;
        return h.unparse();
      case ::ot_boolean:
      case ::ot_integer:
      case ::ot_real:
      case ::ot_string:
        return h.unparse();
      default:
        return "null";
    }
  }

  std::string entries(QPDFObjectHandle dict, bool stream) {
    std::string out;
    for (const auto& key : dict.getKeys()) {
      if (stream && (key == "/Length" || key == "/Filter")) continue;
      // Keys into the source's structure tree mean nothing in ours.
      if (key == "/StructParents" || key == "/StructParent") continue;
      out += QPDFObjectHandle::newName(key).unparse();
      std::string v = value(dict.getKey(key), false);
      if (v.front() != '/' && v.front() != '[' && v.front() != '<' && v.front() != '(') out += ' ';
      out += v;
    }
    return out;
  }

  void write(std::uint32_t num, QPDFObjectHandle h) {
    if (!h.isStream()) {
      objects.put(num, value(h, true));
      return;
    }
    auto dict = h.getDict();
    if (dict.getKey("/Subtype").isNameAndEquals("/Form")) scan_content(h);
    std::string e = entries(dict, true);
    auto raw = h.getRawStreamData();
    std::string_view data(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
    auto filter = dict.getKey("/Filter");
    if (filter.isNull())
      objects.put_stream(num, e, data);
    else
      objects.put_encoded_stream(num, e, value(filter, false), data);
  }

  std::uint32_t copy(QPDFObjectHandle root) {
    std::uint32_t num = objects.reserve();
    write(num, root);
    while (!pending.empty()) {
      auto h = pending.back();
      pending.pop_back();
      write(source.copied.at({h.getObjGen().getObj(), h.getObjGen().getGen()}), h);
    }
    return num;
  }
};

bool is_rgb_name(QPDFObjectHandle h) { return h.isNameAndEquals("/DeviceRGB") || h.isNameAndEquals("/RGB"); }

// Marks the device RGB of a drawing whose RGB means sRGB: every resource
// dictionary gains a DefaultRGB space, and the RGB spaces that images,
// gradients and transparency groups name become the ICC space itself.
class SrgbMarker {
 public:
  explicit SrgbMarker(QPDFObjectHandle icc_space) : icc_(std::move(icc_space)) {}

  void mark(QPDFObjectHandle h, int depth = 0) {
    if (depth > 32) return;
    if (h.isArray()) {
      const int n = h.getArrayNItems();
      // An indexed space over device RGB.
      if (n >= 2 &&
          (h.getArrayItem(0).isNameAndEquals("/Indexed") || h.getArrayItem(0).isNameAndEquals("/I")) &&
          is_rgb_name(h.getArrayItem(1)))
        h.setArrayItem(1, icc_);
      for (int i = 0; i < n; ++i)
        if (QPDFObjectHandle item = h.getArrayItem(i); !item.isIndirect()) mark(item, depth + 1);
      return;
    }
    QPDFObjectHandle dict = h.isStream() ? h.getDict() : h;
    if (!dict.isDictionary()) return;
    for (const std::string& key : dict.getKeys()) {
      QPDFObjectHandle v = dict.getKey(key);
      if ((key == "/ColorSpace" || key == "/CS") && is_rgb_name(v)) {
        dict.replaceKey(key, icc_);
      } else if (key == "/Resources" && v.isDictionary()) {
        add_default(v);
        if (!v.isIndirect()) mark(v, depth + 1);
      } else if (!v.isIndirect()) {
        mark(v, depth + 1);
      }
    }
  }

 private:
  void add_default(QPDFObjectHandle resources) {
    QPDFObjectHandle spaces = resources.getKey("/ColorSpace");
    if (!spaces.isDictionary()) {
      spaces = QPDFObjectHandle::newDictionary();
      resources.replaceKey("/ColorSpace", spaces);
    }
    if (!spaces.hasKey("/DefaultRGB")) spaces.replaceKey("/DefaultRGB", icc_);
  }

  QPDFObjectHandle icc_;
};

ForeignPdf* foreign(DocState& doc, ForeignPdfRef ref) {
  std::lock_guard lock(doc.mutex);
  return ref.index < doc.foreign.size() ? doc.foreign[ref.index].get() : nullptr;
}

}  // namespace

Result<ForeignPdfInfo> open_foreign_pdf(DocState& doc, ByteSpan bytes, std::string_view name,
                                        bool srgb_content) {
  auto f = std::make_unique<ForeignPdf>();
  f->bytes.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  f->name = name;
  ForeignPdfInfo info;
  try {
    f->qpdf = std::make_shared<QPDF>();
    f->qpdf->setSuppressWarnings(true);
    f->qpdf->processMemoryFile("placed PDF", f->bytes.data(), f->bytes.size());
    std::string v = f->qpdf->getPDFVersion();
    int major = 0, minor = 0;
    if (std::sscanf(v.c_str(), "%d.%d", &major, &minor) < 1)
      return Err("the PDF has no version in its header");
    info.version = major * 10 + minor;
    info.page_count = static_cast<std::uint32_t>(QPDFPageDocumentHelper(*f->qpdf).getAllPages().size());
    if (srgb_content && doc.pdfx()) {
      // The file's ICC space names this document's profile, which is never
      // copied from it.
      QPDF& q = *f->qpdf;
      QPDFObjectHandle profile = q.makeIndirectObject(QPDFObjectHandle::newStream(&q, std::string()));
      const QPDFObjGen og = profile.getObjGen();
      f->copied[{og.getObj(), og.getGen()}] = doc.srgb_profile;
      QPDFObjectHandle space = QPDFObjectHandle::newArray();
      space.appendItem(QPDFObjectHandle::newName("/ICCBased"));
      space.appendItem(profile);
      SrgbMarker marker(space);
      for (QPDFObjectHandle obj : q.getAllObjects())
        if (obj.getObjGen() != og) marker.mark(obj);
    }
  } catch (const std::exception& e) {
    return Err(std::string("the PDF cannot be read: ") + e.what());
  }
  std::lock_guard lock(doc.mutex);
  info.ref.index = static_cast<std::uint32_t>(doc.foreign.size());
  doc.foreign.push_back(std::move(f));
  return info;
}

ForeignPage measure_foreign_page(DocState& doc, ForeignPdfRef pdf, std::uint32_t page) {
  ForeignPdf* f = foreign(doc, pdf);
  if (!f) return {};
  std::lock_guard lock(f->mutex);
  if (auto it = f->pages.find(page); it != f->pages.end()) return it->second;
  ForeignPage result;
  try {
    if (auto form = page_form(*f->qpdf, page)) {
      Rectangle r = form_extent(*form);
      if (usable(r)) {
        result.ok = true;
        result.extent = {r.llx, r.lly, r.urx, r.ury};
      }
    }
  } catch (const std::exception&) {
    result.ok = false;
  }
  f->pages[page] = result;
  return result;
}

Result<std::map<ForeignKey, std::uint32_t>> copy_foreign_pages(
    DocState& doc, const std::vector<ForeignKey>& used, std::vector<std::string>& violations,
    std::map<ForeignKey, std::vector<std::string>>& rgb_findings) {
  std::map<ForeignKey, std::uint32_t> forms;
  for (const auto& key : used) {
    ForeignPdf* f = foreign(doc, ForeignPdfRef{key.first});
    if (!f) return Err("a placed PDF page was lost");
    std::lock_guard lock(f->mutex);
    try {
      auto form = page_form(*f->qpdf, key.second);
      if (!form) return Err("page " + std::to_string(key.second + 1) + " of a placed PDF has no area");
      if (doc.pdfx()) {
        std::vector<std::string> found = scan_page_form_for_rgb(*form);
        if (!f->name.empty())
          for (std::string& text : found) text = f->name + ": " + text;
        if (!found.empty()) rgb_findings[key] = std::move(found);
      }
      Copier copier{doc.objects, *f, {}, doc.pdfa()};
      forms[key] = copier.copy(*form);
      if (copier.cmyk)
        violations.push_back("page " + std::to_string(key.second + 1) +
                             " of a placed PDF uses device CMYK colour");
    } catch (const std::exception& e) {
      return Err(std::string("a placed PDF page cannot be copied: ") + e.what());
    }
  }
  return forms;
}

}  // namespace pm::pdf::detail
