#!/usr/bin/python3
"""Every row of the table of who may call what, as docs/reference/remote-protocol.md gives it, tried at TCP 8717 by a
client of another computer: without a login, with a login that has no right, and with the administrator's, each on a
listed project, a listed archive, a database that is not listed but lies in the projects folder, and a copy of it
outside every folder. Each call is refused, or not, as its row says, and where the server refuses, files and rows stay
as they were. Members that the table does not name are refused too.

The client of another computer comes from a network namespace of its own, as in wire_rights.py, whose wire client
this uses."""
import os
import re
import shutil
import struct
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wire_rights as wire  # noqa: E402  (it takes the build folder from the command line)
from wire_rights import (ADMINISTRATOR, APP_PROJECTS_DIR, CP, DB_GET_VERSION, FIELD_INT32, FIELD_TEXT,  # noqa: E402
                         KIND_INSERT, NO_RIGHT, PUT, Client, Refused, Server, boolean, change_packet, field,
                         fingerprint, i32, request, text, wait_until)

PAGE = os.path.join(wire.ROOT, "docs", "reference", "remote-protocol.md")
INTERFACES = {"IVelAppServer": "app", "IVelProjectList": "projects", "IVelDatabase": "database"}
IDENTITIES = ["nobody", "viewer", "administrator"]
TARGETS = ["project", "archive", "inside", "outside"]
VIEWER, VIEWER_PASSWORD = "Наблюдатель", "viewer"
ARCHIVIST, LIMITER, OTHER_PASSWORD = "Архивариус", "Ограничитель", "other"  # rights 4 and 1 alone
READ_ONLY = "Только чтение"
NOT_MADE = "nothing lies there"
DB_IN_PROGRESS, DB_UNLOCK, DB_CREATE, DB_DATABASE_TYPE = 326, 316, 301, 306


def read_table():
    """The rows of the page: (interface, member, put, name, who, acts on); the providers' (name, change, use); and the
    notices' (msg, who)."""
    with open(PAGE, encoding="utf-8") as page:
        text_ = page.read()
    section = text_[text_.index("## Who may call what"):text_.index("## Discovery")]
    members, providers, notices, interface = [], [], [], None
    for line in section.splitlines():
        heading = re.fullmatch(r"`(IVel\w+)`:", line)
        if heading:
            interface = INTERFACES[heading.group(1)]
            continue
        cells = [cell.strip() for cell in line.strip("|").split("|")] if line.startswith("| ") else None
        if not cells or cells[0] in ("Member", "Provider", "Msg") or cells[0].startswith("---"):
            continue
        if len(cells) == 4 and re.fullmatch(r"\d+( put)?", cells[0]):
            number, _, put = cells[0].partition(" ")
            members.append((interface, int(number), bool(put), cells[1].strip("`"), cells[2], cells[3]))
        elif len(cells) == 3 and cells[0].startswith("`"):
            providers.append((cells[0].strip("`"), cells[1], cells[2]))
        elif len(cells) == 3 and cells[0].isdigit():
            notices.append((int(cells[0]), cells[2]))
    return members, providers, notices


def outputs(data):
    reader = wire.Reader(data)
    values = {}
    for _ in range(reader.i32()):
        name = reader.text()
        kind = struct.unpack("<H", reader.take(2))[0]
        values[name] = reader.i32() if kind == wire.VT_I4 else None
    return values


class Place:
    """What the matrix tries each row on."""

    def __init__(self, name, path, guid, kind, reachable, listed):
        self.name, self.path, self.guid, self.kind, self.reachable, self.listed = name, path, guid, kind, reachable, listed


