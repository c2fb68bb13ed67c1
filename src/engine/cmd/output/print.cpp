#include "engine/cmd/output/print.h"

#include <cmath>

#include "base/strings.h"
#include "engine/args.h"
#include "engine/cmd/output/output.h"
#include "engine/engine.h"
#include "platform/process.h"

namespace pm {

namespace {

using json::Object;
using json::Value;

constexpr int kMaxCopies = 999;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Runs "lpstat {option}"; none when there is no print system to ask.
std::optional<std::string> lpstat(std::string_view option) {
  auto run = platform::run_program({{"lpstat", std::string(option)}, std::nullopt, true});
  if (!run || run->exit_code != 0) return std::nullopt;
  return std::move(run->out);
}

Value command_json(const std::vector<std::string>& command) {
  json::Array list;
  for (const std::string& arg : command) list.push_back(Value(arg));
  return Value(std::move(list));
}

}  // namespace

int print_copies(const Value* copies) {
  if (!copies || !copies->is_number()) return 1;
  double n = 0;
  switch (copies->kind()) {
    case json::Kind::U64:
      return copies->as_u64() > kMaxCopies ? kMaxCopies : std::max(1, static_cast<int>(copies->as_u64()));
    case json::Kind::I64:
      return 1;  // negative
    default:
      n = copies->as_f64();
  }
  if (!std::isfinite(n) || n != std::floor(n)) return 1;
  if (n > kMaxCopies) return kMaxCopies;
  return n < 1 ? 1 : static_cast<int>(n);
}

std::vector<std::string> lp_command(const std::optional<std::string>& printer, int copies,
                                    std::string_view title) {
  std::vector<std::string> cmd{"lp", "-n", cat(copies)};
  if (printer) {
    cmd.emplace_back("-d");
    cmd.push_back(*printer);
  }
  if (!title.empty()) {
    cmd.emplace_back("-t");
    cmd.emplace_back(title);
  }
  return cmd;
}

PrinterList parse_lpstat(std::string_view printers_output, std::string_view default_output) {
  PrinterList list;
  auto each_line = [](std::string_view text, auto&& fn) {
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      fn(text.substr(0, end));
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
  };
  // "printer Office is idle.  enabled since …"; continuation lines start
  // with white space.
  each_line(printers_output, [&](std::string_view line) {
    constexpr std::string_view kPrinter = "printer ";
    if (!line.starts_with(kPrinter)) return;
    line.remove_prefix(kPrinter.size());
    const std::string_view name = line.substr(0, line.find_first_of(" \t"));
    if (!name.empty()) list.printers.emplace_back(name);
  });
  // "system default destination: Office", or "no system default destination".
  each_line(default_output, [&](std::string_view line) {
    constexpr std::string_view kDefault = "system default destination:";
    if (!line.starts_with(kDefault)) return;
    const std::string_view name = trim(line.substr(kDefault.size()));
    if (!name.empty()) list.default_printer = std::string(name);
  });
  return list;
}

CommandResult handle_file_printers(Engine&, Value) {
  const std::string printers = lpstat("-p").value_or("");
  const std::string fallback = lpstat("-d").value_or("");
  const PrinterList list = parse_lpstat(printers, fallback);
  json::Array names;
  for (const std::string& name : list.printers) names.push_back(Value(name));
  Object o;
  o.insert_or_assign("printers", Value(std::move(names)));
  o.insert_or_assign("default", list.default_printer ? Value(*list.default_printer) : Value());
  return Value(std::move(o));
}

CommandResult handle_file_print(Engine& engine, Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;

  // Only the page choice and the output options reach the PDF.
  Object pdf_args;
  for (std::string_view key : {"pages", "spreads", "marks", "bleed"})
    if (const Value* v = json_object_get(args, key)) pdf_args.insert_or_assign(std::string(key), *v);
  auto options = parse_pdf_export_options(Value(std::move(pdf_args)), document_page_total(doc));
  if (!options) return Err(CommandError::msg(options.error().message));

  std::optional<std::string> printer;
  if (auto name = json_get_str(args, "printer"); name && !name->empty()) printer = std::string(*name);
  const int copies = print_copies(json_object_get(args, "copies"));
  const std::vector<std::string> command = lp_command(printer, copies, document_name(*slot));

  auto pdf = pdf::export_pdf(doc, *engine.cache, *options);
  if (!pdf) return Err(CommandError::msg(pdf.error().message()));

  const Value* dry = json_object_get(args, "dryRun");
  if (!(dry && dry->is_bool() && dry->as_bool())) {
    // lp's own language: its messages are shown, not read.
    auto run = platform::run_program(
        {command, std::string(reinterpret_cast<const char*>(pdf->bytes.data()), pdf->bytes.size()), false});
    if (!run) return Err(CommandError::msg(cat("cannot print: no print system (", run.error().message, ")")));
    if (run->exit_code != 0) {
      const std::string_view why = trim(run->err).empty() ? trim(run->out) : trim(run->err);
      return Err(CommandError::msg(why.empty() ? cat("cannot print: lp ended with code ", run->exit_code)
                                               : cat("cannot print: ", why)));
    }
  }

  Object o;
  o.insert_or_assign("printer", printer ? Value(*printer) : Value());
  o.insert_or_assign("copies", Value(copies));
  o.insert_or_assign("pages", Value(static_cast<std::uint64_t>(pdf->pages)));
  o.insert_or_assign("command", command_json(command));
  o.insert_or_assign("bytes", Value(static_cast<std::uint64_t>(pdf->bytes.size())));
  return Value(std::move(o));
}

}  // namespace pm
