#!/usr/bin/env bash
# Checks the source tree against the one ordered list of layers
# (QM_LAYERS in cmake/Layers.cmake, bottom first):
#   - every folder under src/ is a listed layer;
#   - a file includes only its own layer and layers listed before it;
#   - of those, only layers its folder's CMakeLists.txt names in DEPS, and
#     every layer named in DEPS is included somewhere in the folder;
#   - no __has_include: what exists is listed, never probed;
#   - SDL headers only under src/gui/render and src/engine/sdl.
# Usage: check_includes.sh SRC_DIR LAYERS_FILE. Prints every breach; exits 1 if any.
set -u
src=${1:?source directory}
layers_file=${2:?layer list file}
breaches=0

report() {
  echo "breach: $1"
  breaches=$((breaches + 1))
}

layers=$(tr '\n' ' ' <"$layers_file" | grep -oE 'set\(QM_LAYERS[^)]*\)' | head -1 | sed -E 's/^set\(QM_LAYERS//; s/\)$//')
if [ -z "${layers// /}" ]; then
  echo "no set(QM_LAYERS ...) in $layers_file"
  exit 2
fi
declare -A rank=()
n=0
for layer in $layers; do
  rank[$layer]=$n
  n=$((n + 1))
done

# Every folder is a listed layer.
for dir in "$src"/*/; do
  [ -d "$dir" ] || continue
  name=$(basename "$dir")
  [ -n "${rank[$name]+x}" ] || report "src/$name is not in the layer list"
done

# The layers a folder's CMakeLists.txt names after DEPS.
declared_deps() {
  local file="$src/$1/CMakeLists.txt"
  [ -f "$file" ] || return 1
  tr '\n' ' ' <"$file" | grep -oE '(^|[[:space:](])DEPS[[:space:]][^)]*' | head -1 |
    sed -E 's/^.?DEPS//; s/[[:space:]](LIBS|EXCLUDE|TARGET|LAYER)([[:space:]].*)?$//'
}

# Lines "file:line:include-target" for quoted and angle includes.
includes() {
  grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]+[">]' "$1" |
    sed -E 's/^([^:]+:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^">]+)[">].*/\1:\2/'
}

for layer in $layers; do
  dir="$src/$layer"
  [ -d "$dir" ] || continue
  if ! deps=$(declared_deps "$layer"); then
    report "src/$layer has no CMakeLists.txt declaring its DEPS"
    deps=""
  fi
  declare -A declared=() used=()
  for d in $deps; do declared[$d]=1; done
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    marked=${hit##*:}
    target=${marked:1}
    # An angle include is a layer's only when the file is in the tree (<net/if.h> is the system's).
    if [ "${marked:0:1}" = "<" ] && [ ! -e "$src/$target" ]; then continue; fi
    where=${hit%:*}
    where=${where#"$src"/}
    top=${target%%/*}
    [ "$top" != "$target" ] || continue
    [ -n "${rank[$top]+x}" ] || continue
    [ "$top" != "$layer" ] || continue
    used[$top]=1
    if [ "${rank[$top]}" -gt "${rank[$layer]}" ]; then
      report "$where includes $target ($layer may not include the later layer $top)"
    elif [ -z "${declared[$top]+x}" ]; then
      report "$where includes $target ($top is not in the DEPS of $layer)"
    fi
  done < <(includes "$dir")
  for d in $deps; do
    if [ -z "${rank[$d]+x}" ]; then
      report "src/$layer declares the unknown layer $d in DEPS"
    elif [ -z "${used[$d]+x}" ]; then
      report "src/$layer declares $d in DEPS but includes nothing of it"
    fi
  done
  unset declared used
done

# Nothing is discovered by whether a header exists.
while IFS= read -r hit; do
  [ -n "$hit" ] || continue
  report "${hit#"$src"/} probes with __has_include (list what exists instead)"
done < <(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' '__has_include' "$src" |
  cut -d: -f1,2)

while IFS= read -r hit; do
  [ -n "$hit" ] || continue
  target=${hit##*:}
  target=${target:1}
  where=${hit%:*}
  file=${where%:*}
  case "$target" in
    SDL*|SDL2/*) ;;
    *) continue ;;
  esac
  case "$file" in
    "$src"/gui/render/*|"$src"/engine/sdl/*) ;;
    *) report "${where#"$src"/} includes $target (SDL only in gui/render or engine/sdl)" ;;
  esac
done < <(includes "$src")

if [ "$breaches" -ne 0 ]; then
  echo "$breaches layering breach(es)"
  exit 1
fi
echo "layering ok"
