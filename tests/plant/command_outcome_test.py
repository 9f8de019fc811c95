#!/usr/bin/python3
"""A command for the plant's point given on the control room, whose owner carries it out and whose answer is lost on
the way back: on the linked plant of examples/linked-plant, each node on a host of its own, through pointview, an IEC
104 master and a Modbus master. None of them is told that it failed, or that it was done; the IEC master gets no
confirmation, the Modbus master exception 5, and once the link is back the control room finds out from the plant that
the command was carried out, and journals it."""
import os
import re
import sys
import tempfile
import unittest

from pymodbus.client import ModbusTcpClient
from pymodbus.pdu import ExceptionResponse

from iec_master import Master
from linked_plant import LinkedPlant
from plant_test import wait_until

IEC_PORT, MODBUS_PORT = 12404, 15020
IEC_SETPOINT_COMMAND = 2001
# The plant's answer that a committed command is carried out: OUTCOME (2016) with TAKEN (1).
CARRIED_OUT_ANSWER = "tcp sport 8712 @ih,0,32 0xe0070000 @ih,96,32 0x01000000"
SKIPPED = 77
FOUND = 60.0  # s from the heal for the control room to ask again: its line reconnects, and the plant answers


class LostAnswer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.plant = LinkedPlant(cls.folder.name)
        cls.plant.start()
        cls.owner, cls.room = cls.plant.owner, cls.plant.server_node
        wait_until(lambda: re.search(r"controlmgr\s+\d+ Node \"%s\" is online" % cls.owner.name, cls.room.journal()),
                   "the control room's line to the plant")

    @classmethod
    def tearDownClass(cls):
        cls.plant.close()
        cls.folder.cleanup()

    def shown_on_plant(self, point, value):
        shown = self.owner.run("pointview", "-A", self.owner.admin(), point).stdout
        match = re.search(r"Current Value:\s+(\S+)", shown)
        return match is not None and abs(float(match.group(1)) - value) < 1e-3

    def give_with_answer_lost(self, point, value, give):
        """Gives the command while the plant's answers that it carried one out are dropped, heals, and returns what the
        giver was told and the control room's journal once it has found the command out."""
        self.owner.host.drop_matching(outbound=True, match=CARRIED_OUT_ANSWER)
        try:
            told = give()
        finally:
            self.owner.host.undrop()
        found = f"Outcome of SET VALUE {value:g} for point"
        wait_until(lambda: found in self.room.journal(), "the control room to find out the command", FOUND)
        wait_until(lambda: self.shown_on_plant(point, value), "the value on the plant")
        journal = self.room.journal()
        lines = [line for line in journal.splitlines() if f"SET VALUE {value:g} for point" in line]
        return told, lines, journal

    def check_journal(self, lines, journal):
        self.assertTrue(any("found: carried out by node 1" in line for line in lines), lines)
        self.assertNotIn("Unable to redirect", journal)
        self.assertNotRegex(journal, r"Command for point [0-9]+ is not carried out")

    def test_console(self):
        def give():
            return self.room.run("pointview", "-A", self.room.admin(), "-L", "71", "SETPOINT", timeout=60)
        done, lines, journal = self.give_with_answer_lost("SETPOINT", 71, give)
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertIn("Not confirmed: node 1 did not answer in time whether it carried it out", done.stdout)
        self.assertNotIn("failed", done.stdout)
        self.check_journal(lines, journal)

    def test_iec_master(self):
        master = Master(self.room.host.address, IEC_PORT)
        try:
            wait_until(lambda: master.sock is not None, "the IEC master's connection")
            outcome, _, text = self.give_with_answer_lost("SETPOINT", 73, lambda: master.set_float(IEC_SETPOINT_COMMAND,
                                                                                                     73.0))[0]
        finally:
            master.close()
        self.assertEqual(outcome, "no answer", text)
        self.assertEqual(master.faults, [])

    def test_modbus_master(self):
        def give():
            client = ModbusTcpClient(self.room.host.address, port=MODBUS_PORT, timeout=20, retries=0)
            try:
                client.connect()
                return client.write_register(0, 47, slave=1)
            finally:
                client.close()
        answer, lines, journal = self.give_with_answer_lost("OUTFLOW", 47, give)
        self.assertIsInstance(answer, ExceptionResponse)
        self.assertEqual(answer.exception_code, 5)
        self.check_journal(lines, journal)


if __name__ == "__main__":
    if not os.environ.get("VELMORA_ISOLATED"):
        print("command outcome: it needs namespaces of its own (user, network, mount), which this machine refuses")
        sys.exit(SKIPPED)
    unittest.main()
