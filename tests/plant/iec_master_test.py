#!/usr/bin/python3
"""The drills' IEC 60870-5-104 master against a station of the test's own that answers at once: a station that
confirms a command before the master's send has returned is within the standard, and no fault."""
import socket
import struct
import threading
import time
import unittest

import iec_master
from iec_master import CONFIRMATION, SET_FLOAT, STARTDT_ACT, STARTDT_CON, TERMINATION, Master


def read_frame(sock):
    head = sock.recv(2, socket.MSG_WAITALL)
    return sock.recv(head[1], socket.MSG_WAITALL) if len(head) == 2 else None


class EagerStation:
    """Confirms and terminates every command as soon as it has read it, acknowledging it in the same frame."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        sock, _ = self.listener.accept()
        sent = received = 0
        while frame := read_frame(sock):
            if frame[0] == STARTDT_ACT:
                sock.sendall(bytes([0x68, 4, STARTDT_CON, 0, 0, 0]))
            elif frame[0] & 1 == 0:
                received += 1
                asdu = bytearray(frame[4:])
                if asdu[0] != SET_FLOAT:
                    continue
                for cause in (CONFIRMATION, TERMINATION):
                    asdu[2] = cause
                    sock.sendall(bytes([0x68, len(asdu) + 4]) + struct.pack("<HH", sent << 1, received << 1) + asdu)
                    sent += 1


class SlowToReturn:
    """A socket whose sendall returns only a while after its bytes have left, as on a loaded machine."""

    def __init__(self, sock):
        self.sock = sock

    def sendall(self, data):
        self.sock.sendall(data)
        time.sleep(0.2)

    def __getattr__(self, name):
        return getattr(self.sock, name)


class MasterAgainstAnEagerStation(unittest.TestCase):
    def test_a_confirmation_before_the_send_has_returned_is_no_sequence_fault(self):
        station = EagerStation()
        connect = iec_master.socket.create_connection
        iec_master.socket.create_connection = lambda *args, **kwargs: SlowToReturn(connect(*args, **kwargs))
        master = Master("127.0.0.1", station.port, interrogate_every=3600)
        try:
            deadline = time.monotonic() + 30
            while master.sock is None and time.monotonic() < deadline:
                time.sleep(0.01)
            outcomes = [master.set_float(2001, 1.5)[0] for _ in range(3)]
        finally:
            master.close()
            iec_master.socket.create_connection = connect
        self.assertEqual(master.faults, [])
        self.assertEqual(outcomes, ["done"] * 3)


if __name__ == "__main__":
    unittest.main(verbosity=2)
