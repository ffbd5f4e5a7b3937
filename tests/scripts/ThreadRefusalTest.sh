#!/usr/bin/env bash
# A save through the real window while the system refuses thread starts, as
# a process or cgroup thread limit does: the Nth start only, or every start
# from the Nth on, counted over the whole process. Each save must end as an
# unrefused one does, with the same file.
#   ThreadRefusalTest.sh DRIVER REFUSING_LIBRARY
set -euo pipefail
drive=$1
refuse=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sox -D -R -n -r 44100 -c 2 -b 24 "$work/in.wav" synth 4 sine 440 whitenoise
"$drive" "$work/in.wav" --tf 150 --tr +5 --save "$work/unrefused.wav" >/dev/null

# A preloaded library comes before the sanitizers' runtime, which they
# would otherwise refuse.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
failures=0
for plan in 1 2 3 5 8 12 13 14 15 16 20 1+ 2+ 3+ 5+ 8+ 12+ 13+ 14+ 15+ 16+ 20+; do
  rm -f "$work/refused.wav"
  status=0
  VEMTRIX_REFUSE_THREADS=$plan LD_PRELOAD=$refuse \
    "$drive" "$work/in.wav" --tf 150 --tr +5 --save "$work/refused.wav" >"$work/out" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "refusing start $plan: the driver ended with $status"
    cat "$work/out"
    failures=$((failures + 1))
  elif ! cmp -s "$work/unrefused.wav" "$work/refused.wav"; then
    echo "refusing start $plan: the saved file differs"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
