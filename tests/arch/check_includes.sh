#!/usr/bin/env bash
# Checks that each layer includes only what it may:
#   src/engine: nothing of src/gui or of the app folders
#   src/gui:    nothing of the app folders
#   SDL headers only under src/gui/render and src/engine/sdl
# Usage: check_includes.sh SRC_DIR. Prints every breach; exits 1 if any.
set -u
src=${1:?source directory}
app_layers="app ui storage net platform account story reader home economy devtools main"
breaches=0

# Lines "file:line:include-target" for quoted and angle includes.
includes() {
  [ -d "$1" ] || return 0
  grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]+[">]' "$1" |
    sed -E 's/^([^:]+:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]+)[">].*/\1:\2/'
}

report() {
  echo "breach: $1 includes $2 ($3)"
  breaches=$((breaches + 1))
}

check_forbidden() {  # dir, rule text, layers...
  local dir=$1 rule=$2
  shift 2
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    local target=${hit##*:}
    local where=${hit%:*}
    local top=${target%%/*}
    for layer in "$@"; do
      if [ "$top" = "$layer" ] && [ "$target" != "$top" ]; then report "$where" "$target" "$rule"; fi
    done
  done < <(includes "$dir")
}

check_forbidden "$src/engine" "engine knows nothing of gui or the app" gui $app_layers
check_forbidden "$src/gui" "gui knows nothing of the app" $app_layers

while IFS= read -r hit; do
  [ -n "$hit" ] || continue
  target=${hit##*:}
  where=${hit%:*}
  file=${where%:*}
  case "$target" in
    SDL*|SDL2/*) ;;
    *) continue ;;
  esac
  case "$file" in
    "$src"/gui/render/*|"$src"/engine/sdl/*) ;;
    *) report "$where" "$target" "SDL only in gui/render or engine/sdl" ;;
  esac
done < <(includes "$src")

if [ "$breaches" -ne 0 ]; then
  echo "$breaches layering breach(es)"
  exit 1
fi
echo "layering ok"
