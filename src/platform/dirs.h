#pragma once
// Per-user folders and process environment, the Windows services the rest of
// the program asks for. On Windows the settings and state folders are both
// APPDATA; elsewhere, when APPDATA is not set, the XDG folders users expect.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pm::platform {

// The value of an environment variable as UTF-8, or none when unset.
std::optional<std::string> env(std::string_view name);

// Base folder for settings files ("prefs.json", "ui.json"): APPDATA when set;
// on Linux $XDG_CONFIG_HOME, else $HOME/.config; none when nothing is set.
std::optional<std::filesystem::path> app_data_dir();

// Base folder for the recovery folder and the start-up log: APPDATA when set;
// on Linux $XDG_STATE_HOME, else $HOME/.local/state; none when nothing is set.
std::optional<std::filesystem::path> app_state_dir();

// The user's documents folder, where file dialogs start when no document
// folder applies. On Linux the xdg-user-dirs convention: XDG_DOCUMENTS_DIR
// from $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs), else
// from the environment, else $HOME; a folder that does not exist gives
// $HOME. On Windows none: the native dialog's own default is that folder.
std::optional<std::filesystem::path> documents_dir();

// The temporary folder (TMPDIR, TEMP or TMP, else /tmp).
std::filesystem::path temp_dir();

// The system's font folders; the font scan walks the last one first. On
// Windows "Fonts" in WINDIR (else C:\Windows) and, when LOCALAPPDATA is set,
// its "Microsoft\Windows\Fonts". On Linux /usr/share/fonts,
// /usr/local/share/fonts, ~/.fonts and $XDG_DATA_HOME/fonts (else
// ~/.local/share/fonts), the user's folders only when HOME or XDG_DATA_HOME
// names one: never a path relative to the working folder.
std::vector<std::filesystem::path> font_dirs();

}  // namespace pm::platform
