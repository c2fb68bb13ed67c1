#include "ui/export/export_flows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "engine/args.h"
#include "engine/engine.h"
#include "images/pixmap.h"
#include "render/page_renderer.h"
#include "ui/app_state.h"
#include "ui/dialogs/place/indesign_guide.h"
#include "ui/i18n/translate.h"

namespace pm {

namespace {

CommandResult fail(std::string_view text) { return Err(CommandError::msg(text)); }

constexpr std::string_view kNoData = "the export gave no data: no file was written";

// Runs `then` with the path of the arguments, else with the one the user
// chooses (nothing runs when the user cancels or there is no save dialog).
CommandResult with_export_path(UiApp& app, const json::Value& args, const std::string& suggested,
                               WithPath then) {
  if (args.is_object())
    if (const json::Value* path = args.find("path"); path != nullptr && path->is_string())
      return then(app, path->as_string());
  return with_save_path(app, suggested, std::move(then));
}

std::optional<CommandResult> write(UiApp& app, const std::string& path, std::string_view bytes) {
  if (!app.services.write_file_bytes) return fail("no writer");
  if (std::optional<std::string> error = app.services.write_file_bytes(path, bytes)) return fail(*error);
  return std::nullopt;
}

json::Object without_path(const json::Value& args) {
  json::Object o = args.is_object() ? args.as_object() : json::Object{};
  if (auto it = o.find("path"); it != o.end()) o.erase(it);
  return o;
}

// The bytes of a command's answer: its "text", else its decoded "base64".
std::string answer_bytes(const json::Value& result) {
  if (result.is_object()) {
    if (const json::Value* text = result.find("text"); text != nullptr && text->is_string())
      return text->as_string();
    if (const json::Value* b64 = result.find("base64"); b64 != nullptr && b64->is_string())
      return base64_decode(b64->as_string());
  }
  return {};
}

json::Value member_or_null(const json::Value& result, std::string_view key) {
  if (result.is_object())
    if (const json::Value* v = result.find(key)) return *v;
  return json::Value();
}

bool has_text_answer(const json::Value& result) {
  const json::Value* text = result.is_object() ? result.find("text") : nullptr;
  return text != nullptr && text->is_string();
}

const DocSlot* active(const UiApp& app) {
  const std::optional<std::size_t> index = active_document_index(app);
  return index ? &app.engine.docs[*index] : nullptr;
}

json::Value reply(const std::string& path, std::size_t bytes) {
  json::Object o;
  o.emplace("path", path);
  o.emplace("bytes", static_cast<std::uint64_t>(bytes));
  return o;
}

// The status line's text for each export: where the file went, then what
// the export left out.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kReportedExports{{
    {"file.exportPdf", "PDF exported to {}"},
    {"file.printBooklet", "Booklet exported to {}"},
    {"file.exportEpub", "EPUB exported to {}"},
    {"file.exportFixedEpub", "Fixed-layout EPUB exported to {}"},
    {"file.exportHtml", "HTML page exported to {}"},
    {"file.exportXml", "XML exported to {}"},
    {"file.exportText", "Text exported to {}"},
    {"app.exportPng", "Page image exported to {}"},
}};

// Says `said` and the export's warnings in the status line, in the
// interface's language, and keeps them in the document's list, where each
// warning reads whole however long.
void say_export(UiApp& app, std::string said, const json::Value& result) {
  std::string text = said;
  if (const std::string warnings = said_warnings(app, result); !warnings.empty())
    text += (text.ends_with('.') ? " " : ". ") + warnings;
  set_status_message(app, std::move(text));
  keep_document_report(app, std::move(said), localized_warnings(app, result));
}

// "EPUB exported to {path}", then the export's warnings.
void report_export(UiApp& app, std::string_view command, const std::string& path, const json::Value& result) {
  const auto* entry = std::find_if(kReportedExports.begin(), kReportedExports.end(),
                                   [&](const auto& e) { return e.first == command; });
  if (entry == kReportedExports.end()) return;
  const bool french = !app.state.language.empty();
  say_export(app, localize_format(french, entry->second, std::span(&path, 1)), result);
}

struct UnbuiltExport {
  std::string_view action;
  std::string_view command;
  std::string_view reason;
};

// The exports whose writers are not part of this version: their commands
// refuse (or do not exist yet). Remove a row when its writer lands.
// Every export is built now; a writer that is not would be listed here.
constexpr std::array<UnbuiltExport, 0> kUnbuiltExports{};

}  // namespace

std::optional<std::string> export_unavailable_reason(const UiApp&, std::string_view id) {
  for (const UnbuiltExport& e : kUnbuiltExports)
    if (e.action == id) return std::string(e.reason);
  return std::nullopt;
}

std::span<const std::string_view> unbuilt_export_commands() {
  static const auto* commands = [] {
    auto* v = new std::vector<std::string_view>;
    for (const UnbuiltExport& e : kUnbuiltExports) v->push_back(e.command);
    return v;
  }();
  return *commands;
}

