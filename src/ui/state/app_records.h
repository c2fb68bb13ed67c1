#pragma once
// The plain records the application object keeps for the rooms above it:
// where each document's canvas looks, the canvas's area on screen, and the
// images open in another application.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pm {

// Where one document's canvas looks.
struct CanvasViewRecord {
  double x = -100.0;  // canvas point at the area's top-left corner
  double y = -100.0;
  double zoom = 0.5;          // screen pixels per point
  std::uint8_t rotation = 0;  // quarter turns
  bool fitted = false;        // keeps fitting its page until the user zooms or scrolls
  friend bool operator==(const CanvasViewRecord&, const CanvasViewRecord&) = default;
};

// The canvas's area on screen on its last frame, in points.
struct ScreenRect {
  double x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// A file's state: its last change in nanoseconds since 1970 and its size.
struct FileStamp {
  std::uint64_t modified_ns = 0;
  std::uint64_t size = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
// An image opened in another application, watched until its save is
// reloaded into its document.
struct WatchedLink {
  std::optional<FileStamp> stamp;  // none while the file is unreadable
  std::string path;
  std::uint64_t document = 0;  // the document slot's uid, 0 without one
  std::uint64_t asset = 0;
  bool pending = false;  // changed, not reloaded yet
};
inline constexpr std::size_t kMaxWatchedLinks = 64;

}  // namespace pm
