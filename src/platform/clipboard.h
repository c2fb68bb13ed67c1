#pragma once
// The system clipboard's text, behind an interface: the window's clipboard
// once a window exists, an in-memory one in tests and without a display.

#include <optional>
#include <string>
#include <string_view>

namespace pm::platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // The clipboard's text as UTF-8; none when it holds no text.
  virtual std::optional<std::string> text() const = 0;
  virtual void set_text(std::string_view text) = 0;
};

// A clipboard that lives in this process only.
class MemoryClipboard final : public Clipboard {
 public:
  std::optional<std::string> text() const override { return text_; }
  void set_text(std::string_view text) override { text_ = std::string(text); }

 private:
  std::optional<std::string> text_;
};

}  // namespace pm::platform
