#include "app/settings/prefs_file.h"

#include "app/settings/settings_json.h"

namespace pm {

Result<Prefs> read_prefs(std::string_view bytes) { return settings::read_settings(bytes, prefs_default()); }

void write_prefs(const Prefs& prefs, std::string& out) {
  settings::write_settings(out, prefs, prefs_default());
}

std::vector<std::string> prefs_keys() { return settings::record_keys<Prefs>(); }

}  // namespace pm
