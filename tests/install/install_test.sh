#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses what was installed the way a user's
# desktop would: the programs, the desktop entry, the file types, the manual pages and the
# completion.   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/usr
fail() { echo "install_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/vorn-cli bin/vorn \
    share/applications/org.vornwin.vorn.desktop share/metainfo/org.vornwin.vorn.metainfo.xml \
    share/mime/packages/org.vornwin.vorn.xml \
    share/icons/hicolor/scalable/apps/org.vornwin.vorn.svg \
    share/icons/hicolor/48x48/apps/org.vornwin.vorn.png \
    share/icons/hicolor/256x256/apps/org.vornwin.vorn.png \
    share/man/man1/vorn.1 share/man/man1/vorn-cli.1 \
    share/bash-completion/completions/vorn-cli share/vorn/signal/WHITE.SIG \
    share/vorn/TABLES/ts.tab; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
cmp -s "$prefix/share/vorn/signal/WHITE.SIG" "$(dirname "$0")/../../resources/signal/WHITE.SIG" ||
  fail "share/vorn/signal/WHITE.SIG differs from the stock file"

# The installed command-line tool: a measurement in the virtual lab, then its description.
export VORN_HOME=$tmp/home
cli=$prefix/bin/vorn-cli
"$cli" demo >"$tmp/demo.txt" 2>&1 || fail "vorn-cli demo failed: $(cat "$tmp/demo.txt")"
mls=$(find "$VORN_HOME/data" -name '*.mls' | head -n 1)
[ -n "$mls" ] || fail "vorn-cli demo saved no .mls file"
"$cli" info "$mls" | grep -q '"kind"' || fail "vorn-cli info does not describe $mls"

# --help and COMMAND --help print one text, and the manual page carries it.
"$cli" --help >"$tmp/help1.txt" || fail "vorn-cli --help failed"
"$cli" mls --help >"$tmp/help2.txt" || fail "vorn-cli mls --help failed"
cmp -s "$tmp/help1.txt" "$tmp/help2.txt" || fail "vorn-cli --help and mls --help differ"
while IFS= read -r line; do
  [[ $line == *\\* ]] && continue
  grep -qF -- "$line" "$prefix/share/man/man1/vorn-cli.1" || fail "man page lacks: $line"
done <"$tmp/help1.txt"

# The installed window program, offscreen, with a file to open.
QT_QPA_PLATFORM=offscreen VORN_LAB_PACE=0 "$prefix/bin/vorn" --no-splash \
  --screenshot "$tmp/shot.png" "$mls" >"$tmp/vorn.txt" 2>&1 ||
  fail "vorn with a file failed: $(cat "$tmp/vorn.txt")"
[ -s "$tmp/shot.png" ] || fail "vorn drew nothing"
# Without the file the picture is the empty frame: the file did open a window.
QT_QPA_PLATFORM=offscreen VORN_LAB_PACE=0 "$prefix/bin/vorn" --no-splash \
  --screenshot "$tmp/empty.png" >/dev/null 2>&1 || fail "vorn without a file failed"
cmp -s "$tmp/shot.png" "$tmp/empty.png" && fail "vorn opened no window for $mls"

# The desktop's own validators and the shared-mime-info database of the prefix.
desktop-file-validate "$prefix/share/applications/org.vornwin.vorn.desktop" ||
  fail "desktop entry invalid"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.vornwin.vorn.metainfo.xml" \
  >"$tmp/as.txt" 2>&1 || fail "metainfo invalid: $(cat "$tmp/as.txt")"
update-mime-database "$prefix/share/mime" >/dev/null 2>&1 || fail "update-mime-database failed"
grep -q ':application/x-vorn-mls:\*\.mls' "$prefix/share/mime/globs2" ||
  fail ".mls is not mapped to application/x-vorn-mls"
# Every type the file-type database declares, the desktop entry claims.
for t in $(grep -o 'type="application/x-vorn-[a-z]*"' "$prefix/share/mime/packages/org.vornwin.vorn.xml" |
    cut -d'"' -f2); do
  grep -q "^MimeType=.*$t;" "$prefix/share/applications/org.vornwin.vorn.desktop" ||
    fail "desktop entry does not claim $t"
done

# Completion of commands and of a command's options, through bash-completion.
if [ -f /usr/share/bash-completion/bash_completion ]; then
  out=$(bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1/share/bash-completion/completions/vorn-cli"
    COMP_WORDS=("$1/bin/vorn-cli" ca); COMP_CWORD=1; COMP_LINE="vorn-cli ca"; COMP_POINT=${#COMP_LINE}
    _vorn_cli; echo "${COMPREPLY[*]}"
    COMP_WORDS=("$1/bin/vorn-cli" mls --ave); COMP_CWORD=2; COMP_LINE="vorn-cli mls --ave"; COMP_POINT=${#COMP_LINE}
    _vorn_cli; echo "${COMPREPLY[*]}"' _ "$prefix")
  [[ $out == *calibrate*--averages* ]] || fail "completion gave: $out"
fi
echo "install_test: installed tree works"
