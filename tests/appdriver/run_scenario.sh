#!/usr/bin/env bash
# One end-to-end case: runs kx_app_driver's scenario under Wine on a private
# copy of the sample disc, then checks what the program wrote with the
# native build's kx_ifodump (against the engine's own export of the disc by
# kx_export_driver) and with ffmpeg (against the source's frames).
#
#   run_scenario.sh SCENARIO DRIVER PROGRAM FIXTURES NATIVE_BUILD WORK
set -euo pipefail
scenario=$1 driver=$2 program=$3 fixtures=$4 native=$5 work=$6
root=$(cd "$(dirname "$0")/../.." && pwd)
disc=ntscmenu

rm -rf "$work"
mkdir -p "$work"
win() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }

if [ "$scenario" = progress ]; then
  # the large disc the build tree's kx_app_big_disc made, read in place; the
  # driver checks what it sees, and the cancelled exports go with the work
  # folder
  bash "$root/cmake/wine-run.sh" "$driver" progress "$(win "$program")" "$(win "$work")" "$(win "$KX_BIG_DISC/VIDEO_TS")"
  rm -rf "$work"
  exit 0
fi

cp -r "$fixtures/$disc" "$work/src"
rm -rf "$work/src/packets"
# the preview's scenarios play discs of their own beside it
case "$scenario" in
  preview-streams) extra=twovts ;;
  preview-cut) extra=vlong ;;
  *) extra= ;;
esac
if [ -n "$extra" ]; then
  cp -r "$fixtures/$extra" "$work/$extra"
  rm -rf "$work/$extra/packets"
fi

ifodump="$native/tests/dvdread/kx_ifodump"
engine="$native/tests/driver/kx_export_driver"
if [ "$scenario" = stored ] || [ "$scenario" = shellopen ]; then
  # the engine stores the project with its own (native) path of the source
  if [ ! -x "$engine" ]; then
    echo "skipped: no kx_export_driver in $native (build the native tree first)"
    exit 0
  fi
  "$engine" "$work/src/VIDEO_TS" --edit hide:vts1:1 --store "$work/edited.kxp" >/dev/null
fi

# the source folder again, through a link
[ "$scenario" != export-to-source ] || ln -s src/VIDEO_TS "$work/link"

# a copy of the source whose title VOB holds only zeros: its export fails
if [ "$scenario" = exportall ]; then
  cp -r "$work/src" "$work/zeros"
  vob="$work/zeros/VIDEO_TS/VTS_01_1.VOB"
  head -c "$(stat -c %s "$vob")" /dev/zero >"$vob.zeros"
  mv "$vob.zeros" "$vob"
fi

bash "$root/cmake/wine-run.sh" "$driver" "$scenario" "$(win "$program")" "$(win "$work")" "$(win "$work/src/VIDEO_TS")"

dump() { "$ifodump" "$1" | grep -v '^folder'; }
title_sets() { find "$1" -maxdepth 1 -iname 'VTS_*_0.IFO' | wc -l; }

