#!/usr/bin/env bash
# Makes the title set the export benchmark imports: a PAL DVD-Video folder
# whose one title set holds at least MIB MiB (1100 by default) of VOB files,
# made by public tools only:
#
#   make_big_disc.sh OUTDIR [MIB]
#
# ffmpeg encodes one minute of moving test picture (MPEG-2 at a constant
# 8 Mbit/s, AC-3 and MPEG-1 Layer II audio) and joins as many copies of it
# as needed into one program stream, spumux adds a sub-picture stream, and
# dvdauthor authors one title of it (dvdauthor warns of the audio's small
# jumps where the copies meet). OUTDIR/VIDEO_TS holds the disc;
# OUTDIR/.stamp says it is complete, and a complete folder is left alone.
# The folder is large: put it in a temporary folder, never in the
# repository.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 OUTDIR [MIB]" >&2; exit 2; }
out=$1
mib=${2:-1100}
stamp="kx-big-disc 1 $mib"
if [ -f "$out/.stamp" ] && [ "$(cat "$out/.stamp")" = "$stamp" ]; then
  exit 0
fi
for tool in ffmpeg spumux dvdauthor; do
  command -v "$tool" >/dev/null || { echo "make_big_disc: $tool is not installed" >&2; exit 1; }
done

rm -rf "$out"
mkdir -p "$out"
# The work below runs in a folder of its own: a relative OUTDIR would be lost.
out=$(cd "$out" && pwd)
work=$(mktemp -d "$out/.work-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

ffmpeg -hide_banner -loglevel error -nostdin -y \
  -f lavfi -i "testsrc2=s=720x576:r=25:d=60" -f lavfi -i "sine=f=440:r=48000" -f lavfi -i "sine=f=660:r=48000" \
  -map 0:v -map 1:a -map 2:a -target pal-dvd -aspect 4:3 -g 15 -bf 2 \
  -b:v 8000k -minrate 8000k -maxrate 8000k -bufsize 1835008 \
  -c:a:0 ac3 -b:a:0 448k -c:a:1 mp2 -b:a:1 224k -ac 2 -ar 48000 -t 60 clip.mpg

ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "color=c=black:s=720x576,format=rgb24,drawbox=x=100:y=440:w=520:h=60:color=white:t=fill" \
  -frames:v 1 sub.png
cat >subs.xml <<'EOF'
<subpictures>
  <stream>
    <spu start="00:00:02.00" end="00:00:50.00" image="sub.png" transparent="000000" force="no"/>
  </stream>
</subpictures>
EOF
clip_mib=$(( $(stat -c %s clip.mpg) / 1048576 ))
copies=$(( (mib + clip_mib - 1) / clip_mib + 1 ))
for _ in $(seq "$copies"); do echo "file 'clip.mpg'"; done >clips.txt
ffmpeg -hide_banner -loglevel fatal -nostdin -y -f concat -safe 0 -i clips.txt -map 0:v -map 0:a -c copy \
  -f dvd -muxrate 10080000 -packetsize 2048 all.mpg
rm clip.mpg
spumux -s 0 subs.xml <all.mpg >all_sub.mpg 2>/dev/null
rm all.mpg
{
  echo '<dvdauthor>'
  echo '  <vmgm/>'
  echo '  <titleset>'
  echo '    <titles>'
  echo '      <video format="pal" aspect="4:3"/>'
  echo '      <audio lang="en"/>'
  echo '      <audio lang="de"/>'
  echo '      <subpicture lang="en"/>'
  echo '      <pgc>'
  echo '        <pre>audio = 0; subtitle = 64;</pre>'
  echo '        <vob file="all_sub.mpg"/>'
  echo '      </pgc>'
  echo '    </titles>'
  echo '  </titleset>'
  echo '</dvdauthor>'
} >disc.xml
VIDEO_FORMAT=PAL dvdauthor -o dvd -x disc.xml >dvdauthor.log 2>&1 || { tail -20 dvdauthor.log >&2; exit 1; }

mv dvd/VIDEO_TS "$out/VIDEO_TS"
echo "$stamp" >"$out/.stamp"
