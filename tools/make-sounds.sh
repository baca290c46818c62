#!/usr/bin/env bash
# Synthesises every sound effect and interface sound of the game from tones and noise, and has the
# music composed.
#
# Needs sox with Vorbis output: on Debian `apt-get install sox libsox-fmt-all`.
# Writes mono OGG Vorbis files at 22050 Hz into assets/Voices/soundEffect and assets/Voices/ui, then
# runs tools/make-music.sh for the music (assets/Music). The results are committed, so run this only
# to change a sound.
# Usage: tools/make-sounds.sh [assets-dir]
# The temporary paths hold no spaces and the "delay freq" lists are split on purpose:
# shellcheck disable=SC2086,SC2206
set -euo pipefail

command -v sox >/dev/null || { echo "make-sounds: sox not found (apt-get install sox libsox-fmt-all)" >&2; exit 1; }

here="$(cd "$(dirname "$0")" && pwd)"
assets="${1:-$here/../assets}"
fx="$assets/Voices/soundEffect"
ui="$assets/Voices/ui"
music="$assets/Music"
mkdir -p "$fx" "$ui" "$music"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

R=22050
# -R seeds the noise generators with a fixed number, so a rerun writes the same clips.
# -D leaves out dither (every clip is normalised at the end anyway).
# -V1 hides the warnings trim gives when it cuts a padded reverb tail short, which is meant.
S=(sox -R -D -V1 --no-show-progress)

# gen OUT EFFECTS...: one generator from silence.
gen() { local out=$1; shift; "${S[@]}" -n -r $R -c 1 -b 16 "$out" "$@"; }
# genN N OUT EFFECTS...: N generators (one per channel) summed to mono.
genN() { local n=$1 out=$2; shift 2; "${S[@]}" -c "$n" -r $R -n -c 1 -b 16 "$out" "$@"; }
# silence OUT SECONDS
silence() { gen "$1" synth "$2" sine 0 vol 0; }
# mix OUT IN...: sum of the inputs (sox scales each to avoid clipping).
mix() { local out=$1; shift; "${S[@]}" -m "$@" "$out"; }
# join OUT IN...: the inputs one after another.
join() { local out=$1; shift; "${S[@]}" "$@" "$out"; }
# delay IN OUT SECONDS: IN starting later.
delay() { "${S[@]}" "$1" "$2" pad "$3"; }
# calc EXPR: floating point arithmetic for envelope lengths.
calc() { awk "BEGIN{printf \"%.4f\", $1}"; }
# ogg IN OUT PEAK_DB QUALITY: normalise and encode.
ogg() { "${S[@]}" "$1" -r $R -c 1 -C "${4:-0}" "$2" gain -n "$3"; }

# A percussive hit: noise burst of LEN seconds through a band, falling fast.
hit() { # out len noise lo hi
  gen "$1" synth "$2" "$3" vol 0.7 sinc "$4"-"$5" fade l 0.002 "$2" "$(calc "$2*0.9")"
}
# A short tone that dies away.
ping() { # out len freq [type]
  gen "$1" synth "$2" "${4:-sine}" "$3" fade l 0.002 "$2" "$(calc "$2*0.9")"
}

t=$tmp

# ---- sound effects of the story ----

# gunshot: a sharp crack over a low thump, with a short echo off the street.
hit $t/crack.wav 0.25 whitenoise 300 6000
gen $t/thump.wav synth 0.35 sine 90:40 fade l 0.001 0.35 0.34
mix $t/g.wav $t/crack.wav $t/thump.wav
"${S[@]}" $t/g.wav $t/g2.wav pad 0 1 gain -6 reverb 40 50 60 trim 0 1
ogg $t/g2.wav "$fx/gunshot.ogg" -1

# explosion: a long rumble of brown noise and a falling sub tone.
gen $t/boom.wav synth 1.9 brownnoise lowpass 500 fade l 0.005 1.9 1.8
gen $t/sub.wav synth 1.9 sine 60:28 fade l 0.005 1.9 1.85
hit $t/bc.wav 0.2 whitenoise 200 3000
mix $t/e.wav $t/boom.wav $t/sub.wav $t/bc.wav
"${S[@]}" $t/e.wav $t/e2.wav pad 0 1 gain -6 reverb 60 60 80 trim 0 2
ogg $t/e2.wav "$fx/explosion.ogg" -1

