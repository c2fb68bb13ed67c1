#include "ui/edition/image_references.h"

#include "base/strings.h"
#include "base/utf8.h"
#include "platform/regular_file.h"

namespace pm {

namespace {

// The command's own bound on the text.
constexpr std::uint64_t kReferencesFileLimit = std::uint64_t{8} << 20;

CommandResult references_failure(UiApp& app, std::string message) {
  set_status_message(app, message);
  return Err(CommandError::msg(std::move(message)));
}

std::uint64_t reference_entries(const json::Value& result) {
  const json::Value* v = result.is_object() ? result.find("entries") : nullptr;
  return v && v->kind() == json::Kind::U64 ? v->as_u64() : 0;
}

}  // namespace

CommandResult export_image_references(UiApp& app) {
  CommandResult refs = run_ui_command(app, "kestrova.imageReferences", json::Object{});
  if (!refs) return refs;
  const std::uint64_t entries = reference_entries(*refs);
  if (entries == 0)
    return references_failure(
        app, "Aucune table illustr\u00e9e avec r\u00e9f\u00e9rences exportables dans ce document.");
  const json::Value* table = refs->find("table");
  std::optional<std::string> text;
  if (table && table->is_string()) text = table->as_string();
  return with_save_path(
      app, "references-images.tsv",
      [text = std::move(text), entries](UiApp& a, const std::string& path) -> CommandResult {
        if (!text) return references_failure(a, "R\u00e9f\u00e9rences manquantes");
        if (!a.services.write_file_bytes)
          return references_failure(a, "\u00c9criture de fichier indisponible");
        if (std::optional<std::string> error = a.services.write_file_bytes(path, *text))
          return references_failure(a, std::move(*error));
        set_status_message(a,
                           "R\u00e9f\u00e9rences export\u00e9es (page, fichier, l\u00e9gende) : modifiez les "
                           "l\u00e9gendes, m\u00eame dans un tableur ; \u00e0 la r\u00e9importation, chaque "
                           "ligne retrouve son image par le nom du fichier.");
        json::Object out;
        out.insert_or_assign("path", json::Value(path));
        out.insert_or_assign("entries", json::Value(entries));
        return json::Value(std::move(out));
      });
}

CommandResult import_image_references(UiApp& app) {
  return with_picked_file(app, "imageReferences", import_image_references_from);
}

CommandResult import_image_references_from(UiApp& app, const std::string& path) {
  // Only a regular file within the command's bound is read: a folder, a
  // pipe or a huge file is refused before a byte of it is.
  auto bytes = platform::read_regular_file(path_from_utf8(path), kReferencesFileLimit);
  if (!bytes) return references_failure(app, cat(utf8::sanitize(path), ": ", bytes.error().message));
  return update_image_references(app, *bytes);
}

CommandResult update_image_references(UiApp& app, std::string_view bytes) {
  if (!utf8::is_valid(bytes))
    return references_failure(app, "Le fichier doit \u00eatre enregistr\u00e9 en texte UTF-8.");
  while (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  json::Object args;
  args.insert_or_assign("text", json::Value(std::string(bytes)));
  CommandResult result = run_ui_command(app, "kestrova.updateImageReferences", json::Value(std::move(args)));
  if (!result) return result;
  std::vector<std::string_view> unknown;
  if (const json::Value* list = result->find("unknown"); list && list->is_array())
    for (const json::Value& v : list->as_array())
      if (v.is_string()) unknown.push_back(v.as_string());
  const std::string count = std::to_string(reference_entries(*result));
  std::string names;
  for (std::size_t i = 0; i < unknown.size(); ++i) names += cat(i ? ", " : "", unknown[i]);
  set_status_message(
      app, unknown.empty()
               ? cat(count, " r\u00e9f\u00e9rences mises \u00e0 jour.")
               : cat(count, " r\u00e9f\u00e9rences mises \u00e0 jour ; absentes de la table : ", names, "."));
  return result;
}

}  // namespace pm
