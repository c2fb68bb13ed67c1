#include "pdf/rgb_scan.h"

#include <algorithm>
#include <exception>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>
#include <utility>

#include "pdf/rgb_scan_p.h"

namespace pm::pdf {

namespace {

// Forms, soft masks and patterns that refer to each other stop here.
constexpr int kMaxDepth = 16;

// One page's findings and the objects already examined on it.
struct RgbScan {
  std::vector<std::string> findings;
  std::set<std::pair<int, int>> visited;
};

void push_unique_message(RgbScan& scan, std::string text) {
  if (std::find(scan.findings.begin(), scan.findings.end(), text) == scan.findings.end())
    scan.findings.push_back(std::move(text));
}

// Marks the object as visited; false when it already was.
bool visit(RgbScan& scan, QPDFObjectHandle& obj) {
  QPDFObjGen og = obj.getObjGen();
  return scan.visited.insert({og.getObj(), og.getGen()}).second;
}

// A resource dictionary and the resources it falls back on (those of the
// content that uses a form).
struct Resources {
  QPDFObjectHandle dict;
  const Resources* parent = nullptr;

  QPDFObjectHandle lookup(const char* category, const std::string& name) const {
    for (const Resources* r = this; r; r = r->parent) {
      QPDFObjectHandle dict = r->dict;
      if (!dict.isDictionary()) continue;
      QPDFObjectHandle cat = dict.getKey(category);
      if (!cat.isDictionary() || !cat.hasKey(name)) continue;
      QPDFObjectHandle v = cat.getKey(name);
      if (!v.isNull()) return v;
    }
    return QPDFObjectHandle::newNull();
  }
  bool defines_default_rgb() const { return !lookup("/ColorSpace", "/DefaultRGB").isNull(); }
};

bool is_rgb_name(QPDFObjectHandle obj) {
  if (!obj.isName()) return false;
  std::string n = obj.getName();
  return n == "/DeviceRGB" || n == "/RGB";
}

bool is_rgb_colour_space(QPDFObjectHandle cs) {
  if (is_rgb_name(cs)) return true;
  if (!cs.isArray() || cs.getArrayNItems() < 2) return false;
  QPDFObjectHandle family = cs.getArrayItem(0);
  if (!family.isName() || (family.getName() != "/Indexed" && family.getName() != "/I")) return false;
  return is_rgb_name(cs.getArrayItem(1));
}

void check_group_colour_space(RgbScan& scan, QPDFObjectHandle group, const Resources& res) {
  if (res.defines_default_rgb() || !group.isDictionary() || !group.hasKey("/CS")) return;
  if (is_rgb_colour_space(group.getKey("/CS")))
    push_unique_message(scan, "a transparency group blending in RGB");
}

void check_image_colour_space(RgbScan& scan, QPDFObjectHandle image, bool rgb_managed) {
  if (rgb_managed || !visit(scan, image)) return;
  QPDFObjectHandle dict = image.isStream() ? image.getDict() : image;
  QPDFObjectHandle mask = dict.getKey("/ImageMask");
  if (mask.isBool() && mask.getBoolValue()) return;
  if (!dict.hasKey("/ColorSpace") || !is_rgb_colour_space(dict.getKey("/ColorSpace"))) return;
  auto integer = [&](const char* key) {
    QPDFObjectHandle v = dict.getKey(key);
    return v.isInteger() ? v.getIntValue() : 0;
  };
  push_unique_message(scan, "an RGB image (object " + std::to_string(image.getObjectID()) + ", " +
                                std::to_string(integer("/Width")) + " \u00d7 " +
                                std::to_string(integer("/Height")) + " px)");
}

void check_shading_colour_space(RgbScan& scan, QPDFObjectHandle shading, bool rgb_managed) {
  if (rgb_managed) return;
  QPDFObjectHandle dict;
  if (shading.isStream())
    dict = shading.getDict();
  else if (shading.isDictionary())
    dict = shading;
  else
    return;
  if (dict.hasKey("/ColorSpace") && is_rgb_colour_space(dict.getKey("/ColorSpace")))
    push_unique_message(scan, "RGB gradients");
}

// The operators that matter, each with its last operand; gathered first so
// that nested forms are parsed after their parent's parse has finished.
struct Operation {
  std::string op;
  QPDFObjectHandle operand;  // null when there was none
};

class OperationCollector : public QPDFObjectHandle::ParserCallbacks {
 public:
  std::vector<Operation> ops;

