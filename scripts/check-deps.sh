#!/usr/bin/env bash
# Proves that scripts/deps.sh names every Debian package the build needs.
#
# Configures the project (no build) in a scratch folder with a CMake trace,
# collects every file the configure step read (package configuration files,
# Find modules, their includes), every program and library it found (FILEPATH
# entries of the cache) and every pkg-config .pc file it consulted, and maps
# each to its Debian package with dpkg -S. A package is accounted for when
# deps.sh names it or when one of the named packages depends on it (Depends or
# Pre-Depends, followed recursively): that is exactly what
# `apt-get install --no-install-recommends` brings onto a fresh machine. Any
# other owner fails the check, named, so that a machine which happens to have
# a package installed cannot hide a missing install step.
#
#   scripts/check-deps.sh [DEPS_SCRIPT]    # default: scripts/deps.sh
set -euo pipefail
cd "$(dirname "$0")/.."
SRC=$(pwd)
DEPS_SCRIPT=${1:-scripts/deps.sh}

for tool in cmake dpkg apt-cache python3 pkg-config; do
  command -v "$tool" >/dev/null || { echo "check-deps: $tool is missing; run scripts/deps.sh first" >&2; exit 1; }
done

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# pkg-config runs outside CMake's trace: a wrapper records its arguments.
REAL_PKG_CONFIG=$(command -v pkg-config)
cat >"$TMP/pkg-config" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$TMP/pkg-config.log"
exec "$REAL_PKG_CONFIG" "\$@"
EOF
chmod +x "$TMP/pkg-config"
: >"$TMP/pkg-config.log"

if ! cmake -S "$SRC" -B "$TMP/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPKG_CONFIG_EXECUTABLE="$TMP/pkg-config" \
    --trace-format=json-v1 --trace-redirect="$TMP/trace.json" >"$TMP/configure.log" 2>&1; then
  cat "$TMP/configure.log" >&2
  echo "check-deps: the configure step failed (output above)" >&2
  exit 1
fi

# Files read by the configure step, outside the source and scratch folders.
python3 - "$TMP/trace.json" "$TMP/build/CMakeCache.txt" "$SRC" "$TMP" >"$TMP/files" <<'EOF'
import json, os, re, sys
trace, cache, src, tmp = sys.argv[1:5]
files = set()
with open(trace, encoding="utf-8", errors="replace") as f:
    for line in f:
        try:
            rec = json.loads(line)
        except ValueError:
            continue
        if isinstance(rec, dict) and "file" in rec:
            files.add(rec["file"])
# Programs and libraries found by find_program / find_library / Find modules.
with open(cache, encoding="utf-8", errors="replace") as f:
    for line in f:
        m = re.match(r"^[^#/][^:=]*:FILEPATH=(/.*)$", line.rstrip("\n"))
        if m:
            files.add(m.group(1))
for p in sorted(files):
    if not p.startswith("/") or not os.path.exists(p):
        continue
    if p.startswith(src + "/") or p.startswith(tmp + "/"):
        continue
    print(p)
EOF

# The .pc files of the modules asked for, and of the modules they require.
modules=$(grep -v '^$' "$TMP/pkg-config.log" | tr ' ' '\n' | grep -v '^-' | grep -Ev '^[<>=!]+$|^[0-9.]+$' | sort -u || true)
seen=" "
while [ -n "$modules" ]; do
  next=""
  for m in $modules; do
    case "$seen" in *" $m "*) continue ;; esac
    seen="$seen$m "
    pc=$("$REAL_PKG_CONFIG" --path "$m" 2>/dev/null || true)
    [ -n "$pc" ] && echo "$pc" >>"$TMP/files"
    next="$next $("$REAL_PKG_CONFIG" --print-requires --print-requires-private "$m" 2>/dev/null | awk '{print $1}' | tr '\n' ' ' || true)"
  done
  modules=$(echo "$next" | tr ' ' '\n' | grep -v '^$' | sort -u || true)
done
sort -u -o "$TMP/files" "$TMP/files"

# Owner of each file, asked of dpkg in one call. dpkg knows a file by the path
# its package ships, which on a merged-/usr system may differ from the path
# CMake used (/lib against /usr/lib, or a symlink), so the paths left unmatched
# are asked again resolved and with the other prefix.
owners() { # reads paths on stdin, prints "package path" for the ones dpkg knows
  python3 -c '
import subprocess, sys
paths = [l.rstrip("\n") for l in sys.stdin if l.strip()]
if not paths:
    sys.exit(0)
out = subprocess.run(["dpkg", "-S", *paths], capture_output=True, text=True).stdout
wanted = set(paths)
for line in out.splitlines():
    if line.startswith("diversion") or ": " not in line:
        continue
    pkgs, path = line.split(": ", 1)
    if path in wanted:
        print(pkgs.split(",")[0].strip().split(":")[0], path)
'
}
owners <"$TMP/files" >"$TMP/owned"
: >"$TMP/unowned"
while read -r f; do
  grep -qF " $f" "$TMP/owned" && continue
  found=""
  for cand in "$(readlink -f "$f")" "${f#/usr}" "/usr$f"; do
    [ -n "$cand" ] && [ "$cand" != "$f" ] || continue
    hit=$(echo "$cand" | owners | head -n1)
    if [ -n "$hit" ]; then found="${hit%% *} $f"; break; fi
  done
  if [ -n "$found" ]; then echo "$found" >>"$TMP/owned"; else echo "$f" >>"$TMP/unowned"; fi
done <"$TMP/files"

# Packages deps.sh installs, with everything they depend on.
mapfile -t listed < <(bash "$DEPS_SCRIPT" --list)
apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances "${listed[@]}" 2>/dev/null | grep -v '^ ' | sed 's/:.*$//' | sort -u >"$TMP/allowed"

# Found only because they happen to be installed: the configure step looks
# for them but goes on without them.
OPTIONAL=(
  libgmock-dev      # GTestConfig.cmake includes GMockTargets.cmake OPTIONAL
  libglu1-mesa-dev  # FindOpenGL (through Qt's Gui) records libGLU when present
)
printf '%s\n' "${OPTIONAL[@]}" >>"$TMP/allowed"
awk 'NR == FNR { ok[$1] = 1; next } !($1 in ok)' "$TMP/allowed" "$TMP/owned" | sort >"$TMP/missing"

status=0
if [ -s "$TMP/missing" ]; then
  echo "check-deps: the configure step used files of packages that $DEPS_SCRIPT does not install:" >&2
  awk '{ if ($1 != last) { printf "  %s (for example %s)\n", $1, $2; last = $1 } }' "$TMP/missing" >&2
  status=1
fi
if [ -s "$TMP/unowned" ]; then
  echo "check-deps: the configure step used files that no Debian package owns (installed by hand?):" >&2
  sed 's/^/  /' "$TMP/unowned" >&2
  status=1
fi
if [ $status -eq 0 ]; then
  echo "check-deps: $(wc -l <"$TMP/files") files read by the configure step, all from packages deps.sh installs"
fi
exit $status
