#!/usr/bin/env bash
# The layer functions of cmake/Layers.cmake must stop the configure when a
# layer names an unknown dependency or one that is not below it, and accept
# dependencies that are below it.
set -u
cmake=${1:?cmake}
layers_file=${2:?cmake/Layers.cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# name | call | expected: "ok", or part of the configure error
cases=(
  "dependencies below the layer|qm_check_deps(account engine model ui)|ok"
  "a layer without dependencies|qm_check_deps(engine)|ok"
  "an unknown dependency|qm_check_deps(ui engine widgets)|unknown layer 'widgets'"
  "a dependency above the layer|qm_check_deps(platform engine account)|'account' in DEPS, which is not below it"
  "the layer itself as a dependency|qm_check_deps(net net)|'net' in DEPS, which is not below it"
  "a layer that is not listed|qm_check_deps(plugins engine)|'plugins' is not in QM_LAYERS"
)

n=0
for c in "${cases[@]}"; do
  IFS='|' read -r name call want <<<"$c"
  n=$((n + 1))
  printf 'include("%s")\n%s\n' "$layers_file" "$call" >"$work/case$n.cmake"
  "$cmake" -P "$work/case$n.cmake" >"$work/out$n" 2>&1
  got=$?
  if [ "$want" = ok ]; then
    [ "$got" = 0 ] && continue
  elif [ "$got" != 0 ] && grep -qF "$want" "$work/out$n"; then
    continue
  fi
  echo "FAIL: $name: exit $got, expected ${want/ok/success}"
  cat "$work/out$n"
  failures=$((failures + 1))
done
[ "$failures" = 0 ] && echo "layer dependency verdicts all as expected ($n cases)"
exit "$failures"
