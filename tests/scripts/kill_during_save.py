#!/usr/bin/env python3
"""Kills the headless game with SIGKILL at random moments while it plays and saves, on floors 1-3.

After every kill: each stored file parses, no file went back to an older version than the last write
the game completed (the game tells completed writes on stderr with TW_TRACE_STORES), and the next start
reads everything without finding damage. Each worker's folder then plays on to the HUD. SIGTERM and
SIGINT must quit cleanly: exit code 0, the quit handlers ran, nothing left half-written.

usage: kill_during_save.py HOST_EXE [--kills N] [--jobs N] [--seed N]
"""
import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TRACE = re.compile(r"^\[store\] wrote (.+) ([0-9a-f]{16})$")
DAMAGE = ("is damaged", "could not be read")
QUIT_BANNER = "MainController OnApplicationQuit"


def fnv(data: bytes) -> str:
    h = 1469598103934665603
    for c in data:
        h = ((h ^ c) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return f"{h:016x}"


def stored_files(folder):
    out = []
    for root, _, files in os.walk(folder):
        for f in files:
            if ".damaged-" in f or f.endswith(".tmp") or f.endswith(".log") or f == "stderr.txt":
                continue
            out.append(os.path.join(root, f))
    return sorted(out)


def snapshot(folder):
    snap = {}
    for path in stored_files(folder):
        with open(path, "rb") as f:
            snap[path] = fnv(f.read())
    return snap


def check_parses(folder):
    """Problems with the stored files: JSON files and the records inside the settings must parse."""
    problems = []
    for path in stored_files(folder):
        with open(path, "rb") as f:
            data = f.read()
        name = os.path.basename(path)
        if name.endswith(".json"):
            try:
                doc = json.loads(data.decode("utf-8"))
            except (ValueError, UnicodeDecodeError) as e:
                problems.append(f"{path} does not parse: {e}")
                continue
            if name == "settings.json":
                for key, value in doc.items():
                    if key.endswith("Proxy"):
                        try:
                            json.loads(value)
                        except (TypeError, ValueError) as e:
                            problems.append(f"record {key} in {path} does not parse: {e}")
        elif name.endswith(".jsonl"):
            lines = data.split(b"\n")
            for line in lines[:-1]:  # a line still being appended when killed has no newline yet
                try:
                    json.loads(line.decode("utf-8"))
                except (ValueError, UnicodeDecodeError) as e:
                    problems.append(f"a line of {path} does not parse: {e}")
    return problems


def traced_writes(stderr_text):
    writes = {}
    for line in stderr_text.splitlines():
        m = TRACE.match(line)
        if m:
            writes.setdefault(m.group(1), []).append(m.group(2))
    return writes


def check_no_rollback(before, writes, after):
    """Each file must hold its last completed write, or a newer one whose report was cut by the kill."""
    problems = []
    for path, now in after.items():
        versions = ([before[path]] if path in before else []) + writes.get(path, [])
        if versions and now != versions[-1] and now in versions[:-1]:
            problems.append(f"{path} went back to an older version ({now}; the last completed write was {versions[-1]})")
    for path, versions in writes.items():
        if path not in after:
            problems.append(f"{path} was written ({versions[-1]}) but is gone")
    return problems


class Game:
    def __init__(self, exe, user, extra, fast=True):
        self.user = user
        self.log_path = os.path.join(user, "stderr.txt")
        args = [exe, "--headless", "--mute", "--user-dir", user] + (["--fast"] if fast else []) + extra
        env = dict(os.environ, TW_TRACE_STORES="1")
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=self.log, env=env)

    def finish(self, timeout):
        try:
            code = self.proc.wait(timeout=timeout)
        finally:
            if self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait()
            self.log.close()
        with open(self.log_path, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        os.remove(self.log_path)
        return code, text


def play_actions(rng):
    """Drags around the floor (the seed folders accepted the agreement, so the game goes straight on)."""
    actions = []
    frame = 60
    for _ in range(40):
        x0, y0 = rng.randint(170, 370), rng.randint(700, 1000)
        x1, y1 = rng.randint(60, 480), rng.randint(400, 1150)
        actions += ["--drag", f"{x0},{y0},{x1},{y1}@{frame}"]
        frame += rng.randint(25, 60)
    return actions


def seed_floor(exe, base, floor):
    """A folder that played a little and then stands on `floor` with a fresh floor record."""
    os.makedirs(base)
    code, text = Game(exe, base, ["--frames", "3000", "--click-ui", "FirstLaunch/PlayButton@30",
                                  "--until-ui", "CoinCell/Count"]).finish(180)
    if code != 0:
        raise RuntimeError(f"the seed run on floor {floor} ended with {code}:\n{text[-3000:]}")
    path = os.path.join(base, "settings.json")
    with open(path, encoding="utf-8") as f:
        settings = json.load(f)
    user = json.loads(settings["UserProxy"])
    user["Level"] = floor
    settings["UserProxy"] = json.dumps(user, separators=(",", ":"))
    settings.pop("BuildingProxy", None)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(settings, f, indent=2)


def worker(exe, base, work, kills, seed):
    rng = random.Random(seed)
    shutil.copytree(base, work)
    problems, killed = [], 0
    for i in range(kills):
        before = snapshot(work)
        game = Game(exe, work, ["--frames", "100000"] + play_actions(rng))
        time.sleep(rng.uniform(0.15, 2.5))
        game.proc.send_signal(signal.SIGKILL)
        _, text = game.finish(30)
        killed += 1
        after = snapshot(work)
        tag = f"{os.path.basename(work)} kill {i + 1}"
        problems += [f"{tag}: {p}" for p in check_parses(work)]
        problems += [f"{tag}: {p}" for p in check_no_rollback(before, traced_writes(text), after)]
        file_log = ""
        if os.path.exists(os.path.join(work, "current.log")):
            with open(os.path.join(work, "current.log"), encoding="utf-8", errors="replace") as f:
                file_log = f.read()
        damaged = [line for line in (text + file_log).splitlines() if any(d in line for d in DAMAGE)]
        problems += [f"{tag}: the start found damage: {line}" for line in damaged]
        if problems:
            break
    # The folder plays on after all that.
    if not problems:
        code, text = Game(exe, work, ["--frames", "3000", "--until-ui", "CoinCell/Count"]).finish(180)
        if code != 0:
            problems.append(f"{os.path.basename(work)}: the start after the kills ended with {code}:\n{text[-3000:]}")
        problems += [f"{os.path.basename(work)}: {line}" for line in text.splitlines() if any(d in line for d in DAMAGE)]
    return killed, problems


def quit_by_signal(exe, base, work, sig, seed):
    """Real-time play interrupted by `sig`: a normal quit that flushes what is pending."""
    rng = random.Random(seed)
    shutil.copytree(base, work)
    before = snapshot(work)
    game = Game(exe, work, ["--frames", "100000"] + play_actions(rng), fast=False)
    # Into play first (the first record written), so that the quit has something to flush.
    deadline = time.time() + 120
    while time.time() < deadline and game.proc.poll() is None:
        with open(game.log_path, "rb") as f:
            if b"[store] wrote" in f.read():
                break
        time.sleep(0.1)
    time.sleep(rng.uniform(0.5, 2.0))
    told_at = os.path.getsize(game.log_path)
    game.proc.send_signal(sig)
    code, text = game.finish(30)
    with open(os.path.join(work, "current.log"), encoding="utf-8", errors="replace") as f:
        file_log = f.read()  # the console goes quiet after the launch; the game's own log has it all
    problems = []
    name = signal.Signals(sig).name
    if code != 0:
        problems.append(f"{name}: the game ended with {code} instead of quitting")
    if QUIT_BANNER not in file_log:
        problems.append(f"{name}: the quit handlers did not run")
    problems += [f"{name}: {p}" for p in check_parses(work)]
    after = snapshot(work)
    writes = traced_writes(text)
    for path, versions in writes.items():
        if after.get(path) != versions[-1]:
            problems.append(f"{name}: {path} does not hold the last write after a clean quit")
    leftovers = [f for f in os.listdir(work) if f.endswith(".tmp")]
    if leftovers:
        problems.append(f"{name}: temp files left after a clean quit: {leftovers}")
    flushed = "[store] wrote" in text.encode("utf-8", "replace")[told_at:].decode("utf-8", "replace")
    del before
    return flushed, problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("--kills", type=int, default=210, help="SIGKILLs in all, spread over floors 1-3")
    ap.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 2))
    ap.add_argument("--seed", type=int, default=int(time.time()))
    a = ap.parse_args()
    print(f"kill-during-save: seed {a.seed}, {a.kills} kills, {a.jobs} at a time", flush=True)
    top = tempfile.mkdtemp(prefix="tw-kill-")
    started = time.time()
    try:
        bases = {}
        for floor in (1, 2, 3):
            bases[floor] = os.path.join(top, f"seed-floor{floor}")
            seed_floor(a.exe, bases[floor], floor)
        per_worker = max(1, a.kills // a.jobs)
        problems, killed = [], 0
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            futures = []
            for j in range(a.jobs):
                floor = 1 + j % 3
                n = per_worker + (1 if j < a.kills - per_worker * a.jobs else 0)
                futures.append(pool.submit(worker, a.exe, bases[floor], os.path.join(top, f"floor{floor}-w{j}"), n,
                                           a.seed * 1000 + j))
            quits = [pool.submit(quit_by_signal, a.exe, bases[1 + k % 3], os.path.join(top, f"quit{k}"),
                                 (signal.SIGTERM, signal.SIGINT)[k % 2], a.seed * 1000 + 500 + k) for k in range(4)]
            for f in futures:
                n, p = f.result()
                killed += n
                problems += p
            flushed = 0
            for f in quits:
                did, p = f.result()
                flushed += did
                problems += p
        if flushed == 0:
            problems.append("no quit by signal wrote anything after the quit began: pending saves were not flushed")
        print(f"kill-during-save: {killed} kills, {flushed}/4 signal quits flushed on quitting, "
              f"{time.time() - started:.0f} s", flush=True)
        if killed < a.kills and not problems:
            problems.append(f"only {killed} kills of {a.kills}")
        for p in problems:
            print("FAIL:", p)
        return 1 if problems else 0
    finally:
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
