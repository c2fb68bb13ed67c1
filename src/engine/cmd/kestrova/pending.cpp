#include "engine/cmd/kestrova/kestrova.h"
namespace pm {
#define PENDING(fn, id) \
  CommandResult fn(Engine&, json::Value) { return Err(CommandError::not_available(id, "pending")); }
PENDING(handle_kestrova_import_images, "kestrova.importImages")

PENDING(handle_kestrova_image_references, "kestrova.imageReferences")
PENDING(handle_kestrova_update_image_toc, "kestrova.updateImageToc")
PENDING(handle_kestrova_update_image_references, "kestrova.updateImageReferences")
PENDING(handle_kestrova_insert_toc, "kestrova.insertToc")
}  // namespace pm
