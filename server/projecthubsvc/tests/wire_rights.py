#!/usr/bin/python3
"""An outside client of the project server at TCP 8717, written from the wire format alone: what it may do without a
login, and what a login of the project's administrator allows. Locks, project entries, the temporary folder, the
shutdown notice and password guessing; the catalogues, the procedures that hand out numbers, the making of database
files, the entries that such a making leaves, and the names by which the connections show.

Without arguments after the build folder it starts projecthubsvc in a home of its own and makes a project there. Its
clients then come from a network namespace of their own, as another computer's would; a user of the server's own
computer who may use its local socket is served as a client of that socket, also through the port. With
VELMORA_WIRE_PROJECT (a project's name) and VELMORA_WIRE_PASSWORD (its administrator's password) it tries a server
that runs already at 127.0.0.1:8717, such as the sample plant's, from this computer; that leaves the administrator
locked for a while."""
import concurrent.futures
import ctypes
import hashlib
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
BUILD = os.path.realpath(sys.argv.pop(1) if len(sys.argv) > 1 and os.path.isdir(sys.argv[1]) else
                         os.path.join(ROOT, "build"))
BIN = os.path.join(BUILD, "bin")
PORT = 8717
PATIENCE = 120  # seconds; the machine may be loaded
CP = "cp1251"
ADMINISTRATOR = "Администратор"
NO_RIGHT = "недостаточно прав"
WRONG = "Неверное имя пользователя или пароль"
# The back-off of one address: three failures are free, then 0.25 s doubling up to 4 s before each attempt.
FREE_FAILURES, FIRST_DELAY, LONGEST_DELAY, LOCK_FAILURES = 3, 0.25, 4.0, 10

APP_SERVER = ("Velmora.IDE.AppServer", "{FABAEB9C-E948-4708-AF49-DEA474028F75}")
CREATE, CALL, NOTICE, RESULT, ERROR = 0xDA01, 0xDA02, 0xDA03, 0xDB00, 0xDB01
MORE = 0x80
# Members of the interfaces.
APP_PROJECT_LIST, APP_LOG_FILE, APP_DATABASE, APP_PROJECTS_DIR, APP_BROADCAST = 301, 306, 311, 314, 317
APP_CLIENT_ID, APP_CLIENT_NAME, APP_OPEN_DATABASE, APP_CLIENTS_INFO, APP_TEST_DATABASE = 303, 302, 312, 321, 333
APP_FILE_CREATE_TMP, APP_FILE_OPEN, APP_FILE_WRITE, APP_FILE_CLOSE, APP_FILE_DELETE = 323, 324, 326, 327, 329
LIST_GET, LIST_OPEN, LIST_ADD_FILE, LIST_REMOVE, LIST_ADD_NEW, LIST_GET_INFO, LIST_SET_INFO = 301, 303, 304, 306, 308, 311, 312
DB_GET_RECORDS, DB_CREATE, DB_LOCK, DB_UNLOCK, DB_IN_PROGRESS, DB_LOGIN = 8, 301, 314, 316, 326, 329
DB_APPLY_UPDATES, DB_EXECUTE, DB_DATABASE_NAME, DB_USER_NAME, DB_PARAMS = 7, 13, 320, 328, 317
DB_CONNECT, DB_DISCONNECT, DB_DRIVER_NAME, DB_DATABASE_TYPE, DB_RESTORE = 318, 319, 313, 306, 303
DB_GET_VERSION = 311
PUT = 0x10000
CM_SHUTDOWN_REQUEST, CM_PROJECTS_CHANGE, CM_TABLE_CHANGE, CM_CONFIG_APPLY = 1, 3, 6, 8
DB_TYPE_ARCHIVE = 2
FIELD_INT32, FIELD_TEXT = 1, 3
KIND_INSERT, KIND_DELETE = 1, 2
VT_I4 = 3
CATALOGUES = ["INF_NODES", "INF_TASKS", "INF_TASK_NODES", "INF_EU_FORMATS", "INF_EU_UNITS", "INF_DEVICES"]


class Refused(Exception):
    pass


class Elsewhere:
    """A network namespace joined to ours by a veth pair, whose sockets are those of another computer."""
    SERVER, CLIENT = "10.88.0.1", "10.88.0.2"
    CLONE_NEWNET = 0x40000000

    def __init__(self):
        self.keeper = subprocess.Popen(["unshare", "-n", "sleep", "infinity"])
        self.namespace = "/proc/%d/ns/net" % self.keeper.pid
        wait_until(lambda: os.readlink(self.namespace) != os.readlink("/proc/self/ns/net"), "a namespace of its own")
        for command in (["ip", "link", "add", "wire0", "type", "veth", "peer", "name", "wire1", "netns",
                         str(self.keeper.pid)],
                        ["ip", "addr", "add", self.SERVER + "/24", "dev", "wire0"], ["ip", "link", "set", "wire0", "up"],
                        ["nsenter", "-t", str(self.keeper.pid), "-n", "ip", "addr", "add", self.CLIENT + "/24", "dev",
                         "wire1"],
                        ["nsenter", "-t", str(self.keeper.pid), "-n", "ip", "link", "set", "wire1", "up"],
                        ["nsenter", "-t", str(self.keeper.pid), "-n", "ip", "link", "set", "lo", "up"]):
            subprocess.run(command, check=True)
        self.libc = ctypes.CDLL(None, use_errno=True)

    def socket(self):
        """A TCP socket of the other namespace; the namespace of a socket is the one it was made in."""
        with open(self.namespace) as theirs, open("/proc/self/ns/net") as ours:
            if self.libc.setns(theirs.fileno(), self.CLONE_NEWNET) != 0:
                raise OSError(ctypes.get_errno(), "setns")
            try:
                return socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            finally:
                if self.libc.setns(ours.fileno(), self.CLONE_NEWNET) != 0:
                    raise OSError(ctypes.get_errno(), "setns")

    def close(self):
        self.keeper.kill()
        self.keeper.wait()


