#pragma once
// Books: an ordered list of member documents kept in a small JSON file
// (".pmbook"), numbered one after another, sharing the styles of one member
// and exported as one PDF. Book commands never touch the open documents:
// they read members from their files and write rewritten members back.

#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "base/result.h"
#include "doc/document.h"
#include "engine/command.h"
#include "engine/command_error.h"
#include "engine/engine.h"

namespace pm {

// "no book open" while the engine holds no book.
Result<void> require_open_book(const Engine& engine);

// Where a member entry names its file: relative entries lie in the book's
// folder, whatever the program's working folder.
std::string book_member_path(const Book& book, const std::string& member);
// A member document from its file: a project file, or an IDML package when
// the path ends in ".idml" (any case). "{path}: {error}" when the file
// cannot be read.
Result<Document, CommandError> load_book_document(const std::string& path);
// The book's file text: two-space indentation, no line break at the end.
std::string book_file_text(const Book& book);
// Writes the book's file at its path, replacing it once complete.
Result<void, CommandError> write_book_file(const Book& book);
// A book from its file's text (with an empty path), or the reader's message.
Result<Book> read_book_file(std::string_view text);

CommandResult handle_book_new(Engine& engine, json::Value args);
CommandResult handle_book_open(Engine& engine, json::Value args);
CommandResult handle_book_close(Engine& engine, json::Value args);
CommandResult handle_book_add(Engine& engine, json::Value args);
CommandResult handle_book_remove(Engine& engine, json::Value args);
CommandResult handle_book_style_source(Engine& engine, json::Value args);
CommandResult handle_book_list(Engine& engine, json::Value args);
CommandResult handle_book_paginate(Engine& engine, json::Value args);
CommandResult handle_book_sync_styles(Engine& engine, json::Value args);
CommandResult handle_book_export_pdf(Engine& engine, json::Value args);

// "book.new" to "book.exportPdf", in registry order.
std::vector<CommandSpec> register_book_commands();

}  // namespace pm
