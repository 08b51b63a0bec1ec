#!/usr/bin/env python3
"""Kill a walkthrough's game and resume it: every save folder a kill leaves
must be one the clean run passes through, and every resume must reach the
clear.

A clean run first records the reference (`kestrova run --record-resume`):
the save folder's digest and a copy of its save files after each commit,
and the interface before each command. Then, in a fresh save folder each:

  --every-commit   kills the game right after each commit k has reached the
                   disk (`--kill-after-commit k`) and checks that the folder
                   equals the clean run's after commit k, file by file;
  --random N       sends SIGKILL at N random moments of the run and checks
                   that the folder equals one of the clean run's states (a
                   folder caught inside a commit, its journal still there,
                   is matched after the resume finished that commit);

and each folder is resumed in a new process (`--resume-from`), which taps
Continue, finds its place in the script and plays on; the resume must end
in the clear. Failing folders are kept under WORK/failed/ with their logs.

  scripts/kill_sweep.py --kestrova build/release/app/kestrova \\
      --packages build/release/packages --work /tmp/sweep --random 1000 --jobs 8
"""

import argparse
import concurrent.futures
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

CLOCK = "2026-06-01 10:00:00"  # every run starts at the same wall clock, so the saves compare


def read_folder(folder):
    """The save files of a folder ({name: parsed contents}) and its leftovers."""
    files, other = {}, []
    for path in sorted(Path(folder).iterdir()):
        if path.is_file() and not path.is_symlink() and path.suffix == ".es3":
            try:
                files[path.name] = json.loads(path.read_text())
            except (ValueError, UnicodeDecodeError):
                files[path.name] = ("unparsed", path.read_bytes().hex())
        elif path.name != "kestrova.lock":
            other.append(path.name)
    return files, other


