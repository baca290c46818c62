#!/usr/bin/env bash
# Composes the game's music with sox: every piece is a score of several voices (notes by name,
# lengths in beats), rendered note by note by a few small instruments, placed in the stereo field,
# given a room, and cut into a loop whose end runs into its beginning without a seam.
#
# Needs sox with Vorbis output: on Debian `apt-get install sox libsox-fmt-all`.
# Writes stereo OGG Vorbis files at 22050 Hz into assets/Music. The results are committed, so run
# this only to change a piece (tools/make-sounds.sh runs it after the effects).
# Usage: tools/make-music.sh [assets-dir] [piece ...]   (pieces: menu game end ending_kept ending_lost)
# KEEP_WAV=DIR also leaves each finished loop in DIR as a WAV file, to look at or listen to.
# The temporary paths hold no spaces and some lists are split on purpose:
# shellcheck disable=SC2086,SC2206
set -euo pipefail

command -v sox >/dev/null || { echo "make-music: sox not found (apt-get install sox libsox-fmt-all)" >&2; exit 1; }

here="$(cd "$(dirname "$0")" && pwd)"
assets="${1:-$here/../assets}"
shift || true
music="$assets/Music"
mkdir -p "$music"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

R=22050
# -R: fixed seeds for the noise generators, so a rerun writes the same files; -D: no dither;
# -V1: no warnings about reverb tails cut short, which is meant.
S=(sox -R -D -V1 --no-show-progress)
QUALITY=0  # Vorbis quality: about 40 kbit/s for these quiet stereo pieces at 22050 Hz
CHUNK=10   # seconds: notes are mixed in chunks of this length; no note may ring longer

calc() { awk "BEGIN{printf \"%.4f\", $1}"; }
# semi NOTE: semitones from A4 (440 Hz) of a note name such as C4, F#3, Bb2.
semi() {
  local n=$1 letter acc=0 oct base
  letter=${n:0:1}
  case ${n:1:1} in "#") acc=1 ;; b) acc=-1 ;; esac
  oct=${n: -1}
  case $letter in C) base=-9 ;; D) base=-7 ;; E) base=-5 ;; F) base=-4 ;; G) base=-2 ;; A) base=0 ;; B) base=2 ;; esac
  echo $((base + acc + 12 * (oct - 4)))
}
hz() { awk "BEGIN{printf \"%.3f\", 440*2^($1/12)}"; }
# syn OUT CHANNELS EFFECTS...: CHANNELS generators from silence, summed into one channel.
syn() { local out=$1 n=$2; shift 2; "${S[@]}" -c "$n" -r $R -n -c 1 -b 16 "$out" "$@"; }

# ---- instruments: INSTR OUT SEMITONES SECONDS VELOCITY writes one note (mono) ----
# Each note may ring past its length; the chunks leave room for that.

