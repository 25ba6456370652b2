#!/usr/bin/env bash
# Checks what `cmake --install` and the Debian package put under the prefix.
#
#   installed_tree_test.sh CHECK BUILD_DIR SOURCE_DIR
#
# CHECK is one of
#   headless  install into a temporary DESTDIR and decode every sample with the
#             installed programs, comparing with the golden files;
#   desktop   the installed menu entries pass desktop-file-validate and point at
#             installed programs and icons;
#   metainfo  the installed AppStream file passes appstreamcli and names the
#             installed menu entries, icon and programs;
#   package   cpack builds the Debian package; dpkg-deb lists every file and the
#             library dependencies were worked out;
#   docs      the installed guide's pictures are there, and the guide and the
#             example conf.ini name every key the settings reader knows.
# Exit status 0 passed, 1 failed, 77 skipped (a tool it needs is not installed).
set -euo pipefail

check=$1
build=$(cd "$2" && pwd)
src=$(cd "$3" && pwd)

programs=(obcb_decoder obca_decoder coma_decoder comb_decoder)  # with menu entries
id_prefix=org.example.korvella2
icon=$id_prefix.decoders
doc=share/doc/korvella2-decoders

# Every file below the prefix, relative to it.
expected_files=(
  bin/obcb_decoder bin/obca_decoder bin/coma_decoder bin/comb_decoder bin/nconvert
  share/applications/$id_prefix.obcb_decoder.desktop
  share/applications/$id_prefix.obca_decoder.desktop
  share/applications/$id_prefix.coma_decoder.desktop
  share/applications/$id_prefix.comb_decoder.desktop
  share/icons/hicolor/scalable/apps/$icon.svg
  share/icons/hicolor/64x64/apps/$icon.png
  share/metainfo/$icon.metainfo.xml
  $doc/conf.ini
  $doc/README.md
  $doc/docs/images/obcb_decoder.png $doc/docs/images/obca_decoder.png
  $doc/docs/images/coma_decoder.png $doc/docs/images/comb_decoder.png
  $doc/docs/images/about_box.png
)

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
skip_without() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "$tool is not installed; skipped" >&2
      exit 77
    fi
  done
}

work=$(mktemp -d "${TMPDIR:-/tmp}/k2-install-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Installs the build into $work/root with the prefix /usr; prints the prefix.
install_tree() {
  DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log" ||
    { cat "$work/install.log" >&2; exit 1; }
  echo "$work/root/usr"
}

check_files() {  # PREFIX: every expected file is there
  local f
  for f in "${expected_files[@]}"; do
    [[ -f "$1/$f" ]] || fail "$f is not installed"
  done
  for f in "${programs[@]}" nconvert; do
    [[ -x "$1/bin/$f" ]] || fail "bin/$f is not executable"
  done
}

case "$check" in
headless)
  prefix=$(install_tree)
  check_files "$prefix"
  # program | sample | golden base name (as in tests/golden)
  cases=(
    "obcb_decoder|obcb_pass.txt|obcb_text" "obcb_decoder|obcb_pass.kss|obcb_kiss"
    "obca_decoder|obca_pass.txt|obca_text" "coma_decoder|coma_pass.txt|coma_text"
    "comb_decoder|comb_pass.txt|comb_text" "comb_decoder|comb_pass.kss|comb_kiss"
  )
  mkdir "$work/out"
  for c in "${cases[@]}"; do
    IFS='|' read -r program sample golden <<<"$c"
    input="$work/out/$golden.${sample##*.}"
    cp "$src/samples/$sample" "$input"
    # No display and no library path from the build: the installed program alone.
    rc=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LD_LIBRARY_PATH LC_ALL=C.UTF-8 \
      "$prefix/bin/$program" --csv --tlm --record 7 "$input" >"$work/out/stdout" 2>"$work/out/stderr" ||
      rc=$?
    if ((rc != 0)); then
      fail "$program $sample: exit status $rc: $(cat "$work/out/stderr")"
      continue
    fi
    for ext in csv tlm; do
      cmp -s "$work/out/$golden.$ext" "$src/tests/golden/$golden.$ext" ||
        fail "$program $sample: the $ext file differs from tests/golden/$golden.$ext"
    done
  done
  for program in "${programs[@]}"; do
    out=$(env -u DISPLAY "$prefix/bin/$program" --version) || fail "$program --version failed"
    [[ $out == "$program "* ]] || fail "$program --version printed \"$out\""
    # The installed program must not find its libraries through the build folder.
    if readelf -d "$prefix/bin/$program" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
      fail "$program keeps a library path into $build"
    fi
  done
  ;;

