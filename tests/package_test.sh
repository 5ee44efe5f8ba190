#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root and runs what it installed.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
deb=$(ls "$work"/package/*.deb)
info=$(dpkg-deb --field "$deb" Package Version Maintainer Depends Description)
echo "$info"
grep -q '^Package: tinctor$' <<<"$info"
grep -q '^Version: 1\.0\.0$' <<<"$info"
grep -q '^Maintainer: .*<.*@.*>$' <<<"$info"
grep -q '^Depends: .*libc6' <<<"$info"
grep -q '^Depends: .*libpng' <<<"$info"   # tinctor-script writes PNG screenshots

dpkg -x "$deb" "$work/root"
# No controlling terminal: the help goes to standard output as plain text.
help=$(setsid -w "$work/root/usr/bin/tinctor" /H </dev/null)
grep -q 'TINCTOR \[PALETTE.EXT\] \[/S\] \[/R\] \[/H\]' <<<"$help"
"$work/root/usr/bin/tinctor-script" --keys q --dump "$work/dump" -- >/dev/null
grep -q '^0$' "$work/dump/exit_code"

for page in "$work"/root/usr/share/man/man1/tinctor.1.gz "$work"/root/usr/share/man/man1/tinctor-palette.1.gz; do
    warnings=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "man: $warnings"; exit 1; }
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q 'EXIT STATUS'
done

# The licence as the package's copyright file, and the shell completions where each
# shell looks.
grep -q '^MIT License$' "$work/root/usr/share/doc/tinctor/copyright"
grep -q 'Copyright (c) 2026 The TINCTOR developers' "$work/root/usr/share/doc/tinctor/copyright"
grep -q '^complete -F _tinctor_palette tinctor-palette$' "$work/root/usr/share/bash-completion/completions/tinctor-palette"
grep -q '^#compdef tinctor-palette$' "$work/root/usr/share/zsh/vendor-completions/_tinctor-palette"
grep -q '^complete -c tinctor-palette' "$work/root/usr/share/fish/vendor_completions.d/tinctor-palette.fish"

# The converter: its version, and the standard palette file to a kitty theme.
palette="$work/root/usr/bin/tinctor-palette"
[ "$("$palette" --version)" = "tinctor-palette 1.0.0" ]
# Black, three blues, then red, which the rest of the 16 repeat.
printf '\0\0\0\0\0\0\52\0\0\0\52\0\0\0\52\0\52\0\0\0' >"$work/short.pal"
"$palette" convert "$work/short.pal" "$work/theme.conf" 2>/dev/null
grep -q '^color0 #000000$' "$work/theme.conf"
grep -q '^color1 #aa0000$' "$work/theme.conf"   # register 4
grep -q '^color4 #0000aa$' "$work/theme.conf"   # register 1
echo "1 passed, 0 failed"