# piano: a struck string, bright at first, dying away.
piano() {
  local ring
  ring=$(calc "($3*1.8 > 2.2) ? ($3*1.8 > 6 ? 6 : $3*1.8) : 2.2")
  syn "$1" 3 synth "$ring" sine "%$2" sine "%$(($2 + 12))" triangle "%$(($2 + 19))" \
    remix 1v0.6,2v0.25,3v0.08 lowpass 2600 fade l 0.004 "$ring" "$(calc "$ring-0.004")" vol "$4"
}
# pluck: a plucked string, short and dry.
pluck() {
  local ring
  ring=$(calc "($3 > 1.6) ? 1.6 : 1.2")
  # sox plucks only at 44.1 kHz or more: made there and brought down.
  "${S[@]}" -r 44100 -n -r $R -c 1 -b 16 "$1" synth "$ring" pluck "%$2" lowpass 2400 fade l 0.002 "$ring" "$(calc "$ring*0.8")" vol "$4"
}
# pad: two slightly detuned saws through a soft filter, swelling in and out.
pad() {
  local len=$3 ring
  ring=$(calc "$len+1.4")
  syn "$1" 3 synth "$ring" sawtooth "%$(calc "$2+0.07")" sawtooth "%$(calc "$2-0.07")" sine "%$(($2 - 12))" \
    remix 1v0.35,2v0.35,3v0.3 lowpass 700 lowpass 1100 \
    fade h "$(calc "($len/2.5 > 1.2) ? 1.2 : $len/2.5")" "$ring" 1.6 vol "$4"
}
# cello: a bowed low string, slow to speak.
cello() {
  local len=$3 ring
  ring=$(calc "$len+0.7")
  syn "$1" 2 synth "$ring" sawtooth "%$2" triangle "%$2" remix 1v0.5,2v0.5 lowpass 520 \
    tremolo 5.2 8 fade h "$(calc "($len/4 > 0.35) ? 0.35 : $len/4")" "$ring" 0.9 vol "$4"
}
# voice: a soft sung or whistled "oo", with a little vibrato of loudness.
voice() {
  local len=$3 ring
  ring=$(calc "$len+0.5")
  syn "$1" 2 synth "$ring" sine "%$2" triangle "%$(($2 + 12))" remix 1v0.8,2v0.12 lowpass 1800 \
    tremolo 4.8 12 fade h "$(calc "($len/3 > 0.3) ? 0.3 : $len/3")" "$ring" 0.6 vol "$4"
}
# bell: a far church bell, its partials out of tune with one another as a bell's are.
bell() {
  local f
  f=$(hz "$2")
  syn "$1" 4 synth 5.5 sine "$f" sine "$(calc "$f*2")" sine "$(calc "$f*2.76")" sine "$(calc "$f*5.4")" \
    remix 1v0.5,2v0.3,3v0.15,4v0.05 fade l 0.003 5.5 5.4 vol "$4"
}
# beat: the heart's double thump (the pitch names the first thump).
beat() {
  local f
  f=$(hz "$2")
  syn $tmp/b1.wav 1 synth 0.16 sine "$f:$(calc "$f*0.62")" fade l 0.004 0.16 0.14
  syn $tmp/b2.wav 1 synth 0.14 sine "$(calc "$f*0.88"):$(calc "$f*0.55")" fade l 0.004 0.14 0.12 vol 0.6
  "${S[@]}" $tmp/b2.wav $tmp/b3.wav pad 0.2
  "${S[@]}" -m -v 1 $tmp/b1.wav -v 1 $tmp/b3.wav "$1" lowpass 300 vol "$4"
}
# rumble: a far explosion beyond the walls, more felt than heard (the pitch is ignored).
rumble() {
  syn "$1" 2 synth 4.5 brownnoise sine 38:30 remix 1v0.8,2v0.4 lowpass 160 lowpass 220 \
    fade h 0.25 4.5 4 vol "$4"
}

