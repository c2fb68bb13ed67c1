#include "ui/shared/web_addresses.h"

#include <thread>
#include <utility>
#include <vector>

#include "base/log.h"
#include "base/strings.h"
#include "platform/process.h"
#include "ui/app_state.h"

namespace pm {

bool is_openable_web_address(std::string_view url) {
  for (unsigned char c : url)
    if (c <= ' ' || c == 0x7F) return false;
  for (std::string_view scheme : {"https://", "http://"})
    if (starts_with_ascii_ci(url, scheme)) {
      std::string_view rest = url.substr(scheme.size());
      return !rest.empty() && rest.front() != '/';
    }
  // An address starting with "-" would read as an option of the opener.
  if (starts_with_ascii_ci(url, "mailto:")) return url.size() > 7 && url[7] != '-';
  return false;
}

void open_url_detached(const std::string& url) {
  std::thread([url] {
    platform::ProgramRun program;
    program.argv = {"xdg-open", url};
    Result<platform::ProgramOutput> run = platform::run_program(program);
    if (!run) log::warn("pressmere_ui", cat("cannot open ", url, ": ", run.error().message));
  }).detach();
}

void open_pending_urls(UiApp& app, const UrlOpener& opener) {
  std::vector<std::string> urls = std::move(app.state.pendingUrls);
  app.state.pendingUrls.clear();
  for (const std::string& url : urls) {
    if (is_openable_web_address(url))
      opener(url);
    else
      log::warn("pressmere_ui", cat("not opened (only http, https and mailto addresses are): ", url));
  }
}

}  // namespace pm
