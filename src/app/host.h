#pragma once
// The host services the application hands to the interface: file dialogs,
// whole-file reads and writes, the clipboard.

#include "ui/app_state.h"

namespace pm::app {

HostServices make_host_services();

}  // namespace pm::app