# door: a creaking hinge sliding down in pitch, then the door meeting its frame.
gen $t/creak.wav synth 0.7 sawtooth 230-140 tremolo 28 70 sinc 400-2500 fade h 0.08 0.7 0.15
hit $t/shut.wav 0.25 brownnoise 40 400
delay $t/shut.wav $t/shut2.wav 0.68
mix $t/d.wav $t/creak.wav $t/shut2.wav
"${S[@]}" $t/d.wav $t/d2.wav pad 0 1 gain -6 reverb 20 trim 0 1.1
ogg $t/d2.wav "$fx/door.ogg" -2

# footsteps: four steps on grit, a little uneven.
hit $t/step.wav 0.12 brownnoise 80 900
hit $t/grit.wav 0.08 whitenoise 1500 5000
"${S[@]}" $t/grit.wav $t/grit2.wav vol 0.25
mix $t/st.wav $t/step.wav $t/grit2.wav
silence $t/s40.wav 0.33
silence $t/s45.wav 0.38
join $t/f.wav $t/st.wav $t/s40.wav $t/st.wav $t/s45.wav $t/st.wav $t/s40.wav $t/st.wav
"${S[@]}" $t/f.wav $t/f2.wav pad 0 1 gain -6 reverb 15 trim 0 1.6
ogg $t/f2.wav "$fx/footsteps.ogg" -2

# glass: a burst of hiss and a scatter of high, bright shards.
hit $t/gb.wav 0.3 whitenoise 2500 9000
glass=()
i=0
for hit in "0 3100" "0.03 4700" "0.07 3900" "0.12 5600" "0.18 4300" "0.26 6200" "0.35 3500"; do
  set -- $hit
  ping $t/sh$i.wav 0.35 "$2"
  delay $t/sh$i.wav $t/shd$i.wav "$1"
  glass+=($t/shd$i.wav)
  i=$((i + 1))
done
mix $t/gl.wav $t/gb.wav "${glass[@]}"
"${S[@]}" $t/gl.wav $t/gl2.wav pad 0 1 gain -6 reverb 30 trim 0 0.9
ogg $t/gl2.wav "$fx/glass.ogg" -2

# dog: two hoarse barks from down the street.
gen $t/bark.wav synth 0.16 sawtooth 620-330 sinc 300-1800 fade q 0.01 0.16 0.1
hit $t/bn.wav 0.16 whitenoise 600 2500
"${S[@]}" $t/bn.wav $t/bn2.wav vol 0.4
mix $t/b1.wav $t/bark.wav $t/bn2.wav
silence $t/bs1.wav 0.12
silence $t/bs2.wav 0.4
join $t/dg.wav $t/b1.wav $t/bs1.wav $t/b1.wav $t/bs2.wav
"${S[@]}" $t/dg.wav $t/dg2.wav pad 0 1 gain -6 reverb 45 40 70 trim 0 1.1
ogg $t/dg2.wav "$fx/dog.ogg" -2

# siren: a far-off air-raid wail rising and falling twice.
gen $t/up.wav synth 0.5 sawtooth 480-780 lowpass 1400
gen $t/dn.wav synth 0.5 sawtooth 780-480 lowpass 1400
join $t/sr.wav $t/up.wav $t/dn.wav $t/up.wav $t/dn.wav
"${S[@]}" $t/sr.wav $t/sr2.wav pad 0 1 gain -6 reverb 70 50 100 fade h 0.25 2 0.4 trim 0 2
ogg $t/sr2.wav "$fx/siren.ogg" -3

# rain: a steady soft hiss with a few drops on the sill.
gen $t/rn.wav synth 2 pinknoise sinc 500-6000 tremolo 0.7 25
rain=($t/rn.wav)
i=0
for hit in "0.2 2600" "0.55 3100" "0.9 2300" "1.3 2900" "1.6 2500"; do
  set -- $hit
  ping $t/dr$i.wav 0.05 "$2"
  "${S[@]}" $t/dr$i.wav $t/drv$i.wav vol 0.5 pad "$1"
  rain+=($t/drv$i.wav)
  i=$((i + 1))
done
mix $t/ra.wav "${rain[@]}"
"${S[@]}" $t/ra.wav $t/ra2.wav fade h 0.3 2 0.4
ogg $t/ra2.wav "$fx/rain.ogg" -4

# knock: three knuckles on a wooden door.
hit $t/kn.wav 0.07 brownnoise 100 1400
ping $t/kt.wav 0.09 170
mix $t/k1.wav $t/kn.wav $t/kt.wav
silence $t/ks.wav 0.17
join $t/k.wav $t/k1.wav $t/ks.wav $t/k1.wav $t/ks.wav $t/k1.wav
"${S[@]}" $t/k.wav $t/k2.wav pad 0 1 gain -6 reverb 25 trim 0 0.9
ogg $t/k2.wav "$fx/knock.ogg" -1

