#pragma once
// The automation methods: what a request is on its way to the interface
// thread, what the executor answers, the synthetic input that methods queue
// for later frames, and the window commands methods may send. The server that
// reads requests off the wire is the application's; everything here runs on
// the interface thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/json/value.h"
#include "base/result.h"
#include "ui/lib/key_events.h"

namespace pm {

struct UiApp;

namespace control {

// The connection thread waits on this for exactly one reply.
using ReplyChannel = std::shared_ptr<Channel<json::Value>>;

struct ControlRequest {
  std::string method;
  json::Value params = json::Object{};  // an empty object when the request had none
  ReplyChannel reply;
};

// Delivers the reply; gives it back when the connection thread has gone.
std::optional<json::Value> send_control_reply(const ReplyChannel& reply, json::Value value);

json::Value reply_ok(json::Value result);
json::Value reply_error(std::string message);

// A screenshot the per-frame step has to take before the request can be
// answered.
struct PendingScreenshot {
  std::optional<std::string> path;
};
using ControlOutcome = std::variant<json::Value, PendingScreenshot>;

// ------------------------------------------------------- synthetic input

// The key of a name: the toolkit's own names first ("ArrowDown", "Escape",
// "PageUp", "F5"), then the short names users type ("esc", "enter").
std::optional<ui::Key> key_from_name_or_alias(std::string_view name);

// The events one frame receives from the front of the queue: a pointer event
// alone (after a move to its position), or everything up to and including
// the first key release.
std::vector<ui::InputEvent> take_injected_batch(std::vector<ui::InputEvent>& queue);

// ---------------------------------------------------------------- window

// What methods ask of the window; any thread may call `repaint`.
class WindowCommands {
 public:
  virtual ~WindowCommands() = default;
  virtual void repaint() = 0;
  virtual void close() = 0;
  virtual void focus() = 0;
  virtual void set_inner_size(float width, float height) = 0;
  // The content area in points.
  virtual std::pair<float, float> inner_size() const = 0;
};

// RGBA pixels, top row first.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

struct RenderState;

// What the methods read and change beside the application object.
struct ControlContext {
  WindowCommands* window = nullptr;
  RenderState* render = nullptr;
  double frame_rate = 0;  // smoothed frames per second
};

// Runs one request; never fails as a whole.
ControlOutcome execute_control_request(UiApp& app, ControlContext& ctx, const ControlRequest& request);

// The reply of a finished screenshot.
json::Value image_export_reply(UiApp& app, const Image& image, const std::optional<std::string>& path);

// The "engine.commands" list: engine commands, then interface actions.
json::Value list_engine_commands(UiApp& app);

// The synthetic input methods; none when `method` is none of them.
std::optional<json::Value> execute_input_method(UiApp& app, ControlContext& ctx, const std::string& method,
                                                const json::Value& params);

}  // namespace control
}  // namespace pm
