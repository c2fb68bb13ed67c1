// A font file from arbitrary bytes: its faces with their names and
// instances, and the script facts of each face.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fonts/font_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  for (const pm::FaceEntry& face : pm::read_font_faces(file))
    (void)pm::script_class_and_localized_family(file, face.face_index, face.family);
  return 0;
}
