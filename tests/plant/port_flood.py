#!/usr/bin/python3
"""A thousand connections from one host that send nothing, against each port of the linked plant in turn: the control
room's Modbus and IEC 60870-5-104 servers and its web console, and the plant's node link. A master that comes from the
same host meanwhile is to be served within seconds, and those that were working before are to go on undisturbed.
Prints how long each newcomer took. Arguments: the build, then optionally the seconds a newcomer may take and the
ports to try (modbus, iec, web, link; all by default)."""
import calendar
import os
import re
import resource
import selectors
import socket
import subprocess
import sys
import tempfile
import threading
import time

import iec_master
from linked_plant import OWN_ADDRESS, LinkedPlant
from plant_test import wait_until

FLOOD = 1000
LIMIT = float(sys.argv[1]) if len(sys.argv) > 1 else 20.0  # s; a port full of silent clients kept masters out longer
CHOSEN = set(sys.argv[2:]) or {"modbus", "iec", "web", "link"}
SKIPPED = 77  # the exit code of a run that cannot be made here, which ctest counts as skipped
SETTLE = 3.0  # s for the flood to fill the port before a newcomer comes
MODBUS_PORT, IEC_PORT, WEB_PORT, DATA_PORT = 15020, 12404, 8080, 8710
POLL = 0.2  # s between the working Modbus master's requests


class Flood:
    """`count` connections from our own address that send nothing; one that the server closes is opened again at once,
    for at most `seconds`."""

    def __init__(self, host, port, count=FLOOD, seconds=120.0):
        self.target, self.count, self.deadline = (host, port), count, time.monotonic() + seconds
        self.selector = selectors.DefaultSelector()
        self.reopened = 0
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def open(self):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setblocking(False)
        sock.bind((OWN_ADDRESS, 0))
        sock.connect_ex(self.target)
        self.selector.register(sock, selectors.EVENT_READ)

    def run(self):
        for _ in range(self.count):
            self.open()
        while not self.stop.is_set() and time.monotonic() < self.deadline:
            for key, _ in self.selector.select(0.2):
                sock = key.fileobj
                try:
                    if sock.recv(4096):
                        continue  # the server spoke first; still we send nothing
                except BlockingIOError:
                    continue
                except OSError:
                    pass
                self.selector.unregister(sock)
                sock.close()
                self.reopened += 1
                self.open()
        for key in list(self.selector.get_map().values()):
            key.fileobj.close()
        self.selector.close()

    def close(self):
        self.stop.set()
        self.thread.join(timeout=60)


class ModbusPoller:
    """A master that works before the floods: one connection, an input register every POLL s; counts what fails."""

    def __init__(self, host):
        self.sock = socket.create_connection((host, MODBUS_PORT), timeout=5, source_address=(OWN_ADDRESS, 0))
        self.answers, self.failures = 0, []
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        transaction = 0
        while not self.stop.wait(POLL):
            transaction = (transaction + 1) & 0xFFFF
            try:
                self.sock.sendall(transaction.to_bytes(2, "big") + bytes([0, 0, 0, 6, 1, 4, 0, 0, 0, 1]))
                head = self.receive(7)  # an exception answer is an answer too
                self.receive(int.from_bytes(head[4:6], "big") - 1)
                self.answers += 1
            except OSError as error:
                self.failures.append(f"{time.strftime('%H:%M:%S')} {error}")
                return

    def receive(self, count):
        data = b""
        while len(data) < count:
            part = self.sock.recv(count - len(data))
            if not part:
                raise ConnectionError("closed by the server")
            data += part
        return data

    def close(self):
        self.stop.set()
        self.thread.join(timeout=30)
        self.sock.close()


def timed(served):
    """Seconds until `served()` is true, tried again and again; None when it was not within LIMIT."""
    start = time.monotonic()
    while time.monotonic() - start < LIMIT:
        if served():
            return time.monotonic() - start
        time.sleep(0.05)
    return None


def mbpoll(host):
    done = subprocess.run(["mbpoll", "-m", "tcp", "-p", str(MODBUS_PORT), "-a", "1", "-t", "3", "-r", "1", "-c", "1",
                           "-1", "-o", "1", host], capture_output=True, text=True, timeout=30)
    return done.returncode == 0


def curl(host):
    done = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "2", "--interface",
                           OWN_ADDRESS, f"http://{host}:{WEB_PORT}/"], capture_output=True, text=True, timeout=30)
    return done.stdout.strip() not in ("", "000")


