#!/usr/bin/env bash
# Times the real game program on whole workloads written in the scenario language, under SDL's dummy
# video driver: start, show one page and quit; wait at a click for 10 s; the same wait with music
# playing (mixed by the sound library into SDL's disk audio driver, paced in real time, written to
# /dev/null); 20 starts of 3-minute tracks a frame apart, with the same driver, against the same
# frames stopping the music instead; 2000 lines of instant text; 50 cross-fades. Prints wall time,
# CPU time and peak memory of each run. Then, where Xvfb is installed, the idle page, the reveal and
# the fades on an X server without a graphics processor (see "On Xvfb" below).
# usage: bench/workloads.sh [BUILD_DIR]   (default: build; the game and tools must be built)
#        GAME=/path/to/tessel bench/workloads.sh   times another build of the program on the same data
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
game=${GAME:-$build/game/data/tessel} scc=$build/tools/tessel-scc data=$build/game/data
wsm=$build/tools/tessel-wsm encoder=$build/game/tessel-game-sound
[[ -x $game && -x $scc ]] || { echo "build the game first: cmake --build ${1:-build}" >&2; exit 1; }
work=$(mktemp -d)
xvfb_pid=
trap '[[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/share
mkdir -p "$HOME" "$XDG_CONFIG_HOME/brindle" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# One installation per workload: the sample game's archives with the workload's scenario as
# "NewGame", and a system file with the fastest text speed (every setting 0).
install() {  # $1 name, stdin: the scenario source
  local dir=$work/$1
  mkdir -p "$dir/Saves"
  for f in tessel.arc tessel2.arc tessel.BMX tessel.wsm tessel.vpk; do ln -s "$data/$f" "$dir/$f"; done
  cat > "$work/NewGame.tss"
  "$scc" compile --strict "$dir/tessel.scb" "$work/NewGame.tss" > /dev/null
  head -c 20992 /dev/zero > "$dir/Saves/TSL_X.SAV"
  printf 'TSL0' | dd of="$dir/Saves/TSL_X.SAV" conv=notrunc status=none
}
# Runs the game on an installation; $2 is how long to let it run before SIGTERM (0: until it ends).
measure() {  # $1 name, $2 seconds
  printf '[tessel.exe]\nFOLDER=%s\n' "$work/$1" > "$XDG_CONFIG_HOME/brindle/Install.ini"
  local log=$work/$1.time
  if [[ $2 == 0 ]]; then
    /usr/bin/time -f '%e %U %S %M' -o "$log" "$game" --scenario NewGame > /dev/null 2>&1 || true
  else
    /usr/bin/time -f '%e %U %S %M' -o "$log" "$game" --scenario NewGame > /dev/null 2>&1 &
    sleep "$2"
    pkill -TERM -f "^$game\$" || true
    wait || true
  fi
  read -r wall user sys rss < <(tail -n1 "$log")
  cpu=$(echo "$user + $sys" | bc -l)
  printf '%-12s wall %6.2f s   cpu %6.3f s   peak %6.1f MB\n' "$1" "$wall" "$cpu" "$(echo "$rss / 1024" | bc -l)"
  echo "$wall $cpu $rss" > "$work/$1.result"
}

page='#1 最初のページ。ここで一ページを表示して終わる。/n'
{ echo '@window "イベント"'; echo "$page"; echo '@wait 1'; echo '@end'; } | install start
{ echo '@window "イベント"'; echo '#1 クリックを待つページ。'; echo '@wait 0'; } | install idle
# Music needs a track in the sample game's music file: the first one listed.
track=$("$build/tools/tessel-wsm" list "$data/tessel.wsm" 2>/dev/null | head -n1 | cut -f1 || true)
if [[ -n $track ]]; then
  { echo '@window "イベント"'; echo "@music play $track"; echo '#1 音楽を聞きながらクリックを待つ。'; echo '@wait 0'; } |
    install music
