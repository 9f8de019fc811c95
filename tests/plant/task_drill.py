#!/usr/bin/python3
"""The drill of killed tasks: a random task of the sample plant is killed every 5 s, while pointview follows the
plant's points every 100 ms. Each task must come back by itself, and no point may be shown as good while the task that
keeps it is down; at the end every task runs and every point is good. It reports every kill and every finding with its
time, and the exit code says whether any finding was a failure."""
import calendar
import os
import re
import signal
import statistics
import subprocess
import sys
import threading
import time

from drill import start_long_run, unmount_volume
from plant_test import TASKS, wait_until

NODE_TASKS = TASKS + ["traymonitor"]
POINTS = ["INFLOW", "LEVEL", "PUMP", "SETPOINT", "OUTFLOW", "LEVEL_ECHO"]
# What each task keeps of them: the signal that it makes, what the program computes, the echo that is read back.
KEPT = {"signalgen": ["INFLOW"], "plcvm": ["LEVEL", "PUMP"], "modbusio": ["LEVEL_ECHO"]}
# Where the echo's value comes from: LEVEL, which the program computes and the node's Modbus server serves from the
# queue manager's queue. Those going down are seen only after a read of the echo fails.
SOURCES = {"LEVEL_ECHO": ["plcvm", "modbusgate", "queuebroker"]}
# Values that move in every cycle. A restarted generator or program may show again a value that it had before, so a
# stale one is told by its own time, which the POINTS queue carries: one from before the death is stale.
CHANGING = {"INFLOW", "LEVEL", "LEVEL_ECHO"}
NOT_GOOD = 0xF0F0 | 0x20000  # the input faults, and invalid
KILL_PERIOD = 5.0
SAMPLE_MS = 100
KEPT_GRACE = 0.5  # s after a death: a cycle of 200 ms for the administrator to see it, and a sample
SOURCE_GRACE = 3.0  # s: the echo's read times out after 1 s, is tried once more, and comes every 250 ms
RESTART_LIMIT = 2.0  # s from a death to the task running again
SETTLE = 90  # s at the end for every task to run and every point to be good
LINE = re.compile(r"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d{3})\s+(?:\[\s*(\d+)\]\s+(\S+)\s+(0x[0-9A-Fa-f]+)|C (\d+))")


def utc_seconds(text):
    day, clock = text.split()
    seconds = calendar.timegm(time.strptime(day + " " + clock[:8], "%d/%m/%Y %H:%M:%S"))
    return seconds + int(clock[9:]) / 1000


def clock_text(seconds):
    return time.strftime("%H:%M:%S", time.gmtime(seconds)) + f".{int(seconds * 1000) % 1000:03d}"


