#!/bin/sh
# Builds the .deb, checks its dependencies cover what the binary loads, unpacks it into a temporary
# folder and runs the game from there, without --assets.
set -eu
build=$1
src=$2
. "$src/tests/release/common.sh"
work=$(scratch "$build" deb)
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -n 20 "$work/cpack.log")"
deb=$(ls "$work"/pkg/*.deb)

# Every dependency is a Debian package (the build machine has each installed), and every library
# the binary needs comes from one of them; the sanitizer runtimes of a test build are not the game's.
deps=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/([^)]*)//; s/ //g' | grep .)
for p in $deps; do dpkg-query -W "$p" >/dev/null 2>&1 || fail "$p is not a Debian package installed here"; done
for lib in $(objdump -p "$build/holdout" | awk '$1 == "NEEDED" { print $2 }'); do
  case $lib in libasan* | libubsan*) continue ;; esac
  path=$(ldconfig -p | awk -v l="$lib" '$1 == l && $0 ~ /x86-64|64bit/ { print $NF; exit }')
  [ -z "$path" ] && path=$(ldconfig -p | awk -v l="$lib" '$1 == l { print $NF; exit }')
  owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null) || fail "no package owns $lib"
  owner=${owner%%:*}
  echo "$deps" | grep -qx "$owner" || fail "$lib comes from $owner, which the package does not depend on"
done
dpkg-deb -c "$deb" | grep -q "usr/share/applications/org.holdoutgame.Holdout.desktop" || fail "no menu entry in the package"

dpkg-deb -x "$deb" "$work/unpacked"
reference_shot "$build" "$src" "$work/reference.png"
shot_from_elsewhere "$work/unpacked/usr/bin/holdout" "$work" "$work/reference.png"
rm -rf "$work"
