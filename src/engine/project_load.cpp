#include "engine/project_load.h"

#include <system_error>
#include <utility>

#include "base/strings.h"
#include "doc/edit/note_ops.h"
#include "fonts/catalogue.h"
#include "fonts/folder_fonts.h"
#include "format/project.h"

namespace pm {

namespace fs = std::filesystem;

Result<Document, CommandError> load_project_document(std::string_view bytes,
                                                     std::vector<std::string>* warnings) {
  auto doc = read_project(bytes, warnings);
  if (!doc) return Err(CommandError::msg(doc.error().message()));
  if (warnings)
    if (const std::size_t notes = count_cell_footnotes(*doc))
      warnings->push_back(cat(notes, " footnote(s) in table cells are kept, but not printed"));
  return std::move(*doc);
}

DocumentFonts load_document_fonts_folder(Document& doc, const fs::path& doc_path) {
  if (doc_path.empty() || !doc_path.has_filename()) return {};
  fs::path folder = doc_path.parent_path();
  if (folder.empty()) folder = ".";
  const fs::path fonts = folder / "Document Fonts";
  std::error_code ec;
  // Without the folder there is nothing to load, and no reason to build the
  // system catalogue.
  if (!fs::is_directory(fonts, ec)) {
    doc.font_set_id = 0;
    return {};
  }
  FontCatalogue& catalogue = font_catalogue();
  FolderFontsResult loaded = load_folder_fonts(catalogue, fonts);
  doc.font_set_id = loaded.font_set_id;
  DocumentFonts out;
  if (loaded.font_set_id) out.handle = std::make_shared<FontSetRegistration>(catalogue, loaded.font_set_id);
  out.faces = loaded.face_count;
  for (const std::string& w : loaded.warnings) out.warnings.push_back(cat("Document Fonts: ", w));
  return out;
}

}  // namespace pm
