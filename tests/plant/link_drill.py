#!/usr/bin/python3
"""The drill of the node link: the linked plant of examples/linked-plant, each node on a host of its own, under random
faults of the link between them (nftables drops both ways and one way, the plant's link down, a delay by vde2's
wirefilter, and links that deliver late: 50 % and 70 % lost each way and a delay that grows to 20 s, by wirefilter too;
in a long run also a loss of 30 % each way and the plant's link flapping), kills of either node's administrator, a stop
and start of the control room while the plant's alarm is active, and holds of the plant's administrator (SIGSTOP, then
SIGCONT), with commands given from the control room during each.
The control room's ports are followed throughout (pointview, IEC 104 with a strict master of our own, Modbus TCP)
against what the plant itself shows.

It fails on a value shown good on any port more than the keep-alive after its owner stopped sending it, or while the
plant's administrator is held for longer than its cycle can stand still on a healthy node, or one that its owner never
had (what the plant's pointview printed completed from history, once every program has stopped), a
command neither carried out nor reported failed where it was given, a command carried out after it was reported
failed or more often than it was given, an event state that differs from its owner's (what the plant's eventview
printed, completed from history likewise) more than 5 s after the link is up, the alarm shown on the control room
without NET while the plant's state cannot reach it, and a duplicate or missing history record. The report gives, for every fault, the time to the mark on each port and to good values after the heal, and the
commands given, carried out, reported failed and undetermined (told "Not confirmed": the owner may have carried them
out), of the undetermined ones how many the control room found out once the link was back, and whether rightly, and
for every kind of fault and port the values shown good older than the keep-alive and the oldest good one."""
import bisect
import collections
import logging
import os
import random
import re
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

from pymodbus.client import ModbusTcpClient
from pymodbus.exceptions import ModbusException
from pymodbus.pdu import ExceptionResponse

from iec_master import ANSWER_TIME, Master
from drill import Drill
from linked_plant import LinkedPlant
from plant_test import PATIENCE, wait_until
from task_drill import LINE, NOT_GOOD, clock_text, utc_seconds

KEEP_ALIVE = 10.0  # s: the example's KeepAliveTimeout, after which a silent break is seen
SHOWN_GRACE = 3.0  # s beyond it: the keep-alive looked at once a second, the node's cycle, a sample of each port
# s that the plant's cycle may stand still on a healthy node: its hang time (the watchdog's 5 s and a cycle of 200 ms),
# two cycles and 2 s; a hold of its administrator for longer is seen by its link, which then vouches for no value
HELD_BOUND = 7.6
# The faults that stop the link's packets, or may: a lossy link may cost a connection, and a flapping one costs some
CUTS = {"drop both ways", "drop inbound", "drop outbound", "link down", "lose 30% both ways", "flap the link",
        "break in a command's window"}
# s after a command that the link breaks in that fault: before the owner's answer is back, whose turn takes up to a cycle
WINDOW = (0.0, 0.2)
EVENT_GRACE = 5.0  # s after the event link is up for the states to agree
COMMAND_GRACE = 5.0  # s after a command was told done for its owner to show it
COMMAND_FIGURES = ["given", "carried out", "reported failed", "undetermined", "found carried out",
                   "found not carried out", "still unknown"]
RECOVERY = 90.0  # s after a heal for every port to show live values: reconnects are 10 s apart, and a slow machine
QUIET = (3.0, 8.0)  # s between faults
# How long a fault lasts, in s: in a long run, and in a short one, which has each kind once.
BREAK = [(2, 25), (2, 14)]
DELAY = [(20, 40), (15, 20)]
HOLD = [(HELD_BOUND + 2, HELD_BOUND + 10), (HELD_BOUND + 2, HELD_BOUND + 5)]
RESTART = [(5, 20), (5, 10)]  # s that the control room runs again before the alarm is let go
WINDOW_BREAK = [(8, 20), (8, 12)]  # past the second after the command's deadline, when its sender gives up waiting
FLAPS = (60, 120)  # of a long run only, with the link down and up again every FLAP s
FLAP = (3.0, 7.0)
LOSS = 30  # % of the packets each way, dropped at random
# Links that deliver, but late: TCP keeps their connections alive, so only the age of what comes tells. Losses each way
# by wirefilter, and its delay grown in steps of GROWTH ms every GROWTH_EVERY s up to GROWN ms, then held.
LATE_LOSSES = (50, 70)
GROWTH, GROWTH_EVERY, GROWN, GROWN_HELD = 1000, 2.0, 20000, 5.0
# and they hold up the event link as much as the points
CUTS |= {f"lose {percent}% both ways on the wire" for percent in LATE_LOSSES} | {f"delay growing to {GROWN / 1000:g} s"}
SHORT = 5  # minutes
SKIPPED = 77  # the exit code of a run that cannot be made here, which ctest counts as skipped
STEP = 0.25  # s between the moments at which what each port shows is judged
IEC_PORT, MODBUS_PORT = 12404, 15020
IEC_LEVEL, IEC_SETPOINT_COMMAND = 1001, 2001
POINTS = ["LEVEL", "SETPOINT", "OUTFLOW"]
START_VALUES = {"SETPOINT": 50.0, "OUTFLOW": 12}  # of the example's project
HISTORY_FILE = re.compile(r"[0-9]{8}(\.|_)(pnt|evt)")  # a data file of history, or what the loader renamed it
EPOCH_DAYS = 25569  # the days of a node's time at the start of 1970
HISTORY_GAP = 3.0  # s without a record of the point that changes in every cycle
LOADED = 180  # s for the archive loader to take the last files
RESTARTED = 30  # s from a restart of the plant's administrator to its first values
# s that the plant's own pointview, behind under load, may print a value after the value's own time, which history
# keeps: within it the two are one showing of the value
HISTORY_LAG = 30.0
# s before a print in which history may already hold the next value: a value's own time, which history keeps, may lie
# a little before the moment that the viewer can first read it
SHOWN_SLACK = 2.0
NUMBER = re.compile(r"-?[0-9]+(\.[0-9]*)?([eE][+-]?[0-9]+)?")
EVENT = "LEVEL_ALARM"
# eventview's line of a state: the time, the event, the state word and NET while it is not vouched for as live
EVENT_LINE = re.compile(r"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d{3})\s+\[\s*(\d+)\]\s+(0x[0-9A-Fa-f]+) (NET )?")
ACTIVE = 0x2  # the event state's bit
# The faults after which the plant's event state cannot reach the control room, and from when into each: a silent cut is
# seen by the keep-alive, a kill at once, a hold once the plant's cycle has stood longer than a healthy one can.
NOT_LIVE = {"drop both ways": KEEP_ALIVE, "drop inbound": KEEP_ALIVE, "drop outbound": KEEP_ALIVE,
            "link down": KEEP_ALIVE, "kill the plant's administrator": 0.0, "hold the plant's administrator": HELD_BOUND}