ELSEWHERE = None  # set while the test's own server runs in namespaces of its own


def text(value):
    data = value.encode(CP)
    return struct.pack("<I", len(data)) + data


def i32(value):
    return struct.pack("<i", value)


def boolean(value):
    return b"\x01" if value else b"\x00"


def record(cells):
    """A record of integers and texts; None is null."""
    ends, payload = [], b""
    for cell in cells:
        if cell is None:
            kind = 1
        elif isinstance(cell, int):
            kind, payload = 2, payload + i32(cell)
        else:
            kind, payload = 4, payload + cell.encode(CP)
        ends.append(kind << 29 | len(payload))
    return struct.pack("<I", len(cells)) + b"".join(struct.pack("<I", end) for end in ends) + text_bytes(payload)


def text_bytes(data):
    return struct.pack("<I", len(data)) + data


def field(name, kind, size=0, key=False):
    return text(name) + bytes([kind]) + i32(size) + boolean(False) + boolean(False) + boolean(key) + boolean(True)


def change_packet(fields=(), rows=()):
    """Rows of (kind, old cells, new cells)."""
    body = struct.pack("<I", len(fields)) + b"".join(fields) + struct.pack("<I", len(rows))
    for kind, old, new in rows:
        body += bytes([kind]) + record(old) + record(new)
    return body


def request(**params):
    body = text("") + struct.pack("<I", len(params))
    for name, value in params.items():
        body += text(name) + struct.pack("<H", VT_I4) + i32(value)
    return body + boolean(False)


def comma_items(comma_text):
    """The items of a comma text: quoted ones with their quotes doubled, others up to a comma."""
    items, at = [], 0
    while at < len(comma_text):
        if comma_text[at] == '"':
            item, at = "", at + 1
            while at < len(comma_text):
                if comma_text[at] == '"':
                    if comma_text[at + 1:at + 2] != '"':
                        at += 1
                        break
                    at += 1
                item += comma_text[at]
                at += 1
            items.append(item)
            at = comma_text.find(",", at)
            at = len(comma_text) if at < 0 else at + 1
        else:
            end = comma_text.find(",", at)
            end = len(comma_text) if end < 0 else end
            items.append(comma_text[at:end])
            at = end + 1
    return items


def comma_text(items):
    """A comma text as the server reads it: an item with a blank, a comma or a quote in quotes, its quotes doubled."""
    return ",".join('"%s"' % item.replace('"', '""') if any(c in item for c in ' ,"') else item for item in items)


def info_value(info, name):
    for item in comma_items(info):
        key, _, value = item.partition("=")
        if key == name:
            return value
    return None


def digest(password):
    return hashlib.md5(password.encode(CP)).hexdigest()


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, size):
        part = self.data[self.at:self.at + size]
        if len(part) != size:
            raise ValueError("the answer ends too soon")
        self.at += size
        return part

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def text(self):
        return self.take(struct.unpack("<I", self.take(4))[0]).decode(CP)

    def boolean(self):
        return self.take(1) != b"\x00"

    def reference(self):
        if self.take(1) == b"\x00":
            raise ValueError("a null reference")
        return struct.unpack("<Q", self.take(8))[0]


class Wire:
    """One TCP connection: messages in packets, each call answered before the next."""

    def __init__(self, port=PORT, local=False):
        if local or ELSEWHERE is None:
            self.sock = socket.create_connection(("127.0.0.1", port), timeout=PATIENCE)
        else:
            self.sock = ELSEWHERE.socket()
            self.sock.settimeout(PATIENCE)
            self.sock.connect((ELSEWHERE.SERVER, port))

    def send(self, kind, body):
        packets = [body[at:at + (1 << 20)] for at in range(0, len(body), 1 << 20)] or [b""]
        for number, packet in enumerate(packets):
            more = MORE if number + 1 < len(packets) else 0
            self.sock.sendall(struct.pack("<II", kind | more, len(packet)) + packet)

    def exactly(self, size):
        data = b""
        while len(data) < size:
            part = self.sock.recv(size - len(data))
            if not part:
                raise ConnectionError("the server closed the connection")
            data += part
        return data

    def receive(self):
        body = b""
        while True:
            signature, size = struct.unpack("<II", self.exactly(8))
            body += self.exactly(size)
            if not signature & MORE:
                return signature & ~MORE, body

    def ask(self, kind, body):
        self.send(kind, body)
        while True:
            answer, data = self.receive()
            if answer == RESULT:
                return Reader(data)
            if answer == ERROR:
                raise Refused(data[5:].decode(CP))
            if answer != NOTICE:
                raise ValueError("an answer of kind %#x" % answer)

    def call(self, target, member, arguments=b""):
        return self.ask(CALL, struct.pack("<QI", target, member) + arguments)

    def close(self):
        self.sock.close()