fi
# Music starts: a music file of five 3-minute 44100 Hz stereo tracks (one synthesised chord pad,
# encoded by the sample game's encoder), started in turn 20 times, a frame apart; the same frames
# with "stop" (track 0) in place of each start are the baseline.
starts=20
if command -v ffmpeg > /dev/null && [[ -x $encoder && -x $wsm ]]; then
  pad='0.1*(sin(2*PI*261.63*t)+sin(2*PI*329.63*t)+sin(2*PI*392*t))*(0.6+0.4*sin(PI*t/2))'
  ffmpeg -loglevel error -f lavfi -i "aevalsrc=${pad}|${pad//\*t/*1.003*t}:s=44100:d=180" -c:a pcm_s16le \
    "$work/long.wav"
  "$encoder" encode "$work/long.wav" "$work/long.ogg"
  "$wsm" build "$work/long.wsm" 1="$work/long.ogg" 2="$work/long.ogg" 3="$work/long.ogg" 4="$work/long.ogg" \
    5="$work/long.ogg"
  for name in musicstart musicstop; do
    {
      echo '@window "イベント"'
      for i in $(seq $starts); do
        if [[ $name == musicstart ]]; then echo "@music play $(( (i - 1) % 5 + 1 ))"; else echo '@music play 0'; fi
        echo '@wait 1'
      done
      echo '@end'
    } | install $name
    ln -sf "$work/long.wsm" "$work/$name/tessel.wsm"
  done
fi
{
  echo '@window "イベント"'
  for i in $(seq 2000); do echo "#$i 二千行のうちの一行、すぐに表示される文。/n"; done
  echo '@end'
} | install text
{
  echo '@window "イベント"'
  for i in $(seq 25); do echo '@picture 0 "BG\room"'; echo '@show 25'; echo '@picture 0 "BG\hills"'; echo '@show 25'; done
  echo '@end'
} | install fades

measure start 0
measure idle 10
if [[ -n $track ]]; then SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null measure music 10; fi
if [[ -d $work/musicstart ]]; then
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null measure musicstop 0
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null measure musicstart 0
fi
measure text 0
measure fades 0
read -r start_wall start_cpu _ < "$work/start.result"
read -r _ idle_cpu _ < "$work/idle.result"
read -r _ text_cpu _ < "$work/text.result"
read -r fades_wall fades_cpu _ < "$work/fades.result"
echo
printf 'start:  %.3f s\n' "$start_wall"
printf 'idle:   %.3f CPU-s per 10 s (after start-up)\n' "$(echo "$idle_cpu - $start_cpu" | bc -l)"
if [[ -n $track ]]; then
  read -r _ music_cpu _ < "$work/music.result"
  printf 'music:  %.3f CPU-s per second of music, idle (%.3f above the silent idle)\n' \
    "$(echo "($music_cpu - $start_cpu) / 10" | bc -l)" "$(echo "($music_cpu - $idle_cpu) / 10" | bc -l)"
else
  echo 'music:  not measured (the sample game'"'"'s music file has no tracks)'
fi
if [[ -f $work/musicstart.result ]]; then
  read -r ms_wall ms_cpu ms_rss < "$work/musicstart.result"
  read -r stop_wall stop_cpu stop_rss < "$work/musicstop.result"
  # Above the run that stops the music instead: the time the starts held the frames up, the CPU of
  # the starts and of the music they play, and the memory they add.
  printf 'music start, 3-minute track: %.1f ms wall and %.1f ms CPU a start; peak RSS %+.1f MB\n' \
    "$(echo "($ms_wall - $stop_wall) * 1000 / $starts" | bc -l)" \
    "$(echo "($ms_cpu - $stop_cpu) * 1000 / $starts" | bc -l)" "$(echo "($ms_rss - $stop_rss) / 1024" | bc -l)"
else
  echo 'music start: not measured (needs ffmpeg, tessel-game-sound and tessel-wsm)'
fi
printf 'text:   %.4f ms CPU a line\n' "$(echo "($text_cpu - $start_cpu) * 1000 / 2000" | bc -l)"
printf 'fades:  %.3f CPU-s per second of fading\n' "$(echo "($fades_cpu - $start_cpu) / ($fades_wall - $start_wall)" | bc -l)"