def started_at(pid):
    """When a process began, in seconds of the epoch to a clock tick, as the kernel has it; None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            ticks = int(stat.read().rsplit(")", 1)[1].split()[19])
        with open("/proc/uptime") as uptime:
            up = float(uptime.read().split()[0])
    except (OSError, ValueError, IndexError):
        return None
    return time.time() - up + ticks / os.sysconf("SC_CLK_TCK")


class Processes:
    """The node's task processes, looked at every 50 ms: when each pid began and was last seen. A look takes a while,
    so a process is taken to be back from its start, not from when it was first seen."""

    def __init__(self, plant):
        self.plant = plant
        self.seen = {}  # pid: [name, first, last]
        self.lock = threading.Lock()
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stop.is_set():
            now = time.time()
            found = {pid: name for name in NODE_TASKS for pid in self.plant.processes(name)}
            with self.lock:
                for pid, name in found.items():
                    if pid not in self.seen:
                        self.seen[pid] = [name, started_at(pid) or now, now]
                    self.seen[pid][2] = now
            self.stop.wait(0.05)

    def running(self):
        latest = time.time() - 0.2
        with self.lock:
            return [(name, pid) for pid, (name, _, last) in self.seen.items() if last >= latest]

    def back(self, name, killed, after):
        """When a process of the task other than the killed one, seen after a time, began; or None."""
        with self.lock:
            return min((first for pid, (task, first, last) in self.seen.items()
                        if task == name and pid != killed and last >= after), default=None)


class Shown:
    """What pointview shows of the points, changes only, as it prints them every 100 ms. With `queued`, what the
    POINTS queue carries instead, which is what the servers serve, each item at its own time."""

    def __init__(self, plant, numbers, queued=False):
        self.names = {number: name for name, number in numbers.items()}
        self.changes = {name: [] for name in numbers}  # name: [(time, value, status, when it came)]
        self.cycles = []  # (time, cycle number), at every sample
        mode = ["-l"] if queued else []
        self.viewer = subprocess.Popen(["pointview", "-A", plant.admin(), *mode, "-V", str(SAMPLE_MS), "-U", "-N"] +
                                       list(numbers), env=plant.env, stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL)
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        pending = b""
        while chunk := self.viewer.stdout.read1(65536):
            came = time.time()
            *lines, pending = re.split(rb"[\r\n]", pending + chunk)
            for line in lines:
                match = LINE.search(line.decode("cp1251", "replace"))
                if not match:
                    continue
                at = utc_seconds(match.group(1))
                if match.group(5):
                    self.cycles.append((at, int(match.group(5))))
                elif int(match.group(2)) in self.names:
                    status = int(match.group(4), 16)
                    self.changes[self.names[int(match.group(2))]].append((at, match.group(3), status, came))

    def close(self):
        self.viewer.terminate()
        self.viewer.wait(timeout=30)
        self.thread.join(timeout=30)

    def state_at(self, name, moment):
        before = [change for change in self.changes[name] if change[0] <= moment]
        return before[-1] if before else None

    def good_between(self, name, start, end):
        """The first moment within the span at which the point was shown good, and its value then; or None."""
        if start > end:
            return None
        state = self.state_at(name, start)
        if state and not state[2] & NOT_GOOD:
            return start, state[1]
        for at, value, status, _ in self.changes[name]:
            if start < at <= end and not status & NOT_GOOD:
                return at, value
        return None

    def first_not_good(self, name, after):
        state = self.state_at(name, after)
        if state and state[2] & NOT_GOOD:
            return after
        return next((at for at, _, status, _ in self.changes[name] if at > after and status & NOT_GOOD), None)

    def stale_good(self, name, killed, start, end):
        """Of the queue: when, within the span, an item came good with its own time from before the death; or None."""
        return next((came for own, _, status, came in self.changes[name]
                     if start < came <= end and own <= killed and not status & NOT_GOOD), None)

    def gaps(self, longest):
        """Spans longer than `longest` seconds without a sample."""
        times = [at for at, _ in self.cycles]
        return [(before, after) for before, after in zip(times, times[1:]) if after - before > longest]

    def stalls(self, longest):
        """Spans in which the cycle number did not move for longer than `longest` seconds."""
        found = []
        moved = None
        for at, number in self.cycles:
            if moved is None or number != moved[1]:
                if moved and at - moved[0] > longest:
                    found.append((moved[0], at))
                moved = (at, number)
        return found


def point_numbers(plant):
    numbers = {}
    for name in POINTS:
        shown = plant.run("pointview", "-A", plant.admin(), "-V", "0", name).stdout
        numbers[name] = int(re.search(r"\[\s*(\d+)\]", shown).group(1))
    return numbers


def check_kill(kill, processes, shown, queued, end, findings):
    """What one kill did: when the task came back, and how its points were shown meanwhile."""
    at, name, pid = kill
    back = processes.back(name, pid, at)
    told = [f"{clock_text(at)} {name} (pid {pid}):"]
    if back is None:
        told.append("not running again")
        findings.append(("FAIL", f"{name} killed at {clock_text(at)} was not running again by the end"))
        down_until = end
    else:
        told.append(f"running again after {back - at:.2f} s")
        if back - at > RESTART_LIMIT:
            findings.append(("SLOW", f"{name} killed at {clock_text(at)} ran again only after {back - at:.2f} s"))
        down_until = back
    for point in KEPT.get(name, []):
        marked = shown.first_not_good(point, at)
        told.append(f"{point} not good after {marked - at:.2f} s" if marked else f"{point} never not good")
        good = shown.good_between(point, at + KEPT_GRACE, down_until)
        if good:
            findings.append(("FAIL", f"{point} shown good ({good[1]}) at {clock_text(good[0])}, {good[0] - at:.2f} s "
                                     f"after {name} was killed at {clock_text(at)}, before it ran again"))
        if point in CHANGING and back is not None:
            stale = queued.stale_good(point, at, max(back, at + KEPT_GRACE), back + 5)
            if stale:
                findings.append(("FAIL", f"{point} served good at {clock_text(stale)} with a value from before "
                                         f"{name} was killed at {clock_text(at)}, after it ran again"))
    for point, sources in SOURCES.items():
        marked = shown.first_not_good(point, at)
        if name in sources and (marked is None or marked > down_until + SOURCE_GRACE):
            findings.append(("SOURCE", f"{point} stayed good from {clock_text(at)}, when {name}, which it comes "
                                       f"from, was killed, until {SOURCE_GRACE:g} s after it ran again"))
    return " ".join(told), back


def end_state(drill, processes, killed):
    """Every task runs and every point is good, within the settling time; or what is not."""
    plant = drill.plant

    def missing():
        running = {name for name, pid in processes.running() if pid not in killed}
        return [name for name in NODE_TASKS if name not in running]

    def bad_points():
        shown = plant.run("pointview", "-A", plant.admin(), "-V", "0", "-N", *POINTS).stdout
        statuses = [int(status, 16) for status in re.findall(r"\]\s+\S+\s+(0x[0-9A-Fa-f]+)", shown)]
        if len(statuses) != len(POINTS):
            return ["pointview: " + shown.strip()]
        return [f"{name} 0x{status:08X}" for name, status in zip(POINTS, statuses) if status & NOT_GOOD]
    try:
        wait_until(lambda: not missing() and not bad_points(), "every task to run and every point to be good", SETTLE)
        return []
    except AssertionError:
        return [("FAIL", "at the end, not running: " + ", ".join(missing() or ["-"]) + "; not good: " +
                 ", ".join(bad_points() or ["-"]))]


def main():
    minutes, seed, noise, drill, folder = start_long_run(
        10, lambda minutes, seed: f"drill: killed tasks, {minutes:g} minutes, one every {KILL_PERIOD:g} s, seed {seed}")
    findings = []
    kills = []
    processes = shown = queued = None
    try:
        processes = Processes(drill.plant)
        wait_until(lambda: {name for name, _ in processes.running()} >= set(NODE_TASKS), "every task to run")
        numbers = point_numbers(drill.plant)
        shown = Shown(drill.plant, numbers)
        queued = Shown(drill.plant, {name: numbers[name] for name in CHANGING}, queued=True)
        end = time.monotonic() + minutes * 60
        due = time.monotonic() + KILL_PERIOD
        while due < end:
            time.sleep(max(0.0, due - time.monotonic()))
            due += KILL_PERIOD
            running = sorted(processes.running())
            if not running:
                continue
            name, pid = noise.choice(running)
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                continue
            kills.append((time.time(), name, pid))
        time.sleep(max(0.0, due - time.monotonic()))  # the last kill has its period too
        findings += end_state(drill, processes, {pid for _, _, pid in kills})
        ended = time.time()
        if shown.viewer.poll() is not None:
            findings.append(("FAIL", f"pointview ended with {shown.viewer.returncode} before the drill did"))
        if queued.viewer.poll() is not None:
            findings.append(("FAIL", f"pointview -l ended with {queued.viewer.returncode} before the drill did"))
        shown.close()
        queued.close()
        restarts = {}
        for kill in kills:
            told, back = check_kill(kill, processes, shown, queued, ended, findings)
            print("drill: killed " + told, flush=True)
            if back is not None:
                restarts.setdefault(kill[1], []).append(back - kill[0])
        for start, stop in shown.gaps(longest=1.0):
            findings.append(("SAMPLES", f"pointview showed nothing from {clock_text(start)} to {clock_text(stop)}"))
        for start, stop in shown.stalls(longest=2.0):
            findings.append(("STALL", f"the cycle stood still from {clock_text(start)} to {clock_text(stop)}"))
        for name, spans in sorted(restarts.items()):
            print(f"drill: {name}: {len(spans)} restarts, {min(spans):.2f} s to {max(spans):.2f} s, median "
                  f"{statistics.median(spans):.2f} s", flush=True)
        journal = drill.log()
        for line in journal.splitlines():
            if "FAILED" in line or "is HUNG" in line:
                findings.append(("JOURNAL", line.strip()))
    except BaseException as error:  # a stop asked for from outside too ends with the report
        findings.append(("FAIL", f"the drill itself: {error!r}"))
    finally:
        for viewer in [shown, queued]:
            if viewer:
                viewer.viewer.kill()
        if processes:
            processes.stop.set()
        drill.plant.demo("stop")
        unmount_volume(drill)
    failures = [text for kind, text in findings if kind == "FAIL"]
    for kind, text in findings:
        print(f"drill: {kind} {text}")
    print(f"drill: {len(kills)} tasks killed, {len(failures)} failures (seed {seed})")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
