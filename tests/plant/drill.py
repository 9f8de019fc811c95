"""Faults at awkward moments on the sample plant, and the checks that nothing applied or closed was lost.

The short drill (drill_test.py) runs each fault once; scripts/drill runs them over and over at random moments."""
import datetime
import fcntl
import glob
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

from plant_test import BUILD, PATIENCE, Iec104, Modbus, Plant, Screen, wait_until

POINT_RECORD = 220  # bytes of a record of a point data file
NODE_TIME = slice(24, 48)  # of a record: the time of the packet that carried it, in days
EPOCH_DAYS = 25569  # the days of a node's time at the start of 1970
ARCHIVE_MINUTES = 1  # the sample plant's point files close after a minute
LOADER_HELD = 2.0  # seconds before a close: well within the time after which a task that answers nothing is hung
FILLER = "filler"
JOURNAL_TIME = "%d/%m/%Y %H:%M:%S.%f"  # of the journal's lines, which it begins


class Drill:
    """A plant whose node keeps its data and archive folders on a small file system of their own, and shows its
    operator station on an X server of its own."""

    def __init__(self, plant, volume, screen):
        self.plant = plant
        self.volume = volume  # the mount point over the node's home, or None
        self.screen = screen
        self.set_point = 50.0
        self.config_size = 0
        self.closed = {}  # (name, first record): records, of every closed point file seen; numbers come again

    def node(self):
        folders = glob.glob(os.path.join(self.plant.home, "user", "data", "*", "node.1"))
        if not folders:
            raise ValueError("no node folder yet")
        return folders[0]

    def read(self, name):
        with open(os.path.join(self.node(), name), "rb") as file:
            return file.read()

    def log(self):
        return self.read("velmora.log").decode("cp1251", "replace")

    def flows(self):
        modbus = Modbus()
        try:
            first = wait_until(lambda: modbus.floats(0, 1), "LEVEL over Modbus")[0]
            wait_until(lambda: modbus.floats(0, 1)[0] != first, "LEVEL to change")
        finally:
            modbus.client.close()

    def retain(self, value):
        """Sets SETPOINT over IEC 104 and waits until the node has saved it. The station's answer decides: a command
        that it refuses is not waited for, and one that it confirms must be kept."""
        station = wait_until(Iec104, "the IEC 104 station")
        try:
            confirmed = station.set_float(2001, value)
        finally:
            station.close()
        assert confirmed, f"the station refused SETPOINT {value}: " + self.journal_line("not carried out", 10)
        wait_until(lambda: struct.pack("<d", value) in self.read("dboper.bin"), f"SETPOINT {value} in dboper.bin")
        self.set_point = value

    def journal_line(self, words, seconds=0.0):
        """The journal's last line that holds the words, once it is there, waiting up to so many seconds for it."""
        def found():
            return next((line for line in reversed(self.log().splitlines()) if words in line), None)
        try:
            return found() or wait_until(found, f"'{words}' in the journal", seconds)
        except AssertionError:
            return "nothing in the journal"

    # Archive files: the writer holds a lock on the file it writes, and the loader on the one it loads.
    def point_files(self):
        return sorted(glob.glob(os.path.join(self.node(), "archive", "[0-9]*.pnt")))

    @staticmethod
    def locked(path):
        try:
            with open(path, "rb") as file:
                fcntl.flock(file, fcntl.LOCK_SH | fcntl.LOCK_NB)
            return False
        except BlockingIOError:
            return True
        except FileNotFoundError:
            return False

    @staticmethod
    def first_record(path):
        try:
            with open(path, "rb") as file:
                return file.read(POINT_RECORD)
        except FileNotFoundError:
            return b""

    def note_closed_files(self):
        for path in self.point_files()[:-1]:
            records = os.path.getsize(path) // POINT_RECORD
            if records and not self.locked(path):
                self.closed.setdefault((os.path.basename(path), self.first_record(path)), records)

    def check(self, after):
        """Nothing applied, retained or closed is lost, and the plant runs."""
        self.flows()
        wait_until(lambda: self.plant.value("SETPOINT") == self.set_point, f"SETPOINT {self.set_point} after {after}")
        saved = len(self.read("dbsave.bin"))
        if self.config_size:
            assert saved == self.config_size, f"dbsave.bin has {saved} bytes after {after}, not {self.config_size}"
        self.config_size = saved
        assert struct.pack("<d", self.set_point) in self.read("dboper.bin"), "SETPOINT left dboper.bin after " + after
        for (name, first), records in self.closed.items():
            path = os.path.join(self.node(), "archive", name)
            if self.first_record(path) == first:
                assert os.path.getsize(path) >= records * POINT_RECORD, f"{name} shrank after {after}"
        assert "data lost" not in self.log(), "archive data lost after " + after
        self.note_closed_files()

    def restart_node(self):
        self.plant.kill("runtimeadmin")
        self.plant.wait_for_orphans()
        assert self.plant.start("velmora", "-S", "-q") == 0

    def first_cycle_delay(self, seconds=None):
        """Has the node's next start wait so many seconds for its first cycle, through a tasks.cfg in an etc folder of
        the plant's own home; without seconds, the installation's etc again."""
        etc = os.path.join(self.plant.home, "etc")
        shutil.rmtree(etc, ignore_errors=True)
        if seconds is None:
            return
        shutil.copytree(os.path.join(BUILD, "etc"), etc)
        with open(os.path.join(etc, "tasks.cfg"), "w", newline="") as file:
            file.write('[Tasks]\r\n8="$(BIN_DIR)/runtimeadmin" -S "$(PRJ_SERVER)" -P "$(PRJ_GUID)" -T "$(PRJ_NAME)" '
                       f'-N "$(NODE_ID)" -n "$(NODE_NAME)" -z {seconds}\r\n')

    def awaiting_first_cycle(self):
        """The administrator counts down to its first cycle."""
        shown = self.plant.run("headview", "-A", self.plant.admin(), "-c").stdout
        return "Cycle State:       STOP" in shown and "Hint Flags:        ON" in shown

    def journal_seconds(self, words):
        """When the journal's last line that holds the words was written, in seconds of the epoch."""
        return datetime.datetime.strptime(self.journal_line(words)[:23], JOURNAL_TIME).timestamp()

    def switch_in(self):
        assert self.plant.start("forceupdate", "-A", self.plant.admin()) == 0

    # The faults. Each leaves the plant running again.
    def kill_during_apply(self, delay=0.0):
        """The administrator dies while it loads or switches in a configuration."""
        applying = subprocess.Popen(["forceupdate", "-A", self.plant.admin()], env=self.plant.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(delay)
        self.plant.kill("runtimeadmin")
        applying.wait(timeout=PATIENCE)
        self.plant.wait_for_orphans()
        assert self.plant.start("velmora", "-S", "-q") == 0

    def kill_during_archive_load(self):
        """The loader dies as a point file is handed to it, and comes back. It is held from shortly before the file is
        due to close by time: held for longer, the administrator would take it for hung and end it itself."""
        writing, opened = wait_until(self.newest_point_file, "a point file")
        time.sleep(max(0.0, opened + ARCHIVE_MINUTES * 60 - LOADER_HELD - time.time()))
        loaders = self.plant.processes("archiveloader")
        self.signal(loaders, signal.SIGSTOP)
        try:
            wait_until(lambda: self.point_files()[-1] != writing, "a point file to close", PATIENCE * 2)
            self.note_closed_files()
        finally:
            # A round that fails must not leave the loader stopped, or every later one fails with it.
            self.signal(loaders, signal.SIGCONT)
        time.sleep(0.02)
        self.plant.kill("archiveloader", must_run=False)
        self.switch_in()
        wait_until(lambda: self.plant.processes("archiveloader"), "archiveloader to start again")

    def newest_point_file(self):
        """The last point file and when it was opened: at the packet of its first record, in seconds of the epoch."""
        path = self.point_files()[-1]
        with open(path, "rb") as file:
            days = float(file.read(POINT_RECORD)[NODE_TIME])
        return path, (days - EPOCH_DAYS) * 24 * 3600

    @staticmethod
    def signal(pids, number):
        for pid in pids:
            try:
                os.kill(pid, number)
            except ProcessLookupError:
                pass  # ended by the administrator, which took it for hung

    def kill_station(self, restart=False):
        """The operator station dies: the node's cycle goes on without it, and it comes back, started again by the
        administrator, by the next switch-in or by a restart of the node."""
        killed = self.plant.kill("operatorview")
        self.flows()
        self.retain(self.set_point + 1)
        if restart:
            # The administrator starts the station again a second after its death. A node killed before that station
            # has joined it leaves the station showing its start-up error in a box, which waits for the operator.
            self.station_back(killed)
            self.restart_node()
        else:
            self.switch_in()
        self.station_back(killed)

    def station_back(self, killed):
        wait_until(lambda: set(self.plant.processes("operatorview")) - set(killed), "the station to start again")
        wait_until(self.screen.origin, "the station's scheme on the screen again")

    def fill_disk(self, seconds=5.0):
        """The node's file system runs full for a while, with a set point and a switch-in meanwhile."""
        filler = os.path.join(self.volume, FILLER)
        with open(filler, "wb", buffering=0) as file:
            for chunk in [1 << 20, 1 << 12, 1]:
                try:
                    while True:
                        file.write(bytes(chunk))
                except OSError:
                    pass
        try:
            station = wait_until(Iec104, "the IEC 104 station")
            try:
                station.set_float(2001, self.set_point + 1)
            finally:
                station.close()
            self.plant.start("forceupdate", "-A", self.plant.admin())
            time.sleep(seconds)  # the fault itself: cycles run, files fail to grow
            saved = len(self.read("dbsave.bin"))
            assert saved == self.config_size, f"dbsave.bin has {saved} bytes on a full disk, not {self.config_size}"
        finally:
            os.remove(filler)
        # With the space back, the node saves again.
        self.retain(self.set_point + 2)
        self.switch_in()

    def archived_points(self):
        """Rows of the point day tables of the archive database; only while no server has it open."""
        database = os.path.join(self.plant.home, "projects", "Pumping station.History.fdb")
        locks = os.path.join(self.plant.home, "firebird-locks")
        os.makedirs(locks, exist_ok=True)

        def query(sql):
            return subprocess.run(["isql-fb", "-q", "-user", "SYSDBA", database], input=sql + ";\n", text=True,
                                  capture_output=True, timeout=60, env=dict(self.plant.env, FIREBIRD_LOCK=locks)
                                  ).stdout.split()
        tables = [word for word in query("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME "
                                         "LIKE 'POINT\\_2%' ESCAPE '\\'") if word.startswith("POINT_2")]
        return sum(int(query(f"SELECT COUNT(*) FROM {table}")[-1]) for table in tables)

    def check_archive_after_stop(self):
        """Every closed point file reached the archive database or is still there to be loaded."""
        waiting = sum(os.path.getsize(path) // POINT_RECORD for path in self.point_files())
        closed = sum(self.closed.values())
        archived = self.archived_points()
        assert archived + waiting >= closed, f"{closed} closed records, {archived} archived and {waiting} waiting"


def mount_volume(path, megabytes):
    """A small file system of our own over `path`; only inside the test's own mount namespace."""
    os.makedirs(path, exist_ok=True)
    subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={megabytes}m", "drill", path], check=True)


def unmount_volume(drill):
    subprocess.run(["umount", "--lazy", drill.volume], check=False)
    drill.screen.close()


def new_plant(home, megabytes=24):
    mount_volume(os.path.join(home, "user"), megabytes)
    screen = Screen()
    return Drill(Plant(home, screen.display), os.path.join(home, "user"), screen)


def start_long_run(default_minutes, title):
    """Opens a long drill from its command line, [MINUTES [SEED]]: a plant of its own, started, and the seeded noise.

    Returns minutes, seed, noise, the drill and the folder of its home, which lasts only while it is kept."""
    if not os.environ.get("VELMORA_ISOLATED"):
        sys.exit("drill: it needs namespaces of its own (user, network, mount), which this machine refuses")
    minutes = float(sys.argv[1]) if len(sys.argv) > 1 else default_minutes
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else int(time.time())
    print(title(minutes, seed), flush=True)
    folder = tempfile.TemporaryDirectory()
    drill = new_plant(os.path.join(folder.name, "demo"))
    started = drill.plant.demo("start")
    if started.returncode != 0:
        sys.exit("drill: the plant did not start\n" + started.stdout + started.stderr)
    return minutes, seed, random.Random(seed), drill, folder