class Sweep:
    def __init__(self, args):
        self.args = args
        self.work = Path(args.work).resolve()
        self.common = [
            args.kestrova, "run", "--content", args.content, "--packages", args.packages,
            "--scene", args.scene, "--device-language", "English", "--network", "off",
            "--wall-clock", CLOCK, "--script", args.script,
        ]
        self.env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", SDL_AUDIODRIVER="dummy")

    def run(self, extra, save, log, timeout=600):
        with open(log, "w") as out:
            return subprocess.run(self.common + ["--save", str(save)] + extra, stdout=out,
                                  stderr=subprocess.STDOUT, env=self.env, timeout=timeout).returncode

    def record(self):
        ref = self.work / "reference"
        shutil.rmtree(ref, ignore_errors=True)
        shutil.rmtree(self.work / "reference-save", ignore_errors=True)
        started = time.monotonic()
        code = self.run(["--record-resume", str(ref)], self.work / "reference-save", self.work / "reference.log")
        self.duration = time.monotonic() - started
        if code != 0:
            sys.exit(f"the clean run failed ({code}); see {self.work / 'reference.log'}")
        self.reference = ref
        self.digests = json.loads((ref / "reference.json").read_text())["digests"]
        self.states = [read_folder(ref / f"commit-{k}")[0] for k in range(len(self.digests))]

    def states_matching(self, files):
        return [k for k, state in enumerate(self.states) if state == files]

    def resume(self, save, log):
        """(reached the clear, the commit the resume found, why not)"""
        code = self.run(["--resume-from", str(self.reference)], save, log)
        lines = Path(log).read_text(errors="replace").splitlines()
        found = None
        last_state = None
        for line in lines:
            if not line.startswith("{"):
                continue
            try:
                value = json.loads(line)
            except ValueError:
                continue
            if "resume" in value:
                found = value["resume"]["commit"]
            elif "records" in value:
                last_state = value
        if code != 0:
            return False, found, f"the resume exited with {code}"
        cleared = last_state is not None and last_state.get("result") and any(
            r.get("id", "").endswith("_clear") for r in last_state.get("records", []))
        return bool(cleared), found, None if cleared else "the last state shows no clear"

    def keep(self, name, save, logs, why):
        kept = self.work / "failed" / name
        shutil.rmtree(kept, ignore_errors=True)
        shutil.copytree(save, kept / "save", symlinks=True)
        for log in logs:
            if Path(log).exists():
                shutil.copy(log, kept / Path(log).name)
        (kept / "why.txt").write_text(why + "\n")

    # ---- a kill right after commit k ----
    def kill_after(self, k):
        name = f"commit-{k}"
        save, kill_log, resume_log = (self.work / "runs" / name, self.work / "runs" / f"{name}.kill.log",
                                      self.work / "runs" / f"{name}.resume.log")
        shutil.rmtree(save, ignore_errors=True)
        code = self.run(["--kill-after-commit", str(k)], save, kill_log)
        problems = []
        if code != -signal.SIGKILL:
            problems.append(f"the run was not killed after commit {k} (exit {code})")
        files, other = read_folder(save)
        if files != self.states[k]:
            differing = sorted(n for n in set(files) | set(self.states[k]) if files.get(n) != self.states[k].get(n))
            problems.append(f"the folder differs from the clean run's after commit {k} in {', '.join(differing)}")
        if other:
            problems.append(f"left behind: {', '.join(other)}")
        cleared, found, why = self.resume(save, resume_log)
        if why:
            problems.append(why)
        elif found is not None and self.digests[found] != self.digests[k]:
            problems.append(f"the resume took the folder for commit {found}")
        if problems:
            self.keep(name, save, [kill_log, resume_log], "; ".join(problems))
        else:
            shutil.rmtree(save, ignore_errors=True)
        return k, problems

    # ---- a SIGKILL at a random moment ----
    def kill_at(self, index, delay):
        name = f"kill-{index}"
        save, log, resume_log = (self.work / "runs" / name, self.work / "runs" / f"{name}.kill.log",
                                 self.work / "runs" / f"{name}.resume.log")
        shutil.rmtree(save, ignore_errors=True)
        with open(log, "w") as out:
            process = subprocess.Popen(self.common + ["--save", str(save)], stdout=out, stderr=subprocess.STDOUT,
                                       env=self.env)
            try:
                process.wait(timeout=delay)
                killed = False
            except subprocess.TimeoutExpired:
                process.send_signal(signal.SIGKILL)
                process.wait()
                killed = True
        result = {"killed": killed, "delay": delay, "states": [], "journal": False, "problems": []}
        save.mkdir(parents=True, exist_ok=True)
        files, other = read_folder(save)
        result["journal"] = "kestrova.journal" in other
        result["states"] = self.states_matching(files)
        if not result["states"] and not result["journal"]:
            result["problems"].append("the folder is at none of the clean run's states")
        cleared, found, why = self.resume(save, resume_log)
        result["resumed"] = found
        if why:
            result["problems"].append(why)
        if result["journal"] and found is None:
            result["problems"].append("the folder caught inside a commit matched no state after recovery")
        result["cleared"] = cleared
        if result["problems"]:
            self.keep(name, save, [log, resume_log], "; ".join(result["problems"]))
        else:
            shutil.rmtree(save, ignore_errors=True)
            for f in (log, resume_log):
                Path(f).unlink(missing_ok=True)
        return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    root = Path(__file__).resolve().parent.parent
    parser.add_argument("--kestrova", required=True)
    parser.add_argument("--content", default=str(root / "content"))
    parser.add_argument("--packages", required=True)
    parser.add_argument("--scene", default="K01_Atelier")
    parser.add_argument("--script", default=str(root / "content" / "walkthroughs" / "K01_Atelier.walk"))
    parser.add_argument("--work", required=True, help="a folder of this sweep's own")
    parser.add_argument("--every-commit", action="store_true", help="kill right after each commit")
    parser.add_argument("--commits", help="only these commits (e.g. 1-10,12-62/3,40), with --every-commit")
    parser.add_argument("--random", type=int, default=0, help="that many SIGKILLs at random moments")
    parser.add_argument("--stretch", type=float, default=1.5,
                        help="random moments span the clean run's time times this")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    sweep = Sweep(args)
    sweep.work.mkdir(parents=True, exist_ok=True)
    (sweep.work / "runs").mkdir(exist_ok=True)
    shutil.rmtree(sweep.work / "failed", ignore_errors=True)
    sweep.record()
    commits = len(sweep.digests) - 1
    print(f"clean run: {commits} commits, {len(set(sweep.digests))} distinct save states, "
          f"{sweep.duration:.1f} s")
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        if args.every_commit:
            chosen = range(1, commits + 1)
            if args.commits:
                chosen = []
                for part in args.commits.split(","):
                    part, _, stride = part.partition("/")
                    low, _, high = part.partition("-")
                    chosen += range(int(low), int(high or low) + 1, int(stride or 1))
                chosen = [k for k in chosen if 1 <= k <= commits]
            results = list(pool.map(sweep.kill_after, chosen))
            for k, problems in results:
                if problems:
                    failed += 1
                    print(f"commit {k}: " + "; ".join(problems))
            print(f"kills after a commit: {len(results)}, folders equal to the clean run's and resumed to the "
                  f"clear: {len(results) - failed}, failures: {failed}")
        if args.random:
            rng = random.Random(args.seed)
            # Runs side by side are slower than the clean run alone: the
            # moments span a longer time, and runs that ended first are told.
            delays = [rng.uniform(0.0, sweep.duration * args.stretch) for _ in range(args.random)]
            results = list(pool.map(lambda item: sweep.kill_at(*item), enumerate(delays)))
            killed = [r for r in results if r["killed"]]
            matched = [r for r in killed if r["states"]]
            in_commit = [r for r in killed if r["journal"]]
            hit = {r["states"][0] for r in matched} | {r["resumed"] for r in in_commit if r["resumed"] is not None}
            cleared = [r for r in results if r["cleared"]]
            bad = [r for r in results if r["problems"]]
            failed += len(bad)
            print(f"random kills: {len(killed)} (and {len(results) - len(killed)} runs that ended before their "
                  f"kill), folders at a state of the clean run: {len(matched)}, caught inside a commit: "
                  f"{len(in_commit)}, distinct states hit: {len(hit)} of {len(set(sweep.digests))}, resumes that "
                  f"reached the clear: {len(cleared)} of {len(results)}, failures: {len(bad)}")
            for r in bad[:20]:
                print(f"  delay {r['delay']:.3f} s: " + "; ".join(r["problems"]))
    if failed:
        print(f"failed folders kept in {sweep.work / 'failed'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