# ---- scores ----
# voice_render OUT INSTR BEAT "SCORE": SCORE is a list of NOTE:BEATS[:VELOCITY] played one after
# another; NOTE is a name (C4), a chord (A3+C4+E4) or r for a rest; "|" marks bars and is skipped.
voice_render() {
  local out=$1 instr=$2 beat=$3 score=$4 t=0 n=0 chunk last=0
  local -A inchunk=()
  for tok in $score; do
    [ "$tok" = "|" ] && continue
    IFS=: read -r note beats vel <<<"$tok"
    local len
    len=$(calc "$beat*$beats")
    if [ "$note" != r ]; then
      chunk=$(awk "BEGIN{print int($t/$CHUNK)}")
      local off
      off=$(calc "$t-$chunk*$CHUNK")
      for nm in ${note//+/ }; do
        "$instr" $tmp/n$n.wav "$(semi "$nm")" "$len" "${vel:-0.5}"
        "${S[@]}" $tmp/n$n.wav $tmp/p$n.wav pad "$off"
        inchunk[$chunk]+=" $tmp/p$n.wav"
        n=$((n + 1))
        [ "$chunk" -gt "$last" ] && last=$chunk
      done
    fi
    t=$(calc "$t+$len")
  done
  # Every chunk becomes exactly two chunks long (its notes and their ringing), then the even and
  # the odd chunks are laid end to end in two streams, one a chunk behind the other, and summed.
  local even=() odd=()
  for ((c = 0; c <= last; c++)); do
    local f=$tmp/c$c.wav files=(${inchunk[$c]:-})
    if [ ${#files[@]} -eq 0 ]; then
      "${S[@]}" -n -r $R -c 1 -b 16 $f trim 0 $((2 * CHUNK))
    elif [ ${#files[@]} -eq 1 ]; then
      "${S[@]}" ${files[0]} $f pad 0 $((2 * CHUNK)) trim 0 $((2 * CHUNK))
    else
      local args=()
      for x in "${files[@]}"; do args+=(-v 1 "$x"); done
      "${S[@]}" -m "${args[@]}" $f pad 0 $((2 * CHUNK)) trim 0 $((2 * CHUNK))
    fi
    if ((c % 2 == 0)); then even+=($f); else odd+=($f); fi
  done
  "${S[@]}" "${even[@]}" $tmp/even.wav
  if [ ${#odd[@]} -gt 0 ]; then
    "${S[@]}" "${odd[@]}" $tmp/odd0.wav
    "${S[@]}" $tmp/odd0.wav $tmp/odd.wav pad $CHUNK
    "${S[@]}" -m -v 1 $tmp/even.wav -v 1 $tmp/odd.wav "$out"
  else
    cp $tmp/even.wav "$out"
  fi
  rm -f $tmp/n*.wav $tmp/p*.wav $tmp/c*.wav $tmp/even.wav $tmp/odd*.wav
}

# place IN OUT PAN GAIN: a mono voice into the stereo field (PAN -1 left … 1 right).
place() {
  local l r
  l=$(calc "$4*cos(($3+1)*3.14159265/4)")
  r=$(calc "$4*sin(($3+1)*3.14159265/4)")
  "${S[@]}" "$1" -c 2 "$2" remix "1v$l" "1v$r"
}

# piece NAME SECONDS REVERB "VOICE ..." : VOICE is file:pan:gain. The voices are summed, given a room,
# and cut to SECONDS; the scores run a little past SECONDS (into their own beginning again), and that
# overrun is crossfaded into the first seconds, so the loop's last sample leads into its first.
piece() {
  local name=$1 len=$2 room=$3 args=() i=0 x=3
  for v in $4; do
    IFS=: read -r f pan gain <<<"$v"
    place "$f" $tmp/st$i.wav "$pan" "$gain"
    args+=(-v 1 $tmp/st$i.wav)
    i=$((i + 1))
  done
  "${S[@]}" -m "${args[@]}" $tmp/mix.wav
  "${S[@]}" $tmp/mix.wav $tmp/room.wav reverb $room
  "${S[@]}" $tmp/room.wav $tmp/head.wav trim 0 $x fade t $x
  "${S[@]}" $tmp/room.wav $tmp/tail.wav trim "$len" $x fade t 0 $x $x
  "${S[@]}" -m -v 1 $tmp/head.wav -v 1 $tmp/tail.wav $tmp/join.wav
  "${S[@]}" $tmp/room.wav $tmp/body.wav trim $x "$((len - x))"
  "${S[@]}" $tmp/join.wav $tmp/body.wav $tmp/seamless.wav
  # A lossy coder is least exact at the very ends of a file, and the ends are where the loop joins.
  # So the loop is turned to start at a quiet point of its last 1.2 s (each score breathes a little
  # there), and of eight such points, one in each 150 ms, the one whose coded file joins best is kept:
  # the bend in the wave at the join is measured against the bends around it (seam_score).
  local base best="" bestscore=""
  base=$(calc "$len-1.2")
  for at in $("${S[@]}" $tmp/seamless.wav -t dat - trim "$base" 1.2 | awk -v r=$R -v base="$base" '
    /^;/ { next }
    { n++; l[n] = $2; rr[n] = $3 }
    END {
      w = int(r*0.15)
      for (s0 = 2; s0 + w <= n; s0 += w) {
        k = s0; kb = -1
        for (i = s0; i < s0 + w; i++) {
          c = (l[i] < 0 ? -l[i] : l[i]) + (rr[i] < 0 ? -rr[i] : rr[i])
          d = l[i] - l[i-1]; e = rr[i] - rr[i-1]
          c += 3 * ((d < 0 ? -d : d) + (e < 0 ? -e : e))
          if (kb < 0 || c < kb) { kb = c; k = i }
        }
        printf "%d\n", int(base*r + 0.5) + k - 1
      }
    }'); do
    "${S[@]}" $tmp/seamless.wav $tmp/late.wav trim "${at}s"
    "${S[@]}" $tmp/seamless.wav $tmp/early.wav trim 0 "${at}s"
    "${S[@]}" $tmp/late.wav $tmp/early.wav $tmp/loop.wav gain -n -3
    "${S[@]}" $tmp/loop.wav -r $R -c 2 -C $QUALITY $tmp/try.ogg
    local score
    score=$(seam_score $tmp/try.ogg "$len")
    if [ -z "$bestscore" ] || awk "BEGIN{exit !($score < $bestscore)}"; then
      bestscore=$score best=$at
      cp $tmp/try.ogg "$music/$name.ogg"
      [ -n "${KEEP_WAV:-}" ] && cp $tmp/loop.wav "$KEEP_WAV/$name.wav"
    fi
  done
  echo "make-music: $name.ogg, $len s, turned at sample $best, seam $(seam_report "$music/$name.ogg" "$len")"
  rm -f $tmp/st*.wav $tmp/mix.wav $tmp/room.wav $tmp/head.wav $tmp/tail.wav $tmp/join.wav $tmp/body.wav $tmp/seamless.wav \
    $tmp/late.wav $tmp/early.wav $tmp/loop.wav $tmp/try.ogg
}

# seam_join FILE SECONDS: the decoded 50 ms on each side of the loop's join, as "left right" lines,
# the end of the file first, then its beginning.
seam_join() {
  { "${S[@]}" "$1" -t dat - trim "$(calc "$2-0.05")"; "${S[@]}" "$1" -t dat - trim 0 0.05; } | awk '!/^;/ { print $2, $3 }'
}
# seam_score FILE SECONDS: how much sharper the wave bends at the join than anywhere within 50 ms of
# it (the largest ratio of the two channels; 1 or less is no click).
seam_score() {
  seam_join "$1" "$2" | awk '
    { n++; for (c = 1; c <= 2; c++) x[c, n] = $c }
    END {
      m = int(n/2); worst = 0
      for (c = 1; c <= 2; c++) {
        j = 0; loc = 0
        for (i = 3; i <= n; i++) {
          b = x[c, i] - 2*x[c, i-1] + x[c, i-2]; if (b < 0) b = -b
          if (i == m+1 || i == m+2) { if (b > j) j = b } else if (b > loc) loc = b
        }
        r = j / (loc > 0.002 ? loc : 0.002); if (r > worst) worst = r
      }
      printf "%.3f", worst
    }'
}
# seam_report FILE SECONDS: the join's bend against its surroundings and the loudness on each side.
seam_report() {
  seam_join "$1" "$2" | awk '
    { n++; for (c = 1; c <= 2; c++) x[c, n] = $c }
    END {
      m = int(n/2)
      for (c = 1; c <= 2; c++) {
        j = 0; loc = 0; a = 0; z = 0
        for (i = 3; i <= n; i++) {
          b = x[c, i] - 2*x[c, i-1] + x[c, i-2]; if (b < 0) b = -b
          if (i == m+1 || i == m+2) { if (b > j) j = b } else if (b > loc) loc = b
        }
        for (i = 1; i <= m; i++) a += x[c, i]^2
        for (i = m+1; i <= n; i++) z += x[c, i]^2
        printf "ch%d bend %.4f vs %.4f around, %.1f/%.1f dBFS; ", c, j, loc, 10*log(a/m+1e-12)/log(10), 10*log(z/(n-m)+1e-12)/log(10)
      }
    }'
}

want() { [ ${#pieces[@]} -eq 0 ] || [[ " ${pieces[*]} " == *" $1 "* ]]; }
pieces=("$@")

# ---- menu: a slow waltz in A minor, 32 bars of 3 beats at 60 a minute (96 s) ----
# The theme (bars 1-8), the theme with an accompaniment (9-16), a turn to C major with a second voice
# (17-24), and the theme again on a plucked string, thinner (25-32); a 33rd bar is the first again.
if want menu; then
  B=1
  voice_render $tmp/m_mel.wav piano $B "
    A4:1 C5:1 E5:1 | F5:2 E5:1 | E5:1 D5:1 C5:1 | B4:3 | C5:1 B4:1 A4:1 | D5:2 F5:1 | E5:1 D5:1 G#4:1 | A4:3 |
    A4:1 C5:1 E5:1 | A5:1.5 G5:0.5 F5:1 | E5:2 C5:1 | D5:1 B4:1 G4:1 | C5:1.5 B4:0.5 A4:1 | F5:1 E5:1 D5:1 |
    E5:1.5 D5:0.5 B4:1 | A4:3 |
    G5:2 E5:1 | D5:1 B4:1 D5:1 | C5:2 A4:1 | B4:3 | A4:1 C5:1 F5:1 | E5:2 C5:1 | D5:1 E5:1 F5:1 | E5:2 G#4:1 |
    r:24 | A4:1 C5:1 E5:1"
  voice_render $tmp/m_harp.wav pluck $B "r:72 |
    A4:1 C5:1 E5:1 | F5:2 E5:1 | E5:1 D5:1 C5:1 | B4:3 | C5:1 B4:1 A4:1 | D5:2 F5:1 | E5:1 D5:1 B4:1 | A4:1.5 r:1.5 | r:3"
  voice_render $tmp/m_bass.wav cello $B "
    A2:3 | F2:3 | C3:3 | G2:3 | A2:3 | D3:3 | E2:3 | A2:3 |
    A2:2 E2:1 | F2:2 C3:1 | C3:2 G2:1 | G2:2 D3:1 | A2:2 E2:1 | D3:2 A2:1 | E2:2 B2:1 | A2:3 |
    C3:2 G2:1 | G2:2 D3:1 | A2:2 E2:1 | E2:3 | F2:2 C3:1 | C3:2 G2:1 | D3:2 A2:1 | E2:3 |
    A2:3 | F2:3 | C3:3 | G2:3 | A2:3 | D3:3 | E2:3 | A2:2.5 r:0.5 | A2:3"
  am=A3+C4+E4 f=F3+A3+C4 c=E3+G3+C4 g=G3+B3+D4 dm=F3+A3+D4 e=E3+G#3+B3 em=E3+G3+B3
  voice_render $tmp/m_pad.wav pad $B "
    $am:3 $f:3 $c:3 $g:3 $am:3 $dm:3 $e:3 $am:3 | $am:3 $f:3 $c:3 $g:3 $am:3 $dm:3 $e:3 $am:3 |
    $c:3 $g:3 $am:3 $em:3 $f:3 $c:3 $dm:3 $e:3 | $am:3 $f:3 $c:3 $g:3 $am:3 $dm:3 $e:3 $am:2.5 r:0.5 | $am:3"
  voice_render $tmp/m_waltz.wav pluck $B "r:24 |
    r:1 C4+E4:1 C4+E4:1 | r:1 A3+C4:1 A3+C4:1 | r:1 E4+G4:1 E4+G4:1 | r:1 B3+D4:1 B3+D4:1 |
    r:1 C4+E4:1 C4+E4:1 | r:1 F4+A4:1 F4+A4:1 | r:1 G#3+B3:1 G#3+B3:1 | r:1 C4+E4:1 C4+E4:1 |
    r:1 E4+G4:1 E4+G4:1 | r:1 B3+D4:1 B3+D4:1 | r:1 C4+E4:1 C4+E4:1 | r:1 G3+B3:1 G3+B3:1 |
    r:1 A3+C4:1 A3+C4:1 | r:1 E4+G4:1 E4+G4:1 | r:1 F4+A4:1 F4+A4:1 | r:1 G#3+B3:1 G#3+B3:1 | r:27"
  voice_render $tmp/m_alto.wav voice $B "r:48 | E4:3 | D4:3 | E4:3 | G4:3 | F4:3 | G4:3 | A4:3 | G#4:3 | r:27"
  voice_render $tmp/m_bell.wav bell $B "A3:48 | C4:48 | A3:3"
  piece menu 96 "40 50 90 80 10" "$tmp/m_mel.wav:0.2:0.9 $tmp/m_harp.wav:0.25:0.8 $tmp/m_bass.wav:-0.1:0.8
    $tmp/m_pad.wav:0:0.55 $tmp/m_waltz.wav:-0.45:0.5 $tmp/m_alto.wav:-0.35:0.5 $tmp/m_bell.wav:0.5:0.25"
fi

# ---- game: the city under siege, D minor, 24 bars of 4 beats at 60 a minute (96 s) ----
# A heartbeat and a low bowed line throughout; plucked strings walk the chords from bar 5, a voice
# sings two short phrases, far piano notes answer in the quiet middle (9-12), where the heart rests,
# and the war is heard beyond the walls three times. The 24th bar breathes out before the first again.
if want game; then
  B=1
  voice_render $tmp/g_heart.wav beat $B "
    D2:4 | D2:4 | D2:4 | D2:4 | D2:2 D2:2 | D2:2 D2:2 | D2:2 D2:2 | D2:2 D2:2 | r:16 |
    D2:4 | D2:4 | D2:4 | D2:4 | D2:2 D2:2 | D2:2 D2:2 | D2:2 D2:2 | D2:2 D2:2 | D2:4 | D2:4 | D2:4 | r:4 | D2:4"
  voice_render $tmp/g_low.wav cello $B "
    D2:4 | D2:4 | Bb1:4 | A1:4 | D2:4 | G1:4 | Bb1:4 | A1:4 | G1:4 | D2:4 | Eb2:4 | A1:4 |
    D2:4 | F2:4 | C2:4 | A1:4 | Bb1:4 | G1:4 | D2:4 | A1:4 | D2:4 | Bb1:4 | G1:4 | A1:3.5 r:0.5 | D2:4"
  dm=D3+F3+A3 bb=Bb2+D3+F3 a=A2+C#3+E3 gm=G2+Bb2+D3 eb=G2+Bb2+Eb3 f=F3+A3+C4 c=C3+E3+G3
  voice_render $tmp/g_pad.wav pad $B "
    $dm:4 $dm:4 $bb:4 $a:4 | $dm:4 $gm:4 $bb:4 $a:4 | $gm:4 $dm:4 $eb:4 $a:4 |
    $dm:4 $f:4 $c:4 $a:4 | $bb:4 $gm:4 $dm:4 $a:4 | $dm:4 $bb:4 $gm:4 $a:3.5 r:0.5 | $dm:4"
  voice_render $tmp/g_pizz.wav pluck $B "r:16 |
    D3:1 A3:1 D4:1 A3:1 | G3:1 D4:1 G4:1 D4:1 | Bb3:1 F4:1 Bb4:1 F4:1 | A3:1 E4:1 A4:1 C#4:1 |
    G3:1 D4:1 G4:1 D4:1 | D3:1 A3:1 D4:1 A3:1 | Eb3:1 Bb3:1 Eb4:1 Bb3:1 | A3:1 E4:1 A4:1 E4:1 |
    D3:1 A3:1 D4:1 F4:1 | F3:1 C4:1 F4:1 A4:1 | C3:1 G3:1 C4:1 E4:1 | A3:1 E4:1 A4:1 C#4:1 |
    Bb3:1 F4:1 Bb4:1 F4:1 | G3:1 D4:1 G4:1 Bb4:1 | D3:1 A3:1 D4:1 F4:1 | A3:1 E4:1 G4:1 C#4:1 | r:20"
  voice_render $tmp/g_voice.wav voice $B "r:16 |
    r:1 A4:2 F4:1 | G4:2 Bb4:1 A4:1 | F4:2 D4:2 | E4:4 | r:16 |
    r:1 D5:2 C5:1 | A4:2 F4:2 | G4:2 E4:1 C4:1 | C#4:4 | r:16 |
    r:1 A4:1 Bb4:2 | F4:2 D4:2 | G4:2 Bb4:1 A4:1 | r:8"
  voice_render $tmp/g_far.wav piano $B "r:32 |
    r:2 Bb4:2 | A4:4 | r:2 G4:1 Bb4:1 | A4:4 | r:16 |
    r:1 F5:3 | D5:4 | A4:4 | C#5:4 | r:20"
  voice_render $tmp/g_warL.wav rumble $B "r:10 D2:1 r:66 D2:1 r:22"
  voice_render $tmp/g_warR.wav rumble $B "r:43 D2:1 r:56"
  piece game 96 "55 60 100 90 20" "$tmp/g_heart.wav:0:0.8 $tmp/g_low.wav:0:0.75 $tmp/g_pad.wav:0:0.5
    $tmp/g_pizz.wav:-0.4:0.55 $tmp/g_voice.wav:0.35:0.5 $tmp/g_far.wav:0.55:0.4
    $tmp/g_warL.wav:-0.8:0.6 $tmp/g_warR.wav:0.7:0.5"
fi

# ---- end: the war is over, C major, 32 bars of 4 beats at 80 a minute (96 s) ----
# A plain tune on the piano (1-8), the tune reaching higher (9-16), a voice over rising arpeggios
# (17-24), the tune again with a new close (25-31), and a bar of rest before the first again.
if want end; then
  B=0.75
  voice_render $tmp/e_mel.wav piano $B "
    E5:1.5 D5:0.5 C5:1 G4:1 | A4:2 C5:1 E5:1 | F5:1.5 E5:0.5 D5:1 C5:1 | D5:3 r:1 |
    E5:1.5 D5:0.5 C5:1 E5:1 | G5:2 B4:2 | A5:1 G5:1 F5:1 E5:1 | D5:4 |
    C5:2 E5:2 | F5:2 A5:2 | G5:1.5 F5:0.5 E5:2 | D5:2 B4:2 | C5:1 D5:1 F5:1 A5:1 | G5:2 E5:2 |
    F5:1 E5:1 D5:1 F5:1 | B4:2 D5:2 | r:32 |
    E5:1.5 D5:0.5 C5:1 G4:1 | A4:2 C5:1 E5:1 | F5:1.5 E5:0.5 D5:1 C5:1 | D5:3 r:1 |
    C5:1 A4:1 C5:1 F5:1 | E5:1.5 D5:0.5 B4:2 | C5:4 | r:2 G4:1.5 r:0.5 | E5:1.5 D5:0.5 C5:1 G4:1"
  voice_render $tmp/e_alto.wav voice $B "r:64 |
    A4:4 | B4:2 D5:2 | E5:3 D5:1 | C5:4 | A4:2 C5:2 | D5:2 B4:2 | C5:4 | r:4 | r:36"
  voice_render $tmp/e_arp.wav pluck $B "r:64 |
    F3:0.5 C4:0.5 F4:0.5 A4:0.5 C5:0.5 A4:0.5 F4:0.5 C4:0.5 | G3:0.5 D4:0.5 G4:0.5 B4:0.5 D5:0.5 B4:0.5 G4:0.5 D4:0.5 |
    E3:0.5 B3:0.5 E4:0.5 G4:0.5 B4:0.5 G4:0.5 E4:0.5 B3:0.5 | A3:0.5 E4:0.5 A4:0.5 C5:0.5 E5:0.5 C5:0.5 A4:0.5 E4:0.5 |
    F3:0.5 C4:0.5 F4:0.5 A4:0.5 C5:0.5 A4:0.5 F4:0.5 C4:0.5 | G3:0.5 D4:0.5 G4:0.5 B4:0.5 D5:0.5 B4:0.5 G4:0.5 D4:0.5 |
    C3:0.5 G3:0.5 C4:0.5 E4:0.5 G4:0.5 E4:0.5 C4:0.5 G3:0.5 | C3:0.5 G3:0.5 C4:0.5 E4:0.5 G4:0.5 C5:0.5 E5:0.5 G5:0.5 | r:36"
  voice_render $tmp/e_bass.wav cello $B "
    C3:4 | A2:4 | F2:4 | G2:4 | C3:4 | E2:4 | F2:4 | G2:4 | A2:4 | F2:4 | C3:4 | G2:4 | F2:4 | C3:4 | D3:4 | G2:4 |
    F2:4 | G2:4 | E2:4 | A2:4 | F2:4 | G2:4 | C3:4 | C3:4 | C3:4 | A2:4 | F2:4 | G2:4 | F2:4 | G2:4 | C3:4 | C3:3.5 r:0.5 | C3:4"
  c=E3+G3+C4 am=E3+A3+C4 f=F3+A3+C4 g=D3+G3+B3 em=E3+G3+B3 dm=D3+F3+A3
  voice_render $tmp/e_pad.wav pad $B "
    $c:4 $am:4 $f:4 $g:4 $c:4 $em:4 $f:4 $g:4 | $am:4 $f:4 $c:4 $g:4 $f:4 $c:4 $dm:4 $g:4 |
    $f:4 $g:4 $em:4 $am:4 $f:4 $g:4 $c:4 $c:4 | $c:4 $am:4 $f:4 $g:4 $f:4 $g:4 $c:4 | $c:3.5 r:0.5 | $c:4"
  piece end 96 "45 50 90 80 10" "$tmp/e_mel.wav:0.15:0.85 $tmp/e_alto.wav:-0.3:0.55 $tmp/e_arp.wav:-0.35:0.5
    $tmp/e_bass.wav:0:0.7 $tmp/e_pad.wav:0:0.5"
fi

# ---- ending_kept: "I am still myself", F major, a hymn of 24 bars of 4 beats at 60 a minute (96 s) ----
# A far bell, then the hymn sung over soft chords; a piano walks the chords from bar 5 and the
# tune climbs to its height at bar 17 before it settles; the last bar breathes out.
if want ending_kept; then
  B=1
  voice_render $tmp/k_voice.wav voice $B "
    A4:2 C5:2 | G4:3 E4:1 | F4:2 A4:2 | D5:3 C5:1 | C5:2 A4:2 | Bb4:2 D5:1 C5:1 | C5:2 G4:2 | G4:4 |
    A4:2 F4:2 | D5:2 F5:2 | C5:3 A4:1 | G4:4 | F4:2 Bb4:2 | A4:2 C5:2 | D5:2 Bb4:2 | C5:2 E5:2 |
    F5:4 | E5:2 C5:2 | D5:2 F5:1 D5:1 | C5:4 | A4:2 D5:2 | D5:1 C5:1 Bb4:1 A4:1 | G4:2 Bb4:2 | A4:2 r:2 | A4:2 C5:2"
  voice_render $tmp/k_piano.wav piano $B "r:16 |
    F3:1 C4:1 A4:1 C4:1 | G3:1 Bb3:1 D4:1 Bb3:1 | C3:1 G3:1 E4:1 G3:1 | C3:1 G3:1 Bb3:1 G3:1 |
    D3:1 A3:1 F4:1 A3:1 | Bb2:1 F3:1 D4:1 F3:1 | F3:1 C4:1 A4:1 C4:1 | C3:1 G3:1 E4:1 G3:1 |
    Bb2:1 F3:1 D4:1 F3:1 | F3:1 C4:1 A4:1 C4:1 | G3:1 D4:1 Bb4:1 D4:1 | C3:1 G3:1 E4:1 G3:1 |
    F3:1 C4:1 A4:1 C4:1 | A2:1 E3:1 C4:1 E3:1 | Bb2:1 F3:1 D4:1 F3:1 | C3:1 G3:1 E4:1 G3:1 |
    D3:1 A3:1 F4:1 A3:1 | Bb2:1 F3:1 D4:1 F3:1 | C3:1 G3:1 Bb3:1 E4:1 | F3:2 r:2 | r:4"
  voice_render $tmp/k_bass.wav cello $B "
    F2:4 | E2:4 | D2:4 | Bb1:4 | F2:4 | G2:4 | C2:4 | C2:4 | D2:4 | Bb1:4 | F2:4 | C2:4 |
    Bb1:4 | F2:4 | G2:4 | C2:4 | F2:4 | A1:4 | Bb1:4 | C2:4 | D2:4 | Bb1:4 | C2:4 | F2:3.5 r:0.5 | F2:4"
  f=F3+A3+C4 ce=E3+G3+C4 dm=D3+F3+A3 bb=D3+F3+Bb3 gm=D3+G3+Bb3 c=E3+G3+C4 c7=E3+G3+Bb3 am=E3+A3+C4
  voice_render $tmp/k_pad.wav pad $B "
    $f:4 $ce:4 $dm:4 $bb:4 $f:4 $gm:4 $c:4 $c:4 | $dm:4 $bb:4 $f:4 $c:4 $bb:4 $f:4 $gm:4 $c:4 |
    $f:4 $am:4 $bb:4 $c:4 $dm:4 $bb:4 $c7:4 $f:3.5 r:0.5 | $f:4"
  voice_render $tmp/k_bell.wav bell $B "F3:64 | F3:36"
  piece ending_kept 96 "50 50 100 90 15" "$tmp/k_voice.wav:0.1:0.8 $tmp/k_piano.wav:-0.35:0.55
    $tmp/k_bass.wav:0:0.65 $tmp/k_pad.wav:0:0.55 $tmp/k_bell.wav:0.5:0.3"
fi

# ---- ending_lost: "I do not know how to face tomorrow", C minor, 24 bars of 4 beats at 60 (96 s) ----
# A muffled bell and a low held line; a sparse piano tune that never comes home, a low voice in the
# middle (9-16), the war twice more in memory; it stops on the dominant and begins again.
if want ending_lost; then
  B=1
  voice_render $tmp/l_mel.wav piano $B "
    r:1 G4:1 Eb5:2 | D5:2 C5:2 | r:1 C5:1 Eb5:2 | Bb4:4 | r:1 Ab4:1 C5:2 | Bb4:2 Ab4:2 | G4:4 | r:2 F4:1 D4:1 |
    Eb4:4 | r:1 G4:1 Bb4:2 | C5:2 Eb5:2 | D5:4 | C5:2 Ab4:2 | G4:4 | F4:2 Ab4:2 | D5:2 B4:2 |
    C5:4 | Ab4:2 F4:2 | G4:2 Eb4:2 | C4:4 | r:2 Eb5:2 | D5:2 C5:2 | B4:4 | r:4 | r:1 G4:1 Eb5:2"
  voice_render $tmp/l_voice.wav voice $B "r:32 | Eb3:4 | G3:4 | Ab3:4 | G3:4 | F3:4 | Eb3:4 | F3:4 | D3:4 | r:36"
  voice_render $tmp/l_low.wav cello $B "
    C2:4 | C2:4 | Ab1:4 | Ab1:4 | F1:4 | F1:4 | G1:4 | G1:4 | C2:4 | Eb2:4 | Ab1:4 | G1:4 |
    F1:4 | C2:4 | Db2:4 | G1:4 | Ab1:4 | F1:4 | C2:4 | C2:4 | Ab1:4 | F1:4 | G1:4 | G1:3.5 r:0.5 | C2:4"
  cm=C3+Eb3+G3 ab=C3+Eb3+Ab3 fm=C3+F3+Ab3 g=B2+D3+G3 eb=Bb2+Eb3+G3 db=Db3+F3+Ab3
  voice_render $tmp/l_pad.wav pad $B "
    $cm:4 $cm:4 $ab:4 $ab:4 $fm:4 $fm:4 $g:4 $g:4 | $cm:4 $eb:4 $ab:4 $g:4 $fm:4 $cm:4 $db:4 $g:4 |
    $ab:4 $fm:4 $cm:4 $cm:4 $ab:4 $fm:4 $g:4 $g:3.5 r:0.5 | $cm:4"
  voice_render $tmp/l_bell.wav bell $B "C3:48 | C3:52"
  voice_render $tmp/l_war.wav rumble $B "r:22 D2:1 r:47 D2:1 r:30"
  piece ending_lost 96 "60 60 100 90 20" "$tmp/l_mel.wav:0.2:0.8 $tmp/l_voice.wav:-0.3:0.5 $tmp/l_low.wav:0:0.7
    $tmp/l_pad.wav:0:0.5 $tmp/l_bell.wav:-0.4:0.3 $tmp/l_war.wav:-0.6:0.45"
fi