# The faults that start the control room's runtime anew, whose records of the plant's event are not live until the
# event link is up again: until then they show the plant's state, or are marked.
ROOM_RESTARTS = {"kill the control room's administrator", "restart the control room with the alarm active"}
ALARMING_SETPOINT = 90.0  # of the plant's level, which then stays above its H limit of 85
ALARM_RISE = 120.0  # s for the level to get there
LAG = 2.0  # s that the control room may show an earlier state of the plant's, while live
RESTART_LINE = re.compile(r"^(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d{3}) runtimeadmin\s+\d+ Task runtimeadmin started")
JOURNAL_LINE = re.compile(r"^(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d{3}) (\S+)\s+\d+ Node \"([^\"]+)\" is (online|offline)")
# A server's word for a command that its owner was told to carry out but whose answer did not come: it may have been
# carried out. The IEC master then gets no confirmation, the Modbus master exception 5.
UNANSWERED_LINE = re.compile(r"^(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d{3}) \S+\s+\d+ Command for point (\d+) may or "
                             r"may not have been carried out\. Not confirmed:")
# What the control room's control manager finds out of such a command once the link is back.
FOUND_LINE = re.compile(r"^(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d{3}) controlmgr\s+\d+ Outcome of SET VALUE (\S+) for "
                        r"point (\d+) (found: carried out|found: not carried out|not found)")
UNANSWERED_TEXT = "Not confirmed:"  # what the console tools print for it
# The plant's control manager journals each value that it takes to carry out, once it has been told to go ahead, as a
# line of its own; a command that it refuses is journaled with the reason after the same words.
POSTED_VALUE = re.compile(r"control command SET VALUE, point (\d+), value (\S+), type [A-Z]+\r?$", re.MULTILINE)


