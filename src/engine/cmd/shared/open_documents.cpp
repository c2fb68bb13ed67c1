#include "engine/cmd/shared/open_documents.h"

#include "base/utf8.h"

namespace pm {

Result<void, CommandError> refuse_open_documents_path(const Engine& engine, const json::Value& args,
                                                      bool replaces_library) {
  const json::Value* path = args.is_object() ? args.find("path") : nullptr;
  if (!path || !path->is_string() || path->as_string().empty()) return {};
  return refuse_open_documents_file(engine, path_from_utf8(path->as_string()), replaces_library);
}

}  // namespace pm
