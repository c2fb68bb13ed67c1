#pragma once
// Opening the web addresses the Help menu queued. The queue is kept in
// "ui.json", which anyone can edit, so an address is opened only when it is
// an http, https or mailto address, and then as one argument of the
// system's opener, never through a shell.

#include <functional>
#include <string>
#include <string_view>

namespace pm {

struct UiApp;

// "http://", "https://" (letter case ignored) followed by a host, or
// "mailto:" followed by an address; no control characters or spaces.
bool is_openable_web_address(std::string_view url);

// Opens one address: the default runs xdg-open with it as its only
// argument, on a thread of its own (it waits for the browser).
using UrlOpener = std::function<void(const std::string& url)>;
void open_url_detached(const std::string& url);

// Empties `UiState.pendingUrls`, opening each address that may be opened;
// the others are left out and logged.
void open_pending_urls(UiApp& app, const UrlOpener& opener = open_url_detached);

}  // namespace pm
