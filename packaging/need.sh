# Sourced by the scripts in packaging/: need TOOL[:PACKAGE]... stops the
# script, before it does anything, when a tool it runs is missing, naming
# each missing tool and the Debian package that brings it (PACKAGE, where
# its name is not the tool's).
need() {
  local tool missing=() packages=()
  for tool in "$@"; do
    if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
      missing+=("${tool%%:*}")
      packages+=("${tool#*:}")
    fi
  done
  if ((${#missing[@]})); then
    echo "$(basename "$0"): missing ${missing[*]}; on Debian, as root:" \
      "apt-get install -y ${packages[*]}" >&2
    exit 1
  fi
}
