#!/usr/bin/python3
"""The short fault drill on the sample plant: the administrator killed during an apply, the archive loader killed as a
file is handed to it, a full disk under the node's folders and a killed operator station. After each, nothing applied,
retained or closed is lost."""
import os
import tempfile
import unittest

from plant_test import wait_until

from drill import new_plant, unmount_volume

COMMAND_LIFE = 5.0  # s for which a command waits for its turn once the work cycle runs
FIRST_CYCLE_DELAY = 8  # s: longer than that life, within the 10 s that the station waits for a command's outcome


@unittest.skipUnless(os.environ.get("VELMORA_ISOLATED"), "the node's own file system needs a mount namespace")
class FaultDrill(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.drill = new_plant(os.path.join(cls.folder.name, "demo"))
        started = cls.drill.plant.demo("start")
        assert started.returncode == 0, started.stdout + started.stderr
        cls.drill.retain(64.5)
        cls.drill.check("the start")

    @classmethod
    def tearDownClass(cls):
        cls.drill.plant.demo("stop")
        unmount_volume(cls.drill)
        cls.folder.cleanup()

    def test_1_the_administrator_killed_during_an_apply(self):
        for delay in [0.0, 0.3]:
            self.drill.kill_during_apply(delay)
            self.drill.check(f"a kill {delay} s into an apply")

    def test_1_a_set_point_given_before_the_first_cycle_after_a_kill_during_an_apply_is_kept(self):
        """Killed half a second into an apply, as the long drill's seed 20261231 does: just after the new configuration
        has been switched in and saved. The node starts again, and a master sets a point while the administrator counts
        down to its first cycle, which comes later than a command's life."""
        self.drill.first_cycle_delay(FIRST_CYCLE_DELAY)
        try:
            self.drill.kill_during_apply(0.52)
            wait_until(self.drill.awaiting_first_cycle, "the count down to the first cycle")
            self.drill.retain(80.5)
        finally:
            self.drill.first_cycle_delay()
        given = self.drill.journal_seconds("control command SET VALUE, point 4, value 80.5")
        first = self.drill.journal_seconds(f"Work cycle started, start delay {FIRST_CYCLE_DELAY * 1000} ms")
        self.assertGreater(first + FIRST_CYCLE_DELAY - given, COMMAND_LIFE, "given too late to wait that long")
        self.drill.restart_node()
        self.drill.check("a set point given before the first cycle, and a restart")

    def test_2_the_archive_loader_killed_during_a_load(self):
        self.drill.kill_during_archive_load()
        self.drill.check("a kill during an archive load")

    def test_3_a_full_disk(self):
        self.drill.fill_disk()
        self.drill.check("a full disk")

    def test_4_the_operator_station_killed(self):
        for restart in [False, True]:
            self.drill.kill_station(restart)
            self.drill.check("a killed station" + (" and a restart" if restart else ""))

    def test_5_every_closed_archive_file_is_loaded_or_kept(self):
        self.assertTrue(self.drill.closed, "no point file closed")
        self.assertEqual(self.drill.plant.demo("stop").returncode, 0)
        self.drill.check_archive_after_stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
