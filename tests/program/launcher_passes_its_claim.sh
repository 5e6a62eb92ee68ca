#!/usr/bin/env bash
# The launcher claims the first instance and passes the claim on to the program proper it becomes:
# a stand-in for "tovi-app" beside it checks that the lock file and the listening socket the
# environment names are still open in it (released before the exec, the program would claim again
# and a launch in between could become the first instance).
# Usage: launcher_passes_its_claim.sh <tovi launcher>
set -euo pipefail
launcher="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
cp "$launcher" "$work/tovi"
cat >"$work/tovi-app" <<'EOF'
#!/bin/sh
set -- $TOVI_INSTANCE_CLAIM
if [ -n "${2:-}" ] && [ -f "/proc/self/fd/$1" ] && [ -S "/proc/self/fd/$2" ]; then
    echo "claim open at $3"
else
    echo "claim lost: ${TOVI_INSTANCE_CLAIM:-not passed}"
fi
EOF
chmod +x "$work/tovi-app"
said="$(XDG_RUNTIME_DIR="$work/run" "$work/tovi" 2>&1)"
expected="claim open at $work/run/com.tovi.client.instance"
[ "$said" = "$expected" ] || { echo "FAIL: the program got no claim: $said"; exit 1; }
echo "passed: $said"
