#!/usr/bin/env bash
# Builds tiny source trees that each break one layering rule (or none) and
# checks the include checker's verdict on each, with the project's own layer list.
set -u
checker=${1:?checker script}
layers_file=${2:?layer list file}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# name | file to create | its line | DEPS of the file's layer | expected: "ok", or the one breach's rule
cases=(
  "clean engine|engine/Loop.cpp|#include \"engine/Clock.h\"||ok"
  "engine uses gui|engine/Loop.cpp|#include \"gui/GObject.h\"||later layer gui"
  "engine uses an app folder|engine/Loop.h|#include \"story/NovelMgr.h\"||later layer story"
  "gui uses an app folder|gui/GRoot.cpp|  #  include \"ui/UIMgr.h\"||later layer ui"
  "app folder uses gui|home/HomeView.cpp|#include \"gui/GObject.h\"|gui|ok"
  "storage uses the model above it|storage/FileUtil.cpp|#include \"model/Novel.h\"||later layer model"
  "model uses an app folder|model/Novel.cpp|#include \"story/NovelMgr.h\"||later layer story"
  "platform reaches up into account|platform/BridgeHooks.cpp|#include \"account/Player.h\"||later layer account"
  "account reaches up into economy|account/Player.cpp|#include \"economy/DiamondConsumeOrder.h\"||later layer economy"
  "ui reaches up into app|ui/BigLoadingView.cpp|#include \"app/AppEvents.h\"||later layer app"
  "app reaches up into main|app/Main.cpp|#include \"main/StartScene.h\"||later layer main"
  "earlier layer not named in DEPS|ui/UIMgr.cpp|#include \"platform/SDKMgr.h\"||platform is not in the DEPS"
  "DEPS names a layer never included|ui/UIMgr.cpp|#include \"gui/GRoot.h\"|gui net|includes nothing of it"
  "DEPS names an unknown layer|ui/UIMgr.cpp|#include \"gui/GRoot.h\"|gui widgets|unknown layer widgets"
  "folder not in the layer list|plugins/GmControl.cpp|#include <string>||not in the layer list"
  "probing for a header|app/ModuleInit.cpp|#if __has_include(\"economy/VipMgr.h\")||__has_include"
  "system header named like a layer|storage/Util.cpp|#include <net/if.h>||ok"
  "SDL in the renderer|gui/render/SdlRenderer.cpp|#include <SDL2/SDL.h>||ok"
  "SDL in an engine backend|engine/sdl/SdlAudio.cpp|#include <SDL_mixer.h>||ok"
  "SDL in gui core|gui/GRoot.cpp|#include <SDL2/SDL_ttf.h>||SDL only"
  "SDL in app code|home/HomeView.cpp|#include \"SDL.h\"||SDL only"
  "standard header named like a layer|engine/Log.cpp|#include <string>||ok"
)

n=0
for c in "${cases[@]}"; do
  IFS='|' read -r name file line deps want <<<"$c"
  n=$((n + 1))
  tree="$work/t$n"
  layer=${file%%/*}
  mkdir -p "$tree/$(dirname "$file")"
  printf '%s\n' "$line" >"$tree/$file"
  # A clean user of each DEPS layer keeps the layer's DEPS truthful.
  if [ -n "$deps" ]; then
    printf 'qm_layer(%s DEPS %s LIBS some::lib)\n' "$layer" "$deps" >"$tree/$layer/CMakeLists.txt"
  else
    printf 'qm_layer(%s LIBS some::lib)\n' "$layer" >"$tree/$layer/CMakeLists.txt"
  fi
  bash "$checker" "$tree" "$layers_file" >"$work/out$n" 2>&1
  got=$?
  breaches=$(grep -c '^breach: ' "$work/out$n")
  if [ "$want" = ok ]; then
    [ "$got" = 0 ] && [ "$breaches" = 0 ] && continue
  elif [ "$got" = 1 ] && [ "$breaches" = 1 ] && grep -q "^breach: .*$want" "$work/out$n"; then
    continue
  fi
  echo "FAIL: $name: exit $got, expected ${want/ok/a clean tree}"
  cat "$work/out$n"
  failures=$((failures + 1))
done
[ "$failures" = 0 ] && echo "checker verdicts all as expected ($n cases)"
exit "$failures"
