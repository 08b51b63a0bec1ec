#!/usr/bin/env bash
# What an idle room costs, each figure beside its floor, in one run:
#   - the idle frame of the synthetic stage at 500 / 2,000 / 8,000 / 32,000
#     touch areas against an engine with nothing in it (and the growth from
#     2,000 to 32,000 areas against the 16x more areas);
#   - a tap that records, saves and refreshes against saving the record alone;
#   - the window's CPU over 5 s on a still room (K01_Atelier's title) against
#     an empty SDL window waiting for events;
#   - cold start to the first drawn frame (sounds on, SDL's dummy audio
#     driver, i.e. no sound card) against an empty SDL window with one draw,
#     through `kestrova play` and with kestrova-desktop started straight.
# The benchmarks are interleaved at random and repeated; the window figures
# alternate game and floor. Needs a release build and Xvfb, which it starts
# on display :57 or on $KESTROVA_BENCH_DISPLAY (a free one, e.g. :72).
# usage: [KESTROVA_BENCH_DISPLAY=:NN] bench/floors.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
bench="$build/bench/kestrova_bench"
floor="$build/bench/kestrova_window_floor"
kestrova="$build/app/kestrova"
packages="$(ls -d "$build"/packages 2>/dev/null || true)"
work="$(mktemp -d)"
trap 'kill "${xvfb:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
# The machine's load at the start and the end: the figures follow it.
cut -d' ' -f1-3 /proc/loadavg > "$work/load-start"

"$bench" --benchmark_filter='BM_EmptyEngineFrame|BM_StageIdleFrame|BM_SaveSystemRecord|BM_StageTapKeyEvent' \
  --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 \
  --benchmark_format=json > "$work/bench.json" 2> "$work/bench.log"

display="${KESTROVA_BENCH_DISPLAY:-:57}"
Xvfb "$display" -screen 0 600x900x24 > "$work/xvfb.log" 2>&1 &
xvfb=$!
sleep 1
mkdir -p "$work/sounds"

python3 - "$work" "$kestrova" "$floor" "$root/content" "$packages" "$display" <<'PY'
import json, os, statistics, subprocess, sys, time
work, kestrova, floor, content, packages, display = sys.argv[1:7]
env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
tick = os.sysconf("SC_CLK_TCK")

def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick

def game(save, executable=kestrova):
    cmd = [executable, "play", "--content", content, "--save", save, "--scene", "K01_Atelier",
           "--device-language", "English", "--sounds", os.path.join(work, "sounds")]
    if packages:
        cmd += ["--packages", packages]
    return cmd

def launch(cmd):
    start = time.monotonic()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    for line in p.stdout:
        if line.startswith("first frame drawn"):
            return p, (time.monotonic() - start) * 1000.0
    p.wait()
    raise SystemExit(f"{cmd[0]} ended before its first frame")

def idle_cpu(p, settle=3.0, span=5.0):
    time.sleep(settle)
    before, t0 = cpu_seconds(p.pid), time.monotonic()
    time.sleep(span)
    used = cpu_seconds(p.pid) - before
    return 100.0 * used / (time.monotonic() - t0)

def stop(p):
    p.terminate()
    try:
        p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()

starts, floor_starts, cpus, floor_cpus, direct_starts = [], [], [], [], []
desktop = os.path.join(os.path.dirname(kestrova), "kestrova-desktop")
for i in range(3):
    p, ms = launch(game(os.path.join(work, f"save{i}")))
    starts.append(ms)
    cpus.append(idle_cpu(p))
    stop(p)
    # The window's executable started straight, without kestrova's hand-over.
    if os.path.exists(desktop):
        p, ms = launch(game(os.path.join(work, f"direct{i}"), desktop))
        direct_starts.append(ms)
        stop(p)
    p, ms = launch([floor, "--seconds", "30"])
    floor_starts.append(ms)
    floor_cpus.append(idle_cpu(p))
    stop(p)

runs = json.load(open(os.path.join(work, "bench.json")))["benchmarks"]
def iterations(name):
    return [b for b in runs if b["run_name"] == name and b.get("run_type") == "iteration"]
def median(name):
    return statistics.median(b["real_time"] * {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
                             for b in iterations(name))

rows = []
empty = median("BM_EmptyEngineFrame")
for areas in (500, 2000, 8000, 32000):
    t = median(f"BM_StageIdleFrame/{areas}")
    running = int(iterations(f"BM_StageIdleFrame/{areas}")[0].get("running", 0))
    objects = int(iterations(f"BM_StageIdleFrame/{areas}")[0].get("objects", 0))
    rows.append((f"idle frame, {areas} areas ({objects} objects, {running} running)", f"{t * 1000:.0f} ns",
                 f"{empty * 1000:.0f} ns (empty engine)", t / empty))
growth = median("BM_StageIdleFrame/32000") / median("BM_StageIdleFrame/2000")
rows.append(("idle frame growth 2,000 -> 32,000 areas", f"{growth:.1f}x", "16x (the areas)", growth / 16.0))
tap, save = median("BM_StageTapKeyEvent"), median("BM_SaveSystemRecord")
rows.append(("tap with refresh", f"{tap:.1f} us", f"{save:.1f} us (save a record)", tap / save))
cpu, fcpu = statistics.median(cpus), statistics.median(floor_cpus)
rows.append(("window idle CPU, still room", f"{cpu:.2f} %", f"{fcpu:.2f} % (empty SDL window)", cpu / fcpu if fcpu > 0 else float("inf")))
s, fs = statistics.median(starts), statistics.median(floor_starts)
rows.append(("cold start to first frame", f"{s:.0f} ms", f"{fs:.0f} ms (empty SDL window)", s / fs))
if direct_starts:
    d = statistics.median(direct_starts)
    rows.append(("cold start, kestrova-desktop play started straight", f"{d:.0f} ms", f"{fs:.0f} ms (empty SDL window)", d / fs))
print(f"| {'measure':<56} | {'value':>12} | {'floor':>32} | {'ratio':>7} |")
print(f"|{'-'*58}|{'-'*14}|{'-'*34}|{'-'*9}|")
for name, value, fl, ratio in rows:
    print(f"| {name:<56} | {value:>12} | {fl:>32} | {ratio:>6.2f}x |")
print(f"(CPU in % of one core; medians of 5 benchmark repetitions, 3 window runs; "
      f"window runs: {', '.join(f'{c:.2f}' for c in cpus)} % / floor {', '.join(f'{c:.2f}' for c in floor_cpus)} %; "
      f"cold starts: {', '.join(f'{s:.0f}' for s in starts)} ms / floor {', '.join(f'{s:.0f}' for s in floor_starts)} ms)")
load_start = open(os.path.join(work, "load-start")).read().split()
load_end = open("/proc/loadavg").read().split()[:3]
print(f"(load average at the start {' '.join(load_start)}, at the end {' '.join(load_end)}, on {os.cpu_count()} cores)")
PY
