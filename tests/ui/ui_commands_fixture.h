#pragma once
// An application object over an engine whose command table the test writes:
// each test command records the arguments it was given and answers what the
// test chose, so interface code can be checked against the commands it runs
// without the real command families.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "doc/edit/doc_new.h"
#include "engine/command.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"

namespace pm::test {

struct RecordedCall {
  std::string id;
  json::Value args;
};

inline std::vector<std::string>& fake_ids() {
  static std::vector<std::string> ids;
  return ids;
}
inline std::vector<CommandResult>& fake_answers() {
  static std::vector<CommandResult> answers;
  return answers;
}
inline std::vector<RecordedCall>& fake_calls() {
  static std::vector<RecordedCall> calls;
  return calls;
}

template <std::size_t I>
CommandResult fake_handler(Engine&, json::Value args) {
  fake_calls().push_back({fake_ids()[I], args});
  return fake_answers()[I];
}
inline Result<void> always_available(const Engine&) { return {}; }

inline constexpr std::size_t kMaxFakeCommands = 24;

template <std::size_t... I>
constexpr std::array<CommandHandler, sizeof...(I)> fake_handlers(std::index_sequence<I...>) {
  return {&fake_handler<I>...};
}

class UiCommandsFixture {
 public:
  UiCommandsFixture() {
    fake_ids().clear();
    fake_answers().clear();
    fake_calls().clear();
    specs_.reserve(kMaxFakeCommands);
    app.state.language = "";  // English messages unless a test says otherwise
  }
  ~UiCommandsFixture() { set_french_interface(false); }

  // A command that answers `answer`; its texts live as long as the fixture.
  void command(std::string id, CommandResult answer = json::Value(json::Object{}),
               std::optional<std::string> shortcut = std::nullopt, std::string help = "{}",
               std::string title = "Command") {
    const std::size_t i = fake_ids().size();
    static const auto handlers = fake_handlers(std::make_index_sequence<kMaxFakeCommands>{});
    texts_.push_back(
        std::make_unique<Texts>(Texts{id, std::move(shortcut), std::move(help), std::move(title)}));
    const Texts& t = *texts_.back();
    fake_ids().push_back(std::move(id));
    fake_answers().push_back(std::move(answer));
    CommandSpec spec;
    if (t.shortcut) spec.shortcut = *t.shortcut;
    spec.id = t.id;
    spec.title = t.title;
    spec.help = t.help;
    spec.available = &always_available;
    spec.run = handlers.at(i);
    specs_.push_back(spec);
    engine.commands = specs_;
  }
  // The arguments of every run of `id`, in order.
  std::vector<json::Value> calls_of(std::string_view id) const {
    std::vector<json::Value> out;
    for (const RecordedCall& c : fake_calls())
      if (c.id == id) out.push_back(c.args);
    return out;
  }
  // Opens a document of `spreads` spreads of `pages` pages each and makes it
  // active; answers its index.
  std::size_t open_document(std::size_t pages = 1, std::string title = "Booklet") {
    NewDocumentOptions o;
    o.width = 200;
    o.height = 300;
    o.pages = static_cast<std::uint32_t>(pages);
    Document doc = document_new(o);
    doc.title = std::move(title);
    return add_document(engine, doc_slot_new(std::move(doc)));
  }

  Engine engine = engine_new();
  UiApp app{engine};

 private:
  struct Texts {
    std::string id;
    std::optional<std::string> shortcut;
    std::string help;
    std::string title;
  };
  std::vector<std::unique_ptr<Texts>> texts_;
  std::vector<CommandSpec> specs_;
};

// A command's answer as text: its compact JSON, or "error: " and the text.
inline std::string answer(const CommandResult& r) {
  return r ? json::to_compact(*r) : "error: " + fmt_command_error(r.error());
}
inline std::string answer(const json::Value& v) { return json::to_compact(v); }

inline json::Value obj(std::initializer_list<std::pair<std::string, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(k, v);
  return o;
}

}  // namespace pm::test
