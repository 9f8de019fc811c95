#!/usr/bin/python3
"""The sample pumping station end to end: scripts/demo starts it with its operator station on an X server of the
test's own, outside clients and the operator read and command it over Modbus TCP, IEC 60870-5-104 and the station's
screen, and it recovers from killed processes, a killed server and garbage on every port."""
import os
import random
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from pymodbus.client import ModbusTcpClient
from pymodbus.exceptions import ModbusException

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
# The build that runs the test: build for the default preset, build-NAME for the others.
BUILD = os.path.realpath(sys.argv.pop(1) if len(sys.argv) > 1 and os.path.isdir(sys.argv[1]) else
                         os.path.join(ROOT, "build"))
BIN = os.path.join(BUILD, "bin")
PRESET = os.path.basename(BUILD).partition("-")[2] or "default"
PATIENCE = 120  # seconds; the machine may be loaded
LOW_WORD_FIRST = "<HH"
PORTS = [8716, 8717, 8710, 8711, 8712, 15020, 12404]
TASKS = ["configloader", "debugjournal", "queuebroker", "controlmgr", "nodesync", "tasksignal", "signalgen", "plcvm",
         "modbusio", "modbusgate", "iecgate", "archiveloader", "operatorview"]
# Where the plant's scheme puts what the test looks at and presses, in the scheme's own pixels.
SET_POINT_VIEW = (820, 348, 930, 376)
SET_POINT_UP = (942, 355)
PRESETS = {30: (890, 417), 50: (1040, 417), 70: (1190, 417)}


def wait_until(condition, what, seconds=PATIENCE):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            result = condition()
            if result:
                return result
        except (OSError, ValueError, AttributeError, IndexError, ModbusException):
            pass
        time.sleep(0.2)
    raise AssertionError("gave up waiting for " + what)


def live_members(group):
    """The processes of a process group, but for zombies, which only wait for a parent to collect them."""
    members = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as f:
                state, _, in_group = f.read().rsplit(")", 1)[1].split()[:3]
        except OSError:
            continue
        if state != "Z" and int(in_group) == group:
            members.append(int(pid))
    return members


