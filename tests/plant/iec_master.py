"""A strict IEC 60870-5-104 controlling station of our own, for the drills: it keeps one connection, takes every frame
apart and reports each that breaks the standard (a length, a sequence number, an ASDU that does not add up), records
every measured value with its quality, interrogates now and then, sets points and keeps the answer to each command.
It reconnects by itself when the station goes away."""
import socket
import struct
import threading
import time

STARTDT_ACT, STARTDT_CON, TESTFR_ACT, TESTFR_CON = 0x07, 0x0B, 0x43, 0x83
SEQUENCE = 1 << 15
# Information element sizes by type, without the time tag of 7 bytes that the types from 30 on carry.
ELEMENTS = {1: 1, 3: 1, 5: 2, 7: 5, 9: 3, 11: 3, 13: 5, 30: 1, 31: 1, 32: 2, 33: 5, 34: 3, 35: 3, 36: 5,
            45: 1, 46: 1, 48: 3, 49: 3, 50: 5, 58: 1, 59: 1, 61: 3, 62: 3, 63: 5, 70: 1, 100: 1, 101: 1, 103: 0}
TIME_TAGGED = {30, 31, 32, 33, 34, 35, 36, 58, 59, 61, 62, 63, 103}
MEASURED = {9: "<h", 11: "<h", 13: "<f", 34: "<h", 35: "<h", 36: "<f"}
SINGLE = {1, 30}
INVALID, NOT_TOPICAL = 0x80, 0x40  # of a quality descriptor
ACTIVATION, CONFIRMATION, TERMINATION, INTERROGATED = 6, 7, 10, 20
NEGATIVE = 0x40  # of the cause's byte
INTERROGATION, SET_FLOAT = 100, 50
ACK_EVERY = 8
ANSWER_TIME = 20.0  # s for a command's confirmation
TERMINATION_TIME = 5.0  # s after a positive confirmation for a termination, which a station may send


class ProtocolFault(Exception):
    pass


def objects_of(asdu):
    """The objects of an ASDU: [(address, element bytes)]; raises ProtocolFault when its length does not add up."""
    kind, qualifier = asdu[0], asdu[1]
    count, sequence = qualifier & 0x7F, qualifier & 0x80
    if kind not in ELEMENTS:
        raise ProtocolFault(f"unknown type {kind}")
    size = ELEMENTS[kind] + (7 if kind in TIME_TAGGED else 0)
    body = asdu[6:]
    expected = (3 + count * size) if sequence else count * (3 + size)
    if count == 0 or len(body) != expected:
        raise ProtocolFault(f"type {kind} with {count} objects is {len(body)} bytes after its header, not {expected}")
    found = []
    if sequence:
        first = int.from_bytes(body[:3], "little")
        for i in range(count):
            found.append((first + i, body[3 + i * size:3 + (i + 1) * size]))
    else:
        for i in range(count):
            at = i * (3 + size)
            found.append((int.from_bytes(body[at:at + 3], "little"), body[at + 3:at + 3 + size]))
    return found


def reading(kind, element):
    """(value, good) of a monitored object, or None for another type."""
    if kind in MEASURED:
        form = MEASURED[kind]
        width = struct.calcsize(form)
        value = struct.unpack(form, element[:width])[0]
        quality = element[width]
    elif kind in SINGLE:
        value, quality = element[0] & 1, element[0]
    else:
        return None
    return value, not quality & (INVALID | NOT_TOPICAL)