class Client:
    """The server's objects of one connection."""

    def __init__(self, local=False):
        # A server started on demand that is leaving as its last client went refuses; the next try starts another.
        deadline = time.monotonic() + PATIENCE
        while True:
            self.wire = Wire(local=local)
            try:
                self.app = self.wire.ask(CREATE, text(APP_SERVER[0]) + text(APP_SERVER[1])).reference()
                break
            except (Refused, ConnectionError) as error:
                self.wire.close()
                if "завершает работу" not in str(error) and not isinstance(error, ConnectionError):
                    raise
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.2)
        self.projects = self.wire.call(self.app, APP_PROJECT_LIST).reference()
        self.database = self.wire.call(self.app, APP_DATABASE).reference()

    def close(self):
        self.wire.close()

    def app_call(self, member, arguments=b""):
        return self.wire.call(self.app, member, arguments)

    def list_call(self, member, arguments=b""):
        return self.wire.call(self.projects, member, arguments)

    def db_call(self, member, arguments=b""):
        return self.wire.call(self.database, member, arguments)

    def project_list(self):
        return self.list_call(LIST_GET, i32(0x8A)).text()

    def guid_of(self, name):
        for item in self.project_list().split(","):
            guid, _, listed = item.strip('"').partition("=")
            if listed == name:
                return guid
        return None

    def open(self, guid):
        self.list_call(LIST_OPEN, text(guid))

    def login(self, user, password):
        self.db_call(DB_LOGIN, text(user) + text(digest(password)))

    def add_new(self, name, database, locked):
        answer = self.list_call(LIST_ADD_NEW, text("Firebird Embedded") + text(database) + text("") + boolean(locked) +
                                text(name) + text(""))
        answer.text()
        return answer.text()

    def add_file(self, path):
        answer = self.list_call(LIST_ADD_FILE, text(path))
        answer.text()
        return answer.text()

    def version(self, key):
        return self.db_call(DB_GET_VERSION, text(key)).text()

    def open_archive(self, path):
        self.app_call(APP_OPEN_DATABASE, i32(DB_TYPE_ARCHIVE) + text("Firebird Embedded") + text(path) + text("") +
                      i32(0) + text("") + text(""))

    def bind_by_name(self, path, database_type=None):
        """Points the database object at a file with its own properties, as only a client of the wire can."""
        self.db_call(DB_DRIVER_NAME + PUT, text("Firebird Embedded"))
        self.db_call(DB_DATABASE_NAME + PUT, text(path))
        if database_type is not None:
            self.db_call(DB_DATABASE_TYPE + PUT, i32(database_type))

    def remove(self, guid):
        self.list_call(LIST_REMOVE, text(guid) + boolean(False))

    def lock(self, reason):
        self.db_call(DB_LOCK, text(reason))

    def unlock(self):
        self.db_call(DB_UNLOCK)

    def upload(self, prefix, content):
        answer = self.app_call(APP_FILE_CREATE_TMP, text(prefix))
        file_id, name = answer.i32(), answer.text()
        self.app_call(APP_FILE_WRITE, i32(file_id) + struct.pack("<I", len(content)) + content + i32(len(content)))
        self.app_call(APP_FILE_CLOSE, i32(file_id))
        return name

    def delete_file(self, name):
        return self.app_call(APP_FILE_DELETE, text(name)).boolean()

    def apply(self, provider, packet):
        """The error of the packet's first failed row, or None."""
        answer = self.db_call(DB_APPLY_UPDATES, text(provider) + packet)
        if not answer.boolean():
            return None
        answer.take(8)  # the row and the code
        return answer.text()

    def execute(self, provider, **params):
        return self.db_call(DB_EXECUTE, text(provider) + request(**params)).data

    def new_point_id(self):
        data = self.execute("PROC_NEW_POINT_ID", RECORD_COUNT=1)
        reader = Reader(data)
        outputs = {}
        for _ in range(reader.i32()):
            name = reader.text()
            kind = struct.unpack("<H", reader.take(2))[0]
            outputs[name] = reader.i32() if kind == VT_I4 else None
        return outputs["POINT_ID"]

    def rows_of(self, provider):
        return self.db_call(DB_GET_RECORDS, text(provider) + request()).data

    def project_info(self, guid):
        return self.list_call(LIST_GET_INFO, text(guid)).text()

    def set_project_info(self, guid, info):
        self.list_call(LIST_SET_INFO, text(guid) + text(info))

    def broadcast(self, msg, guid):
        self.app_call(APP_BROADCAST, i32(0) + i32(msg) + i32(0) + i32(0) + text(guid))

    def test_database(self, path):
        """The driver that opens the file, its parameters, the database's type and its guid."""
        answer = self.app_call(APP_TEST_DATABASE, text(path))
        return answer.text(), answer.text(), answer.i32(), answer.text()

    def client_id(self):
        return self.app_call(APP_CLIENT_ID).i32()

    def lines_of(self, client_id, clients_info):
        """The lines that a GetClientsInfo gives of one connection."""
        items = comma_items(clients_info)
        start = items.index("[%d]" % client_id) + 1
        lines = []
        for item in items[start:]:
            if item.startswith("["):
                break
            lines.append(item)
        return lines

    def journal(self):
        """The project's change journal as it comes, with its texts in CP1251."""
        request = text("") + struct.pack("<I", 0) + boolean(False)
        return self.db_call(DB_GET_RECORDS, text("SYS_EVENT_LOG") + request).data