# ---- On Xvfb: an X server without a graphics processor (OpenGL only as Mesa's llvmpipe) ----
# A 1920 x 1440 screen, no window manager. Over 10 s after 3 s of start-up: the CPU time of the game
# (all its threads) and of the X server, on the idle page at scale 1 and 2 through each way of
# presenting (TESSEL_PRESENT); and at scale 2 while text is revealed at the default speed and while
# the cross-fades run (the whole picture presented every frame), with the game's frame log
# (TESSEL_FRAME_LOG) over the same 10 s: frames a second, frames whose work took more than 33 ms,
# the longest work and the longest time between two frames' starts.
command -v Xvfb > /dev/null || { echo; echo 'xvfb:   not measured (apt-get install xvfb)'; exit 0; }
# The reveal: the story's look (a background, the speaker's name and face), one line after another.
{
  echo '@picture 0 "BG\room"'
  echo '@show 0'
  echo '@set.load "NAMES.mbf"'
  echo '@window "イベント"'
  for i in $(seq 300); do echo "#$i 【美咲|misaki_smile】「文字がひとつずつ現れる一行。読み終わるとすぐに次の行へ進む」/n"; done
  echo '@end'
} | install reveal
printf '\001' | dd of="$work/reveal/Saves/TSL_X.SAV" bs=1 seek=8 conv=notrunc status=none  # text speed 1
exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1440x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
display=:$(head -n1 "$work/display")
tck=$(getconf CLK_TCK)
ticks() {  # user + system CPU ticks of a process, all its threads
  local s
  s=$(cat "/proc/$1/stat" 2>/dev/null) || { echo 0; return; }
  s=${s##*) }
  set -- $s
  echo $((${12} + ${13}))
}
# $1 workload, $2 way of presenting, $3 scale: sets game_cpu, x_cpu (CPU-s over 10 s) and frames (the
# frame log's figures over the same 10 s).
measure_x() {
  printf '[tessel.exe]\nFOLDER=%s\nSCALE=%s\n' "$work/$1" "$3" > "$XDG_CONFIG_HOME/brindle/Install.ini"
  rm -f "$work/frames.log"
  DISPLAY=$display SDL_VIDEODRIVER=x11 TESSEL_PRESENT=$2 TESSEL_FRAME_LOG=$work/frames.log "$game" --scenario NewGame > /dev/null 2>&1 &
  local pid=$! g0 g1 x0 x1
  sleep 3
  g0=$(ticks "$pid") x0=$(ticks "$xvfb_pid")
  sleep 10
  g1=$(ticks "$pid") x1=$(ticks "$xvfb_pid")
  kill -TERM "$pid"
  wait "$pid" || true
  game_cpu=$(echo "($g1 - $g0) / $tck" | bc -l) x_cpu=$(echo "($x1 - $x0) / $tck" | bc -l)
  frames=$(awk '{start[NR] = $1; work[NR] = $2} END {
      n = 0; late = 0; longest = 0; gap = 0
      for (i = 1; i <= NR; i++) {
        if (start[NR] - start[i] >= 10000) continue
        n++; if (work[i] > 33) late++; if (work[i] > longest) longest = work[i]
        if (i > 1 && n > 1 && start[i] - start[i - 1] > gap) gap = start[i] - start[i - 1]
      }
      printf "%.1f frames/s, %d over 33 ms, longest work %d ms, longest between frames %d ms", n / 10, late, longest, gap
    }' "$work/frames.log" 2> /dev/null || echo 'no frame log')
}
echo
echo "xvfb (engine + X server CPU-s over 10 s; scale 1 and 2; each way of presenting):"
for present in surface renderer; do
  for scale in 1 2; do
    measure_x idle $present $scale
    printf '  idle   scale %d  %-8s  %.3f + %.3f = %.3f CPU-s   (%s)\n' $scale $present "$game_cpu" "$x_cpu" \
      "$(echo "$game_cpu + $x_cpu" | bc -l)" "$frames"
  done
done
for workload in reveal fades; do
  for present in surface renderer; do
    measure_x $workload $present 2
    printf '  %-6s scale 2  %-8s  %.1f%% + %.1f%% of a core   %s\n' $workload $present "$(echo "$game_cpu * 10" | bc -l)" \
      "$(echo "$x_cpu * 10" | bc -l)" "$frames"
  done
done
