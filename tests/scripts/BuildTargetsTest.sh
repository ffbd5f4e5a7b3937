#!/usr/bin/env bash
# What the scripts ask CMake to build: scripts/run only the program,
# scripts/test and a plain scripts/build everything. CMake, ctest and the
# package query are stand-ins that note their arguments, so nothing is
# installed, built or started.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin" "$work/build"
cat >"$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >>"$VEMTRIX_TEST_LOG"
FAKE
cat >"$work/bin/ctest" <<'FAKE'
#!/usr/bin/env bash
echo "ctest" >>"$VEMTRIX_TEST_LOG"
FAKE
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
echo "install ok installed"
FAKE
cat >"$work/build/vemtrix" <<'FAKE'
#!/usr/bin/env bash
echo "started" >>"$VEMTRIX_TEST_LOG"
FAKE
chmod +x "$work/bin/"* "$work/build/vemtrix"
export PATH="$work/bin:$PATH" VEMTRIX_BUILD_DIR="$work/build" VEMTRIX_TEST_LOG="$work/log"
export QT_QPA_PLATFORM=offscreen VEMTRIX_SKIP_SANITIZERS=1 VEMTRIX_SKIP_TSAN=1 VEMTRIX_FUZZ_SECONDS=0
unset CI VEMTRIX_CMAKE_ARGS

failures=0
# check NAME COMMAND EXPECTED: runs COMMAND and compares the build calls (and
# what was started) with EXPECTED, one per line.
check() {
  local name=$1 command=$2 expected=$3
  rm -f "$work/log"
  (cd "$repo" && eval "$command") >/dev/null 2>&1 || { echo "FAIL $name: the script failed"; failures=$((failures + 1)); return; }
  local seen
  seen=$(grep -v '^-S ' "$work/log" || true)
  if [ "$seen" != "$expected" ]; then
    printf 'FAIL %s\n  expected: %s\n  seen:     %s\n' "$name" "$expected" "$seen"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

jobs=$(nproc)
b=$work/build
check "scripts/run builds the program alone and starts it" "scripts/run" \
  "--build $b -j $jobs --target vemtrix
started"
check "scripts/test builds everything" "scripts/test" \
  "--build $b -j $jobs
ctest"
check "scripts/build without targets builds everything" "scripts/build RelWithDebInfo" \
  "--build $b -j $jobs"
check "scripts/build builds the targets it is given" "scripts/build Release vemtrix test_ui" \
  "--build $b -j $jobs --target vemtrix --target test_ui"

# The configure step gets the build type in every case.
rm -f "$work/log"
(cd "$repo" && scripts/run) >/dev/null 2>&1
grep -q -- "-DCMAKE_BUILD_TYPE=Release " "$work/log" && echo "ok   scripts/run configures a release" ||
  { echo "FAIL scripts/run configures a release"; failures=$((failures + 1)); }

exit $((failures > 0))