class Master:
    def __init__(self, host, port, common_address=1, interrogate_every=5.0):
        self.host, self.port, self.common_address = host, port, common_address
        self.interrogate_every = interrogate_every
        self.lock = threading.Lock()
        self.commanding = threading.Lock()  # one command at a time, so that each answer is its own
        self.answered = threading.Condition(self.lock)
        self.samples = {}  # address: [(time, value or None, good, cause)]; None while there is no connection
        self.faults = []  # (time, text): every breach of the standard
        self.answers = []  # (time, type, address, cause, negative)
        self.sock = None
        self.connections = 0  # counted, so that a command knows that the connection it went out on is gone
        self.sent = self.received = self.unacknowledged = 0
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def close(self):
        self.stop.set()
        self.thread.join(timeout=30)

    def fault(self, text):
        with self.lock:
            self.faults.append((time.time(), text))

    def record(self, address, value, good, cause):
        with self.lock:
            self.samples.setdefault(address, []).append((time.time(), value, good, cause))

    def lost(self):
        with self.lock:
            for series in self.samples.values():
                if series and series[-1][1] is not None:
                    series.append((time.time(), None, False, None))

    # The connection.
    def run(self):
        while not self.stop.is_set():
            try:
                self.connect()
                self.serve()
            except (OSError, ConnectionError):
                pass
            except ProtocolFault as error:
                self.fault(str(error))
            finally:
                self.disconnect()
            self.stop.wait(1.0)

    def connect(self):
        sock = socket.create_connection((self.host, self.port), timeout=5)
        sock.settimeout(0.5)
        with self.lock:  # a command given meanwhile goes out numbered from 0 on the new connection
            self.connections += 1
            self.sent = self.received = self.unacknowledged = 0
            self.buffer = b""
            self.sock = sock
        self.send_u(STARTDT_ACT)

    def disconnect(self):
        with self.lock:
            sock, self.sock = self.sock, None
        if sock:
            sock.close()
        self.lost()
        with self.answered:
            self.answered.notify_all()

    def serve(self):
        started = False
        interrogated = 0.0
        quiet_since = time.monotonic()
        while not self.stop.is_set():
            frame = self.next_frame()
            now = time.monotonic()
            if frame is None:
                if self.unacknowledged and now - quiet_since > 1.0:
                    self.acknowledge()
            else:
                quiet_since = now
                started = self.handle(frame, started)
            if started and now - interrogated > self.interrogate_every:
                interrogated = now
                self.send_asdu(bytes([INTERROGATION, 1, ACTIVATION, 0]) + self.common_address.to_bytes(2, "little") +
                               bytes(3) + bytes([20]))

    def next_frame(self):
        """One whole APDU, or None after half a second without one."""
        while True:
            if len(self.buffer) >= 2:
                if self.buffer[0] != 0x68:
                    raise ProtocolFault(f"a frame starts with 0x{self.buffer[0]:02X}, not 0x68")
                length = self.buffer[1]
                if length < 4 or length > 253:
                    raise ProtocolFault(f"a frame of length {length}")
                if len(self.buffer) >= 2 + length:
                    frame, self.buffer = self.buffer[2:2 + length], self.buffer[2 + length:]
                    return frame
            try:
                more = self.sock.recv(65536)
            except socket.timeout:
                return None
            if not more:
                raise ConnectionError("closed by the station")
            self.buffer += more

    def handle(self, frame, started):
        control = frame[:4]
        if control[0] & 1 == 0:  # I
            if not started:
                raise ProtocolFault("an I-frame before STARTDT con")
            sent_number = struct.unpack("<H", control[0:2])[0] >> 1
            acknowledged = struct.unpack("<H", control[2:4])[0] >> 1
            if sent_number != self.received:
                raise ProtocolFault(f"I-frame N(S) {sent_number}, expected {self.received}")
            self.check_acknowledged(acknowledged)
            self.received = (self.received + 1) % SEQUENCE
            self.unacknowledged += 1
            self.asdu(frame[4:])
            if self.unacknowledged >= ACK_EVERY:
                self.acknowledge()
            return started
        if len(frame) != 4:
            raise ProtocolFault(f"an S- or U-frame of length {len(frame)}")
        if control[0] & 3 == 1:  # S
            if control[1] != 0:
                raise ProtocolFault("an S-frame with a second byte")
            self.check_acknowledged(struct.unpack("<H", control[2:4])[0] >> 1)
            return started
        if control[1:] != b"\0\0\0":
            raise ProtocolFault("a U-frame with more than its function")
        function = control[0]
        if function == STARTDT_CON:
            return True
        if function == TESTFR_ACT:
            self.send_u(TESTFR_CON)
        elif function != TESTFR_CON:
            raise ProtocolFault(f"U-frame 0x{function:02X}")
        return started

    def check_acknowledged(self, number):
        with self.lock:  # not while a frame is being sent
            sent = self.sent
        if 0 < (number - sent) % SEQUENCE < SEQUENCE // 2:
            raise ProtocolFault(f"N(R) {number} acknowledges frames beyond the {sent} sent")

    def asdu(self, asdu):
        if len(asdu) < 6 + 3:
            raise ProtocolFault(f"an ASDU of {len(asdu)} bytes")
        kind, cause, negative = asdu[0], asdu[2] & 0x3F, bool(asdu[2] & NEGATIVE)
        address = int.from_bytes(asdu[4:6], "little")
        if address != self.common_address:
            raise ProtocolFault(f"common address {address}")
        for number, element in objects_of(asdu):
            if kind >= 45:
                with self.answered:
                    self.answers.append((time.time(), kind, number, cause, negative))
                    self.answered.notify_all()
                continue
            read = reading(kind, element)
            if read is not None:
                self.record(number, read[0], read[1], cause)

    # Sending.
    def send(self, data):
        with self.lock:
            if self.sock is None:
                raise ConnectionError("no connection")
            self.sock.sendall(data)

    def send_u(self, function):
        self.send(bytes([0x68, 4, function, 0, 0, 0]))

    def acknowledge(self):
        self.unacknowledged = 0
        self.send(bytes([0x68, 4, 1, 0]) + struct.pack("<H", self.received << 1))

    def send_asdu(self, asdu):
        with self.lock:
            if self.sock is None:
                raise ConnectionError("no connection")
            control = struct.pack("<HH", self.sent << 1, self.received << 1)
            # Counted before it leaves: the station may confirm it before sendall returns.
            self.sent = (self.sent + 1) % SEQUENCE
            self.unacknowledged = 0
            self.sock.sendall(bytes([0x68, len(asdu) + 4]) + control + asdu)

    def set_float(self, address, value):
        """Sets a point and waits for the station's answer: ("done" or "failed", when, what it said), or
        ("no answer", when, why). A positive confirmation is done unless a negative termination follows it."""
        with self.commanding:
            return self.command(address, value)

    def command(self, address, value):
        asked = time.time()
        asdu = (bytes([SET_FLOAT, 1, ACTIVATION, 0]) + self.common_address.to_bytes(2, "little") +
                address.to_bytes(3, "little") + struct.pack("<f", value) + b"\0")
        try:
            self.send_asdu(asdu)
        except (OSError, ConnectionError) as error:
            return "failed", time.time(), f"not sent: {error}"
        connection = self.connections
        confirmed = self.answer(asked, address, CONFIRMATION, ANSWER_TIME, connection)
        if confirmed == "lost":
            return "failed", time.time(), "the connection was lost before a confirmation"
        if confirmed is None:
            return "no answer", time.time(), "no confirmation"
        if confirmed[4]:
            return "failed", confirmed[0], "negative confirmation"
        ended = self.answer(confirmed[0], address, TERMINATION, TERMINATION_TIME, connection)
        if ended not in (None, "lost") and ended[4]:
            return "failed", ended[0], "negative termination"
        return "done", confirmed[0], "positive confirmation"

    def answer(self, after, address, cause, seconds, connection):
        """The first answer of the cause since a moment; "lost" once the connection is gone, or None in time."""
        deadline = time.monotonic() + seconds
        with self.answered:
            while True:
                for answer in self.answers:
                    if answer[0] >= after and answer[1] == SET_FLOAT and answer[2] == address and answer[3] == cause:
                        return answer
                if self.sock is None or self.connections != connection:
                    return "lost"
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.answered.wait(left)