# cough: two rough bursts of breath with a low voiced edge.
gen $t/ch.wav synth 0.22 pinknoise sinc 300-2200 fade l 0.01 0.22 0.18
gen $t/cv.wav synth 0.22 sawtooth 150-110 lowpass 700 fade l 0.01 0.22 0.2
mix $t/c1.wav $t/ch.wav $t/cv.wav
silence $t/cs.wav 0.1
join $t/c.wav $t/c1.wav $t/cs.wav $t/c1.wav
"${S[@]}" $t/c.wav $t/c2.wav pad 0 1 gain -6 reverb 15 trim 0 0.8
ogg $t/c2.wav "$fx/cough.ogg" -2

# scream: a strained voice-like cry that rises, wavers and falls.
gen $t/vib.wav synth 1.2 sine 6
"${S[@]}" $t/vib.wav -r $R $t/sc.wav synth sawtooth fmod 900 vol 0.6 bend 0.05,400,0.3 0.5,-700,0.25 sinc 500-3200 fade q 0.08 1.2 0.4
"${S[@]}" $t/sc.wav $t/sc2.wav pad 0 1 gain -6 reverb 50 50 80 trim 0 1.3
ogg $t/sc2.wav "$fx/scream.ogg" -3

# radio: static with a faint carrier whistle and a few pips.
gen $t/stat.wav synth 1.5 whitenoise sinc 800-3500 tremolo 9 60
gen $t/whis.wav synth 1.5 sine 1400-1200 vol 0.25
rad=($t/stat.wav $t/whis.wav)
for s in 0.3 0.5 0.9; do
  gen $t/pip$s.wav synth 0.1 sine 1000 vol 0.5 pad "$s"
  rad+=($t/pip$s.wav)
done
mix $t/r.wav "${rad[@]}"
"${S[@]}" $t/r.wav $t/r2.wav fade h 0.05 1.5 0.1
ogg $t/r2.wav "$fx/radio.ogg" -4

# ---- interface sounds ----

# click: a short dry tick.
ping $t/cl.wav 0.04 2200
hit $t/cln.wav 0.03 whitenoise 3000 8000
mix $t/cl2.wav $t/cl.wav $t/cln.wav
"${S[@]}" $t/cl2.wav $t/cl3.wav pad 0 0.06
ogg $t/cl3.wav "$ui/click.ogg" -6

# enter_event: a soft paper swish as a card is picked up.
gen $t/sw.wav synth 0.4 pinknoise sinc 1200-5000 fade h 0.12 0.4 0.25
ogg $t/sw.wav "$ui/enter_event.ogg" -8

# write: a pencil scratching a line of words.
gen $t/wr.wav synth 1.5 whitenoise vol 0.7 sinc 2500-7000 tremolo 11 90 tremolo 2.3 60 fade h 0.05 1.5 0.15
ogg $t/wr.wav "$ui/write.ogg" -9

# page_turn: a sheet lifted, swept and laid down.
gen $t/pt1.wav synth 0.45 pinknoise sinc 700-4500 fade h 0.2 0.45 0.2
hit $t/pt2.wav 0.08 pinknoise 300 2000
delay $t/pt2.wav $t/pt3.wav 0.42
mix $t/pt.wav $t/pt1.wav $t/pt3.wav
ogg $t/pt.wav "$ui/page_turn.ogg" -7

# eat: three crunchy bites.
hit $t/bite.wav 0.09 whitenoise 900 4000
hit $t/bitel.wav 0.09 brownnoise 100 800
mix $t/bt.wav $t/bite.wav $t/bitel.wav
silence $t/bs.wav 0.16
silence $t/bsl.wav 0.22
join $t/eat.wav $t/bt.wav $t/bs.wav $t/bt.wav $t/bsl.wav $t/bt.wav
ogg $t/eat.wav "$ui/eat.ogg" -5

# drink: three gulps, each a low bubble rising in pitch.
gen $t/gulp.wav synth 0.14 sine 180-420 fade q 0.02 0.14 0.08
silence $t/gs.wav 0.18
join $t/dk.wav $t/gulp.wav $t/gs.wav $t/gulp.wav $t/gs.wav $t/gulp.wav
"${S[@]}" $t/dk.wav $t/dk2.wav pad 0 1 gain -6 reverb 10 trim 0 1
ogg $t/dk2.wav "$ui/drink.ogg" -4

# medicine: pills rattling in a small bottle.
med=()
i=0
for hit in "0 3200" "0.05 4100" "0.09 3700" "0.16 4500" "0.21 3400" "0.3 3900" "0.36 4300"; do
  set -- $hit
  ping $t/pl$i.wav 0.04 "$2" triangle
  delay $t/pl$i.wav $t/pld$i.wav "$1"
  med+=($t/pld$i.wav)
  i=$((i + 1))