class Screen:
    """An X server of the test's own, on a display number that it picks free, and the station's scheme on it."""

    def __init__(self):
        for program in ["Xvfb", "xdotool"]:
            if shutil.which(program) is None:
                raise AssertionError(program + " is missing, which the tests need: scripts/install-packages tests")
        try:
            from PIL import ImageGrab
        except ImportError:
            raise AssertionError("python3-pil is missing, which the tests need: scripts/install-packages tests")
        self.grab = ImageGrab.grab
        # In namespaces of its own the server's sockets and locks stay there too: other tests' servers, which share
        # /tmp, may choose the same number, and one that ends would take the other's socket and lock with it. Its
        # number is then the run's process id on the machine: every server writes the keymap that it compiles to a
        # file named after its display in the machine's one folder for them, and two of one number spoil each other's.
        private = []
        if os.environ.get("VELMORA_ISOLATED"):
            # A machine on which no X server has run yet has no such folder to mount on.
            try:
                os.mkdir("/tmp/.X11-unix")
                os.chmod("/tmp/.X11-unix", 0o1777)
            except FileExistsError:
                pass
            subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "x11", "/tmp/.X11-unix"], check=True)
            private = [":" + os.environ["VELMORA_ISOLATED"], "-nolock"]
        read, write = os.pipe()
        self.errors = tempfile.TemporaryFile()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten",
                                        "tcp"] + private, pass_fds=[write], stdout=subprocess.DEVNULL,
                                       stderr=self.errors)
        os.close(write)
        with os.fdopen(read) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.server.wait(timeout=30)
            self.errors.seek(0)
            raise AssertionError("Xvfb did not start: " + self.errors.read().decode(errors="replace"))
        self.display = ":" + number

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=30)
        self.errors.close()

    def shot(self):
        return self.grab(xdisplay=self.display)

    @staticmethod
    def heading(pixel):
        red, green, blue = pixel[:3]
        return red < 70 and green < 70 and blue > 60 and blue - red > 25

    def origin(self, shot=None):
        """The screen's pixel of the scheme's top left corner, where its dark blue heading starts; None without it."""
        shot = shot or self.shot()
        top = next((y for y in range(shot.height // 2) if self.heading(shot.getpixel((640, y)))), None)
        if top is None:
            return None
        return next((x, top) for x in range(641) if self.heading(shot.getpixel((x, top + 4))))

    def part(self, box):
        """What the screen shows in a rectangle of the scheme, once it holds still for half a second."""
        def still():
            shot = self.shot()
            left, top = self.origin(shot)
            first = shot.crop((left + box[0], top + box[1], left + box[2], top + box[3])).tobytes()
            time.sleep(0.5)
            shot = self.shot()
            again = shot.crop((left + box[0], top + box[1], left + box[2], top + box[3])).tobytes()
            return first if first == again else None
        return wait_until(still, "the screen to hold still")

    def save(self, path, size=(1280, 940)):
        """The station's window down to the scheme's far corner, as a picture."""
        shot = self.shot()
        left, top = self.origin(shot)
        shot.crop((0, 0, left + size[0], top + size[1])).save(path)

    def click(self, point):
        left, top = wait_until(self.origin, "the station's scheme")
        subprocess.run(["xdotool", "mousemove", str(left + point[0]), str(top + point[1]), "click", "1"], check=True,
                       env=dict(os.environ, DISPLAY=self.display), timeout=30)


class Plant:
    def __init__(self, home, display=None):
        self.home = home
        self.env = dict(os.environ, VELMORA_HOME=home, VELMORA_DEMO_BUILD="0", VELMORA_PRESET=PRESET,
                        PATH=BIN + ":" + os.environ["PATH"])
        # The node's tasks inherit the display, where its operator station opens; without one it is skipped.
        self.env.pop("DISPLAY", None)
        if display:
            self.env["DISPLAY"] = display

    def demo(self, command):
        return subprocess.run([os.path.join(ROOT, "scripts", "demo"), command], cwd=ROOT, env=self.env,
                              capture_output=True, text=True, timeout=600)

    def run(self, *words):
        return subprocess.run(list(words), env=self.env, capture_output=True, text=True, timeout=60)

    # For programs that leave processes behind, which would hold a captured output open.
    def start(self, *words):
        return subprocess.run(list(words), env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=120).returncode

    def admin(self):
        """The ID of the running administrator: 1 at first, and the next one after each restart."""
        rows = [line.split() for line in self.run("adminview", "-r").stdout.splitlines()[1:]]
        running = [row[0] for row in rows if row and row[-1] != "STOP"]
        if not running:
            raise ValueError("no administrator runs")
        return running[0]

    def value(self, point):
        shown = self.run("pointview", "-A", self.admin(), "-V", "0", point).stdout
        lines = [line for line in shown.splitlines() if "]" in line]
        return float(lines[0].split("]", 1)[1].split()[0].replace("TRUE", "1").replace("FALSE", "0"))

    # Our own processes only: those that run with this plant's home.
    def processes(self, name):
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    program = os.path.basename(f.read().split(b"\0")[0].decode())
                with open(f"/proc/{pid}/environ", "rb") as f:
                    own = ("VELMORA_HOME=" + self.home).encode() in f.read().split(b"\0")
            except OSError:
                continue
            if own and program == name:
                found.append(int(pid))
        return found

    def wait_for_orphans(self):
        """The tasks of a killed administrator notice that it has gone, and end."""
        left = []

        def ended():
            left[:] = [task for task in TASKS if self.processes(task)]
            return not left

        try:
            wait_until(ended, "the orphaned tasks to end")
        except AssertionError as error:
            raise AssertionError(f"{error}: {', '.join(left)} still run") from None

    def kill(self, name, must_run=True):
        pids = self.processes(name)
        assert pids or not must_run, name + " does not run"
        for pid in pids:
            os.kill(pid, signal.SIGKILL)
        wait_until(lambda: not set(pids) & set(self.processes(name)), name + " to end")
        return pids


class Modbus:
    def __init__(self):
        self.client = ModbusTcpClient("127.0.0.1", port=15020, timeout=5)

    def floats(self, first, count):
        answer = self.client.read_input_registers(first, count * 2, slave=1)
        words = answer.registers
        return [struct.unpack("<f", struct.pack(LOW_WORD_FIRST, *words[i:i + 2]))[0] for i in range(0, len(words), 2)]

    def word(self, register):
        return self.client.read_input_registers(register, 1, slave=1).registers[0]

    def write(self, register, value):
        return not self.client.write_register(register, value, slave=1).isError()


class Iec104:
    """The least of a controlling station: start, interrogate, set a float, and acknowledge what it receives."""
    STARTDT_ACT, STARTDT_CON = b"\x68\x04\x07\x00\x00\x00", b"\x68\x04\x0b\x00\x00\x00"

    def __init__(self):
        self.sock = socket.create_connection(("127.0.0.1", 12404), timeout=10)
        self.sent = self.received = 0
        self.sock.sendall(self.STARTDT_ACT)
        assert self.frame() == self.STARTDT_CON[2:]

    def close(self):
        self.sock.close()

    def frame(self):
        head = self.exactly(2)
        assert head[0] == 0x68, head
        return self.exactly(head[1])

    def exactly(self, size):
        data = b""
        while len(data) < size:
            more = self.sock.recv(size - len(data))
            if not more:
                raise ConnectionError("closed")
            data += more
        return data

    def send_asdu(self, asdu):
        control = struct.pack("<HH", self.sent << 1, self.received << 1)
        self.sock.sendall(bytes([0x68, len(asdu) + 4]) + control + asdu)
        self.sent += 1

    # The objects of the next I frames until one of the type and cause given: {address: (type, value)}.
    def objects_until(self, last_type, last_cause):
        objects = {}
        while True:
            body = self.frame()
            if body[0] & 1:
                continue  # S and U frames
            self.received += 1
            self.sock.sendall(b"\x68\x04\x01\x00" + struct.pack("<H", self.received << 1))
            kind, qualifier, cause = body[4], body[5], body[6] & 0x3F
            self.negative = bool(body[6] & 0x40)
            at = 10
            for _ in range(qualifier & 0x7F):
                address = int.from_bytes(body[at:at + 3], "little")
                at += 3
                if kind == 13:
                    objects[address] = (kind, struct.unpack("<f", body[at:at + 4])[0])
                    at += 5
                elif kind == 1:
                    objects[address] = (kind, body[at] & 1)
                    at += 1
                else:
                    objects[address] = (kind, body[at:])
                    break
            if kind == last_type and cause == last_cause:
                return objects

    def interrogate(self):
        self.send_asdu(bytes([100, 1, 6, 0, 1, 0, 0, 0, 0, 20]))
        return self.objects_until(100, 10)

    def set_float(self, address, value):
        """True when the station confirms the command, False when it answers that it has not carried it out."""
        self.send_asdu(bytes([50, 1, 6, 0, 1, 0]) + address.to_bytes(3, "little") + struct.pack("<f", value) + b"\0")
        self.objects_until(50, 7)
        return not self.negative


class PumpingStation(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.screen = Screen()
        cls.plant = Plant(os.path.join(cls.folder.name, "demo"), cls.screen.display)
        started = cls.plant.demo("start")
        assert started.returncode == 0, started.stdout + started.stderr
        cls.told = started.stdout

    @classmethod
    def tearDownClass(cls):
        cls.plant.demo("stop")
        cls.screen.close()
        cls.folder.cleanup()

    def setUp(self):
        self.modbus = Modbus()

    def tearDown(self):
        self.modbus.client.close()

    def assertFlows(self):
        first = wait_until(lambda: self.modbus.floats(0, 1), "LEVEL over Modbus")[0]
        wait_until(lambda: self.modbus.floats(0, 1)[0] != first, "LEVEL to change")
        self.assertTrue(0 <= self.modbus.floats(0, 1)[0] <= 100)

    def set_over_iec(self, value):
        station = Iec104()
        try:
            self.assertTrue(station.set_float(2001, value), f"the station refused SETPOINT {value}")
        finally:
            station.close()
        wait_until(lambda: self.modbus.floats(2, 1) == [value], f"SETPOINT {value}")

    def test_0_the_operator_station_shows_the_set_point_and_sets_it(self):
        wait_until(self.screen.origin, "the station's scheme on the screen")
        # The set-point's view follows the point: it shows 30 again as it showed 30 before.
        self.set_over_iec(30.0)
        thirty = self.screen.part(SET_POINT_VIEW)
        self.set_over_iec(70.0)
        wait_until(lambda: self.screen.part(SET_POINT_VIEW) != thirty, "the screen to show SETPOINT 70")
        self.set_over_iec(30.0)
        wait_until(lambda: self.screen.part(SET_POINT_VIEW) == thirty, "the screen to show SETPOINT 30 again")
        # The operator's presses reach the node: a preset, then a step up from what the station shows.
        self.screen.click(PRESETS[70])
        wait_until(lambda: self.modbus.floats(2, 1) == [70.0], "SETPOINT 70 from the station's button")
        wait_until(lambda: self.screen.part(SET_POINT_VIEW) != thirty, "the screen to show SETPOINT 70")
        self.screen.click(SET_POINT_UP)
        wait_until(lambda: self.modbus.floats(2, 1) == [71.0], "SETPOINT 71 from the station's arrow")
        self.screen.click(PRESETS[50])
        wait_until(lambda: self.modbus.floats(2, 1) == [50.0], "SETPOINT 50 from the station's button")

    def test_1_outside_clients_read_and_command_the_plant(self):
        self.assertFlows()
        self.assertEqual(self.modbus.floats(2, 1), [50.0])
        self.assertEqual(self.modbus.word(4), 12)
        self.assertTrue(self.modbus.write(0, 40))
        wait_until(lambda: self.modbus.word(4) == 40, "OUTFLOW 40 at 30005")

        station = Iec104()
        self.addCleanup(station.close)
        objects = station.interrogate()
        self.assertEqual(objects[1002], (13, 50.0))
        self.assertEqual(objects[1001][0], 13)
        self.assertEqual(objects[1][0], 1)
        self.assertTrue(station.set_float(2001, 62.5), "the station refused SETPOINT 62.5")
        wait_until(lambda: self.modbus.floats(2, 1) == [62.5], "SETPOINT 62.5 set over IEC 104")

        level = self.modbus.floats(0, 1)[0]
        wait_until(lambda: abs(self.plant.value("LEVEL_ECHO") - level) < 10, "LEVEL_ECHO near LEVEL")

    def test_1_the_iec_station_keeps_its_window_and_confirms_a_master_that_confirms_nothing(self):
        station = Iec104()
        self.addCleanup(station.close)
        station.sock.settimeout(PATIENCE)
        unknown = bytes([50, 1, 6, 0, 1, 0]) + (2999).to_bytes(3, "little") + struct.pack("<f", 1.0) + b"\0"
        for _ in range(20):
            station.send_asdu(unknown)  # all with N(R) 0
        sent = confirmed = supervisory = 0
        while confirmed < 20:  # by an S-frame after w commands, or after t2 for the rest
            body = station.frame()
            if body[0] & 3 == 1:
                supervisory += 1
            elif body[0] & 1:
                continue
            else:
                sent += 1
            confirmed = struct.unpack("<H", body[2:4])[0] >> 1
        self.assertLessEqual(sent, 12, "more I-frames than k unconfirmed")
        self.assertGreater(supervisory, 0)

    def test_1_the_viewers_find_the_node_in_the_shell_that_the_demo_tells_of(self):
        export = next(line.strip() for line in self.told.splitlines() if line.strip().startswith("export "))
        shell = {name: value for name, value in os.environ.items() if name != "VELMORA_HOME"}
        shown = subprocess.run(["bash", "-c", export + " && pointview -A " + self.plant.admin() + " -V 0 SETPOINT"],
                               env=shell, capture_output=True, text=True, timeout=60)
        self.assertEqual(shown.returncode, 0, shown.stdout + shown.stderr)
        self.assertIn("[    4]", shown.stdout)

    def test_1_the_points_carry_the_value_formats_of_the_project(self):
        # The event list shows a value by its point's format: 16.0, not 16.01531923050...
        for point, picture in {"LEVEL": "0.0", "INFLOW": "0.00", "OUTFLOW": "0"}.items():
            shown = self.plant.run("pointview", "-A", self.plant.admin(), point).stdout
            self.assertIn(f"EU Format:        {picture}\n", shown)

    def test_2_the_set_point_is_retained_over_a_kill(self):
        station = Iec104()
        self.addCleanup(station.close)
        self.assertTrue(station.set_float(2001, 71.25), "the station refused SETPOINT 71.25")
        wait_until(lambda: self.modbus.floats(2, 1) == [71.25], "SETPOINT 71.25")
        wait_until(lambda: struct.pack("<d", 71.25) in self.retained(), "SETPOINT in dboper.bin")
        self.plant.kill("runtimeadmin")
        # Its tasks notice within half a second that it has gone, and end.
        self.plant.wait_for_orphans()
        self.assertEqual(self.plant.start("velmora", "-S", "-q"), 0)
        wait_until(lambda: self.plant.value("SETPOINT") == 71.25, "the retained SETPOINT after the restart")
        self.assertFlows()

    def retained(self):
        for folder, _, files in os.walk(self.plant.home):
            if "dboper.bin" in files:
                with open(os.path.join(folder, "dboper.bin"), "rb") as file:
                    return file.read()
        raise ValueError("no dboper.bin yet")

    def test_3_killed_tasks_come_back_by_themselves(self):
        for task in ["signalgen", "plcvm", "modbusgate", "iecgate", "modbusio", "queuebroker", "nodesync"]:
            self.plant.kill(task)
            wait_until(lambda: self.plant.processes(task), task + " to start again")
            self.modbus.client.close()
            self.assertFlows()
        # A loader killed while it loads: the node keeps its configuration, the loader comes back, and a load goes
        # through again (one asked for while the loader is still away fails and says so).
        loading = subprocess.Popen(["forceupdate", "-A", self.plant.admin()], env=self.plant.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.plant.kill("configloader")
        loading.wait(timeout=PATIENCE)
        wait_until(lambda: self.plant.start("forceupdate", "-A", self.plant.admin()) == 0,
                   "a load once the loader is back")
        self.assertFlows()
        station = Iec104()
        self.addCleanup(station.close)
        station.interrogate()

    def test_4_a_killed_server_is_started_again_and_the_node_goes_on(self):
        self.plant.kill("projecthub")
        self.assertFlows()
        wait_until(lambda: self.plant.processes("projecthub"), "the service to start the server again")
        # A server that has just been started may not serve a load yet; a loaded machine makes that moment long.
        wait_until(lambda: self.plant.start("forceupdate", "-A", self.plant.admin()) == 0,
                   "a load from the server started again")
        self.assertFlows()

    def test_5_a_node_starts_from_its_copy_while_the_server_is_away(self):
        # The server that the service starts on demand leaves when it is idle, so it may be gone already.
        server = self.plant.kill("projecthubsvc") + self.plant.kill("projecthub", must_run=False)
        self.plant.kill("runtimeadmin")
        self.plant.wait_for_orphans()
        self.assertEqual(self.plant.start("velmora", "-S", "-q"), 0)
        self.modbus.client.close()
        self.assertFlows()
        self.assertTrue(server)
        restarted = subprocess.Popen(["projecthubsvc"], env=self.plant.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
        with open(os.path.join(self.plant.home, "projecthubsvc.pid"), "w") as pid:
            pid.write(str(restarted.pid))
        wait_until(lambda: socket.create_connection(("127.0.0.1", 8716), timeout=5).close() or True, "the server")
        wait_until(lambda: self.plant.start("forceupdate", "-A", self.plant.admin()) == 0,
                   "a load from the server again")
        self.assertFlows()

    def test_7_garbage_on_every_port_harms_nothing(self):
        noise = random.Random(26)
        for port in PORTS:
            for _ in range(3):
                try:
                    with socket.create_connection(("127.0.0.1", port), timeout=5) as sock:
                        sock.sendall(bytes(noise.randrange(256) for _ in range(noise.randrange(1, 2000))))
                        sock.settimeout(1)
                        sock.recv(4096)
                except OSError:
                    pass
        self.assertFlows()
        station = Iec104()
        self.addCleanup(station.close)
        self.assertEqual(station.interrogate()[1002][0], 13)
        self.assertEqual(self.plant.start("forceupdate", "-A", self.plant.admin()), 0)

    def first_data_file_loaded(self):
        for folder, _, files in os.walk(self.plant.home):
            if os.path.basename(folder) == "archive" and any(name.endswith(".pnt") for name in files):
                return "00000001.pnt" not in files
        return False

    # Rows of the day tables of the archive database, read while no server has it open.
    def archived(self, kind):
        database = os.path.join(self.plant.home, "projects", "Pumping station.History.fdb")
        locks = os.path.join(self.plant.home, "firebird-locks")
        os.makedirs(locks, exist_ok=True)

        def query(sql):
            return subprocess.run(["isql-fb", "-q", "-user", "SYSDBA", database], input=sql + ";\n", text=True,
                                  capture_output=True, timeout=60, env=dict(self.plant.env, FIREBIRD_LOCK=locks)
                                  ).stdout.split()
        tables = [word for word in query("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME "
                                         f"LIKE '{kind}\\_2%' ESCAPE '\\'") if word.startswith(kind + "_2")]
        return sum(int(query(f"SELECT COUNT(*) FROM {table}")[-1]) for table in tables)

    @unittest.skipUnless(os.environ.get("VELMORA_ISOLATED"), "only loopback of its own may go down")
    def test_6_a_cut_network_heals(self):
        subprocess.run(["ip", "link", "set", "lo", "down"], check=True)
        time.sleep(3)  # the cut itself: long enough for connections to fail
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        self.modbus.client.close()
        self.assertFlows()
        echoed = self.plant.value("LEVEL_ECHO")
        wait_until(lambda: self.plant.value("LEVEL_ECHO") != echoed, "LEVEL_ECHO to move again")

    def test_8_a_second_run_keeps_the_project_and_the_retained_value(self):
        before = self.modbus.floats(2, 1)[0]
        # Data files close every minute, and the loader takes each closed one into the archive database.
        wait_until(self.first_data_file_loaded, "the first archive data file to be loaded", PATIENCE * 2)
        # The station after some minutes of the plant, for the README.
        if os.environ.get("VELMORA_STATION_SHOT"):
            self.screen.save(os.environ["VELMORA_STATION_SHOT"])
        self.modbus.client.close()
        self.assertEqual(self.plant.demo("stop").returncode, 0)
        self.assertGreater(self.archived("POINT"), 0)
        self.assertGreater(self.archived("EVENT"), 0)
        with socket.create_server(("127.0.0.1", 12404)):
            refused = self.plant.demo("start")
        self.assertEqual(refused.returncode, 1)
        self.assertEqual(refused.stderr.splitlines()[-1].split(";")[0], "demo: port 12404 is in use")
        again = self.plant.demo("start")
        self.assertEqual(again.returncode, 0, again.stdout + again.stderr)
        self.assertIn("keeping the project", again.stdout)
        # Stations killed before have ended, and some wait for a parent that never takes them: nothing to report.
        self.assertEqual(again.stderr, "")
        self.modbus = Modbus()
        self.assertEqual(self.modbus.floats(2, 1), [before])

    def test_9_ctrl_c_ends_the_demo_in_the_foreground_and_what_it_started(self):
        self.modbus.client.close()
        self.assertEqual(self.plant.demo("stop").returncode, 0)
        # As a terminal runs it: a group of its own, with Ctrl-C at its default, which a parent may have changed.
        demo = subprocess.Popen([os.path.join(ROOT, "scripts", "demo")], cwd=ROOT, env=self.plant.env, text=True,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True,
                                preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
        told = []
        for line in demo.stdout:
            told.append(line)
            if "Ctrl-C stops everything" in line:
                break
        self.assertIn("demo: Ctrl-C stops everything\n", told, "".join(told))
        # The user presses Ctrl-C while it waits, which it begins just after that line.
        wait_until(lambda: set(live_members(demo.pid)) - {demo.pid}, "the demo to wait for Ctrl-C")
        os.killpg(demo.pid, signal.SIGINT)
        self.assertEqual(demo.wait(timeout=PATIENCE), 0)
        demo.stdout.close()
        wait_until(lambda: not live_members(demo.pid), "the processes of the demo's group to end")
        for program in ["runtimeadmin", "projecthubsvc", "projecthub"] + TASKS:
            wait_until(lambda: not self.plant.processes(program), program + " to end")
        started = self.plant.demo("start")
        self.assertEqual(started.returncode, 0, started.stdout + started.stderr)

    def test_9_the_demo_builds_the_program_of_every_task_of_its_node(self):
        # On a fresh clone there is only what the demo builds, and a task whose program is missing stays in ERROR.
        with open(os.path.join(ROOT, "scripts", "demo"), encoding="utf-8") as script:
            text = script.read()
        built = set(re.search(r"^programs=\((.*?)\)", text, re.M | re.S).group(1).split())
        for words in re.findall(r"programs\+=\((.*?)\)", text):
            built.update(words.split())
        shown = self.plant.run("taskview", "-A", self.plant.admin()).stdout
        programs = {os.path.basename(command) for command in re.findall(r'^Run Command:\s+"([^"]+)"', shown, re.M)}
        self.assertIn("traymonitor", programs)
        self.assertEqual(programs - built, set())


class DemoWithoutAPackage(unittest.TestCase):
    def test_it_names_the_missing_package_in_one_line_and_fails(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        fakes = {"dpkg-query": '[[ ${@: -1} == mbpoll ]] && exit 1\nexec /usr/bin/dpkg-query "$@"',
                 "apt-get": 'echo "E: Unable to locate package mbpoll" >&2\nexit 100', "sudo": 'exec "$@"'}
        for name, body in fakes.items():
            path = os.path.join(folder.name, name)
            with open(path, "w") as script:
                script.write("#!/bin/bash\n" + body + "\n")
            os.chmod(path, 0o755)
        home = os.path.join(folder.name, "demo")
        env = {name: value for name, value in os.environ.items() if not name.startswith("VELMORA_DEMO")}
        env.update(VELMORA_HOME=home, PATH=folder.name + ":" + os.environ["PATH"])
        ran = subprocess.run([os.path.join(ROOT, "scripts", "demo"), "start"], cwd=ROOT, env=env, capture_output=True,
                             text=True, timeout=120)
        self.assertEqual(ran.returncode, 1)
        self.assertEqual(ran.stderr.splitlines(), [
            f"demo: the build failed: Could not install these packages: mbpoll; see {home}.build.log"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
