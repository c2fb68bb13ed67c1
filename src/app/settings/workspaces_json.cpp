#include "app/settings/workspaces_json.h"

namespace pm::settings {

namespace {

constexpr std::string_view kPanelForm = "a tuple of size 2";

// [panel, [x, y]]: exactly two elements, the position exactly two floats.
class PanelFrame final : public Frame {
 public:
  explicit PanelFrame(FloatingPanel& out) : out_(out) {}
  Result<Slot> next() override {
    switch (n_++) {
      case 0:
        return slot_of<Strict<std::string>>(out_.panel);
      case 1:
        return slot_of<Strict<std::array<float, 2>>>(position_);
      default:
        return Err(too_long(n_, kPanelForm));
    }
  }
  Result<void> close() override {
    if (n_ < 2) return Err(too_short(n_, kPanelForm));
    out_.x = position_[0];
    out_.y = position_[1];
    return {};
  }

 private:
  FloatingPanel& out_;
  std::array<float, 2> position_{};
  std::size_t n_ = 0;
};

}  // namespace

Result<void> Strict<FloatingPanel>::scalar(FloatingPanel&, Scalar& s) {
  return Err(wrong_scalar(s, kPanelForm));
}

Result<std::unique_ptr<Frame>> Strict<FloatingPanel>::open(FloatingPanel& out, bool object) {
  if (object) return Err(wrong_container(object, kPanelForm));
  out = FloatingPanel{};
  return std::unique_ptr<Frame>(std::make_unique<PanelFrame>(out));
}

}  // namespace pm::settings
