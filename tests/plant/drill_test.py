#!/usr/bin/python3
"""The short fault drill on the sample plant: the administrator killed during an apply, the archive loader killed as a
file is handed to it, a full disk under the node's folders and a killed operator station. After each, nothing applied,
retained or closed is lost."""
import os
import tempfile
import unittest

from drill import new_plant, unmount_volume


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
