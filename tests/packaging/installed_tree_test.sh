#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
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
#             library dependencies were worked out; its version is the
#             project's, as the changelog and the AppStream release say;
#   lintian   lintian finds no error and no warning in the package, and every
#             override in it says why;
#   man       each program's manual page formats without a warning, names
#             every option its --help prints, the settings keys and a sample
#             pass that is installed;
#   screenshot each installed program opens a sample pass under Xvfb and its
#             "S" button saves a PNG through the converter in the helper
#             folder (nothing on PATH);
#   docs      the installed guide's pictures are there, the guide and the
#             example conf.ini name every key the settings reader knows, the
#             guide names the examples folder, and the copyright file and the
#             AppStream data name the licence of LICENSE.
# Exit status 0 passed, 1 failed, 77 skipped (a tool it needs is not installed).
set -euo pipefail

check=$1
build=$(cd "$2" && pwd)
src=$(cd "$3" && pwd)

programs=(obcb_decoder obca_decoder coma_decoder comb_decoder)  # with menu entries
package=korvella2-decoders
id_prefix=org.example.korvella2
icon=$id_prefix.decoders
doc=share/doc/$package
helper=libexec/korvella2/nconvert  # the screenshot converter, off the PATH
licence=GPL-3.0-or-later
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
# program | sample pass of the examples folder it opens
samples=(
  "obcb_decoder|obcb_pass.kss" "obca_decoder|obca_pass.txt"
  "coma_decoder|coma_pass.txt" "comb_decoder|comb_pass.kss"
)

# Every file below the prefix, relative to it.
expected_files=(
  bin/obcb_decoder bin/obca_decoder bin/coma_decoder bin/comb_decoder $helper
  share/man/man1/obcb_decoder.1.gz share/man/man1/obca_decoder.1.gz
  share/man/man1/coma_decoder.1.gz share/man/man1/comb_decoder.1.gz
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
  $doc/copyright $doc/changelog.Debian.gz
  $doc/examples/obcb_pass.txt $doc/examples/obcb_pass.kss $doc/examples/obca_pass.txt
  $doc/examples/coma_pass.txt $doc/examples/comb_pass.txt $doc/examples/comb_pass.kss
  share/lintian/overrides/$package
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
  for f in "${programs[@]/#/bin/}" "$helper"; do
    [[ -x "$1/$f" ]] || fail "$f is not executable"
  done
  [[ ! -e $1/bin/nconvert ]] || fail "the converter is on the PATH as bin/nconvert"
}