def iec_served(host):
    """Seconds until a new master of ours has its first value from the station; None when not within LIMIT."""
    start = time.monotonic()
    master = iec_master.Master(host, IEC_PORT, interrogate_every=1.0)
    try:
        def answered():
            with master.lock:
                return any(value is not None for series in master.samples.values() for _, value, _, _ in series)
        return timed(answered) and time.monotonic() - start
    finally:
        master.close()


def level_good(node):
    shown = node.run("pointview", "-A", node.admin(), "-V", "0", "LEVEL").stdout
    lines = [line for line in shown.splitlines() if "]" in line]
    return bool(lines) and "NET" not in lines[0]


def level_time(node):
    """The UTC time stamp of LEVEL on the node, as seconds since the epoch."""
    shown = node.run("pointview", "-A", node.admin(), "-U", "LEVEL").stdout
    day, month, year, hour, minute, second, ms = map(int, re.search(
        r"Time Stamp:\s+(\d\d)/(\d\d)/(\d{4}) (\d\d):(\d\d):(\d\d)\.(\d{3})", shown).groups())
    return calendar.timegm((year, month, day, hour, minute, second)) + ms / 1000


def link_served(plant):
    """Seconds from a kill of the control room's link task until it has a value of LEVEL that the plant had after it,
    which only the connection of its new link task can have brought."""
    room = plant.server_node
    start, killed = time.monotonic(), time.time()
    room.kill("nodesync")
    return timed(lambda: level_time(room) > killed) and time.monotonic() - start


def main():
    if not os.environ.get("VELMORA_ISOLATED"):
        print("port flood: it needs namespaces of its own (user, network, mount), which this machine refuses")
        return SKIPPED
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 8 * FLOOD)), hard))
    failures, figures = [], []
    with tempfile.TemporaryDirectory(prefix="port-flood-") as folder:
        plant = LinkedPlant(folder)
        try:
            plant.start()
            room, owner = plant.server_node, plant.owner
            host = room.host.address
            webpanel = room.background("webpanel", "-P", str(WEB_PORT))
            wait_until(lambda: curl(host), "the web console")
            wait_until(lambda: level_good(room), "LEVEL good on the control room")
            wait_until(lambda: mbpoll(host), "the Modbus server")
            poller = ModbusPoller(host)
            working = iec_master.Master(host, IEC_PORT)
            wait_until(lambda: working.samples, "the working IEC 104 master's first value")

            if "link" in CHOSEN:
                figures.append(("node link, no flood", link_served(plant)))
            for key, name, target, served in [
                    ("modbus", "Modbus TCP", (host, MODBUS_PORT), lambda: timed(lambda: mbpoll(host))),
                    ("iec", "IEC 104", (host, IEC_PORT), lambda: iec_served(host)),
                    ("web", "web console", (host, WEB_PORT), lambda: timed(lambda: curl(host))),
                    ("link", "node link", (owner.host.address, DATA_PORT), lambda: link_served(plant))]:
                if key not in CHOSEN:
                    continue
                flood = Flood(*target)
                try:
                    time.sleep(SETTLE)
                    if name == "node link" and not level_good(room):
                        failures.append("the node link dropped under the flood")
                    seconds = served()
                finally:
                    flood.close()
                figures.append((name, seconds))
                print(f"{name}: {FLOOD} idle connections, reopened {flood.reopened} times; a new master served "
                      + (f"in {seconds:.2f} s" if seconds is not None else f"not within {LIMIT:g} s"), flush=True)
                if seconds is None:
                    failures.append(f"{name}: no new master served within {LIMIT:g} s")

            poller.close()
            if poller.failures or not poller.answers:
                failures.append(f"the working Modbus master: {poller.answers} answers, failed: {poller.failures}")
            with working.lock:
                connections, faults = working.connections, list(working.faults)
            working.close()
            if connections != 1 or faults:
                failures.append(f"the working IEC 104 master: {connections} connections, faults {faults}")
            webpanel.terminate()
            webpanel.wait(timeout=30)
        finally:
            plant.close()
    for name, seconds in figures:
        print(f"  {name}: " + (f"{seconds:.2f} s" if seconds is not None else f"over {LIMIT:g} s"))
    for failure in failures:
        print("FAIL:", failure)
    checks = len(CHOSEN) + 2  # the ports, and the two masters that worked before
    print(f"{max(checks - len(failures), 0)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