  void handleObject(QPDFObjectHandle obj) override {
    if (!obj.isOperator()) {
      operands_.push_back(obj);
      return;
    }
    std::string op = obj.getOperatorValue();
    if (op == "ID") {
      // The inline image's dictionary: the key/value pairs since "BI".
      QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
      for (std::size_t i = 0; i + 1 < operands_.size(); i += 2)
        if (operands_[i].isName()) dict.replaceKey(operands_[i].getName(), operands_[i + 1]);
      ops.push_back({"BI", dict});
    } else if (op == "RG" || op == "rg" || op == "CS" || op == "cs" || op == "Do" || op == "gs" ||
               op == "sh" || op == "SCN" || op == "scn") {
      ops.push_back({op, operands_.empty() ? QPDFObjectHandle::newNull() : operands_.back()});
    }
    operands_.clear();
  }
  void handleEOF() override {}

 private:
  std::vector<QPDFObjectHandle> operands_;
};

void scan_form_for_rgb(RgbScan& scan, QPDFObjectHandle form, const Resources& res, int depth);

// The inline image's colour space: abbreviations and arrays stand as they
// are, any other name is a colour-space resource.
QPDFObjectHandle inline_image_colour_space(QPDFObjectHandle dict, const Resources& res) {
  QPDFObjectHandle cs = dict.hasKey("/CS") ? dict.getKey("/CS") : dict.getKey("/ColorSpace");
  if (!cs.isName()) return cs;
  static const std::set<std::string> kAsTheyStand{"/G",         "/RGB",        "/CMYK",
                                                  "/DeviceRGB", "/DeviceCMYK", "/DeviceGray"};
  if (kAsTheyStand.count(cs.getName())) return cs;
  return res.lookup("/ColorSpace", cs.getName());
}

// The operations of one content stream, already parsed.
void scan_content_for_rgb(RgbScan& scan, const std::vector<Operation>& ops, const Resources& res, int depth) {
  if (depth > kMaxDepth) return;
  bool managed = res.defines_default_rgb();
  for (const Operation& o : ops) {
    try {
      QPDFObjectHandle arg = o.operand;
      if (o.op == "RG" || o.op == "rg") {
        if (!managed) push_unique_message(scan, "RGB fills or strokes");
      } else if (o.op == "CS" || o.op == "cs") {
        if (managed || !arg.isName()) continue;
        if (arg.getName() == "/DeviceRGB" || is_rgb_colour_space(res.lookup("/ColorSpace", arg.getName())))
          push_unique_message(scan, "RGB fills or strokes");
      } else if (o.op == "BI") {
        if (!managed && is_rgb_colour_space(inline_image_colour_space(arg, res)))
          push_unique_message(scan, "an RGB inline image");
      } else if (!arg.isName()) {
        continue;
      } else if (o.op == "Do") {
        QPDFObjectHandle xobj = res.lookup("/XObject", arg.getName());
        if (!xobj.isStream()) continue;
        QPDFObjectHandle subtype = xobj.getDict().getKey("/Subtype");
        if (subtype.isNameAndEquals("/Form"))
          scan_form_for_rgb(scan, xobj, res, depth);
        else if (subtype.isNameAndEquals("/Image"))
          check_image_colour_space(scan, xobj, managed);
      } else if (o.op == "gs") {
        QPDFObjectHandle gs = res.lookup("/ExtGState", arg.getName());
        if (!gs.isDictionary()) continue;
        QPDFObjectHandle smask = gs.getKey("/SMask");
        if (smask.isDictionary() && smask.getKey("/G").isStream())
          scan_form_for_rgb(scan, smask.getKey("/G"), res, depth);
      } else if (o.op == "sh") {
        QPDFObjectHandle sh = res.lookup("/Shading", arg.getName());
        if (!sh.isNull()) check_shading_colour_space(scan, sh, managed);
      } else {  // SCN, scn
        QPDFObjectHandle pattern = res.lookup("/Pattern", arg.getName());
        if (pattern.isStream())
          scan_form_for_rgb(scan, pattern, res, depth);
        else if (pattern.isDictionary())
          check_shading_colour_space(scan, pattern.getKey("/Shading"), managed);
      }
    } catch (const std::exception&) {
      // A malformed object ends only this step.
    }
  }
}

void scan_form_for_rgb(RgbScan& scan, QPDFObjectHandle form, const Resources& res, int depth) {
  if (depth >= kMaxDepth || !visit(scan, form)) return;
  QPDFObjectHandle dict = form.getDict();
  Resources own{dict.getKey("/Resources"), &res};
  if (dict.hasKey("/Group")) check_group_colour_space(scan, dict.getKey("/Group"), own);
  OperationCollector ops;
  try {
    form.parseAsContents(&ops);
  } catch (const std::exception&) {
    return;  // data that cannot be decoded is not scanned
  }
  scan_content_for_rgb(scan, ops.ops, own, depth + 1);
}

bool has_cmyk_output_intent(QPDF& pdf) {
  QPDFObjectHandle root = pdf.getRoot();
  if (!root.isDictionary()) return false;
  QPDFObjectHandle intents = root.getKey("/OutputIntents");
  if (!intents.isArray()) return false;
  for (QPDFObjectHandle intent : intents.aitems()) {
    if (!intent.isDictionary() || !intent.getKey("/S").isNameAndEquals("/GTS_PDFX")) continue;
    QPDFObjectHandle profile = intent.getKey("/DestOutputProfile");
    if (!profile.isStream()) continue;
    QPDFObjectHandle n = profile.getDict().getKey("/N");
    if (n.isInteger() && n.getIntValue() == 4) return true;
  }
  return false;
}

void merge_findings(std::vector<RgbFinding>& all, const RgbScan& scan, std::size_t page) {
  for (const std::string& text : scan.findings) {
    auto it = std::find_if(all.begin(), all.end(), [&](const RgbFinding& f) { return f.text == text; });
    if (it == all.end())
      all.push_back({text, {page}});
    else
      it->pages.push_back(page);
  }
}

}  // namespace

std::vector<std::string> scan_page_form_for_rgb(QPDFObjectHandle form) {
  RgbScan scan;
  // Default colour spaces count only in the form's own resources: those of
  // the page it is placed on do not reach into it.
  const Resources none{QPDFObjectHandle::newNull(), nullptr};
  try {
    if (form.isStream()) scan_form_for_rgb(scan, form, none, 0);
  } catch (const std::exception&) {
    // What was found before the fault still counts.
  }
  return scan.findings;
}

std::string rgb_finding_message(const RgbFinding& f) {
  std::string m = f.text + " on page" + (f.pages.size() == 1 ? "" : "s") + " ";
  for (std::size_t i = 0; i < f.pages.size() && i < 10; ++i) {
    if (i > 0) m += ", ";
    m += std::to_string(f.pages[i]);
  }
  if (f.pages.size() > 10) m += ", \u2026";
  m += ": under a CMYK output intent RGB needs an ICC profile";
  return m;
}

RgbScanOutcome scan_pdf_for_rgb(const Bytes& bytes) {
  RgbScanOutcome out;
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  try {
    pdf.processMemoryFile("exported PDF", reinterpret_cast<const char*>(bytes.data()), bytes.size());
  } catch (const std::exception&) {
    out.status = RgbScanOutcome::Status::Unreadable;
    return out;
  }
  try {
    if (!has_cmyk_output_intent(pdf)) return out;
    out.status = RgbScanOutcome::Status::Scanned;
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
      RgbScan scan;
      try {
        QPDFPageObjectHelper& page = pages[i];
        Resources res{page.getAttribute("/Resources", false), nullptr};
        QPDFObjectHandle dict = page.getObjectHandle();
        if (dict.hasKey("/Group")) check_group_colour_space(scan, dict.getKey("/Group"), res);
        if (dict.hasKey("/Contents")) {
          OperationCollector ops;
          bool parsed = true;
          try {
            page.parseContents(&ops);
          } catch (const std::exception&) {
            parsed = false;
          }
          if (parsed) scan_content_for_rgb(scan, ops.ops, res, 0);
        }
      } catch (const std::exception&) {
        // What was found before the fault still counts.
      }
      merge_findings(out.findings, scan, i + 1);
    }
  } catch (const std::exception&) {
    // The page tree itself is broken: report what was found.
  }
  return out;
}

}  // namespace pm::pdf
