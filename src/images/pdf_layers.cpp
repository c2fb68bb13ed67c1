// Layers of placed PDF files. The copy with hidden layers is the original
// file plus one incremental update: nothing of the original is rewritten.
#include <algorithm>
#include <map>
#include <mutex>
#include <string_view>

#include "base/utf8.h"
#include "doc/text/text_unicode.h"
#include "images/pdf.h"
#include "images/pdf_p.h"

namespace pm {

std::unique_ptr<QPDF> open_pdf(ByteView bytes) {
  try {
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processMemoryFile("placed.pdf", reinterpret_cast<const char*>(bytes.data()), bytes.size(), "");
    return pdf;
  } catch (...) {
    return nullptr;
  }
}

std::vector<PdfLayer> read_pdf_layers(QPDF& pdf) {
  std::vector<PdfLayer> out;
  try {
    QPDFObjectHandle root = pdf.getTrailer().getKey("/Root");
    if (!root.isDictionary()) return out;
    QPDFObjectHandle ocp = root.getKey("/OCProperties");
    if (!ocp.isDictionary()) return out;
    QPDFObjectHandle ocgs = ocp.getKey("/OCGs");
    if (!ocgs.isArray()) return out;
    bool base_on = true;
    std::vector<int> on, off;
    QPDFObjectHandle d = ocp.getKey("/D");
    if (d.isDictionary()) {
      QPDFObjectHandle base = d.getKey("/BaseState");
      base_on = !(base.isName() && base.getName() == "/OFF");
      auto refs = [&](const char* key, std::vector<int>& list) {
        QPDFObjectHandle a = d.getKey(key);
        if (!a.isArray()) return;
        for (int i = 0; i < a.getArrayNItems(); ++i) {
          QPDFObjectHandle e = a.getArrayItem(i);
          if (e.isIndirect()) list.push_back(e.getObjectID());
        }
      };
      refs("/ON", on);
      refs("/OFF", off);
    }
    auto has = [](const std::vector<int>& l, int id) { return std::find(l.begin(), l.end(), id) != l.end(); };
    for (int i = 0; i < ocgs.getArrayNItems(); ++i) {
      QPDFObjectHandle e = ocgs.getArrayItem(i);
      if (!e.isIndirect() || !e.isDictionary()) continue;
      PdfLayer layer;
      layer.objectNumber = static_cast<std::uint32_t>(e.getObjectID());
      QPDFObjectHandle name = e.getKey("/Name");
      if (name.isString()) layer.name = utf8::sanitize(name.getStringValue());
      const int id = e.getObjectID();
      layer.visible = base_on ? !has(off, id) : has(on, id);
      out.push_back(std::move(layer));
    }
  } catch (...) {
    out.clear();
  }
  return out;
}

std::vector<std::pair<std::string, bool>> pdf_layers(ByteView bytes) {
  std::vector<std::pair<std::string, bool>> out;
  const auto info = graphic_info(bytes, GraphicKind::Pdf);
  if (!info || !info->pdf) return out;
  for (const PdfLayer& l : info->pdf->layers) out.emplace_back(l.name, l.visible);
  return out;
}

namespace {

// The offset after the last "startxref" of the file's last 64 bytes.
std::optional<std::uint64_t> previous_xref(ByteView bytes) {
  ByteView tail = bytes.subspan(bytes.size() - std::min<std::size_t>(bytes.size(), 64));
  std::string text = utf8::sanitize(as_chars(tail));
  std::size_t at = text.rfind("startxref");
  std::string_view rest =
      at == std::string::npos ? std::string_view(text) : std::string_view(text).substr(at + 9);
  std::size_t o = 0;
  auto white = [&](std::size_t pos) { return is_unicode_white_space(utf8::decode(rest, pos).cp); };
  while (o < rest.size() && white(o)) o += utf8::decode(rest, o).size;
  std::size_t end = o;
  while (end < rest.size() && !white(end)) end += utf8::decode(rest, end).size;
  std::string_view word = rest.substr(o, end - o);
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  if (word.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (v > (UINT64_MAX - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return v;
}

}  // namespace

std::optional<PdfBytes> pdf_hide_layers(ByteView bytes, const std::vector<std::string>& names) {
  const auto info = graphic_info(bytes, GraphicKind::Pdf);
  if (!info || !info->pdf) return std::nullopt;
  const std::vector<PdfLayer>& layers = info->pdf->layers;
  if (layers.empty() || info->pdf->pagesRef.empty()) return std::nullopt;
  const std::string& pages_ref = info->pdf->pagesRef;
  const std::uint64_t number = info->pdf->nextObject;
  std::string groups, off;
  for (const PdfLayer& l : layers) {
    std::string ref = std::to_string(l.objectNumber) + " 0 R";
    groups += (groups.empty() ? "" : " ") + ref;
    if (std::find(names.begin(), names.end(), l.name) != names.end()) off += (off.empty() ? "" : " ") + ref;
  }
  auto prev = previous_xref(bytes);
  if (!prev) return std::nullopt;

  PdfBytes out(bytes.begin(), bytes.end());
  if (out.empty() || out.back() != '\n') out.push_back('\n');
  const std::size_t catalog_at = out.size();
  std::string update = std::to_string(number) + " 0 obj\n<</Type/Catalog/Pages " + pages_ref +
                       "/OCProperties<</OCGs[" + groups + "]/D<</BaseState/ON/OFF[" + off +
                       "]>>>>>>\nendobj\n";
  const std::size_t xref_at = catalog_at + update.size();
  std::string offset = std::to_string(catalog_at);
  update += "xref\n" + std::to_string(number) + " 1\n" +
            std::string(10 - std::min<std::size_t>(10, offset.size()), '0') + offset +
            " 00000 n\r\ntrailer\n<</Size " + std::to_string(number + 1) + "/Root " + std::to_string(number) +
            " 0 R/Prev " + std::to_string(*prev) + ">>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
  out.insert(out.end(), update.begin(), update.end());
  return out;
}

Shared<PdfBytes> pdf_hide_layers_cached(const Shared<PdfBytes>& source,
                                        const std::vector<std::string>& names) {
  // Each key holds its source, so the address that names it cannot pass to
  // another buffer while the entry lives.
  struct Entry {
    Shared<PdfBytes> source;
    Shared<PdfBytes> result;
  };
  using Key = std::pair<const PdfBytes*, std::vector<std::string>>;
  static auto* mutex = new std::mutex;
  static auto* cache = new std::map<Key, Entry>;
  std::lock_guard lock(*mutex);
  Key key{source.get(), names};
  if (auto it = cache->find(key); it != cache->end()) return it->second.result;
  if (cache->size() > 64) cache->clear();
  Shared<PdfBytes> result = source;
  if (source) {
    if (auto copy = pdf_hide_layers(ByteView(source->data(), source->size()), names))
      result = share(std::move(*copy));
  }
  cache->emplace(std::move(key), Entry{source, result});
  return result;
}

}  // namespace pm