done
mix $t/md.wav "${med[@]}"
"${S[@]}" $t/md.wav $t/md2.wav pad 0 0.15
ogg $t/md2.wav "$ui/medicine.ogg" -6

# bandage: cloth torn off a roll, then wrapped.
gen $t/rip.wav synth 0.35 whitenoise sinc 1500-6000 tremolo 40 80 fade t 0.25 0.35 0.05
gen $t/wrap.wav synth 0.5 pinknoise sinc 500-3000 fade h 0.2 0.5 0.25
join $t/bd.wav $t/rip.wav $t/wrap.wav
ogg $t/bd.wav "$ui/bandage.ogg" -6

# repair: a hammer on a nail, three blows.
ping $t/hm1.wav 0.16 1250
ping $t/hm2.wav 0.16 2730
hit $t/hm3.wav 0.1 brownnoise 100 1000
mix $t/hm.wav $t/hm1.wav $t/hm2.wav $t/hm3.wav
silence $t/hs.wav 0.16
join $t/rp.wav $t/hm.wav $t/hs.wav $t/hm.wav $t/hs.wav $t/hm.wav
"${S[@]}" $t/rp.wav $t/rp2.wav pad 0 1 gain -6 reverb 20 trim 0 1
ogg $t/rp2.wav "$ui/repair.ogg" -3

# take: two soft rising notes, something gathered.
gen $t/tk1.wav synth 0.18 triangle %7 fade q 0.01 0.18 0.12
gen $t/tk2.wav synth 0.32 triangle %12 fade q 0.01 0.32 0.28
join $t/tk.wav $t/tk1.wav $t/tk2.wav
"${S[@]}" $t/tk.wav $t/tk3.wav pad 0 1 gain -6 reverb 30 trim 0 0.6
ogg $t/tk3.wav "$ui/take.ogg" -7

# water: water poured from a bucket, a running hiss with bubbles.
gen $t/wa.wav synth 1.5 pinknoise sinc 400-2500 tremolo 13 40 fade h 0.15 1.5 0.4
wat=($t/wa.wav)
i=0
for hit in "0.1 500-900" "0.35 600-1100" "0.6 450-800" "0.85 700-1200" "1.1 550-950"; do
  set -- $hit
  gen $t/bb$i.wav synth 0.07 sine "$2" fade q 0.01 0.07 0.04 vol 0.5 pad "$1"
  wat+=($t/bb$i.wav)
  i=$((i + 1))
done
mix $t/wt.wav "${wat[@]}"
ogg $t/wt.wav "$ui/water.ogg" -5

# damage: wood cracking and a piece falling.
dmg=()
i=0
for s in 0 0.04 0.07 0.13; do
  hit $t/cr$i.wav 0.06 whitenoise 800 5000
  delay $t/cr$i.wav $t/crd$i.wav "$s"
  dmg+=($t/crd$i.wav)
  i=$((i + 1))
done
hit $t/fall.wav 0.3 brownnoise 50 600
delay $t/fall.wav $t/fall2.wav 0.35
mix $t/dm.wav "${dmg[@]}" $t/fall2.wav
"${S[@]}" $t/dm.wav $t/dm2.wav pad 0 1 gain -6 reverb 25 trim 0 0.8
ogg $t/dm2.wav "$ui/damage.ogg" -3

# sick: a low weary groan with breath behind it.
gen $t/gr.wav synth 0.9 sawtooth 125-92 lowpass 600 tremolo 5 30 fade h 0.12 0.9 0.4
gen $t/gn.wav synth 0.9 pinknoise sinc 200-1200 fade h 0.2 0.9 0.5 vol 0.3
mix $t/sk.wav $t/gr.wav $t/gn.wav
ogg $t/sk.wav "$ui/sick.ogg" -4

# The interface's own taps and outcomes. Heard hundreds of times, so all are short, soft and low,
# with nothing bright in them, and quieter than the sounds of the story.

# tap: a menu button, a felt-tipped knock on wood.
gen $t/tp1.wav synth 0.07 sine 640:470 fade l 0.002 0.07 0.065
hit $t/tp2.wav 0.03 brownnoise 150 1200
mix $t/tp.wav $t/tp1.wav $t/tp2.wav
"${S[@]}" $t/tp.wav $t/tp3.wav lowpass 2200 pad 0 0.03
ogg $t/tp3.wav "$ui/tap.ogg" -15