class Viewer:
    """A console viewer of a node followed every 100 ms, started again whenever it ends (its administrator gone).
    Records (time, key, value, status) of every change, and (time, None, None, None) while it cannot run."""

    def __init__(self, node, program, names, pattern):
        self.node, self.program, self.names, self.pattern = node, program, names, pattern
        self.series = {}  # key: [(time, value, status)]; value None while the node is not there
        self.lock = threading.Lock()
        self.stop = threading.Event()
        self.process = None
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def gone(self):
        with self.lock:
            for series in self.series.values():
                if series and series[-1][1] is not None:
                    series.append((time.time(), None, None))

    def run(self):
        while not self.stop.is_set():
            try:
                admin = self.node.admin()
            except (ValueError, OSError, subprocess.SubprocessError):
                self.stop.wait(0.2)
                continue
            self.process = subprocess.Popen([self.program, "-A", admin, "-V", "100", "-U", "-N"] + self.names,
                                            env=self.node.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            self.read(self.process)
            self.process.wait()
            self.gone()
            self.stop.wait(0.2)

    def read(self, process):
        pending = b""
        while chunk := process.stdout.read1(65536):
            *lines, pending = re.split(rb"[\r\n]", pending + chunk)
            for line in lines:
                match = self.pattern.search(line.decode("cp1251", "replace"))
                if match:
                    self.take(match)

    def take(self, match):
        raise NotImplementedError

    def add(self, key, at, value, status):
        with self.lock:
            series = self.series.setdefault(key, [])
            series.append((at, value, status))

    def close(self):
        self.stop.set()
        if self.process:
            self.process.kill()
        self.thread.join(timeout=30)

    def copy(self, key):
        with self.lock:
            return list(self.series.get(key, []))


class PointViewer(Viewer):
    def __init__(self, node):
        numbers = point_numbers(node)
        self.keys = {number: name for name, number in numbers.items()}
        super().__init__(node, "pointview", POINTS, LINE)

    def take(self, match):
        if match.group(2) and int(match.group(2)) in self.keys:
            value = match.group(3).replace("TRUE", "1").replace("FALSE", "0")
            self.add(self.keys[int(match.group(2))], utc_seconds(match.group(1)), float(value),
                     int(match.group(4), 16))


class EventViewer(Viewer):
    def __init__(self, node):
        super().__init__(node, "eventview", [EVENT], EVENT_LINE)

    def take(self, match):
        self.add(EVENT, utc_seconds(match.group(1)), int(match.group(3), 16), 1 if match.group(4) else 0)


def project_ids(node, plant):
    """{point: POINT_ID} of the drill's points and the plant's NODE_ID, as history names them."""
    shown = node.run("pointview", "-A", node.admin(), *POINTS).stdout
    points = {name: int(number) for number, name in re.findall(r"Point ID:\s+(\d+)\s+IDNO:\s+\d+\s+Name:\s+(\S+)",
                                                               shown)}
    node_id = this = None
    for line in node.run("nodeview", "-A", node.admin()).stdout.splitlines():
        word, _, text = line.partition(":")
        if word == "Node ID":
            this = int(text)
        elif word == "Name" and text.strip() == plant:
            node_id = this
    assert node_id is not None and set(points) == set(POINTS), "the IDs of the plant and its points: " + shown
    return points, node_id


def event_id(node):
    """The EVENT_ID of the drill's event, as history names it."""
    shown = node.run("eventview", "-A", node.admin(), EVENT).stdout
    found = re.search(r"Event ID:\s+(\d+)\s+IDNO:\s+\d+\s+Name:\s+" + EVENT + r"\s", shown)
    assert found, "the ID of " + EVENT + ": " + shown
    return int(found.group(1))


def point_numbers(node):
    def found():
        shown = node.run("pointview", "-A", node.admin(), "-V", "0", *POINTS).stdout
        numbers = dict(zip(POINTS, map(int, re.findall(r"\[\s*(\d+)\]", shown))))
        return numbers if len(numbers) == len(POINTS) else None
    return wait_until(found, "the point numbers on " + node.name)


class ModbusWatch:
    """LEVEL read from the control room's Modbus server every 200 ms: (time, value or None, good); an exception or no
    answer is not good, and shows no value."""

    def __init__(self, host):
        self.client = ModbusTcpClient(host, port=MODBUS_PORT, timeout=2, retries=0)
        # Writes have a client of their own, which waits as long as the owner may take to confirm.
        self.writer = ModbusTcpClient(host, port=MODBUS_PORT, timeout=ANSWER_TIME, retries=0)
        self.lock = threading.Lock()
        self.samples = []
        self.exceptions = {}
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stop.is_set():
            try:
                with self.lock:
                    answer = self.client.read_input_registers(0, 2, slave=1)
                # Timed at the answer: on a loaded machine it may come a second or more after the request, with a
                # value that the plant made meanwhile.
                at = time.time()
                if answer.isError():
                    code = getattr(answer, "exception_code", None)
                    self.exceptions[code] = self.exceptions.get(code, 0) + 1
                    self.samples.append((at, None, False))
                else:
                    raw = b"".join(word.to_bytes(2, "little") for word in answer.registers)
                    self.samples.append((at, struct.unpack("<f", raw)[0], True))
            except (ModbusException, OSError, AttributeError):
                self.samples.append((time.time(), None, False))
                with self.lock:
                    self.client.close()
            self.stop.wait(0.2)

    def write(self, register, value):
        """("done" or "failed", when, what the server said), or ("no answer", when, why). A server that cannot be
        reached has told its master as much."""
        self.writer.close()  # a connection of its own for each, as a master that commands now and then
        try:
            if not self.writer.connect():
                return "failed", time.time(), "no connection"
            answer = self.writer.write_register(register, value, slave=1)
        except (ModbusException, OSError) as error:
            return "no answer", time.time(), str(error)
        finally:
            self.writer.close()
        if isinstance(answer, ExceptionResponse):
            return "failed", time.time(), f"exception {answer.exception_code}"
        if answer.isError():
            return "no answer", time.time(), str(answer)
        return "done", time.time(), "written"

    def close(self):
        self.stop.set()
        self.thread.join(timeout=30)
        self.client.close()
        self.writer.close()


class Owner:
    """What the plant itself had of a point: the spans during which each value stood, found by value, for the age
    of what another port shows. A value that stood twice is judged by its latest showing before the moment, so the
    series must hold every value the plant sent: its pointview's, completed from history (`completed`)."""
    PLACES = 3  # a value is looked up by itself rounded, and beside that: a 32-bit float differs in the last places

    def __init__(self, series):
        self.spans = {}  # rounded value: [(from, to or None, value)] in time order
        self.starts = []  # (from, value), in time order
        for (at, value, _), (end, _, _) in zip(series, series[1:] + [(None, None, None)]):
            if value is not None:
                self.spans.setdefault(round(value, self.PLACES), []).append((at, end, value))
                self.starts.append((at, value))

    def candidates(self, value):
        step = 10 ** -self.PLACES
        for key in {round(value, self.PLACES), round(value - step, self.PLACES), round(value + step, self.PLACES)}:
            yield from self.spans.get(key, [])

    def age(self, value, moment, close):
        """How long before the moment the owner stopped showing the value, 0 while it shows it; None if it never did.
        The owner's own sample may come a little after another port's."""
        best = None
        for start, end, shown in self.candidates(value):
            if start <= moment + 1.0 and close(shown, value) and (best is None or start > best[0]):
                best = (start, end)
        if best is None:
            return None
        return 0.0 if best[1] is None or best[1] >= moment else moment - best[1]

    def first(self, value, after, close, before=None):
        """When the owner first showed the value after a moment, and before another if given, or None."""
        return min((start for start, _, shown in self.candidates(value)
                    if after <= start and (before is None or start < before) and close(shown, value)), default=None)


def exact(a, b):
    """The same to the 15 digits that pointview prints; history keeps 16."""
    return abs(a - b) <= 1e-13 * max(1.0, abs(a), abs(b))


def as_float32(a, b):
    return abs(a - b) <= 1e-5 * max(1.0, abs(a))


def showings(series, archived):
    """Which good records of history the plant's series as its viewer printed it, (time, value or None, status), shows:
    (the printed values that are none of them, the indices of the records that are printed). The viewer, behind under
    load, may miss a value, and prints the others a little after their time: a printed value is the same showing as a
    record of it that history holds at most HISTORY_LAG before, since the plant last went, while the plant still had
    it, no other record of history having come more than SHOWN_SLACK before the print. A value that came back is a
    showing of its own, which history may lack: the control room, whose history it is, may have lost it."""
    times = [at for at, _, _ in archived]
    printed, kept, gone = set(), [], None
    for at, value, status in series:
        if value is None:
            gone = at
        else:
            since = at - HISTORY_LAG if gone is None else max(at - HISTORY_LAG, gone)
            first = max(bisect.bisect_left(times, since), bisect.bisect_right(times, at - SHOWN_SLACK) - 1)
            twins = {index for index in range(first, bisect.bisect_right(times, at))
                     if exact(archived[index][1], value)}
            if twins:
                printed |= twins
                continue
        kept.append((at, value, status))
    return kept, printed


def good_records(archived):
    """A record that is not good, such as the archiving node's own mark of a peer it has lost, tells nothing that the
    plant had."""
    return sorted((record for record in archived if not record[2] & NOT_GOOD), key=lambda record: record[0])


def completed(series, archived):
    """The plant's series of a point as its viewer printed it, completed with what history holds of it from the
    plant, each value at its own time: a value printed and held by history is kept once, at history's time."""
    archived = good_records(archived)
    kept, _ = showings(series, archived)
    return sorted(kept + archived, key=lambda record: record[0])


def missed(series, archived):
    """How many good records of history the series has no showing of."""
    archived = good_records(archived)
    return len(archived) - len(showings(series, archived)[1])


def ended_at_kills(series, down):
    """The series with the end that its viewer printed after each kill, (from, to) of `down`, moved back to the kill:
    the viewer ends a little after the plant stops sending. Not before a value of the series after the kill, which
    the plant's tasks sent on their way out."""
    series = list(series)
    for kill, up in down:
        for index, (at, value, _) in enumerate(series):
            if value is None and kill <= at <= up:
                after = [sent for sent, shown, _ in series[:index] if shown is not None and sent >= kill]
                series[index] = (max(after, default=kill), None, None)
                break
    return series


class Port:
    """What one port of the control room shows of LEVEL, as (time, value or None, good), judged by its state at
    every step."""

    def __init__(self, name, samples, close):
        self.name, self.samples, self.close = name, sorted(samples, key=lambda s: s[0]), close

    def state(self, moment):
        at = next_index(self.samples, moment)
        return self.samples[at - 1] if at else None

    def first(self, after, condition, until):
        state = self.state(after)
        if state and condition(state, after):
            return after
        return next((sample[0] for sample in self.samples if after < sample[0] <= until and condition(sample, sample[0])),
                    None)


def next_index(samples, moment):
    low, high = 0, len(samples)
    while low < high:
        middle = (low + high) // 2
        if samples[middle][0] <= moment:
            low = middle + 1
        else:
            high = middle
    return low


class LinkDrill:
    def __init__(self, plant, noise):
        self.plant, self.noise = plant, noise
        self.owner, self.room = plant.owner, plant.server_node
        self.faults = []  # dicts: kind, start, heal, and what each port did
        self.commands = []  # dicts: path, point, value, given, answered, outcome, text
        self.findings = []
        self.counter = 0
        self.pointing = {point: threading.Lock() for point in START_VALUES}
        self.threads = []
        self.down = []  # (from, to): the plant's runtime was not there, from the moment the drill killed it
        self.held = []  # (from, to): the plant's administrator held, from its SIGSTOP to its SIGCONT
        self.command_figures = {}  # path: {figure: count}
        self.summary = []  # lines of figures for the end of the report
        self.archived = {}  # point: what history holds of it from the plant, once the run is over
        self.archived_events = None  # what history holds of the event's states from the plant, likewise

    def owner_of(self, point):
        """What the plant had of a point: its pointview's series, completed from history once that has been read, and
        ended at each kill of the plant's administrator."""
        series = self.owner_points.copy(point)
        if point in self.archived:
            series = completed(series, self.archived[point])
        return Owner(ended_at_kills(series, self.down))

    def watch(self):
        self.point_numbers = point_numbers(self.room)
        self.point_ids, self.plant_id = project_ids(self.room, self.owner.name)
        self.event_id = event_id(self.room)
        self.owner_points = PointViewer(self.owner)
        self.room_points = PointViewer(self.room)
        self.owner_events = EventViewer(self.owner)
        self.room_events = EventViewer(self.room)
        self.iec = Master(self.room.host.address, IEC_PORT)
        self.modbus = ModbusWatch(self.room.host.address)

    def unwatch(self):
        for watcher in [self.owner_points, self.room_points, self.owner_events, self.room_events, self.iec,
                        self.modbus]:
            watcher.close()

    # Commands, each from the control room, on a thread of its own so that the fault's timing holds.
    def next_value(self, point):
        """A value that the point has not had for many commands, exact in 32 bits; never its start value, which a
        restart brings. A long run gives a value again: each command is judged until the next of the same value."""
        while True:
            self.counter += 1
            value = 20.0 + (self.counter * 7 % 240) / 4 if point == "SETPOINT" else 10 + self.counter * 7 % 90
            if value != START_VALUES[point]:
                return value

    def command(self, path):
        point = "OUTFLOW" if path == "modbus" else "SETPOINT"
        value = self.next_value(point)
        entry = {"path": path, "point": point, "value": value}
        self.commands.append(entry)

        def give():
            # One command to a point at a time, and the next only once the plant shows this one: two carried out in
            # one cycle would leave only the last to be seen.
            with self.pointing[point]:
                entry["given"] = time.time()
                answer()
                if entry["outcome"] == "done":
                    try:
                        wait_until(lambda: Owner(self.owner_points.copy(point)).first(
                            value, entry["given"] - 0.1, as_float32) is not None, "the command on the plant",
                            COMMAND_GRACE)
                    except AssertionError:
                        pass  # judged at the end

        def answer():
            if path == "console":
                try:
                    try:
                        chosen = ["-A", self.room.admin()]
                    except ValueError:
                        chosen = []  # while the node is down: pointview looks for it itself, and must say so
                    done = self.room.run("pointview", *chosen, "-L", f"{value:g}", point, timeout=120)
                    outcome = "done" if done.returncode == 0 else "failed"
                    text = (done.stdout + done.stderr).strip().replace("\n", " ")
                    if outcome == "failed" and not text:
                        outcome, text = "no answer", f"exit {done.returncode} without a word"
                except subprocess.TimeoutExpired:
                    outcome, text = "no answer", "pointview did not end"
                entry.update(outcome=outcome, answered=time.time(), text=text)
            elif path == "iec":
                outcome, answered, text = self.iec.set_float(IEC_SETPOINT_COMMAND, value)
                entry.update(outcome=outcome, answered=answered, text=text)
            else:
                outcome, answered, text = self.modbus.write(0, int(value))
                entry.update(outcome=outcome, answered=answered, text=text)
        thread = threading.Thread(target=give, daemon=True)
        thread.start()
        self.threads.append(thread)

    def commands_during(self, seconds):
        """Gives one command on each path at random moments of the next seconds, and waits them out."""
        moments = sorted((self.noise.uniform(0.2, max(0.3, seconds - 0.2)), path)
                         for path in ["console", "iec", "modbus"])
        start = time.monotonic()
        for moment, path in moments:
            time.sleep(max(0.0, start + moment - time.monotonic()))
            self.command(path)
        time.sleep(max(0.0, start + seconds - time.monotonic()))

    # The faults. Each returns when it is healed.
    def cut(self, kind, seconds):
        plant_host, peer = self.owner.host, self.room.host.address
        if kind == "link down":
            plant_host.set_link(False)
        else:
            plant_host.drop(peer, inbound=kind != "drop outbound", outbound=kind != "drop inbound")
        self.commands_during(seconds)
        if kind == "link down":
            plant_host.set_link(True)
        else:
            plant_host.undrop()

    def flap(self, seconds):
        """The plant's link down and up again, every few seconds, while a command is given now and then."""
        host, end, up = self.owner.host, time.monotonic() + seconds, True
        try:
            while time.monotonic() < end:
                up = not up
                host.set_link(up)
                span = self.noise.uniform(*FLAP)
                moment = self.noise.uniform(0.0, span)
                time.sleep(moment)
                self.command(self.noise.choice(["console", "iec", "modbus"]))
                time.sleep(span - moment)
        finally:
            host.set_link(True)

    def lose(self, seconds):
        self.owner.host.drop(self.room.host.address, percent=LOSS)
        try:
            self.commands_during(seconds)
        finally:
            self.owner.host.undrop()

    def delay(self, seconds):
        self.owner.host.slow(200, 50, self.folder)
        try:
            self.commands_during(seconds)
        finally:
            self.owner.host.unslow()

    def lose_on_the_wire(self, percent, seconds):
        self.owner.host.slow(0, 0, self.folder, loss=percent)
        try:
            self.commands_during(seconds)
        finally:
            self.owner.host.unslow()

    def grow_delay(self, _seconds):
        """The plant's link later and later, a step at a time, so that something comes all the while."""
        host = self.owner.host
        host.slow(0, 0, self.folder)
        try:
            for delay in range(GROWTH, GROWN + 1, GROWTH):
                host.set_delay(delay)
                time.sleep(GROWTH_EVERY)
            self.commands_during(GROWN_HELD)
        finally:
            host.unslow()

    def window(self, seconds):
        """One command, and the link broken both ways right after it, while the owner may be carrying it out."""
        plant_host, peer = self.owner.host, self.room.host.address
        self.command(self.noise.choice(["console", "iec", "modbus"]))
        time.sleep(self.noise.uniform(*WINDOW))
        plant_host.drop(peer)
        time.sleep(seconds)
        plant_host.undrop()

    def kill(self, node, seconds):
        start = time.time()
        node.kill_admin()
        node.wait_for_orphans()
        self.commands_during(seconds)
        wait_until(lambda: node.start("velmora", "-S", "-q") == 0, "the administrator to start again")
        wait_until(node.admin, "the administrator of " + node.name)
        if node is self.owner:
            self.down.append((start, time.time()))

    def restart_room(self, seconds):
        """The control room stopped and started again while the plant's alarm is active: the plant's level held high
        by its set-point for as long."""
        with self.pointing["SETPOINT"]:
            set_point = lambda value: self.owner.run("pointview", "-A", self.owner.admin(), "-L", f"{value:g}",
                                                     "SETPOINT")
            set_point(ALARMING_SETPOINT)
            try:
                try:
                    wait_until(lambda: (self.owner_events.copy(EVENT) or [(0, 0, 0)])[-1][1] & ACTIVE,
                               EVENT + " active on the plant", ALARM_RISE)
                except AssertionError:
                    self.findings.append(("NOTE", f"{EVENT} did not become active before the control room's restart"))
                self.room.stop_runtime()
                wait_until(lambda: self.room.start("velmora", "-S", "-q") == 0, "the control room to start again")
                wait_until(self.room.admin, "the administrator of " + self.room.name)
                time.sleep(seconds)
            finally:
                set_point(START_VALUES["SETPOINT"])

    def hold(self, seconds):
        """The plant's administrator stopped for the seconds, while its tasks and their connections live on."""
        pids = self.owner.processes("runtimeadmin")
        assert pids, "the plant's administrator does not run"
        start = time.time()
        for pid in pids:
            os.kill(pid, signal.SIGSTOP)
        try:
            self.commands_during(seconds)
        finally:
            for pid in pids:
                os.kill(pid, signal.SIGCONT)
            self.held.append((start, time.time()))

    def fault_kinds(self, short):
        kinds = {
            "drop both ways": lambda s: self.cut("drop both ways", s),
            "drop inbound": lambda s: self.cut("drop inbound", s),
            "drop outbound": lambda s: self.cut("drop outbound", s),
            "link down": lambda s: self.cut("link down", s),
            "kill the plant's administrator": lambda s: self.kill(self.owner, s),
            "kill the control room's administrator": lambda s: self.kill(self.room, s),
            "hold the plant's administrator": self.hold,
            "restart the control room with the alarm active": self.restart_room,
            "break in a command's window": self.window,
        }
        if not short:  # the long ones, for which a short run has no room
            kinds[f"lose {LOSS}% both ways"] = self.lose
            kinds["flap the link"] = self.flap
        if self.plant.can_delay:
            kinds["delay 200+-50 ms"] = self.delay
            for percent in LATE_LOSSES:
                kinds[f"lose {percent}% both ways on the wire"] = lambda s, p=percent: self.lose_on_the_wire(p, s)
            kinds[f"delay growing to {GROWN / 1000:g} s"] = self.grow_delay
        return kinds

    def take_history(self):
        """Completes what the plant had of each point with history, which the drill reads once every program has
        stopped. A value that the plant's pointview missed then still dates what another port showed."""
        names = {number: name for name, number in self.point_ids.items()}
        found = archived_points(self.plant, names, self.plant_id)
        if not found[self.point_ids["LEVEL"]]:
            raise AssertionError("history holds no value of LEVEL from the plant")
        self.archived = {names[number]: records for number, records in found.items()}
        for point, records in self.archived.items():
            print(f"drill: {point}: {len(records)} values from history, "
                  f"{missed(self.owner_points.copy(point), records)} of them missed by the plant's "
                  f"pointview", flush=True)
        self.archived_events = archived_events(self.plant, self.event_id, self.plant_id)
        own = self.owner_events.copy(EVENT)
        print(f"drill: {EVENT}: {len(self.archived_events)} states from history, "
              f"{missed(own, self.archived_events)} of them missed by the "
              f"plant's eventview", flush=True)

    def recovered(self, after):
        """True once every port of the control room shows LEVEL live again: good, and what the plant shows."""
        owner = Owner(self.owner_points.copy("LEVEL"))
        ports = self.ports()
        return all(port.first(after, lambda s, t, p=port: self.live(owner, p, s, t), time.time()) for port in ports)

    def live(self, owner, port, sample, moment):
        if sample[1] is None or not sample[2]:
            return False
        age = owner.age(sample[1], moment, port.close)
        return age is not None and age < 1.0

    def ports(self):
        shown = [(at, value, value is not None and not status & NOT_GOOD)
                 for at, value, status in self.room_points.copy("LEVEL")]
        with self.iec.lock:
            iec = [(at, value, good) for at, value, good, _ in self.iec.samples.get(IEC_LEVEL, [])]
        return [Port("pointview", shown, exact), Port("IEC 104", iec, as_float32),
                Port("Modbus", list(self.modbus.samples), as_float32)]

    def run(self, minutes, folder):
        short = minutes < SHORT
        self.folder = folder
        kinds = self.fault_kinds(short)
        end = time.monotonic() + minutes * 60
        wait_until(lambda: self.recovered(time.time() - 5), "every port to show live values at the start",
                   RECOVERY)
        deck = []
        while time.monotonic() < end:
            if not deck:  # every kind once before any comes again, so that a short run has each
                deck = sorted(kinds)
                self.noise.shuffle(deck)
            kind = deck.pop()
            span = (DELAY if kind.startswith(("delay", "lose")) else HOLD if kind.startswith("hold") else
                    WINDOW_BREAK if kind.startswith("break in") else BREAK)
            span = RESTART if kind.startswith("restart") else span
            seconds = self.noise.uniform(*FLAPS) if kind.startswith("flap") else self.noise.uniform(*span[short])
            if kind.startswith("delay growing"):
                seconds = GROWN / GROWTH * GROWTH_EVERY + GROWN_HELD
            fault = {"kind": kind, "start": time.time(), "seconds": seconds}
            self.faults.append(fault)
            print(f"drill: {clock_text(fault['start'])} {kind} for {seconds:.1f} s", flush=True)
            try:
                kinds[kind](seconds)
            except Exception as error:  # noqa: the drill goes on with the next fault
                self.findings.append(("FAIL", f"{kind} at {clock_text(fault['start'])}: the drill could not "
                                              f"heal it: {error!r}"))
            fault["heal"] = time.time()
            try:
                wait_until(lambda: self.recovered(fault["heal"]), "every port to show live values", RECOVERY)
            except AssertionError:
                self.findings.append(("FAIL", f"{kind} at {clock_text(fault['start'])}: a port did not show live "
                                              f"values within {RECOVERY:g} s of the heal"))
            time.sleep(self.noise.uniform(*QUIET))
        for thread in self.threads:
            thread.join(timeout=PATIENCE)

    # The judgement, once the run is over.
    def judge_ports(self):
        """Every step at which a port showed LEVEL good with a value that the plant stopped sending more than the
        keep-alive before, or never had. Without history a value that the plant's pointview missed is no proof, and
        is only counted."""
        owner = self.owner_of("LEVEL")
        for port in self.ports():
            if not port.samples:
                self.findings.append(("FAIL", f"{port.name} showed nothing at all"))
                continue
            moment, end, run, unmatched = port.samples[0][0], port.samples[-1][0], None, 0
            while moment <= end:
                verdict = self.verdict(owner, port, moment)
                unmatched += verdict is not None and verdict[0] == "never had"
                if run and (verdict is None or verdict[0] != run[0]):
                    self.shown_wrong(port, run, moment)
                    run = None
                if verdict and not run:
                    run = verdict + (moment,)
                moment += STEP
            if run:
                self.shown_wrong(port, run, end)
            if unmatched and not self.archived:
                self.findings.append(("NOTE", f"{port.name}: {unmatched} steps showed a good value that the plant's "
                                              f"pointview never showed"))

    def verdict(self, owner, port, moment):
        """("stale", value, age), ("held", value, seconds into the hold) or ("never had", value, None) of what the port
        shows good at the moment, or None."""
        state = port.state(moment)
        if not state or state[1] is None or not state[2]:
            return None
        held = next((moment - start for start, end in self.held
                     if start + HELD_BOUND + SHOWN_GRACE < moment <= end), None)
        if held is not None:
            return ("held", state[1], held)
        age = owner.age(state[1], moment, port.close)
        if age is None:
            return ("never had", state[1], None)
        return ("stale", state[1], age) if age > KEEP_ALIVE + SHOWN_GRACE else None

    def shown_wrong(self, port, run, until):
        kind, value, age, since = run
        if kind == "stale":
            self.findings.append(("FAIL", f"{port.name} showed LEVEL {value:g} good from {clock_text(since)} to "
                                          f"{clock_text(until)}, {age:.1f} s after the plant stopped sending it"))
        elif kind == "held":
            self.findings.append(("FAIL", f"{port.name} showed LEVEL {value:g} good from {clock_text(since)} to "
                                          f"{clock_text(until)}, {age:.1f} s into a hold of the plant's administrator"))
        elif self.archived:
            self.findings.append(("FAIL", f"{port.name} showed LEVEL {value:g} good from {clock_text(since)} to "
                                          f"{clock_text(until)}, a value that the plant never had"))

    def figures(self):
        """For every fault: the time to the mark on each port, and to live values after the heal."""
        owner = self.owner_of("LEVEL")
        ports = self.ports()
        marks, goods = {}, {}
        for fault in self.faults:
            told = [f"{clock_text(fault['start'])} {fault['kind']} ({fault['seconds']:.1f} s):"]
            if "heal" not in fault:
                continue
            for port in ports:
                marked = port.first(fault["start"], lambda s, t: not s[2], fault["heal"])
                good = port.first(fault["heal"], lambda s, t, p=port: self.live(owner, p, s, t),
                                  fault["heal"] + RECOVERY)
                mark_text = f"{marked - fault['start']:.2f} s" if marked else "none"
                good_text = f"{good - fault['heal']:.2f} s" if good else "never"
                told.append(f"{port.name} mark {mark_text}, good {good_text};")
                if marked:
                    marks.setdefault((fault["kind"], port.name), []).append(marked - fault["start"])
                if good:
                    goods.setdefault((fault["kind"], port.name), []).append(good - fault["heal"])
            print("drill: " + " ".join(told), flush=True)
        self.late_figures(owner, ports)
        for title, table in [("to the mark", marks), ("to good after the heal", goods)]:
            for (kind, port), spans in sorted(table.items()):
                self.summary.append(f"{kind}, {port} {title}: {len(spans)} times, {min(spans):.2f} s to "
                                    f"{max(spans):.2f} s, median {statistics.median(spans):.2f} s")

    def late_figures(self, owner, ports):
        """For every kind of fault and port: how old the oldest value was that the port showed good while the fault
        lasted, and how many values it showed good that the plant had stopped sending more than the keep-alive before.
        """
        oldest, over = {}, {}
        for fault in self.faults:
            if "heal" not in fault:
                continue
            for port in ports:
                key, moment, stale = (fault["kind"], port.name), fault["start"], set()
                while moment <= fault["heal"]:
                    state = port.state(moment)
                    if state and state[1] is not None and state[2]:
                        age = owner.age(state[1], moment, port.close)
                        if age is not None:
                            oldest[key] = max(oldest.get(key, 0.0), age)
                            if age > KEEP_ALIVE:
                                stale.add(state[1])
                    moment += STEP
                over[key] = over.get(key, 0) + len(stale)
        for kind, port in sorted(over):
            self.summary.append(f"{kind}, {port}: {over[kind, port]} values shown good older than the keep-alive, "
                                f"the oldest good one {oldest.get((kind, port), 0.0):.1f} s old")

    def command_summary(self):
        total = dict.fromkeys(COMMAND_FIGURES, 0)
        for path, figures in sorted(self.command_figures.items()):
            self.summary.append(f"commands over {path}: " + ", ".join(f"{figures[name]} {name}"
                                                                      for name in COMMAND_FIGURES))
            for name in COMMAND_FIGURES:
                total[name] += figures[name]
        self.summary.append("commands in all: " + ", ".join(f"{total[name]} {name}" for name in COMMAND_FIGURES))

    def judge_commands(self):
        """Every command ended one way where it was given: done and carried out in time, or reported failed and never
        carried out. One that its owner may have carried out, with no answer once it was told to go ahead, is
        undetermined: either is right for it, as long as it is not carried out after it was reported."""
        points = {point: self.owner_of(point) for point in ["SETPOINT", "OUTFLOW"]}
        unanswered = self.unanswered_in_journal()
        found = self.found_in_journal()
        given = [entry for entry in self.commands if "given" in entry]  # the rest waited for the one before at the end
        for entry in given:
            outcome = entry.get("outcome", "no answer")
            answered = entry.get("answered", entry["given"])
            # The IEC master gets no confirmation of such a command, the Modbus master exception 5.
            if outcome in ("failed", "no answer") and self.is_unanswered(entry, answered, unanswered):
                outcome = "undetermined"
            # Commands to a point go one at a time: the value shown once the same is given again is the later one's.
            again = min((later["given"] - 0.1 for later in given if later["given"] > entry["given"] and
                         later["point"] == entry["point"] and later["value"] == entry["value"]), default=None)
            carried = points[entry["point"]].first(entry["value"], entry["given"] - 0.1, as_float32, again)
            what = (f"{entry['path']} {entry['point']} {entry['value']:g} given at {clock_text(entry['given'])}, "
                    f"{outcome} ({entry.get('text', '')}) at {clock_text(answered)}")
            figures = self.command_figures.setdefault(entry["path"], dict.fromkeys(COMMAND_FIGURES, 0))
            figures["given"] += 1
            if carried is not None:
                figures["carried out"] += 1
                what += f", carried out at {clock_text(carried)}"
            if outcome in ("failed", "undetermined"):
                figures["reported failed" if outcome == "failed" else "undetermined"] += 1
            if outcome == "undetermined":
                what += self.judge_found(entry, found, carried, figures)
            if outcome == "failed" and carried is not None:
                self.findings.append(("FAIL", what + ", although it was reported failed"))
            elif outcome == "done" and carried is None:
                self.findings.append(("FAIL", what + ", and never carried out"))
            elif outcome in ("done", "undetermined") and carried is not None and carried > answered + COMMAND_GRACE:
                self.findings.append(("FAIL", what + f", {carried - answered:.1f} s after it was told {outcome}"))
            elif outcome == "no answer" and entry["path"] == "console":
                # A console tool that ends without a word, or not at all, has told the operator nothing either way.
                self.findings.append(("FAIL", what + ": the console tool told nothing of it"))
            elif outcome == "no answer" and carried is None:
                self.findings.append(("FAIL", what + ": neither carried out nor reported failed"))
            print("drill: command " + what, flush=True)
        self.judge_repeats(given)

    def judge_repeats(self, given):
        """No command is carried out more often than it was given: a link that delivers one twice, after a resend or
        a reconnection, would step a value twice or start an impulse again."""
        try:
            journal = self.owner.journal()
        except ValueError:
            return
        posted = collections.Counter((int(number), float(value)) for number, value in POSTED_VALUE.findall(journal))
        times = collections.Counter((self.point_numbers[entry["point"]], float(entry["value"])) for entry in given)
        for (number, value), count in sorted(posted.items()):
            if count > times[(number, value)]:
                self.findings.append(("FAIL", f"{self.owner.name} took {value:g} for point {number} {count} times, "
                                              f"given {times[(number, value)]} times"))

    def room_journal_matches(self, pattern):
        """The matches of the pattern in the control room's journal, line by line; none while it cannot be read."""
        try:
            journal = self.room.journal()
        except ValueError:
            return []
        return [match for match in map(pattern.match, journal.splitlines()) if match]

    def unanswered_in_journal(self):
        """{point number: [when]} of the control room's servers' reports of an undetermined command."""
        found = {}
        for match in self.room_journal_matches(UNANSWERED_LINE):
            found.setdefault(int(match.group(2)), []).append(utc_seconds(match.group(1)))
        return found

    def found_in_journal(self):
        """{(point number, value): [(when, what)]} of what the control room found out of undetermined commands."""
        found = {}
        for match in self.room_journal_matches(FOUND_LINE):
            key = (int(match.group(3)), float(match.group(2)))
            found.setdefault(key, []).append((utc_seconds(match.group(1)), match.group(4)))
        return found

    def judge_found(self, entry, found, carried, figures):
        """What the control room found out of an undetermined command, which must be what its owner did."""
        key = (self.point_numbers[entry["point"]], float(entry["value"]))
        later = [what for at, what in found.get(key, []) if at >= entry["given"] - 0.1]
        if not later or later[0] == "not found":
            figures["still unknown"] += 1
            return ", its outcome still unknown"
        if later[0] == "found: carried out":
            figures["found carried out"] += 1
            if carried is None:
                self.findings.append(("FAIL", f"{entry['path']} {entry['point']} {entry['value']:g} given at "
                                              f"{clock_text(entry['given'])} was found carried out, and never was"))
            return ", found carried out"
        figures["found not carried out"] += 1
        if carried is not None:
            self.findings.append(("FAIL", f"{entry['path']} {entry['point']} {entry['value']:g} given at "
                                          f"{clock_text(entry['given'])} was found not carried out, and was"))
        return ", found not carried out"

    def is_unanswered(self, entry, answered, unanswered):
        if entry["path"] == "console":
            return entry.get("text", "").find(UNANSWERED_TEXT) >= 0
        # One command to a point at a time: a report between its start and its answer is its own.
        number = self.point_numbers[entry["point"]]
        return any(entry["given"] - 0.1 <= at <= answered + 0.1 for at in unanswered.get(number, []))

    def judge_alarm_marks(self):
        """The plant's alarm is shown marked on the control room whenever its state cannot have reached it: after a
        fault that stops it is seen, until the heal; and after the control room starts anew, it shows either the plant's
        state or the mark until its event link is up again. Counts the runs that showed it unmarked."""
        shown = self.room_events.copy(EVENT)
        own = self.owner_events.copy(EVENT)
        if self.archived_events is not None:
            own = completed(own, self.archived_events)
        theirs = Port("plant", [(a, v, True) for a, v, _ in own], exact)
        online = link_up_spans(self.room.journal(), "tasksignal", self.owner.name)
        runs, seconds = [], 0.0
        for fault in self.faults:
            start, heal = fault["start"], fault.get("heal", time.time())
            if fault["kind"] in NOT_LIVE:
                found = unmarked_runs(shown, start + NOT_LIVE[fault["kind"]] + SHOWN_GRACE, heal,
                                      lambda state, at: True)
            elif fault["kind"] in ROOM_RESTARTS:
                up = next((since for since, _ in online if since >= start), heal)
                owners = lambda at: (theirs.state(at) or (0, None))[1]
                # Live, the control room shows what the plant showed a moment before.
                found = unmarked_runs(shown, start, max(up, heal) + EVENT_GRACE,
                                      lambda state, at: state not in (owners(at), owners(at - LAG)))
                found = [(a, b) for a, b in found if b - a > LAG]
            else:
                continue
            marked = next((at for at, state, mark in shown if start <= at <= heal and mark), None)
            print(f"drill: {clock_text(start)} {fault['kind']}: {EVENT} marked on {self.room.name} "
                  + (f"{marked - start:.2f} s in" if marked else "never") + f", {len(found)} unmarked runs",
                  flush=True)
            for a, b in found:
                self.findings.append(("FAIL", f"{EVENT} shown unmarked on {self.room.name} from {clock_text(a)} to "
                                              f"{clock_text(b)}, {fault['kind']} at {clock_text(start)}"))
            runs += found
            seconds += sum(b - a for a, b in found)
        # Through any fault, a late link's too: a state shown unmarked that the plant had left more than the keep-alive
        # and its grace before.
        stale = [(a, b) for a, b in unmarked_runs(shown, shown[0][0] if shown else 0, own[-1][0] if own else 0,
                                                 lambda state, at: left_long_ago(own, state, at))
                 if not any(a < d and c < b for c, d in runs)]
        for a, b in stale:
            self.findings.append(("FAIL", f"{EVENT} shown unmarked on {self.room.name} from {clock_text(a)} to "
                                          f"{clock_text(b)} as 0x{Port('room', shown, exact).state(a)[1]:04X}, which "
                                          f"the plant had left more than {KEEP_ALIVE + SHOWN_GRACE:g} s before"))
        runs += stale
        seconds += sum(b - a for a, b in stale)
        self.summary.append(f"{EVENT} shown unmarked while not live: {len(runs)} times, {seconds:.1f} s")

    def judge_events(self):
        online = link_up_spans(self.room.journal(), "tasksignal", self.owner.name)
        cuts = [(fault["start"], fault.get("heal", time.time())) for fault in self.faults
                if fault["kind"] in CUTS]
        # What the plant had: its eventview's states, which under load may miss one, completed from history. What the
        # control room showed is its own eventview's alone.
        own = self.owner_events.copy(EVENT)
        if self.archived_events is not None:
            own = completed(own, self.archived_events)
        shown = self.room_events.copy(EVENT)
        if not own or not shown:
            self.findings.append(("FAIL", f"{EVENT} was not followed on both nodes"))
            return
        # A state shown marked is not shown as live, whatever it is.
        theirs, ours = Port("plant", [(a, v, True) for a, v, _ in own], exact), Port(
            "room", [(a, v, not marked) for a, v, marked in shown], exact)
        print(f"drill: {EVENT}: {len(own)} states on {self.owner.name}, {len(shown)} on {self.room.name}, the event link "
              f"up {len(online)} times", flush=True)
        moment, differs, reported = max(own[0][0], shown[0][0]), None, set()
        end = min(own[-1][0], shown[-1][0], time.time())
        while moment <= end:
            a, b = theirs.state(moment), ours.state(moment)
            if a and b and a[1] is not None and b[1] is not None and a[1] != b[1] and b[2]:
                differs = differs or moment
                up = carrying_since(online, cuts, moment)
                if (moment - differs > EVENT_GRACE and up is not None and moment - up > EVENT_GRACE and
                        differs not in reported):
                    reported.add(differs)
                    self.findings.append(("FAIL", f"{EVENT} was 0x{b[1]:04X} on {self.room.name} and 0x{a[1]:04X} on "
                                                  f"its owner from {clock_text(differs)}, with the event link up since "
                                                  f"{clock_text(up)}"))
            else:
                differs = None
            moment += STEP


def left_long_ago(own, state, at):
    """True when the plant showed none of its states `state` from KEEP_ALIVE and SHOWN_GRACE before the moment on, and
    showed something all that time."""
    since = at - KEEP_ALIVE - SHOWN_GRACE
    plant = Port("plant", own, exact)
    first = plant.state(since)
    if first is None:
        return False
    had = {first[1]} | {value for moment, value, _ in own if since < moment <= at}
    return state not in had


def unmarked_runs(samples, start, end, wrong):
    """(from, to) of the runs in which the samples showed a state unmarked between start and end, and wrong(state, at)
    held: at each STEP, the sample in force."""
    runs, since, moment, port = [], None, start, Port("shown", samples, exact)
    while moment <= end:
        shown = port.state(moment)
        bad = shown is not None and shown[1] is not None and not shown[2] and wrong(shown[1], moment)
        if bad and since is None:
            since = moment
        elif not bad and since is not None:
            runs.append((since, moment))
            since = None
        moment += STEP
    if since is not None:
        runs.append((since, end))
    return runs


def hand_over(plant, findings):
    """A configuration switched in makes the control room close its data files and hand them over; the loader takes
    them into the archive database."""
    room = plant.server_node
    assert room.start("forceupdate", "-A", room.admin()) == 0, "forceupdate on " + room.name

    def waiting():  # closed files of history that the loader has not taken; those it refused stay under other names
        return [os.path.basename(path) for path in room.archive_files()
                if HISTORY_FILE.search(path) and not (path.endswith((".pnt", ".evt")) and Drill.locked(path))]
    try:
        wait_until(lambda: not waiting(), "the last data files to be loaded", LOADED)
    except AssertionError:
        findings.append(("FAIL", "data files not loaded at the end: " + ", ".join(waiting())))


def day_tables(plant, kind):
    return [word for word in plant.archive_query(
        f"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME LIKE '{kind}\\_2%' ESCAPE '\\'")
        if word.startswith(kind + "_2")]


def archived_points(plant, names, node_id):
    """{POINT_ID: [(time, value, status)]} of what history holds of the points from the node, in every day table."""
    found = {number: [] for number in names}
    chosen = ", ".join(map(str, names))
    for table in day_tables(plant, "POINT"):
        words = plant.archive_query(f"SELECT POINT_ID, TIME_STAMP, N_VALUE, COALESCE(STATUS, 0) FROM {table} WHERE "
                                    f"NODE_ID = {node_id} AND POINT_ID IN ({chosen}) AND N_VALUE IS NOT NULL")
        numbers = [word for word in words if NUMBER.fullmatch(word)]
        for number, day, value, status in zip(*[iter(numbers)] * 4):
            found[int(number)].append(((float(day) - EPOCH_DAYS) * 86400, float(value), int(status) & 0xFFFFFFFF))
    return found


def archived_events(plant, event, node_id):
    """[(time, state, 0)] of what history holds of the event's states from the node, in every day table."""
    found = []
    for table in day_tables(plant, "EVENT"):
        words = plant.archive_query(f"SELECT TIME_STAMP, EVENT_STATE FROM {table} WHERE NODE_ID = {node_id} AND "
                                    f"EVENT_ID = {event}")
        numbers = [word for word in words if NUMBER.fullmatch(word)]
        for day, state in zip(*[iter(numbers)] * 2):
            found.append(((float(day) - EPOCH_DAYS) * 86400, int(state) & 0xFFFF, 0))
    return sorted(found)


def judge_history(drill, started, ended):
    """Every record reached the archive database once, and the plant's history has no gap while it ran. Runs after
    the control room has handed over its last files and every program has stopped."""
    plant, findings = drill.plant, drill.findings
    keys = {"POINT": "POINT_ID, TIME_STAMP, STATUS, N_VALUE",
            "EVENT": "EVENT_ID, TIME_STAMP, EVENT_STATE, CHANGE_MASK, CONDITION_ID, MSG_TEXT"}
    for kind, key in keys.items():
        tables = day_tables(plant, kind)
        if not tables:
            findings.append(("FAIL", f"the archive database has no {kind} table"))
        for table in tables:
            twice = plant.archive_query(f"SELECT COUNT(*), SUM(N - 1) FROM (SELECT COUNT(*) N FROM {table} "
                                        f"GROUP BY {key} HAVING COUNT(*) > 1)")
            if twice[-2] != "0":
                first = plant.archive_query(f"SELECT FIRST 3 {key.split(',')[0]}, TIME_STAMP, COUNT(*) FROM {table} "
                                            f"GROUP BY {key} HAVING COUNT(*) > 1")
                findings.append(("FAIL", f"{table}: {twice[-2]} records stored more than once, {twice[-1]} copies "
                                         f"too many; the first (ID, time, copies): " + " ".join(first[6:])))
            print(f"drill: {table}: " + plant.archive_query(f"SELECT COUNT(*) FROM {table}")[-1] + " records",
                  flush=True)
    # The point that changes most, the plant's LEVEL or INFLOW, has a record in every cycle while the plant runs.
    for table in day_tables(plant, "POINT"):
        words = plant.archive_query(f"SELECT FIRST 1 POINT_ID FROM {table} GROUP BY POINT_ID ORDER BY COUNT(*) DESC")
        days = plant.archive_query(
            f"SELECT DISTINCT TIME_STAMP FROM {table} WHERE POINT_ID = {words[-1]} ORDER BY TIME_STAMP")
        times = [(float(day) - EPOCH_DAYS) * 86400 for day in days if re.fullmatch(r"[0-9.E+-]+", day)]
        times = [at for at in times if started <= at <= ended]
        for before, after in zip(times, times[1:]):
            if after - before > HISTORY_GAP and not any(down - 1 <= after and before <= up + RESTARTED
                                                        for down, up in drill.down + drill.held):
                findings.append(("FAIL", f"{table}: no record of point {words[-1]} from {clock_text(before)} to "
                                         f"{clock_text(after)}, while the plant ran"))


def link_up_spans(journal, task, peer):
    """(from, to) spans in which the task of the node saw the peer online, from the node's journal. A restart of the
    node ends a span as its going offline does: the killed one had no time to say so."""
    spans, since = [], None
    for line in journal.splitlines():
        started = RESTART_LINE.match(line)
        match = JOURNAL_LINE.match(line)
        if started:
            at, online = utc_seconds(started.group(1)), False
        elif match and match.group(2) == task and match.group(3) == peer:
            at, online = utc_seconds(match.group(1)), match.group(4) == "online"
        else:
            continue
        if online:
            since = since or at
        elif since:
            spans.append((since, at))
            since = None
    if since:
        spans.append((since, None))
    return spans


def up_since(spans, moment):
    for start, end in spans:
        if start <= moment and (end is None or moment < end):
            return start
    return None


def carrying_since(spans, cuts, moment):
    """Since when the link has carried the owner's changes at the moment, or None: its task sees the peer online,
    and no cut of the drill's has been in the way since, which the task sees only once the keep-alive runs out."""
    up = up_since(spans, moment)
    for start, heal in sorted(cuts):
        if up is not None and start <= moment and heal > up:
            up = heal if heal <= moment else None
    return up


def main():
    logging.getLogger("pymodbus").setLevel(logging.CRITICAL)  # a refused connection is a sample here, not news
    if not os.environ.get("VELMORA_ISOLATED"):
        print("drill: it needs namespaces of its own (user, network, mount), which this machine refuses")
        sys.exit(SKIPPED)
    minutes = float(sys.argv[1]) if len(sys.argv) > 1 else 10
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else int(time.time())
    print(f"drill: the node link, {minutes:g} minutes, seed {seed}", flush=True)
    folder = tempfile.TemporaryDirectory()
    plant = drill = None
    findings = []
    try:
        plant = LinkedPlant(folder.name)
        print("drill: " + plant.start(), flush=True)
        drill = LinkDrill(plant, random.Random(seed))
        drill.watch()
        started = time.time()
        drill.run(minutes, folder.name)
        ended = time.time()
        drill.unwatch()
        hand_over(plant, drill.findings)
        plant.stop()
        try:
            drill.take_history()
        except (AssertionError, OSError, subprocess.SubprocessError) as error:
            drill.findings.append(("NOTE", f"the plant's values judged by its pointview alone: {error}"))
        drill.figures()
        drill.judge_ports()
        drill.judge_commands()
        drill.judge_events()
        drill.judge_alarm_marks()
        for at, text in drill.iec.faults:
            drill.findings.append(("FAIL", f"IEC 104 at {clock_text(at)}: {text}"))
        judge_history(drill, started, ended)
    except BaseException as error:  # a stop asked for from outside too ends with the report
        findings.append(("FAIL", f"the drill itself: {error!r}"))
    finally:
        if plant:
            plant.close()
    if drill:
        findings = drill.findings + findings
    failures = [text for kind, text in findings if kind == "FAIL"]
    for kind, text in findings:
        print(f"drill: {kind} {text}")
    if drill:
        drill.command_summary()
        for line in drill.summary:
            print("drill: " + line)
    faults = len(drill.faults) if drill else 0
    commands = len(drill.commands) if drill else 0
    print(f"drill: {faults} faults, {commands} commands, {len(failures)} failures (seed {seed})")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
