#!/usr/bin/env bash
# Proves that scripts/install-deps.sh is complete: builds a fresh Debian 12 minbase root with
# mmdebstrap from this machine's apt sources, puts the committed HEAD of this checkout into it,
# and runs install-deps.sh and the CMake configure step inside it with chroot. Fails with the
# first error. Needs root.
#   --full   also run the whole test command (scripts/test.sh) in the root (slow; not in CI)
#   --keep   leave the root in place afterwards (its path is printed)
#   PSYDESK_DEPS_WITHOUT="pkg ..." is passed into the root: leaving out a needed package must
#   make this check fail.
# Downloaded packages are kept in $PSYDESK_FRESH_CACHE (default /var/cache/psydesk-fresh-setup)
# so that a second run does not fetch them again; the root itself is always new.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
full=0 keep=0
for arg in "$@"; do
  case "$arg" in
  --full) full=1 ;;
  --keep) keep=1 ;;
  *) echo "usage: $0 [--full] [--keep]" >&2; exit 2 ;;
  esac
done
[ "$(id -u)" = 0 ] || { echo "check-fresh-setup: needs root (mmdebstrap, mount, chroot)" >&2; exit 1; }
command -v mmdebstrap >/dev/null || bash "$src/scripts/install-deps.sh"

started=$(date +%s)
step() { echo "== $* ($(( $(date +%s) - started )) s)"; }
work=$(mktemp -d /tmp/psydesk-fresh.XXXXXX)
root=$work/root
cache=${PSYDESK_FRESH_CACHE:-/var/cache/psydesk-fresh-setup}
mkdir -p "$cache"
mounted=()
cleanup() {
  local status=$?
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[$i]}" 2>/dev/null || umount -l "${mounted[$i]}" 2>/dev/null || true
  done
  if [ $keep = 1 ]; then
    echo "root kept in $root"
  else
    # Never remove through a mount point that failed to come off.
    if ! grep -q " $work/" /proc/mounts; then rm -rf "$work"; fi
  fi
  if [ $status = 0 ]; then
    echo "check-fresh-setup: passed in $(( $(date +%s) - started )) s"
  else
    echo "check-fresh-setup: FAILED (exit $status) after $(( $(date +%s) - started )) s" >&2
  fi
}
trap cleanup EXIT
mount_in() { # mount_in TARGET mount-arguments...
  local target=$1; shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}

# This machine's apt sources, as they are (one-line and deb822 files).
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && grep -qvE '^[[:space:]]*(#|$)' "$f" && sources+=("$f")
done
[ ${#sources[@]} -gt 0 ] || { echo "no apt sources on this machine" >&2; exit 1; }

step "fresh Debian 12 minbase root in $root (sources: ${sources[*]})"
mmdebstrap --quiet --variant=minbase --format=directory \
  --setup-hook='mkdir -p "$1"/var/cache/apt/archives' \
  --setup-hook="sync-in $cache /var/cache/apt/archives" \
  --customize-hook="sync-out /var/cache/apt/archives $cache" \
  bookworm "$root" "${sources[@]}"
# Services that packages start after installing (PostgreSQL's cluster) stay down in the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

step "committed HEAD of $src into /src"
git -C "$src" diff --quiet HEAD -- || echo "   (uncommitted changes are not part of the check)"
head=$(git -C "$src" rev-parse HEAD)
git init -q "$root/src"
git -C "$root/src" fetch -q --depth=1 "file://$src" "$head"
git -C "$root/src" checkout -q --detach FETCH_HEAD

mount_in "$root/proc" -t proc proc
mount_in "$root/dev" --bind /dev
mount_in "$root/dev/pts" --bind /dev/pts
mount_in "$root/var/cache/apt/archives" --bind "$cache"

in_root() {
  env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    TERM="${TERM:-dumb}" PSYDESK_DEPS_WITHOUT="${PSYDESK_DEPS_WITHOUT:-}" \
    chroot "$root" bash -euo pipefail -c "cd /src && $1"
}

step "scripts/install-deps.sh in the root"
in_root 'bash scripts/install-deps.sh >install-deps.log 2>&1 || { tail -n 40 install-deps.log >&2; exit 1; }'
step "CMake configure in the root"
in_root 'cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >build-configure.log 2>&1 || { cat build-configure.log >&2; exit 1; }'
step "install-deps.sh again: nothing left to install"
in_root 'test -z "$(bash scripts/install-deps.sh)"'
if [ $full = 1 ]; then
  step "scripts/test.sh in the root"
  in_root 'bash scripts/test.sh'
fi
