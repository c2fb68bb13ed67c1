# Shared by scripts/run and scripts/test.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"

ensure_setup() {
  if [ "$(id -u)" -eq 0 ]; then
    "$here/setup"
  else
    "$here/setup" || { echo "run scripts/setup as root first" >&2; exit 1; }
  fi
}