CommandResult export_pdf_to_file(UiApp& app, const json::Value& args) {
  const DocSlot* slot = active(app);
  if (slot == nullptr) return fail("no document");
  return with_export_path(
      app, args, document_display_name(*slot) + ".pdf",
      [args](UiApp& app, const std::string& chosen) -> CommandResult {
        const std::string* path = &chosen;
        json::Object options = without_path(args);
        // The PDF is called what the document is called now: its saved
        // name once saved under a name of its own.
        if (const DocSlot* slot = active(app))
          if (std::string name = document_display_name(*slot); name != slot->document->title)
            options.emplace("title", std::move(name));
        options.emplace("bleed", true);
        options.emplace("tagged", true);
        if (!app.state.flattener.empty()) options.emplace("flatten", app.state.flattener);
        CommandResult result = run_ui_command(app, "file.exportPdf", json::Value(std::move(options)));
        if (!result) return result;
        std::string bytes = answer_bytes(*result);
        if (bytes.empty()) return fail(kNoData);
        if (std::optional<CommandResult> error = write(app, *path, bytes)) return std::move(*error);
        report_export(app, "file.exportPdf", *path, *result);
        json::Object o;
        o.emplace("path", *path);
        o.emplace("bytes", static_cast<std::uint64_t>(bytes.size()));
        o.emplace("pages", member_or_null(*result, "pages"));
        o.emplace("warnings", member_or_null(*result, "warnings"));
        return json::Value(std::move(o));
      });
}

CommandResult export_page_png(UiApp& app, const json::Value& args) {
  const DocSlot* slot = active(app);
  if (slot == nullptr) return fail("no document");
  const json::Value* page_arg = args.is_object() ? args.find("page") : nullptr;
  std::size_t page = 0;
  if (page_arg != nullptr && page_arg->kind() == json::Kind::U64) {
    page = static_cast<std::size_t>(page_arg->as_u64());
  } else {
    page = page_at_view_centre(app).value_or(0);
  }
  double scale = 2;
  if (const json::Value* s = args.is_object() ? args.find("scale") : nullptr;
      s != nullptr && s->is_number()) {
    scale = s->as_f64();
    // A scale of zero or below has no image to give; refuse before asking
    // for a path.
    if (!std::isfinite(scale) || scale <= 0) return fail("the scale must be a number above 0");
  }
  return with_export_path(app, args, cat(document_display_name(*slot), "-p", page + 1, ".png"),
                          [page, scale](UiApp& app, const std::string& chosen) -> CommandResult {
                            const std::string* path = &chosen;
                            // The dialog may have run frames: look the document up again.
                            const DocSlot* slot = active(app);
                            if (slot == nullptr) return fail("no document");
                            PageRenderer renderer = page_renderer_new();
                            std::optional<Pixmap> image =
                                render_page_pixmap(renderer, *slot->document, *app.engine.cache, page, scale,
                                                   false, RenderOptions{});
                            if (!image) return fail("no such page");
                            std::vector<std::uint8_t> png = encode_png(*image);
                            if (png.empty()) return fail(kNoData);
                            std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
                            if (std::optional<CommandResult> error = write(app, *path, bytes))
                              return std::move(*error);
                            report_export(app, "app.exportPng", *path, json::Value());
                            json::Object o;
                            o.emplace("path", *path);
                            o.emplace("width", static_cast<std::uint64_t>(image->width));
                            o.emplace("height", static_cast<std::uint64_t>(image->height));
                            return json::Value(std::move(o));
                          });
}

CommandResult export_idml_to_file(UiApp& app, const json::Value& args) {
  const DocSlot* slot = active(app);
  if (slot == nullptr) return fail("no document");
  return with_export_path(app, args, document_display_name(*slot) + ".idml",
                          [](UiApp& app, const std::string& chosen) -> CommandResult {
                            const std::string* path = &chosen;
                            CommandResult result = run_ui_command(app, "file.exportIdml", json::Object{});
                            if (!result) return result;
                            std::string bytes = answer_bytes(*result);
                            if (bytes.empty()) return fail(kNoData);
                            if (std::optional<CommandResult> error = write(app, *path, bytes))
                              return std::move(*error);
                            // How to open it in InDesign, then what it left out.
                            set_idml_exported_message(app, *path);
                            say_export(app, app.status_message, *result);
                            json::Value answer = reply(*path, bytes.size());
                            if (const json::Value* warnings = result->find("warnings"))
                              answer.as_object().insert_or_assign("warnings", *warnings);
                            return answer;
                          });
}

CommandResult export_to_file(UiApp& app, const json::Value& args, std::string_view extension,
                             std::string_view command) {
  const DocSlot* slot = active(app);
  if (slot == nullptr) return fail("no document");
  return with_export_path(
      app, args, cat(document_display_name(*slot), ".", extension),
      [args, command = std::string(command)](UiApp& app, const std::string& chosen) -> CommandResult {
        const std::string* path = &chosen;
        json::Object options = without_path(args);
        if (command == "file.exportText") {
          bool txt =
              path->size() >= 4 && equals_ascii_ci(std::string_view(*path).substr(path->size() - 4), ".txt");
          options.insert_or_assign("format", txt ? "txt" : "rtf");
        }
        CommandResult result =
            while_busy(app, [&] { return run_ui_command(app, command, json::Value(std::move(options))); });
        if (!result) return result;
        // A text answer is the file itself, even when empty; bytes must be there.
        std::string bytes = answer_bytes(*result);
        if (bytes.empty() && !has_text_answer(*result)) return fail(kNoData);
        if (std::optional<CommandResult> error = write(app, *path, bytes)) return std::move(*error);
        report_export(app, command, *path, *result);
        json::Value answer = reply(*path, bytes.size());
        if (const json::Value* warnings = result->find("warnings"))
          answer.as_object().insert_or_assign("warnings", *warnings);
        return answer;
      });
}

}  // namespace pm