# The first title block hidden and exported: the export after the undo ($1)
# decodes as the source; the hidden export ($2) as black pictures, then the
# source's, and its VOBs equal the engine's with that block hidden.
check_hidden() {
  local undone=$1 hidden=$2
  if command -v ffmpeg >/dev/null; then
    frames() { ffmpeg -v error -i "concat:$(ls "$1"/VTS_01_[1-9].VOB | paste -sd'|')" -map 0:v -f framemd5 - | grep -v '^#'; }
    [ "$(frames "$work/src/VIDEO_TS")" = "$(frames "$undone")" ] ||
      { echo "FAIL: after the undo the export's frames decode differently from the source's"; exit 1; }
    echo "ok: after the undo the export's frames decode as the source's"
    # the hidden first block: a run of black pictures, then the second
    # block's pictures as the source has them; the B pictures that open
    # the second block may refer to the block before it, so its first GOP
    # (at most 18 pictures) is left out of the comparison
    luma() {
      ffmpeg -v error -i "concat:$(ls "$1"/VTS_01_[1-9].VOB | paste -sd'|')" -map 0:v \
        -vf signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=- -f null - |
        sed -n 's/.*YAVG=\([0-9]*\).*/\1/p'
    }
    black=$(luma "$hidden" | awk '$1 > 20 { exit } { n++ } END { print n + 0 }')
    first=$(luma "$work/src/VIDEO_TS" | head -1)
    checksums() { frames "$1" | awk -F', *' '{ print $NF }'; }
    rest=$(($(checksums "$hidden" | wc -l) - black - 18))
    [ "$black" -gt 0 ] && [ "$first" -gt 20 ] && [ "$rest" -gt 0 ] &&
      [ "$(checksums "$hidden" | tail -n "$rest")" = "$(checksums "$work/src/VIDEO_TS" | tail -n "$rest")" ] ||
      { echo "FAIL: the hidden export does not decode as black pictures, then the source's last $rest"; exit 1; }
    echo "ok: the hidden block decodes as $black black picture(s); the last $rest pictures are the source's"
  else
    echo "skipped: no ffmpeg"
  fi
  if [ -x "$engine" ]; then
    "$engine" "$work/src/VIDEO_TS" --edit hide:vts1:0 --export "$work/engine" >/dev/null
    for f in "$work"/engine/*.VOB; do
      cmp -s "$f" "$hidden/$(basename "$f")" || { echo "FAIL: $(basename "$f") differs from the engine's"; exit 1; }
    done
    echo "ok: the hidden export's VOBs equal the engine's with the first title block hidden"
    if [ -x "$ifodump" ]; then
      diff <(dump "$work/engine") <(dump "$hidden") >/dev/null ||
        { echo "FAIL: kx_ifodump of the hidden export differs from the engine's"; exit 1; }
      echo "ok: kx_ifodump finds the engine's titles, programs and cells in the hidden export"
    fi
  fi
}

case "$scenario" in
  import|import-parent)
    if [ ! -x "$ifodump" ] || [ ! -x "$engine" ]; then
      echo "skipped: no kx_ifodump or kx_export_driver in $native (build the native tree first)"
    else
      "$engine" "$work/src/VIDEO_TS" --export "$work/engine" >/dev/null
      diff <(dump "$work/engine") <(dump "$work/export") >/dev/null ||
        { echo "FAIL: kx_ifodump of the export differs from the engine's export"; exit 1; }
      echo "ok: kx_ifodump of the export equals the engine's export"
      for f in "$work"/engine/*.VOB; do
        cmp -s "$f" "$work/export/$(basename "$f")" || { echo "FAIL: $(basename "$f") differs"; exit 1; }
      done
      echo "ok: every VOB equals the engine's"
    fi
    if command -v ffmpeg >/dev/null; then
      frames() { ffmpeg -v error -i "concat:$(ls "$1"/VTS_01_[1-9].VOB | paste -sd'|')" -map 0:v -f framemd5 - | grep -v '^#'; }
      [ "$(frames "$work/src/VIDEO_TS")" = "$(frames "$work/export")" ] ||
        { echo "FAIL: the export's frames decode differently"; exit 1; }
      echo "ok: the export's frames decode as the source's"
    else
      echo "skipped: no ffmpeg"
    fi
    ;;
  projects)
    # saved and reopened, from the recent-file list and with the source
    # moved, the project exports the same bytes as the import
    for again in export2 export3; do
      diff -r "$work/export1" "$work/$again" >/dev/null ||
        { echo "FAIL: $again differs from the export of the import"; exit 1; }
      echo "ok: $again equals the export of the import"
    done
    ;;
  realinput)
    check_hidden "$work/undone" "$work/export1"
    # saved, closed and reopened, the project exports the same bytes
    diff -r "$work/export1" "$work/export2" >/dev/null ||
      { echo "FAIL: the export of the reopened project differs"; exit 1; }
    echo "ok: the export of the reopened project equals the redone export"
    ;;
  stored)
    if [ -x "$ifodump" ]; then
      # the program bypasses hidden parts on export by default
      "$engine" --load "$work/edited.kxp" --op bypass-hidden --export "$work/engine" >/dev/null
      diff <(dump "$work/engine") <(dump "$work/export") >/dev/null ||
        { echo "FAIL: kx_ifodump of the export differs from the engine's export of the project"; exit 1; }
      echo "ok: kx_ifodump of the export equals the engine's export of the project"
    fi
    ;;
  edit)
    check_hidden "$work/export" "$work/hidden"
    ;;
  exports)
    # an update export gives the folder a whole export gives
    diff -r "$work/full" "$work/fresh" >/dev/null ||
      { echo "FAIL: the updated export full differs from the export into the empty folder fresh"; exit 1; }
    echo "ok: the updated export equals the export into an empty folder, file for file"
    # the modified files over the first export give the same folder
    rm -rf "$work/overlay"
    cp -r "$work/first" "$work/overlay"
    cp "$work"/modified/* "$work/overlay/"
    diff -r "$work/overlay" "$work/fresh" >/dev/null ||
      { echo "FAIL: the modified files copied over first do not give fresh"; exit 1; }
    echo "ok: the modified files copied over the first export give the updated folder"
    if [ ! -x "$ifodump" ]; then
      echo "skipped: no kx_ifodump in $native (build the native tree first)"
      rm -rf "$work/overlay"
      exit 0
    fi
    for d in first full fresh overlay test all/project1 all/project2; do
      dump "$work/$d" >/dev/null || { echo "FAIL: kx_ifodump cannot read $d"; exit 1; }
    done
    rm -rf "$work/overlay"
    echo "ok: kx_ifodump reads every exported folder"
    # the test DVD: every title cell plays at most DUR (1 s) and one VOBU
    # (at most 1 s); the source has longer cells, so the cut shows
    longest() {
      dump "$1" | awk '
        /^cell dom=vts / {
          match($0, /time=0x[0-9a-f]+/); t = substr($0, RSTART + 7, 8)
          # BCD hours, minutes, seconds; the frames byte holds the rate in
          # its top two bits
          d = index("0123456789abcdef", substr(t, 7, 1)) - 1
          rate = (int(d / 4) == 1) ? 25 : 30
          sec = substr(t, 1, 2) * 3600 + substr(t, 3, 2) * 60 + substr(t, 5, 2) + ((d % 4) * 10 + substr(t, 8, 1)) / rate
          if (sec > max) max = sec
        }
        END { printf "%.2f\n", max }'
    }
    source_longest=$(longest "$work/src/VIDEO_TS")
    test_longest=$(longest "$work/test")
    awk -v a="$source_longest" 'BEGIN { exit !(a > 2) }' ||
      { echo "FAIL: the source has no title cell longer than 2 s ($source_longest s) to cut"; exit 1; }
    awk -v a="$test_longest" 'BEGIN { exit !(a <= 2) }' ||
      { echo "FAIL: a title cell of the test DVD plays $test_longest s, more than 1 s and one VOBU"; exit 1; }
    echo "ok: no title cell of the test DVD plays longer than 1 s and one VOBU ($test_longest s; the source's $source_longest s)"
    # its navigation is the updated export's: titles, chapters, language
    # units, PGC links and modes, commands
    nav() {
      dump "$1" | grep -E '^(title|ptt|lu|pgc|cmd) ' |
        sed -e 's/ vts_sector=[0-9]*//' -e 's/ time=0x[0-9a-f]*//'
    }
    diff <(nav "$work/fresh") <(nav "$work/test") >/dev/null ||
      { echo "FAIL: the test DVD's navigation differs from the export's"; exit 1; }
    echo "ok: the test DVD keeps the titles, PGCs and commands"
    ;;
  exportall)
    # the projects around the one that failed are exported as the third was
    # alone, and every folder written is valid
    for d in all/project1 third; do
      diff -r "$work/alone" "$work/$d" >/dev/null ||
        { echo "FAIL: Export All's $d differs from the export of the project alone"; exit 1; }
      echo "ok: Export All's $d equals the export of the project alone"
    done
    if [ -x "$ifodump" ]; then
      for d in alone all/project3; do
        problems=$("$ifodump" --check "$work/$d") && [ -z "$problems" ] ||
          { echo "FAIL: kx_ifodump --check finds $d invalid: $problems"; exit 1; }
      done
      echo "ok: kx_ifodump --check finds the export and the update valid"
    fi
    # the update wrote project3 with its first title block hidden
    check_hidden "$work/all/project1" "$work/all/project3"
    ;;
  export-to-source)
    diff -r "$fixtures/$disc/VIDEO_TS" "$work/src/VIDEO_TS" >/dev/null ||
      { echo "FAIL: a source file was removed or changed"; exit 1; }
    echo "ok: every source file is as it was"
    ;;
  merge)
    a=$(title_sets "$work/src/VIDEO_TS")
    b=$(title_sets "$work/merged")
    [ "$b" -eq $((a + a + 1)) ] || { echo "FAIL: the merged export has $b title sets, not $((a + a + 1))"; exit 1; }
    echo "ok: the merged export has a + b + 1 = $b title sets"
    if [ -x "$ifodump" ]; then
      "$ifodump" "$work/merged" >/dev/null || { echo "FAIL: kx_ifodump cannot read the merged export"; exit 1; }
      echo "ok: kx_ifodump reads the merged export"
    fi
    ;;
esac
