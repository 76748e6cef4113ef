#!/usr/bin/env bash
# Builds tiny source trees that each break one layering rule (or none) and
# checks the include checker's verdict on each.
set -u
checker=${1:?checker script}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# name | file to create | its include line | expected exit
cases=(
  "clean engine|engine/Loop.cpp|#include \"engine/Clock.h\"|0"
  "engine uses gui|engine/Loop.cpp|#include \"gui/GObject.h\"|1"
  "engine uses an app folder|engine/Loop.h|#include \"story/NovelMgr.h\"|1"
  "gui uses an app folder|gui/GRoot.cpp|  #  include <ui/UIMgr.h>|1"
  "app uses gui and engine|reader/ReadMainControl.cpp|#include \"gui/GObject.h\"|0"
  "SDL in the renderer|gui/render/SdlRenderer.cpp|#include <SDL2/SDL.h>|0"
  "SDL in an engine backend|engine/sdl/SdlAudio.cpp|#include <SDL_mixer.h>|0"
  "SDL in gui core|gui/GRoot.cpp|#include <SDL2/SDL_ttf.h>|1"
  "SDL in app code|home/HomeView.cpp|#include \"SDL.h\"|1"
  "standard header named like a layer|engine/Log.cpp|#include <string>|0"
)

n=0
for c in "${cases[@]}"; do
  IFS='|' read -r name file line want <<<"$c"
  n=$((n + 1))
  tree="$work/t$n"
  mkdir -p "$tree/$(dirname "$file")"
  printf '%s\n' "$line" >"$tree/$file"
  bash "$checker" "$tree" >"$work/out$n" 2>&1
  got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $name: exit $got, expected $want"
    cat "$work/out$n"
    failures=$((failures + 1))
  fi
done
[ "$failures" = 0 ] && echo "checker verdicts all as expected"
exit "$failures"