desktop)
  skip_without desktop-file-validate
  prefix=$(install_tree)
  key() { sed -n "s/^$1=//p" "$file"; }
  for program in "${programs[@]}"; do
    file=$prefix/share/applications/$id_prefix.$program.desktop
    [[ -f $file ]] || { fail "no menu entry for $program"; continue; }
    # Hints are advice; errors and warnings are faults.
    if ! out=$(desktop-file-validate "$file" 2>&1) || grep -Eq '(error|warning):' <<<"$out"; then
      fail "desktop-file-validate: $out"
    fi
    exec_program=$(key Exec | cut -d' ' -f1)
    [[ $exec_program == "$program" ]] || fail "$file starts \"$exec_program\""
    [[ -x $prefix/bin/$exec_program ]] || fail "$file: $exec_program is not installed"
    [[ ";$(key Categories)" == *";HamRadio;"* ]] || fail "$file is not in HamRadio"
    [[ -z $(key MimeType) ]] || fail "$file claims a file type, but none is registered"
    for size in scalable/apps/$(key Icon).svg 64x64/apps/$(key Icon).png; do
      [[ -f $prefix/share/icons/hicolor/$size ]] || fail "$file: icon $size is not installed"
    done
  done
  if [[ -f $prefix/share/icons/hicolor/64x64/apps/$icon.png ]]; then
    size=$(file -b "$prefix/share/icons/hicolor/64x64/apps/$icon.png")
    [[ $size == "PNG image data, 64 x 64,"* ]] || fail "the 64x64 icon is $size"
  fi
  ;;

metainfo)
  skip_without appstreamcli
  prefix=$(install_tree)
  meta=$prefix/share/metainfo/$icon.metainfo.xml
  [[ -f $meta ]] || { fail "no metainfo file"; exit 1; }
  out=$(appstreamcli validate --no-net --pedantic "$meta" 2>&1) || fail "appstreamcli validate: $out"
  out=$(appstreamcli validate-tree --no-net "$prefix" 2>&1) || fail "appstreamcli validate-tree: $out"
  # appstreamcli does not follow the references; they must all lead somewhere.
  mapfile -t launchables < <(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$meta")
  [[ ${#launchables[@]} -eq ${#programs[@]} ]] || fail "${#launchables[@]} launchables, not ${#programs[@]}"
  for l in "${launchables[@]}"; do
    [[ -f $prefix/share/applications/$l ]] || fail "launchable $l is not installed"
  done
  for program in "${programs[@]}"; do
    grep -q "<binary>$program</binary>" "$meta" || fail "the metainfo does not name $program"
  done
  stock=$(sed -n 's:.*<icon type="stock">\(.*\)</icon>.*:\1:p' "$meta")
  [[ -f $prefix/share/icons/hicolor/scalable/apps/$stock.svg ]] || fail "icon \"$stock\" is not installed"
  ;;

package)
  skip_without cpack dpkg-deb dpkg-shlibdeps file
  cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; exit 1; }
  debs=("$work"/package/*.deb)
  [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { fail "cpack made no single .deb"; exit 1; }
  listing=$(dpkg-deb -c "${debs[0]}")
  for f in "${expected_files[@]}"; do
    grep -q " \./usr/$f\$" <<<"$listing" || fail "the package holds no /usr/$f"
  done
  for f in "${programs[@]}" nconvert; do
    grep -q "^-rwxr-xr-x root/root .* \./usr/bin/$f\$" <<<"$listing" ||
      fail "/usr/bin/$f is not an executable owned by root"
  done
  depends=$(dpkg-deb -f "${debs[0]}" Depends)
  for lib in libqt6core6 libqt6widgets6 libqt6svg6 libqt6network6 libqcustomplot libstdc++6; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
  done
  [[ $(dpkg-deb -f "${debs[0]}" Section) == hamradio ]] || fail "the package is not in section hamradio"
  echo "$(basename "${debs[0]}"): $(stat -c %s "${debs[0]}") bytes"
  ;;

docs)
  prefix=$(install_tree)
  guide=$prefix/$doc/README.md
  mapfile -t pictures < <(grep -o '](docs/images/[^)]*)' "$guide" | sed 's/^](//; s/)$//')
  ((${#pictures[@]} >= 5)) || fail "the guide shows ${#pictures[@]} pictures"
  for p in "${pictures[@]}"; do
    [[ -f $prefix/$doc/$p ]] || fail "the guide's picture $p is not installed"
  done
  mapfile -t keys < <(grep -o 'equals_ignoring_case(key, "[A-Z_]*")' "$src/core/settings.cpp" |
    sed 's/.*"\(.*\)")/\1/')
  ((${#keys[@]} >= 4)) || fail "found ${#keys[@]} settings keys in core/settings.cpp"
  for key in "${keys[@]}"; do
    grep -q "^| \`$key\` |" "$guide" || fail "the guide's settings table lacks $key"
    grep -Eq "^#? ?$key *=" "$prefix/$doc/conf.ini" || fail "the example conf.ini lacks $key"
  done
  ;;

*)
  echo "unknown check: $check" >&2
  exit 2
  ;;
esac

if ((failures > 0)); then
  echo "$failures failures" >&2
  exit 1
fi