# Builds the Debian package into $work/package with cpack; prints its path.
make_package() {
  cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; exit 1; }
  local debs=("$work"/package/*.deb)
  [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: cpack made no single .deb" >&2; exit 1; }
  echo "${debs[0]}"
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
    [[ $out == "$program $version" ]] || fail "$program --version printed \"$out\", not $version"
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
  deb=$(make_package)
  listing=$(dpkg-deb -c "$deb")
  for f in "${expected_files[@]}"; do
    grep -q " \./usr/$f\$" <<<"$listing" || fail "the package holds no /usr/$f"
  done
  for f in "${programs[@]/#/bin/}" "$helper"; do
    grep -q "^-rwxr-xr-x root/root .* \./usr/$f\$" <<<"$listing" ||
      fail "/usr/$f is not an executable owned by root"
  done
  ! grep -q " \./usr/bin/nconvert\$" <<<"$listing" || fail "the package puts nconvert on the PATH"
  # One version: the project's, with the package's revision; the changelog's
  # latest entry and the AppStream release say the same.
  deb_version=$(dpkg-deb -f "$deb" Version)
  [[ $deb_version == "$version-"[0-9]* ]] || fail "package version $deb_version is not $version-N"
  mkdir "$work/unpacked"
  dpkg-deb -x "$deb" "$work/unpacked"
  changelog_version=$(zcat "$work/unpacked/usr/$doc/changelog.Debian.gz" | sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p')
  [[ $changelog_version == "$deb_version" ]] ||
    fail "the changelog's latest entry is $changelog_version, the package $deb_version"
  grep -q "<release version=\"$version\"" "$work/unpacked/usr/share/metainfo/$icon.metainfo.xml" ||
    fail "the AppStream release is not $version"
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libqt6core6 libqt6widgets6 libqt6svg6 libqt6network6 libqcustomplot libstdc++6; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
  done
  [[ $(dpkg-deb -f "$deb" Section) == hamradio ]] || fail "the package is not in section hamradio"
  echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
  ;;

lintian)
  skip_without lintian cpack dpkg-deb dpkg-shlibdeps
  deb=$(make_package)
  # Errors and warnings fail; everything else lintian says is shown (but not
  # its warning about running as root).
  rc=0
  lintian --fail-on error,warning --display-info --pedantic "$deb" \
    >"$work/lintian.out" 2>&1 || rc=$?
  grep -v '^running with root privileges' "$work/lintian.out" || true
  ((rc == 0)) || fail "lintian finds errors or warnings (exit status $rc)"
  # An override without a reason hides a finding nobody can judge.
  overrides=$src/packaging/debian/lintian-overrides
  awk '/^[[:space:]]*$/ { reason = 0; next }
       /^#/ { reason = 1; next }
       { if (!reason) { print FILENAME ":" NR ": " $0; bad = 1 } reason = 0 }
       END { exit bad }' "$overrides" >&2 || fail "an override without a comment saying why"
  ;;

man)
  skip_without man
  prefix=$(install_tree)
  mapfile -t keys < <(grep -o 'equals_ignoring_case(key, "[A-Z_]*")' "$src/core/settings.cpp" |
    sed 's/.*"\(.*\)")/\1/')
  all_pages=""
  for s in "${samples[@]}"; do
    IFS='|' read -r program sample <<<"$s"
    page=$prefix/share/man/man1/$program.1.gz
    [[ -f $page ]] || { fail "no manual page for $program"; continue; }
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -E UTF-8 -l "$page" 2>"$work/man.err" | col -b)
    [[ ! -s $work/man.err ]] || fail "$program.1: $(cat "$work/man.err")"
    all_pages+=$text
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES SETTINGS EXAMPLES; do
      grep -q "^$section\$" <<<"$text" || fail "$program.1 has no $section section"
    done
    # Every option the program knows is documented.
    mapfile -t options < <(env -u DISPLAY "$prefix/bin/$program" --help |
      grep -o -- '--[a-z][a-z-]*' | sort -u)
    ((${#options[@]} >= 6)) || fail "$program --help shows ${#options[@]} options"
    for option in "${options[@]}"; do
      grep -qF -- "$option" <<<"$text" || fail "$program.1 does not name $option"
    done
    for key in IMAGE_PATH SCREENSHOT ARCHIVE ARCHIVE_PATH ARCHIVE_URL; do
      grep -qw "$key" <<<"$text" || fail "$program.1 does not name the key $key"
    done
    grep -qF "/usr/share/doc/$package/examples/$sample" <<<"$text" ||
      fail "$program.1 names no example $sample"
    [[ -f $prefix/$doc/examples/$sample ]] || fail "the example $sample is not installed"
  done
  # The programs' own keys (TCP_*, KISS_*...) in the pages of the programs.
  for key in "${keys[@]}"; do
    grep -qw "$key" <<<"$all_pages" || fail "no manual page names the key $key"
  done
  ;;

screenshot)
  skip_without xvfb-run xdotool
  prefix=$(install_tree)
  mkdir -p "$work/home" "$work/no-converter"
  for s in "${samples[@]}"; do
    IFS='|' read -r program sample <<<"$s"
    input=$prefix/$doc/examples/$sample
    # Screenshots go to the program's folder where it may be written to (it
    # may be here), else to Pictures; the name is the input's, .txt -> .bmp.
    base=${sample//txt/bmp}
    [[ $base == *.bmp ]] || base=$base.bmp
    png=${base%.bmp}.png
    where=$prefix/bin
    [[ -w $where ]] || where=$work/home/Pictures
    # A real X server: whatever platform the other tests run on is not used.
    if ! env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb HOME="$work/home" \
      XDG_CONFIG_HOME="$work/home/.config" LC_ALL=C.UTF-8 \
      xvfb-run -a -s "-screen 0 1280x1024x24" "$src/tests/packaging/press_screenshot.sh" \
      "$where/$png" env PATH="$work/no-converter" "$prefix/bin/$program" "$input"; then
      fail "$program: no screenshot through $helper"
    fi
  done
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
  grep -qF "/usr/share/doc/$package/examples" "$guide" || fail "the guide does not name the examples"
  # One licence: the text in LICENSE, the machine-readable copyright file
  # (Debian's form, pointing at Debian's copy of the text) and AppStream.
  grep -q "GNU GENERAL PUBLIC LICENSE" "$src/LICENSE" && grep -q "Version 3, 29 June 2007" "$src/LICENSE" ||
    fail "LICENSE is not the GPL version 3 text"
  copyright=$prefix/$doc/copyright
  head -n 1 "$copyright" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "the copyright file is not machine-readable (DEP-5)"
  grep -q "^Files: \*$" "$copyright" || fail "the copyright file has no Files: * paragraph"
  [[ $(grep -c "^License: $licence$" "$copyright") -eq 2 ]] ||
    fail "the copyright file does not license every file under $licence"
  grep -q "/usr/share/common-licenses/GPL-3" "$copyright" || fail "the copyright file does not point at GPL-3"
  grep -q "<project_license>$licence</project_license>" "$prefix/share/metainfo/$icon.metainfo.xml" ||
    fail "the AppStream project_license is not $licence"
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