# back: closing or cancelling, the same knock a little lower and falling.
gen $t/bk1.wav synth 0.08 sine 470:330 fade l 0.002 0.08 0.075
hit $t/bk2.wav 0.03 brownnoise 120 900
mix $t/bk.wav $t/bk1.wav $t/bk2.wav
"${S[@]}" $t/bk.wav $t/bk3.wav lowpass 1800 pad 0 0.03
ogg $t/bk3.wav "$ui/back.ogg" -16

# choose: a choice made, a pencil's soft tick on paper over a low touch.
hit $t/ch1.wav 0.035 pinknoise 1200 3500
gen $t/ch2.wav synth 0.09 sine 330:250 fade l 0.002 0.09 0.085 vol 0.7
mix $t/chs.wav $t/ch1.wav $t/ch2.wav
"${S[@]}" $t/chs.wav $t/ch3.wav pad 0 0.04
ogg $t/ch3.wav "$ui/choose.ogg" -15

# refuse: not now, two muffled low notes falling a semitone.
gen $t/rf1.wav synth 0.09 triangle %-16 fade l 0.004 0.09 0.08
gen $t/rf2.wav synth 0.13 triangle %-17 fade l 0.004 0.13 0.12
silence $t/rfs.wav 0.04
join $t/rf.wav $t/rf1.wav $t/rfs.wav $t/rf2.wav
"${S[@]}" $t/rf.wav $t/rf3.wav lowpass 900 pad 0 0.05
ogg $t/rf3.wav "$ui/refuse.ogg" -14

# leave: leaving the day for the menu, two soft notes stepping down, a door pulled to behind.
gen $t/lv1.wav synth 0.3 triangle %-5 fade q 0.01 0.3 0.25
gen $t/lv2.wav synth 0.5 triangle %-12 fade q 0.01 0.5 0.45
join $t/lvn.wav $t/lv1.wav $t/lv2.wav
hit $t/lvd.wav 0.12 brownnoise 60 500
delay $t/lvd.wav $t/lvd2.wav 0.3
mix $t/lv.wav $t/lvn.wav $t/lvd2.wav
"${S[@]}" $t/lv.wav $t/lv3.wav lowpass 1500 pad 0 0.4 reverb 30 trim 0 1.1
ogg $t/lv3.wav "$ui/leave.ogg" -13

# end_day: the lamp blown out at the end of the day, one breath and a faint low note.
gen $t/ed1.wav synth 0.45 pinknoise sinc 250-2200 fade h 0.06 0.45 0.35
gen $t/ed2.wav synth 0.6 sine %-21 fade q 0.05 0.6 0.5 vol 0.25
mix $t/ed.wav $t/ed1.wav $t/ed2.wav
"${S[@]}" $t/ed.wav $t/ed3.wav pad 0 0.2 reverb 20 trim 0 0.8
ogg $t/ed3.wav "$ui/end_day.ogg" -12

# new_day: the day's number on the dark, one far bell from across the city.
f=146.83
gen $t/nd1.wav synth 2.6 sine $f sine $(calc "$f*2") fade l 0.004 2.6 2.55
gen $t/nd2.wav synth 2.6 sine $(calc "$f*2.76") fade l 0.004 2.6 2.5 vol 0.3
mix $t/nd.wav $t/nd1.wav $t/nd2.wav
"${S[@]}" $t/nd.wav $t/nd3.wav lowpass 1600 pad 0 0.6 reverb 60 50 100 trim 0 3
ogg $t/nd3.wav "$ui/new_day.ogg" -11

# death: a low muffled drum and a dark chord that sinks and fades with the screen.
gen $t/dt1.wav synth 0.9 sine 58:36 fade l 0.003 0.9 0.85
hit $t/dt2.wav 0.3 brownnoise 40 300
genN 3 $t/dt3.wav synth 2.6 sawtooth %-29 sawtooth %-26 sawtooth %-22 lowpass 380 bend 0.4,-60,2 fade h 0.4 2.6 1.6
"${S[@]}" $t/dt3.wav $t/dt4.wav vol 0.6
mix $t/dt.wav $t/dt1.wav $t/dt2.wav $t/dt4.wav
"${S[@]}" $t/dt.wav $t/dt5.wav pad 0 0.6 reverb 60 60 100 trim 0 3
ogg $t/dt5.wav "$ui/death.ogg" -8

# ---- music ----
# Composed by tools/make-music.sh: stereo pieces with a seamless loop point.
"$here/make-music.sh" "$assets"

count() { find "$1" -name "*.ogg" | wc -l; }
echo "make-sounds: wrote $(count "$fx") effects, $(count "$ui") interface sounds, $(count "$music") music loops"