class WireMatrix(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server()
        if cls.server.existing is not None:
            cls.server.stop()
            raise unittest.SkipTest("makes and moves databases of its own")
        try:
            cls.prepare()
        except BaseException:
            cls.server.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        for client in cls.keepers:
            client.close()
        cls.server.stop()

    @classmethod
    def prepare(cls):
        cls.keepers = []
        cls.guid = cls.server.make("Rights", "rights.fdb")
        admin = cls.login_as("administrator")
        cls.keepers.append(admin)
        cls.folder = admin.app_call(APP_PROJECTS_DIR).text()
        cls.add_user(admin, VIEWER, VIEWER_PASSWORD, 0)
        cls.add_user(admin, ARCHIVIST, OTHER_PASSWORD, 4)
        cls.add_user(admin, LIMITER, OTHER_PASSWORD, 1)

        loose_guid = cls.server.make("Loose", "loose.fdb")
        remover = Client()
        remover.open(loose_guid)
        remover.login(ADMINISTRATOR, cls.server.password)
        remover.remove(loose_guid)
        remover.close()
        loose = os.path.join(cls.folder, "loose.fdb")
        outside = os.path.join(cls.server.home, "outside", "loose.fdb")
        os.makedirs(os.path.dirname(outside))
        shutil.copyfile(loose, outside)

        archive = os.path.join(cls.folder, "history.fdb")
        maker = cls.login_as("administrator")
        maker.open_archive(archive)
        maker.db_call(DB_CREATE, text(wire.digest("")) + text("")).i32()
        wait_until(lambda: maker.db_call(DB_IN_PROGRESS).i32() == 0, "the archive to be made")
        maker.close()
        holder = Client()
        holder.open_archive(archive)
        cls.keepers.append(holder)
        archive_guid = holder.db_call(322).text()

        cls.places = {
            "project": Place("project", os.path.join(cls.folder, "rights.fdb"), cls.guid, "project", True, True),
            "archive": Place("archive", archive, archive_guid, "archive", True, True),
            "inside": Place("inside", loose, None, "project", True, False),
            "outside": Place("outside", outside, None, "project", False, False),
        }
        cls.admin, cls.holder = admin, holder
        cls.outside_print = fingerprint(outside)
        cls.stored = {name: cls.identity_of(place.path) for name, place in cls.places.items() if place.reachable}

    @classmethod
    def add_user(cls, admin, name, password, mask):
        """A user of the project who may log in and holds the rights of `mask`."""
        numbers = outputs(admin.execute("PROC_NEW_USER_ID", RECORD_COUNT=1))
        fields = [field("CONFIG_ID", FIELD_INT32, key=True), field("USER_ID", FIELD_INT32, key=True),
                  field("USER_NO", FIELD_INT32), field("USER_TYPE", FIELD_INT32), field("USER_NAME", FIELD_TEXT, 32),
                  field("PASSWD", FIELD_TEXT, 48), field("GRANT_MASK_1", FIELD_INT32)]
        row = [1, numbers["USER_ID"], numbers["USER_NO"], 1, name, wire.digest(password), mask]
        failure = admin.apply("CFG_USERS", change_packet(fields, [(KIND_INSERT, [], row)]))
        if failure is not None:
            raise AssertionError("no user %s: %s" % (name, failure))

    @classmethod
    def login_as(cls, identity):
        """A client that has the project open, logged in as the identity."""
        client = Client()
        client.open(cls.guid)
        if identity == "viewer":
            client.login(VIEWER, VIEWER_PASSWORD)
        elif identity in ("archivist", "limiter"):
            client.login(ARCHIVIST if identity == "archivist" else LIMITER, OTHER_PASSWORD)
        elif identity == "administrator":
            client.login(ADMINISTRATOR, cls.server.password)
        return client

    @classmethod
    def identity_of(cls, path):
        """What a database stores of itself, read by a client of the server's own user."""
        reader = Client(local=True)
        try:
            reader.bind_by_name(path)
            return tuple(reader.db_call(DB_GET_VERSION, text(key)).text() for key in ("DATABASE_GUID", "DATABASE_TYPE"))
        finally:
            reader.close()

    # What the rows mean, for a client of another computer.

    def admitted(self, who, identity, place, bound):
        """Whether the row lets the call through. `bound` is the place that the client's database object is bound
        to: the target itself, or the project where the row names its target in the arguments."""
        on_bound = bound.name == "project" and identity != "nobody"  # a login counts on its own database only
        right_on_bound = on_bound and identity == "administrator"
        not_a_project = bound.kind != "project"
        if who == "free":
            return True
        if who == "free where it may be reached":
            return place.reachable
        if who == "a login, on a project":
            return bound.reachable and (not_a_project or on_bound)
        rule, on_archive, archive_rule = who.partition("; on an archive, ")
        if on_archive:
            # The archive right on the project that the client logged in on, which names no archive here.
            if bound.name == "archive":
                return identity == "administrator" and archive_rule == "right 4 on a listed project"
            return self.admitted(rule, identity, place, bound)
        if who.startswith("right ") and who.endswith("on a project") or who == "right 1, on a project not read-only":
            return bound.reachable and (not_a_project or right_on_bound)
        if who.startswith("a listed one, or one in the folders"):
            return place.listed or (place.reachable and identity == "administrator")
        if who.startswith("a login, an archive open"):
            return on_bound or bound.name == "archive"
        if who.startswith("right 1 on it, but while its database is not there"):
            listed = self.entry_of(place)
            return listed is None or (place.name == "project" and identity == "administrator")
        if who.startswith("a file in the folders or a listed one"):
            return place.reachable
        if who.startswith("right 1 on the open project, but with"):
            return identity == "administrator"
        if who.startswith("right 1 or 2, but while it has no database"):
            return place.name == "archive" or (place.name == "project" and identity == "administrator")
        if who == "see below":
            # Every place holds a database: a project's takes right 1 on it, an archive's a login on a project
            # that names it, which none of these does; the copy outside is not reached.
            return place.name == "project" and identity == "administrator"
        raise AssertionError("a row that the matrix does not know: " + who)

    @staticmethod
    def entry_of(place):
        return place.guid if place.listed else None

    def provider_admitted(self, demand, identity, bound):
        if demand in ("free", "read-only"):
            return bound.reachable
        if demand == "a login":
            return self.admitted("a login, on a project", identity, bound, bound)
        return self.admitted("right 2, on a project", identity, bound, bound)

    def notice_admitted(self, who, identity, bound):
        if who == "free":
            return True
        if who.startswith("right 2 on the listed project"):
            # SParam names the place: anything but the listed project marks nobody's.
            return bound.name != "project" or identity == "administrator"
        return False  # the server's own, or its service's on this computer

    # The calls.

    def client(self, identity, place):
        client = self.login_as(identity)
        if place.name == "archive":
            client.open_archive(place.path)
        elif place.name != "project":
            client.bind_by_name(place.path)
        return client

    def arguments(self, interface, member, put, place, identity):
        """Arguments for the member that name the place where it names anything, and do no lasting harm."""
        new_project = os.path.join(self.folder if place.reachable else os.path.dirname(place.path),
                                   "added-%s-%s.fdb" % (identity, place.name))
        unlisted = "{00000000-0000-0000-0000-000000000000}"
        guid = place.guid or unlisted
        path = place.path
        if put:
            numbers = {("database", m): i32(0) for m in (315, 306, 333, 337, 338, 339)}
            numbers.update({("database", 323): boolean(True), ("projects", 302): b"\x00"})
            return numbers.get((interface, member), text(""))
        data_set = {7: text("SYS_MAX_ROWS") + change_packet(), 8: text("ARC_CURSOR") + request(),
                    9: text("ARC_CURSOR") + struct.pack("<H", 0), 10: b"", 11: text("ARC_CURSOR"),
                    12: text("ARC_CURSOR") + struct.pack("<I", 0) + boolean(False) * 3 + struct.pack("<I", 0),
                    13: text("ARC_CURSOR") + request()}
        if member in data_set:
            return data_set[member]
        table = {
            "app": {304: i32(0), 308: text("FileVersion"), 309: i32(1) + b"\x00", 310: i32(1), 316: text(""),
                    312: i32(2 if place.kind == "archive" else 1) + text("Firebird Embedded") + text(path) + text("") +
                    i32(0x80) + text("") + text(""),
                    319: i32(0), 320: boolean(True), 322: text("matrix-upload"), 323: text("mx"), 324: text("none"),
                    325: i32(0) + i32(1), 326: i32(0) + struct.pack("<I", 1) + b"x" + i32(1), 327: i32(0),
                    328: i32(0) + i32(0) + i32(0), 329: text("none"), 330: text("none"), 331: text("Firebird"),
                    332: text("Firebird") + text("Firebird Embedded"), 333: text(path)},
            "projects": {301: i32(0x8A), 311: text(guid), 312: text(guid) + text(""), 303: text(self.guid),
                         304: text(path), 306: text(guid) + boolean(False),
                         307: text(guid) + text("Rights" if guid == self.guid else "Moved"),
                         308: text("Firebird Embedded") + text(new_project) + text("") + boolean(False) +
                         text("Added %s %s" % (identity, place.name)) + text("")},
            "database": {301: text(wire.digest("")) + text(""), 302: text(""), 303: text("") + text("") + text("none"),
                         304: text("0.0.0"), 305: i32(0), 319: boolean(False), 311: text("DATABASE"),
                         314: text("matrix"), 327: struct.pack("<d", 0) + i32(0) + text("matrix") + text(""),
                         307: struct.pack("<d", 0), 329: text(ADMINISTRATOR if identity == "administrator" else
                                                             VIEWER if identity == "viewer" else "matrix-nobody") +
                         text(wire.digest(self.server.password if identity == "administrator" else VIEWER_PASSWORD)),
                         332: text("MATRIX_NONE") + text("0"), 334: i32(0), 335: i32(0),
                         336: text("none") + i32(1) + i32(1) + text("") + i32(0)},
        }
        return table[interface].get(member, b"")

    def call(self, client, interface, member, put, arguments):
        target = {"app": client.app, "projects": client.projects, "database": client.database}[interface]
        return client.wire.call(target, member + (PUT if put else 0), arguments)

    def answer(self, client, interface, member, put, arguments):
        """None when the call went through, else the text it was refused with."""
        try:
            self.call(client, interface, member, put, arguments)
            return None
        except Refused as error:
            return str(error)

    def refused_by_rules(self, answer):
        return answer is not None and (NO_RIGHT in answer or READ_ONLY in answer or "Member not found" in answer)

    def settle(self, client, interface, member):
        """Waits for what an admitted call has started, and lets go of what it took."""
        if interface == "database" and member == 314:
            client.db_call(DB_UNLOCK)
        if interface == "database" and member in (301, 302, 303, 304):
            wait_until(lambda: client.db_call(DB_IN_PROGRESS).i32() == 0, "the job to end")

    def clean_list(self, identity, place):
        """Takes the entries that admitted calls have added out of the list again, once their client has gone."""
        added = self.admin.guid_of("Added %s %s" % (identity, place.name))
        if added is not None:
            self.admin.remove(added)
        try:
            # An entry added without the right goes with its client.
            wait_until(lambda: self.admin.guid_of("Loose") is None, "the entry to go with its client", seconds=5)
        except AssertionError:
            guid = self.admin.guid_of("Loose")
            remover = Client()
            remover.open(guid)
            remover.login(ADMINISTRATOR, self.server.password)
            remover.remove(guid)
            remover.close()

    # The test.

    def test_every_row_answers_as_the_table_says(self):
        members, providers, notices = read_table()
        self.assertGreater(len(members), 100)
        wrong, tried = [], 0
        # Calls that change what the client is bound to, or who it is, get a fresh client after them.
        unsettling = {("database", 329), ("database", 330), ("database", 319), ("app", 312), ("app", 313),
                      ("projects", 303), ("projects", 305), ("projects", 306), ("projects", 307)}
        for identity in IDENTITIES:
            for place in self.places.values():
                clients = {}

                def client_for(bound):
                    if bound.name not in clients:
                        clients[bound.name] = self.client(identity, bound)
                    return clients[bound.name]

                def renew(bound):
                    clients.pop(bound.name).close()

                def check(expected, answer, what):
                    if expected != (not self.refused_by_rules(answer)):
                        wrong.append("%s on %s as %s: %s, but %s" % (what, place.name, identity,
                                                                     "admitted" if expected else "refused",
                                                                     answer or "went through"))

                for interface, member, put, name, who, acts_on in members:
                    named = acts_on in ("the file named", "the database named", "the listed project named",
                                        "the project added")
                    bound = self.places["project"] if named else place
                    if who == "the provider's row":
                        for provider, change, use in providers:
                            demand = change if member == 7 else use
                            packet = request(RECORD_COUNT=1) if member != 7 else change_packet()
                            answer = self.answer(client_for(bound), interface, member, False, text(provider) + packet)
                            check(self.provider_admitted(demand, identity, bound), answer, "%s %s" % (name, provider))
                            tried += 1
                        continue
                    if who == "the notice's row":
                        for msg, notice_who in notices:
                            arguments = i32(0) + i32(msg) + i32(0) + i32(0) + text(place.guid or "")
                            answer = self.answer(client_for(bound), interface, member, False, arguments)
                            check(self.notice_admitted(notice_who, identity, bound), answer, "Broadcast %d" % msg)
                            tried += 1
                        continue
                    expected = self.admitted(who, identity, place, bound)
                    if expected and interface == "database" and member == DB_CREATE and not put:
                        continue  # it would replace the project that the matrix runs on
                    client = client_for(bound)
                    answer = self.answer(client, interface, member, put,
                                         self.arguments(interface, member, put, place, identity))
                    check(expected, answer, "%s%s" % (name, " put" if put else ""))
                    tried += 1
                    if answer is None:
                        self.settle(client, interface, member)
                    listing = answer is None and (interface, member) in (("projects", 304), ("projects", 308),
                                                                         ("app", 312))
                    if put or (interface, member) in unsettling or listing:
                        renew(bound)
                    if listing:
                        self.clean_list(identity, place)
                for client in clients.values():
                    client.close()
        self.assertEqual(wrong, [], "%d of %d answers differ from the table:\n%s" % (len(wrong), tried, "\n".join(wrong)))
        self.assert_nothing_changed()

    def test_a_member_that_the_table_does_not_name_is_refused(self):
        members, _, _ = read_table()
        named = {(interface, member + (PUT if put else 0)) for interface, member, put, *_ in members}
        client = self.client("administrator", self.places["project"])
        self.addCleanup(client.close)
        for interface in INTERFACES.values():
            for member in list(range(0, 16)) + list(range(290, 350)) + [PUT + m for m in range(290, 350)]:
                if (interface, member) in named:
                    continue
                answer = self.answer(client, interface, member, False, b"")
                self.assertIn("Member not found", answer or "", "%s %d" % (interface, member))
        # Nor a notice that has no row: a client takes such a number for a word of its own about its connection.
        for msg in (0, 11, 101, 102):
            answer = self.answer(client, "app", 317, False, i32(0) + i32(msg) + i32(0) + i32(0) + text(""))
            self.assertIn(NO_RIGHT, answer or "went through", msg)

    def name_archive(self, path):
        """A node of the project, and a record of an archive of it on the database at `path`."""
        admin = self.admin
        node = outputs(admin.execute("PROC_NEW_NODE_ID", RECORD_COUNT=1))
        fields = [field("CONFIG_ID", FIELD_INT32, key=True), field("NODE_ID", FIELD_INT32, key=True),
                  field("NODE_NO", FIELD_INT32), field("NODE_TYPE", FIELD_INT32), field("NODE_OS", FIELD_INT32),
                  field("NODE_NAME", FIELD_TEXT, 32), field("GUID", FIELD_TEXT, 40)]
        row = [1, node["NODE_ID"], node["NODE_NO"], 1, 1, "Узел", "{7C2F6B1E-0D3A-4B8E-9A51-3E6D2C4F8A10}"]
        self.assertIsNone(admin.apply("CFG_NODES", change_packet(fields, [(KIND_INSERT, [], row)])))
        archive = outputs(admin.execute("PROC_NEW_ARCHIVE_ID", RECORD_COUNT=1))
        fields = [field("CONFIG_ID", FIELD_INT32, key=True), field("ARCHIVE_ID", FIELD_INT32, key=True),
                  field("NODE_ID", FIELD_INT32), field("ARCHIVE_NO", FIELD_INT32), field("ARCHIVE_NAME", FIELD_TEXT, 32),
                  field("ARCHIVE_GUID", FIELD_TEXT, 40), field("DRIVER_NAME", FIELD_TEXT, 80),
                  field("DATABASE_NAME", FIELD_TEXT, 280)]
        row = [1, archive["ARCHIVE_ID"], node["NODE_ID"], archive["ARCHIVE_NO"], "История",
               "{5B9E2D47-6A1C-4F03-8E7B-91C4D2A6F3E8}", "Firebird Embedded", path]
        self.assertIsNone(admin.apply("CFG_ARCHIVES", change_packet(fields, [(KIND_INSERT, [], row)])))

    def replace_archive(self, client, path):
        """The answer to making the archive anew, as the archive wizard asks it, after the job has ended."""
        client.open_archive(path)
        answer = self.answer(client, "database", DB_CREATE, False, text(wire.digest("")) + text(""))
        wait_until(lambda: client.db_call(DB_IN_PROGRESS).i32() == 0, "the job to end")
        return answer

    def test_an_archive_is_made_and_replaced_with_the_right_on_a_project_that_names_it(self):
        named = os.path.join(self.folder, "named.fdb")
        # Where nothing is, a login with the right on the project makes it, as the wizard of a new archive does.
        maker = self.login_as("administrator")
        self.assertIsNone(self.replace_archive(maker, named))
        maker.close()
        made = self.identity_of(named)
        self.assertEqual(made[1], "2")

        # While the project does not name it, nobody from elsewhere replaces it, and once it does, only the right.
        refused = self.login_as("administrator")
        self.assertIn(NO_RIGHT, self.replace_archive(refused, named))
        refused.close()
        self.name_archive(named)
        for identity in ["nobody", "viewer", "limiter"]:
            client = self.login_as(identity)
            self.assertIn(NO_RIGHT, self.replace_archive(client, named), identity)
            client.close()
        forgot = self.login_as("administrator")
        forgot.db_call(330)  # Logout: the right goes with the login
        self.assertIn(NO_RIGHT, self.replace_archive(forgot, named))
        forgot.close()
        self.assertEqual(self.identity_of(named), made)

        # Nor does anybody else update it or mark it anew, which would leave it no archive for its loader.
        for identity in ["nobody", "viewer", "limiter"]:
            client = self.login_as(identity)
            client.open_archive(named)
            self.assertIn(NO_RIGHT, self.answer(client, "database", 332, False, text("DATABASE_TYPE") + text("1")),
                          identity)
            self.assertIn(NO_RIGHT, self.answer(client, "database", 304, False, text("0.0.0")), identity)
            client.close()
        self.assertEqual(self.identity_of(named), made)

        # The archive right alone is what the archive wizards ask for, and it is enough.
        archivist = self.login_as("archivist")
        self.assertIsNone(self.replace_archive(archivist, named))
        self.assertIsNone(self.answer(archivist, "database", 332, False, text("DATABASE_TYPE") + text("2")))
        archivist.close()
        self.assertEqual(self.identity_of(named)[1], "2")

        # What is made is the archive that the list holds there, whatever the client calls its binding.
        replacer = self.login_as("administrator")
        replacer.open_archive(named)
        replacer.db_call(DB_DATABASE_TYPE + PUT, i32(1))
        self.assertIsNone(self.answer(replacer, "database", DB_CREATE, False, text(wire.digest("")) + text("")))
        wait_until(lambda: replacer.db_call(DB_IN_PROGRESS).i32() == 0, "the job to end")
        replacer.close()
        self.assertEqual(self.identity_of(named)[1], "2")

    def assert_nothing_changed(self):
        self.assertEqual(fingerprint(self.places["outside"].path), self.outside_print)
        for name, stored in self.stored.items():
            self.assertEqual(self.identity_of(self.places[name].path), stored, name)
        self.assertIsNone(self.admin.guid_of("Loose"))
        self.assertEqual(self.admin.guid_of("Rights"), self.guid)
        self.assertEqual(self.admin.guid_of("Moved"), None)


if __name__ == "__main__":
    unittest.main(verbosity=2)