def fingerprint(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def client_address():
    """The address from which the server sees the test's clients."""
    return ELSEWHERE.CLIENT if ELSEWHERE is not None else "127.0.0.1"


def refusal(call):
    try:
        call()
    except Refused as error:
        return str(error)
    return ""


def listening(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        return True
    except OSError:
        return False


def wait_until(condition, what, seconds=PATIENCE):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    raise AssertionError("gave up waiting for " + what)


class Server:
    """projecthubsvc in a home of its own, or the server that runs already."""

    def __init__(self):
        self.existing = os.environ.get("VELMORA_WIRE_PROJECT")
        self.password = os.environ.get("VELMORA_WIRE_PASSWORD", "secret")
        self.home = self.service = None
        if self.existing is None:
            self.start()

    def start(self):
        for program in ["projecthub", "projecthubsvc"]:
            if not os.access(os.path.join(BIN, program), os.X_OK):
                raise AssertionError(program + " is missing; build it first")
        if listening(PORT):
            raise AssertionError("port %d is in use: run the test in namespaces of its own" % PORT)
        global ELSEWHERE
        if os.environ.get("VELMORA_ISOLATED"):
            ELSEWHERE = Elsewhere()
        self.home = tempfile.mkdtemp(prefix="wire-rights-")
        os.makedirs(os.path.join(self.home, "machine", "etc"))
        with open(os.path.join(self.home, "machine", "etc", "projecthub.ini"), "w") as ini:
            ini.write("[SocketServer]\r\nRemoteAccess=%d\r\n" % (ELSEWHERE is not None))
        environment = dict(os.environ, VELMORA_HOME=self.home, PATH=BIN + os.pathsep + os.environ["PATH"])
        self.service = subprocess.Popen([os.path.join(BIN, "projecthubsvc")], env=environment,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        wait_until(lambda: listening(PORT), "projecthubsvc to listen on %d" % PORT)

    def stop(self):
        if self.service is not None:
            os.killpg(self.service.pid, signal.SIGTERM)
            try:
                self.service.wait(30)
            except subprocess.TimeoutExpired:
                os.killpg(self.service.pid, signal.SIGKILL)
        if self.home is not None:
            shutil.rmtree(self.home, ignore_errors=True)
        if ELSEWHERE is not None:
            ELSEWHERE.close()

    def make_project(self):
        """The guid of the project to try: the sample plant's, or one that the test makes from outside."""
        if self.existing is None:
            return self.make("Rights", "rights.fdb")
        client = Client()
        try:
            guid = client.guid_of(self.existing)
            if guid is None:
                raise AssertionError("no project " + self.existing)
            return guid
        finally:
            client.close()

    def make(self, name, file_name):
        """A new project in the server's projects folder, and its guid. The creator of a project may make its
        database, with the administrator's password as stored text."""
        client = Client()
        try:
            folder = client.app_call(APP_PROJECTS_DIR).text()
            guid = client.add_new(name, os.path.join(folder, file_name), True)
            client.db_call(DB_CREATE, text(digest(self.password)) + text("")).i32()
            wait_until(lambda: client.db_call(DB_IN_PROGRESS).i32() == 0, "the project to be made")
            client.unlock()
            return guid
        finally:
            client.close()


class WireRights(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server()
        try:
            cls.guid = cls.server.make_project()
            cls.archive = cls.make_archive("history.fdb") if cls.server.existing is None else None
            cls.admin = cls.logged_in()
        except BaseException:
            cls.server.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.admin.close()
        cls.server.stop()

    @classmethod
    def make_archive(cls, name):
        """An archive database in the projects folder, made as the archive wizard makes one: by a client logged in
        on the project with the right to manage it. Its path, once nobody holds it open."""
        maker = cls.logged_in()
        try:
            path = os.path.join(maker.app_call(APP_PROJECTS_DIR).text(), name)
            maker.open_archive(path)
            maker.db_call(DB_CREATE, text(digest("")) + text("")).i32()
            wait_until(lambda: maker.db_call(DB_IN_PROGRESS).i32() == 0, "the archive to be made")
        finally:
            maker.close()
        if os.path.getsize(path) == 0:
            raise AssertionError("no archive was made")
        return path

    @classmethod
    def logged_in(cls, guid=None):
        client = Client()
        client.open(guid or cls.guid)
        client.login(ADMINISTRATOR, cls.server.password)
        return client

    def outsider(self, opened=True):
        client = Client()
        self.addCleanup(client.close)
        if opened:
            client.open(self.guid)
        return client

    def test_1_a_lock_takes_the_right_to_change_the_project_and_names_its_owner(self):
        outsider = Client()
        outsider.open(self.guid)
        self.assertIn(NO_RIGHT, refusal(lambda: outsider.lock("x")))
        outsider.close()

        # A project that others have open is not locked: the outsider's going takes the server a moment.
        wait_until(lambda: refusal(lambda: self.admin.lock("x")) == "", "the administrator's lock")
        try:
            refused = refusal(lambda: self.outsider(opened=False).open(self.guid))
            self.assertIn("Причина блокировки: x", refused)
            self.assertIn('Блокировку установил пользователь "%s" с адреса %s' % (ADMINISTRATOR, client_address()), refused)
        finally:
            self.admin.unlock()
        self.assertEqual(refusal(lambda: self.outsider().open(self.guid)), "")

    def test_2_project_entries_take_the_right_to_manage_projects(self):
        outsider = self.outsider()
        folder = outsider.app_call(APP_PROJECTS_DIR).text()
        evil = os.path.join(folder, "evil.fdb")
        self.assertIn(NO_RIGHT, refusal(lambda: outsider.add_new("Evil project", evil, False)))
        self.assertIsNone(outsider.guid_of("Evil project"))
        guid = self.admin.add_new("Evil project", evil, False)
        self.assertEqual(outsider.guid_of("Evil project"), guid)
        self.admin.remove(guid)
        self.assertIsNone(outsider.guid_of("Evil project"))

        # The creation of a project needs nobody's login, but its entry goes with its creator unless it is made.
        creator = Client()
        creator.add_new("Evil project", evil, True)
        self.assertIsNotNone(outsider.guid_of("Evil project"))
        creator.close()
        wait_until(lambda: outsider.guid_of("Evil project") is None, "the unmade project's entry to go")

        # A project's file added without the right stays listed only once somebody has logged in on it.
        spare = self.server.make("Spare", "spare.fdb")
        remover = self.logged_in(spare)
        remover.remove(spare)
        remover.close()
        adder = Client()
        self.assertEqual(adder.add_file(os.path.join(folder, "spare.fdb")), spare)
        adder.close()
        wait_until(lambda: spare not in outsider.project_list(), "the file's entry to go with the client that added it")
        adder = Client()
        adder.add_file(os.path.join(folder, "spare.fdb"))
        remover = self.logged_in(spare)
        adder.close()
        time.sleep(1)  # what the adder's going would have done takes the server a moment
        self.assertIn(spare, outsider.project_list())
        remover.remove(spare)
        remover.close()

    def test_3_the_temporary_folder_takes_a_login_and_keeps_each_clients_files_its_own(self):
        outsider = self.outsider()
        self.assertIn(NO_RIGHT, refusal(lambda: outsider.upload("x", b"fill")))

        owner = self.logged_in()
        name = owner.upload("x", b"mine")
        other = self.logged_in()
        self.addCleanup(other.close)
        self.assertIn("Ошибка открытия файла", refusal(lambda: other.app_call(APP_FILE_OPEN, text(name))))
        self.assertFalse(other.delete_file(name))
        if self.server.existing is None:
            self.assertTrue(os.path.exists(name))
            owner.close()
            wait_until(lambda: not os.path.exists(name), "the upload to go with its client")
        else:
            self.assertTrue(owner.delete_file(name))
            owner.close()

    def test_4_only_the_server_and_its_service_tell_of_a_shutdown(self):
        listener = Client()
        self.addCleanup(listener.close)
        for client in [self.outsider(), self.admin]:
            self.assertIn(NO_RIGHT, refusal(
                lambda: client.app_call(APP_BROADCAST, i32(0) + i32(CM_SHUTDOWN_REQUEST) + i32(0) + i32(0) + text("x"))))
        time.sleep(1)  # what a shutdown notice would have done takes the service some time
        self.assertTrue(listening(8716))
        self.assertNotEqual(listener.project_list(), "")

    def test_5_parallel_guesses_go_no_faster_than_one_connection_and_lock_the_user(self):
        guessers = [self.outsider() for _ in range(100)]
        start = time.monotonic()

        def guess(client):
            refused = refusal(lambda: client.login(ADMINISTRATOR, "guess"))
            return time.monotonic() - start, refused

        with concurrent.futures.ThreadPoolExecutor(len(guessers)) as pool:
            answers = sorted(pool.map(guess, guessers))

        self.assertTrue(all(refused == WRONG for _, refused in answers), answers)
        # The n-th guess of one connection comes no sooner than the waits before its first n attempts. Those after
        # the lock check nothing: each waits as one connection's would, and no password is tried.
        waited = 0.0
        for number, (when, _) in enumerate(answers[:LOCK_FAILURES]):
            if number >= FREE_FAILURES:
                waited += min(FIRST_DELAY * 2 ** (number - FREE_FAILURES), LONGEST_DELAY)
            self.assertGreaterEqual(when + 0.05, waited, "guess %d came too soon: %s" % (number, answers))

        # Locked: the right password is refused too, with the usual text, and the lock is in the project's journal.
        late = self.outsider()
        self.assertEqual(refusal(lambda: late.login(ADMINISTRATOR, self.server.password)), WRONG)
        journal = self.admin.journal()
        failure = ('Неудачная попытка входа пользователя "%s" с адреса %s' % (ADMINISTRATOR, client_address())).encode(CP)
        lock = ('Учетная запись пользователя "%s" заблокирована на 15 мин. после %d неудачных попыток входа подряд' %
                (ADMINISTRATOR, LOCK_FAILURES)).encode(CP)
        self.assertEqual(journal.count(lock), 1)
        self.assertGreaterEqual(journal.count(failure), LOCK_FAILURES)
        log = self.admin.app_call(APP_LOG_FILE).text()
        if os.path.exists(log):
            self.assertEqual(os.stat(log).st_mode & 0o777, 0o640)
            with open(log, "rb") as file:
                content = file.read()
            self.assertIn(lock, content)
            if self.server.existing is None:
                # Each guess that was checked, and none beyond the lock.
                self.assertEqual(content.count(failure + " в проект".encode(CP)), LOCK_FAILURES)
                self.assertEqual(journal.count(failure), LOCK_FAILURES)

    # After the guesses: only the administrator's session of the start is logged in from here on.

    def test_6_the_catalogues_change_with_the_right_to_edit_the_configuration(self):
        outsider = self.outsider()
        for provider in CATALOGUES:
            self.assertIn(NO_RIGHT, refusal(lambda: outsider.apply(provider, change_packet())), provider)

        fields = [field("UNIT_ID", FIELD_INT32, key=True), field("UNIT_STR", FIELD_TEXT, 16),
                  field("UNIT_NAME", FIELD_TEXT, 64)]
        unit = [9001, "wire", "Единица с провода"]
        added = unit[2].encode(CP)
        self.assertIn(NO_RIGHT, refusal(lambda: outsider.apply("INF_EU_UNITS",
                                                               change_packet(fields, [(KIND_INSERT, [], unit)]))))
        self.assertNotIn(added, self.admin.rows_of("INF_EU_UNITS"))
        self.assertIsNone(self.admin.apply("INF_EU_UNITS", change_packet(fields, [(KIND_INSERT, [], unit)])))
        self.assertIn(added, outsider.rows_of("INF_EU_UNITS"))
        self.assertIn(NO_RIGHT, refusal(lambda: outsider.apply("INF_EU_UNITS",
                                                               change_packet(fields, [(KIND_DELETE, unit, [])]))))
        self.assertIsNone(self.admin.apply("INF_EU_UNITS", change_packet(fields, [(KIND_DELETE, unit, [])])))
        self.assertNotIn(added, outsider.rows_of("INF_EU_UNITS"))

    def test_7_numbers_are_handed_out_with_the_right_to_add_what_they_number(self):
        outsider = self.outsider()
        first = self.admin.new_point_id()
        for provider in ["PROC_NEW_POINT_ID", "PROC_NEW_USER_ID"]:
            self.assertIn(NO_RIGHT, refusal(lambda: outsider.execute(provider, RECORD_COUNT=1)), provider)
            self.assertIn(NO_RIGHT, refusal(lambda: outsider.db_call(
                DB_GET_RECORDS, text(provider) + request(RECORD_COUNT=1))), provider)
        # The generator has not moved on for the outsider.
        self.assertEqual(self.admin.new_point_id(), first + 1)
        # What has changed since the last apply is only read.
        self.assertEqual(refusal(lambda: outsider.execute("PROC_APPLY_DIFF")), "")

    def test_8_a_connection_shows_the_name_of_its_login_and_its_own_name_on_one_line(self):
        outsider = self.outsider()
        outsider.db_call(DB_USER_NAME + PUT, text(ADMINISTRATOR))
        faked = "WS9\\workbench\r\n[%d]\r\nUserName=%s" % (self.admin.client_id(), ADMINISTRATOR)
        outsider.app_call(APP_CLIENT_NAME + PUT, text(faked))
        self.assertEqual(outsider.db_call(DB_USER_NAME).text(), "")

        clients = self.admin.app_call(APP_CLIENTS_INFO).text()
        lines = outsider.lines_of(outsider.client_id(), clients)
        self.assertIn("UserName=", lines)
        self.assertFalse(any("\r" in line or "\n" in line for line in lines), lines)
        self.assertIn("UserName=" + ADMINISTRATOR, self.admin.lines_of(self.admin.client_id(), clients))
        self.assertIn('У пользователя "" недостаточно прав', refusal(lambda: outsider.lock("x")))

    def test_9_a_a_database_is_made_only_for_a_new_project_or_archive_in_the_servers_folders(self):
        elsewhere = os.path.join(self.server.home or tempfile.gettempdir(), "elsewhere-%d" % os.getpid())
        self.addCleanup(shutil.rmtree, elsewhere, True)
        create = (DB_CREATE, text(digest("x")) + text(""))

        outsider = self.outsider()
        outsider.db_call(DB_DATABASE_NAME + PUT, text(os.path.join(elsewhere, "moved.fdb")))
        self.assertIn(NO_RIGHT, refusal(lambda: outsider.db_call(*create)))

        creator = Client()
        creator.add_new("Far project", os.path.join(elsewhere, "far.fdb"), True)
        self.assertIn(NO_RIGHT, refusal(lambda: creator.db_call(*create)))
        # An archive outside them is not even opened.
        self.assertIn(NO_RIGHT, refusal(lambda: creator.open_archive(os.path.join(elsewhere, "archive.fdb"))))
        self.assertIn(NO_RIGHT, refusal(lambda: creator.db_call(*create)))
        creator.close()
        self.assertFalse(os.path.exists(elsewhere))
        wait_until(lambda: outsider.guid_of("Far project") is None, "the unmade project's entry to go")

        # Nor does the opening of a database that is not listed add a project to the list.
        opened = os.path.join(outsider.app_call(APP_PROJECTS_DIR).text(), "opened.fdb")
        self.assertIn(NO_RIGHT, refusal(lambda: outsider.app_call(
            APP_OPEN_DATABASE, i32(1) + text("Firebird Embedded") + text(opened) + text("") + i32(0x80) +
            text("Opened") + text(""))))
        self.assertIsNone(outsider.guid_of("Opened"))

    def test_9_b_an_entry_goes_with_its_adder_when_no_database_was_made_for_it(self):
        if self.server.existing is not None:
            self.skipTest("puts a file into the projects folder")
        folder = self.admin.app_call(APP_PROJECTS_DIR).text()
        victim = os.path.join(folder, "victim2.fdb")
        with open(victim, "wb") as file:
            file.write(b"not a database")
        creator = Client()
        creator.add_new("Victim2", victim, True)
        if refusal(lambda: creator.db_call(DB_CREATE, text(digest("x")) + text(""))) == "":
            wait_until(lambda: creator.db_call(DB_IN_PROGRESS).i32() == 0, "the job to end")
        creator.close()
        wait_until(lambda: self.admin.guid_of("Victim2") is None, "the entry to go with its adder")
        with open(os.path.join(self.server.home, "machine", "etc", "projecthub.cfg"), "rb") as file:
            self.assertNotIn(b"Victim2", file.read())
        with open(victim, "rb") as file:
            self.assertEqual(file.read(), b"not a database")

    def test_9_c_a_failed_login_is_journalled_with_the_name_tried_in_quotes(self):
        outsider = self.outsider()
        self.assertEqual(refusal(lambda: outsider.login('Оператор" с адреса 10.9.8.7', "guess")), WRONG)
        journal = self.admin.journal()
        self.assertIn(('пользователя "Оператор"" с адреса 10.9.8.7" с адреса %s' % client_address()).encode(CP),
                      journal)
        self.assertNotIn('пользователя "Оператор" с адреса 10.9.8.7'.encode(CP), journal)
        self.assertIn(('USER_NAME="Оператор"" с адреса 10.9.8.7";ADDRESS="%s"' % client_address()).encode(CP), journal)

    def test_9_d_the_database_accounts_password_goes_out_to_no_client(self):
        if self.server.existing is not None:
            self.skipTest("changes the database account's password in the project's entry")
        info = self.admin.project_info(self.guid)
        params = info_value(info, "Params")
        secret = "wire-secret"
        self.admin.set_project_info(self.guid, comma_text(["Params=" + comma_text([p for p in [params, "password=" +
                                                                                                secret] if p])]))
        self.addCleanup(self.admin.set_project_info, self.guid, comma_text(["Params=" + comma_text(
            [p for p in [params, "password="] if p])]))
        for client in [self.outsider(), self.admin]:
            read = client.project_info(self.guid)
            self.assertNotIn(secret, read)
            self.assertNotIn(secret, client.db_call(DB_PARAMS).text())
        # What a client writes back of what it read leaves the password as it was.
        self.admin.set_project_info(self.guid, self.admin.project_info(self.guid))
        if self.server.existing is None:
            with open(os.path.join(self.server.home, "machine", "etc", "projecthub.cfg"), "rb") as file:
                self.assertIn(("password=" + secret).encode(CP), file.read())
        self.assertNotEqual(self.outsider().rows_of("INF_EU_UNITS"), b"")

    def test_9_e_only_a_login_with_the_right_marks_a_project_changed_or_applied_in_other_workbenches(self):
        outsider = self.outsider()
        for msg in [CM_TABLE_CHANGE, CM_CONFIG_APPLY]:
            self.assertIn(NO_RIGHT, refusal(lambda: outsider.broadcast(msg, self.guid)), msg)
            self.assertIn(NO_RIGHT, refusal(lambda: self.outsider(opened=False).broadcast(msg, self.guid)), msg)
            self.assertEqual(refusal(lambda: self.admin.broadcast(msg, self.guid)), "")
        # A notice after which each client only reads again what the server holds is free.
        self.assertEqual(refusal(lambda: outsider.broadcast(CM_PROJECTS_CHANGE, "")), "")

    def test_9_f_only_the_servers_own_and_listed_database_files_are_tried_without_a_login(self):
        outsider = self.outsider(opened=False)
        elsewhere = os.path.join(self.server.home or tempfile.gettempdir(), "elsewhere-%d" % os.getpid(), "x.fdb")
        self.assertIn(NO_RIGHT, refusal(lambda: outsider.test_database(elsewhere)))
        own = info_value(self.admin.project_info(self.guid), "DatabaseName")
        self.assertEqual(outsider.test_database(own)[3], self.guid)
        spare = os.path.join(outsider.app_call(APP_PROJECTS_DIR).text(), "unmade.fdb")
        self.assertEqual(outsider.test_database(spare)[0], "")
        # Nor with any right: the answer would tell what lies at any path of the server's computer.
        self.assertIn(NO_RIGHT, refusal(lambda: self.admin.test_database(elsewhere)))

    def test_9_g_a_user_of_the_servers_computer_opens_and_makes_files_anywhere_also_through_the_port(self):
        if ELSEWHERE is None:
            self.skipTest("needs clients of another computer to tell apart")
        local = Client(local=True)
        self.addCleanup(local.close)
        elsewhere = os.path.join(self.server.home, "elsewhere-local-%d" % os.getpid())
        self.addCleanup(shutil.rmtree, elsewhere, True)
        missing = os.path.join(elsewhere, "missing.fdb")
        self.assertEqual(local.test_database(missing)[0], "")  # no driver opens it

        made = os.path.join(elsewhere, "local.fdb")
        guid = local.add_new("Local project", made, True)
        local.db_call(DB_CREATE, text(digest(self.server.password)) + text(""))
        wait_until(lambda: local.db_call(DB_IN_PROGRESS).i32() == 0, "the project to be made")
        local.unlock()
        self.assertEqual(local.test_database(made)[3], guid)
        # Another computer's client still tries only what the server lists or keeps in its folders.
        self.assertIn(NO_RIGHT, refusal(lambda: self.outsider(opened=False).test_database(missing)))

    def far_folder(self, what):
        folder = os.path.join(self.server.home or tempfile.gettempdir(), "far-%s-%d" % (what, os.getpid()))
        os.makedirs(folder, exist_ok=True)
        self.addCleanup(shutil.rmtree, folder, True)
        return folder

    def holder_of(self, archive):
        """A client that keeps the archive open, and so listed."""
        holder = Client()
        self.addCleanup(holder.close)
        holder.open_archive(archive)
        return holder

    def test_9_h_an_archive_is_replaced_by_no_client_without_a_login_on_its_project(self):
        if self.server.existing is not None:
            self.skipTest("makes archives in the projects folder")
        archive = self.archive
        copy = os.path.join(self.far_folder("history"), "history.fdb")
        shutil.copyfile(archive, copy)
        holder = self.holder_of(archive)
        unread = fingerprint(copy)
        # Reading a database writes to its file; what must stay is the archive that it is.
        stored = (holder.version("DATABASE_GUID"), holder.version("DATABASE_TYPE"), os.path.getsize(archive))
        create = (DB_CREATE, text(digest("")) + text(""))

        outsider = self.outsider(opened=False)
        outsider.bind_by_name(copy)
        self.assertIn(NO_RIGHT, refusal(lambda: outsider.db_call(DB_CONNECT)))
        outsider.db_call(DB_DISCONNECT, boolean(True))
        self.assertIn(NO_RIGHT, refusal(lambda: outsider.db_call(*create)))

        # The listed archive is read by anybody, and replaced by nobody who has not logged in on its project.
        outsider.bind_by_name(archive)
        outsider.db_call(DB_CONNECT)
        outsider.db_call(DB_DISCONNECT, boolean(True))
        self.assertIn(NO_RIGHT, refusal(lambda: outsider.db_call(*create)))
        opener = self.outsider(opened=False)
        opener.open_archive(archive)
        self.assertIn(NO_RIGHT, refusal(lambda: opener.db_call(*create)))
        package = opener.upload("x", b"no package")
        self.assertIn(NO_RIGHT, refusal(lambda: opener.db_call(DB_RESTORE, text("") + text("") + text(package))))
        self.assertEqual(opener.db_call(DB_IN_PROGRESS).i32(), 0)
        time.sleep(1)  # a job that had started would have begun to write by now
        self.assertEqual(fingerprint(copy), unread)
        self.assertEqual((holder.version("DATABASE_GUID"), holder.version("DATABASE_TYPE"), os.path.getsize(archive)),
                         stored)
        self.assertEqual(stored[1], str(DB_TYPE_ARCHIVE))

    def test_9_i_what_a_client_calls_its_database_opens_no_door(self):
        plain = os.path.join(self.far_folder("plain"), "plain.fdb")
        with open(plain, "wb") as file:
            file.write(b"no database")
        outsider = self.outsider(opened=False)
        outsider.bind_by_name(plain, DB_TYPE_ARCHIVE)
        self.assertIn(NO_RIGHT, refusal(lambda: outsider.upload("x", b"f" * 1024)))
        self.assertIn(NO_RIGHT, refusal(lambda: outsider.db_call(DB_CREATE, text(digest("")) + text(""))))
        # Inside the projects folder a file that the list does not hold is no archive either.
        inside = os.path.join(outsider.app_call(APP_PROJECTS_DIR).text(), "claimed.fdb")
        outsider.bind_by_name(inside, DB_TYPE_ARCHIVE)
        self.assertIn(NO_RIGHT, refusal(lambda: outsider.upload("x", b"f" * 1024)))
        with open(plain, "rb") as file:
            self.assertEqual(file.read(), b"no database")

    def test_9_j_no_database_outside_the_servers_folders_is_read_and_no_path_is_told(self):
        if self.server.existing is not None:
            self.skipTest("copies a project's file")
        own = info_value(self.admin.project_info(self.guid), "DatabaseName")
        foreign = os.path.join(self.far_folder("foreign"), "foreign.fdb")
        shutil.copyfile(own, foreign)
        outsider = self.outsider(opened=False)
        outsider.bind_by_name(foreign)
        self.assertIn(NO_RIGHT, refusal(lambda: outsider.db_call(DB_CONNECT)))
        for provider in ["CFG_NODES", "CFG_USERS", "CFG_TASKS"]:
            self.assertIn(NO_RIGHT, refusal(lambda: outsider.rows_of(provider)), provider)
        self.assertIn(NO_RIGHT, refusal(lambda: outsider.login(ADMINISTRATOR, self.server.password)))
        self.assertEqual(outsider.db_call(DB_USER_NAME).text(), "")

        answers = set()
        for path in [foreign, "/etc/shadow", "/etc/no-such-file", os.path.join(os.path.dirname(foreign), "none.fdb")]:
            prober = self.outsider(opened=False)
            prober.bind_by_name(path)
            answers.add(refusal(lambda: prober.db_call(DB_CONNECT)))
            answers.add(refusal(lambda: prober.test_database(path)))
        self.assertEqual(len(answers), 1, answers)
        self.assertIn(NO_RIGHT, answers.pop())


if __name__ == "__main__":
    unittest.main(verbosity=2)
