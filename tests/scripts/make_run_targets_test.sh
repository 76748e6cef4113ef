#!/usr/bin/env bash
# `make run` builds only what the window needs (the app, the development
# service and the sample generator run-app checks); `make test` builds
# everything. Read from make's dry run, so nothing is built here.
#
#   make_run_targets_test.sh SOURCE_DIR APP SERVICE GENERATOR
set -u
src=$1
shift
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

run_build=$(make -s -n -C "$src" run JOBS=2 | grep '^cmake --build')
test_build=$(make -s -n -C "$src" test JOBS=2 | grep '^cmake --build')

[ -n "$run_build" ] || fail "make run builds nothing"
case "$run_build" in
  *--target*) ;;
  *) fail "make run builds every target: $run_build" ;;
esac
# The targets named are the real executables run-app starts, and only those.
named=$(echo "${run_build#*--target}" | tr ' ' '\n' | grep -v '^$' | sort | tr '\n' ' ')
want=$(for f in "$@"; do basename "$f"; done | sort | tr '\n' ' ')
[ "$named" = "$want" ] || fail "make run builds '$named', want '$want'"

case "$test_build" in
  *--target*) fail "make test builds only some targets: $test_build" ;;
  "") fail "make test builds nothing" ;;
esac

[ "$failures" = 0 ] && echo "make run/test target cases passed"
exit "$failures"
