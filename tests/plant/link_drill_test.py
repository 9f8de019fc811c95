#!/usr/bin/python3
"""How the drill of the node link judges a command by its answer where it was given and by what its owner then
showed: a command whose owner may have carried it out is neither lost nor wrongly reported, whichever it did. How it
judges what a port showed good by what the plant had, its pointview's series completed from history and ended at the
drill's kill. And how it judges the alarm shown on the control room by the plant's states, its eventview's completed
from history."""
import threading
import time
import unittest

import link_drill
from link_drill import LinkDrill

SETPOINT_NO = 41
GIVEN, ANSWERED, LATE = 1000.0, 1006.0, 1020.0
NOT_CONFIRMED = "Not confirmed: node 1 did not answer in time whether it carried it out"


class Series:
    def __init__(self, series):
        self.series = series

    def copy(self, point):
        return list(self.series.get(point, []))


class Node:
    def __init__(self, journal, name="Plant"):
        self.text, self.name = journal, name

    def journal(self):
        return self.text


def journal_line(at, text, task="iecgate"):
    clock = time.strftime("%d/%m/%Y %H:%M:%S", time.gmtime(at)) + f".{int(at * 1000) % 1000:03d}"
    return f"{clock} {task:<12}  4 {text}"


def judged(path, outcome, text, carried_at, journal="", owner_journal=""):
    """The findings and figures of one command for SETPOINT, 77 on its owner from `carried_at` (None: never)."""
    series = [(GIVEN - 10, 50.0, 0)] + ([(carried_at, 77.0, 0)] if carried_at else [])
    plant = type("Plant", (), {"owner": Node(owner_journal), "server_node": Node(journal)})()
    drill = LinkDrill(plant, None)
    drill.owner_points = Series({"SETPOINT": series, "OUTFLOW": [(GIVEN - 10, 12.0, 0)]})
    drill.point_numbers = {"SETPOINT": SETPOINT_NO, "OUTFLOW": 42}
    drill.commands = [{"path": path, "point": "SETPOINT", "value": 77.0, "given": GIVEN, "answered": ANSWERED,
                       "outcome": outcome, "text": text}]
    drill.judge_commands()
    return [text for kind, text in drill.findings if kind == "FAIL"], drill.command_figures[path]


NET_ERROR = 0x8000
KILLED = 2000.0  # the plant's administrator
RECURRING = 47.5  # the plant's newest value at the kill, which its program had 272 s before too
PLANT_SEEN = [(1700.0, RECURRING), (1701.0, 48.0), (KILLED - 1, 49.0)]  # what the plant's pointview printed


def ports_judged(shown, archived, down=(), held=(), seen=None):
    """The failures and notes of the ports of the control room that all showed LEVEL as `shown`, (time, value, good),
    against the plant's pointview (by default behind it by 0.2 s, and gone 0.3 s after the kill) and, if given,
    history: (time, value) or (time, value, status). `down` holds the drill's kills of the plant and `held` its holds
    of the plant's administrator, (from, to)."""
    plant = type("Plant", (), {"owner": Node(""), "server_node": Node("")})()
    drill = LinkDrill(plant, None)
    drill.down, drill.held = list(down), list(held)
    if seen is None:
        seen = [(at + 0.2, value, 0) for at, value in PLANT_SEEN] + [(KILLED + 0.3, None, None)]
    drill.owner_points = Series({"LEVEL": seen})
    drill.room_points = Series({"LEVEL": [(at, value, 0 if good else 0x8000) for at, value, good in shown]})
    drill.iec = type("Iec", (), {"lock": threading.Lock(),
                                 "samples": {link_drill.IEC_LEVEL: [sample + (3,) for sample in shown]}})()
    drill.modbus = type("Modbus", (), {"samples": shown})()
    if archived is not None:
        drill.archived = {"LEVEL": [record + (0,) * (3 - len(record)) for record in archived]}
    drill.judge_ports()
    return [(kind, text) for kind, text in drill.findings]


class PortJudgement(unittest.TestCase):
    def test_a_value_that_the_plant_pointview_missed_is_dated_by_history(self):
        last = (KILLED - 0.039, RECURRING)  # sent, and shown by the control room, but never printed by the plant
        history = PLANT_SEEN + [last]
        before_the_mark = [(KILLED - 0.8, 49.0, True), (KILLED + 0.1, RECURRING, True),
                           (KILLED + 0.6, RECURRING, False)]
        kept_good = before_the_mark[:2] + [(KILLED + 25.0, RECURRING, False)]
        never_had = before_the_mark[:1] + [(KILLED + 0.1, 33.25, True), (KILLED + 0.6, 33.25, False)]
        # good until a little more than the keep-alive and its grace after the kill, a little less after the plant's
        # pointview ended
        marked = KILLED + link_drill.KEEP_ALIVE + link_drill.SHOWN_GRACE + 0.3
        past_the_kill = before_the_mark[:2] + [(marked, RECURRING, False)]
        seen_past_the_kill = [(KILLED - 0.8, 49.0, True), (marked, 49.0, False)]  # the last that pointview printed
        killed = [(KILLED, KILLED + 30.0)]
        # shown, history, the drill's kills, what each port's finding says (None: clean), notes
        cases = [
            (before_the_mark, history, None, 0),
            (before_the_mark, None, "after the plant stopped sending it", 0),  # dated 272 s back without history
            (kept_good, history, "after the plant stopped sending it", 0),
            # the control room's own mark of the value, as it lost the plant, is no showing of the plant's
            (kept_good, history + [(KILLED + 0.6, RECURRING, NET_ERROR)], "after the plant stopped sending it", 0),
            (never_had, history, "a value that the plant never had", 0),
            (never_had, None, None, 3),  # without history it may be one that pointview missed
            # the plant stopped sending at the kill, not when its pointview ended
            (past_the_kill, history, "after the plant stopped sending it", 0),
            (seen_past_the_kill, None, "after the plant stopped sending it", 0),
            (past_the_kill, history, None, 0, []),  # a viewer that ended by itself is taken at its word
            (seen_past_the_kill, None, None, 0, []),
            # its tasks on their way out sent a value after the kill, the last that the plant sent
            (past_the_kill[:2] + [(KILLED + 0.3, 49.5, True), (marked, 49.5, False)],
             history + [(KILLED + 0.25, 49.5)], None, 0),
        ]
        for shown, archived, failure, notes, *down in cases:
            kills = down[0] if down else killed
            with self.subTest(shown=shown, archived=archived is not None, kills=kills):
                findings = ports_judged(shown, archived, kills)
                failures = [text for kind, text in findings if kind == "FAIL"]
                self.assertEqual(len(failures), 3 if failure else 0, findings)
                for text in failures:
                    self.assertIn(failure, text)
                self.assertEqual(len([kind for kind, _ in findings if kind == "NOTE"]), notes, findings)


    def test_a_value_shown_good_through_a_hold_of_the_plant_administrator(self):
        # The plant's pointview shows its last value throughout, as the value of a cycle that stands still.
        held = (1800.0, 1820.0)
        seen = [(1700.2, 48.0, 0), (held[0] - 0.1, 49.0, 0), (held[1] + 0.3, 49.5, 0)]
        bound = held[0] + link_drill.HELD_BOUND + link_drill.SHOWN_GRACE
        cases = [
            ([(held[0] - 0.1, 49.0, True), (held[1] + 0.4, 49.5, True)], True),
            ([(held[0] - 0.1, 49.0, True), (bound - 0.5, 49.0, False), (held[1] + 0.4, 49.5, True)], False),
            ([(held[0] - 0.1, 49.0, True), (bound + 0.5, 49.0, False), (held[1] + 0.4, 49.5, True)], True),
            # good again once the administrator goes on, with the value of before the hold that its cycle takes up
            ([(held[0] - 0.1, 49.0, True), (bound - 0.5, 49.0, False), (held[1] + 0.1, 49.0, True),
              (held[1] + 0.4, 49.5, True)], False),
        ]
        for shown, fails in cases:
            with self.subTest(shown=shown):
                findings = ports_judged(shown, [(at, value) for at, value, _ in seen], held=[held], seen=seen)
                failures = [text for kind, text in findings if kind == "FAIL"]
                self.assertEqual(len(failures), 3 if fails else 0, findings)
                for text in failures:
                    self.assertIn("into a hold of the plant's administrator", text)


ENABLED, ACTIVE = 0x0001, 0x0003  # the alarm's states
UP = 990.0  # the event link on the control room sees the plant online
CLOSED = 1040.0  # the drill's viewers end


def events_judged(own, room, archived):
    """The failures of the alarm shown on the control room as `room` against the plant's eventview `own` and, if
    given, history: each [(time, state)]."""
    clock = time.strftime("%d/%m/%Y %H:%M:%S.000", time.gmtime(UP))
    plant = type("Plant", (), {"owner": Node(""), "server_node": Node(f'{clock} tasksignal     6 Node "Plant" is '
                                                                         f'online')})()
    plant.owner.name, plant.server_node.name = "Plant", "Control room"
    drill = LinkDrill(plant, None)

    def viewed(states):
        return Series({link_drill.EVENT: [(at, state, 0) for at, state in states] + [(CLOSED, None, None)]})
    drill.owner_events, drill.room_events = viewed(own), viewed(room)
    if archived is not None:
        drill.archived_events = [(at, state, 0) for at, state in archived]
    drill.judge_events()
    return [text for kind, text in drill.findings if kind == "FAIL"]


class EventJudgement(unittest.TestCase):
    def test_the_plant_states_completed_from_history(self):
        had = [(1000.0, ENABLED), (1010.0, ACTIVE), (1020.0, ENABLED)]  # what the plant had, as history holds it
        followed = [(at + 0.5, state) for at, state in had]  # the control room, behind by 0.5 s
        missed = had[:2]  # the plant's eventview, which missed the last state under load
        # the plant's eventview, the control room's, history, fails
        cases = [
            (had, followed, had, False),
            (missed, followed, None, True),  # without history the missed state looks like a difference
            (missed, followed, had, False),
            (had, followed[:2], had, True),  # the control room that never showed the return
            (missed, followed[:2], had, True),  # likewise, though the plant's eventview missed it too
            # the return that the control room lost, and with it from the history that it keeps, is the plant's still
            (had, followed[:2], had[:2], True),
            (had, [(1000.5, ENABLED), (1010.5, ACTIVE), (1024.0, ENABLED)], had, False),  # late within the grace
            (had, [(1000.5, ENABLED), (1010.5, ACTIVE), (1026.0, ENABLED)], had, True),  # beyond it
        ]
        for own, room, archived, fails in cases:
            with self.subTest(own=own, room=room, archived=archived is not None):
                failures = events_judged(own, room, archived)
                self.assertEqual(bool(failures), fails, failures)


def marks_judged(kind, room, start=1000.0, heal=1030.0, own=((900.0, ACTIVE),)):
    """The failures of the alarm shown on the control room as `room`, [(time, state, marked)], through a fault of
    the kind from `start` to `heal`, against the plant's states `own`, by default active throughout."""
    clock = time.strftime("%d/%m/%Y %H:%M:%S.000", time.gmtime(heal + 2))
    plant = type("Plant", (), {"owner": Node(""), "server_node": Node(f'{clock} tasksignal     6 Node "Plant" is '
                                                                         f'online')})()
    plant.owner.name, plant.server_node.name = "Plant", "Control room"
    drill = LinkDrill(plant, None)
    drill.owner_events = Series({link_drill.EVENT: [(at, state, 0) for at, state in own] + [(CLOSED + 100, None,
                                                                                              None)]})
    drill.room_events = Series({link_drill.EVENT: room + [(CLOSED + 100, None, None)]})
    drill.faults = [{"kind": kind, "start": start, "heal": heal}]
    drill.judge_alarm_marks()
    return [text for kind, text in drill.findings if kind == "FAIL"], drill.summary


class AlarmMarkJudgement(unittest.TestCase):
    def test_the_alarm_is_marked_once_the_plant_state_cannot_reach_the_control_room(self):
        cut = "drop both ways"
        seen = 1000.0 + link_drill.KEEP_ALIVE  # by the keep-alive
        restart = "restart the control room with the alarm active"
        # the fault, what the control room showed, how many runs it showed unmarked while not live
        cases = [
            (cut, [(990.0, ACTIVE, 0), (seen, ACTIVE, 1), (1031.0, ACTIVE, 0)], 0),
            (cut, [(990.0, ACTIVE, 0), (seen + link_drill.SHOWN_GRACE + 1, ACTIVE, 1), (1031.0, ACTIVE, 0)], 1),
            (cut, [(990.0, ACTIVE, 0), (1031.0, ACTIVE, 0)], 1),  # never marked
            ("kill the plant's administrator", [(990.0, ACTIVE, 0), (1000.5, ACTIVE, 1), (1031.0, ACTIVE, 0)], 0),
            ("delay 200+-50 ms", [(990.0, ACTIVE, 0)], 0),  # live throughout
            # the restarted control room's first record, before the plant's state has come: marked, or the plant's
            (restart, [(1005.0, 0, 1), (1033.0, ACTIVE, 0)], 0),
            (restart, [(1005.0, ACTIVE, 0)], 0),
            (restart, [(1005.0, 0, 0), (1033.0, ACTIVE, 0)], 1),  # disabled and inactive, unmarked
        ]
        for kind, room, runs in cases:
            with self.subTest(kind=kind, room=room):
                failures, summary = marks_judged(kind, room)
                self.assertEqual(len(failures), runs, failures)
                self.assertIn(f"shown unmarked while not live: {runs} times", summary[-1])

    def test_a_state_that_the_plant_had_left_long_before_is_shown_marked_whatever_the_fault(self):
        own = [(900.0, ACTIVE), (1002.0, ENABLED)]  # the alarm ended on the plant at 1002
        late = "delay growing to 20 s"
        cases = [
            ([(901.0, ACTIVE, 0), (1003.0, ENABLED, 0)], 0),
            ([(901.0, ACTIVE, 0), (1012.0, ACTIVE, 1), (1028.0, ENABLED, 0)], 0),  # marked within the keep-alive
            ([(901.0, ACTIVE, 0), (1028.0, ENABLED, 0)], 1),  # shown as it was, unmarked, for 26 s
        ]
        for room, runs in cases:
            with self.subTest(room=room):
                failures, summary = marks_judged(late, room, own=own)
                self.assertEqual(len(failures), runs, failures)
                self.assertIn(f"shown unmarked while not live: {runs} times", summary[-1])


class MissedCount(unittest.TestCase):
    def test_a_record_counts_as_missed_only_when_nothing_printed_it(self):
        records = [(1000.0, 5.0, 0), (1001.0, 6.0, 0), (1002.0, 7.0, 0)]
        cases = [
            ([(1000.2, 5.0, 0), (1001.2, 6.0, 0), (1002.2, 7.0, 0)], 0),
            ([(1000.2, 5.0, 0), (1000.4, 5.0, 1), (1001.2, 6.0, 0), (1002.2, 7.0, 0)], 0),  # one value printed twice
            ([(1000.2, 5.0, 0), (1002.2, 7.0, 0)], 1),
            ([(999.0, 6.0, 0), (1000.2, 5.0, 0), (1002.2, 7.0, 0), (1003.0, None, None)], 1),  # 6 only before it
        ]
        for printed, missed in cases:
            with self.subTest(printed=printed):
                self.assertEqual(link_drill.missed(printed, records), missed)
        self.assertEqual(link_drill.missed([], [(1000.0, 5.0, link_drill.NOT_GOOD)]), 0)  # not the plant's


class CommandJudgement(unittest.TestCase):
    def test_each_ending(self):
        unanswered_line = journal_line(ANSWERED - 0.5, "Command for point 41 may or may not have been carried out. " +
                                       NOT_CONFIRMED)
        other_point = journal_line(ANSWERED - 0.5, "Command for point 42 may or may not have been carried out. " +
                                   NOT_CONFIRMED)
        # path, outcome, text, carried out at, journal, fails, counted as
        cases = [
            ("console", "failed", "Command for point 41: " + NOT_CONFIRMED, GIVEN + 1, "", False,
             "undetermined"),
            ("console", "failed", "Command for point 41: " + NOT_CONFIRMED, None, "", False, "undetermined"),
            ("console", "failed", "Command for point 41: " + NOT_CONFIRMED, LATE, "", True, "undetermined"),
            ("console", "failed", "Command for point 41 failed: Not carried out: no confirmation from node 1 in time",
             GIVEN + 1, "", True, "reported failed"),
            ("console", "failed", "Command for point 41 failed: Not sent: no connection to node 1", None, "", False,
             "reported failed"),
            # the IEC master gets no confirmation of such a command, the Modbus master exception 5
            ("iec", "no answer", "no confirmation", GIVEN + 1, unanswered_line, False, "undetermined"),
            ("iec", "no answer", "no confirmation", None, unanswered_line, False, "undetermined"),
            ("modbus", "failed", "exception 5", GIVEN + 1, unanswered_line, False, "undetermined"),
            ("iec", "failed", "negative confirmation", GIVEN + 1, other_point, True, "reported failed"),
            ("iec", "failed", "negative confirmation", None, "", False, "reported failed"),
            ("iec", "done", "positive confirmation", GIVEN + 1, "", False, None),
            ("iec", "done", "positive confirmation", None, "", True, None),
            ("iec", "no answer", "no confirmation", None, "", True, None),
            ("iec", "no answer", "connection lost", GIVEN + 1, "", False, None),
            # a console tool that told nothing, whatever became of the command
            ("console", "no answer", "exit 1 without a word", GIVEN + 1, "", True, None),
            ("console", "no answer", "pointview did not end", GIVEN + 1, "", True, None),
        ]
        for path, outcome, text, carried_at, journal, fails, counted in cases:
            with self.subTest(path=path, text=text, carried_at=carried_at, journal=journal):
                failures, figures = judged(path, outcome, text, carried_at, journal)
                self.assertEqual(bool(failures), fails, failures)
                self.assertEqual(figures["given"], 1)
                self.assertEqual(figures["carried out"], int(carried_at is not None))
                for name in ["reported failed", "undetermined"]:
                    self.assertEqual(figures[name], int(name == counted), name)

    def test_what_the_control_room_found_out_of_an_undetermined_command(self):
        def found(what):
            return journal_line(LATE, f"Outcome of SET VALUE 77 for point 41 {what}", "controlmgr")
        # what it found, when the plant carried it out, whether the drill fails it, and how it is counted
        cases = [
            (found("found: carried out by node 1"), GIVEN + 1, False, "found carried out"),
            (found("found: carried out by node 1"), None, True, "found carried out"),
            (found("found: not carried out by node 1"), None, False, "found not carried out"),
            (found("found: not carried out by node 1"), GIVEN + 1, True, "found not carried out"),
            (found("not found: node 1 cannot tell whether it carried it out"), GIVEN + 1, False, "still unknown"),
            ("", None, False, "still unknown"),
        ]
        for journal, carried_at, fails, counted in cases:
            with self.subTest(journal=journal, carried_at=carried_at):
                failures, figures = judged("console", "failed", "Command for point 41: " + NOT_CONFIRMED, carried_at,
                                           journal)
                self.assertEqual(bool(failures), fails, failures)
                self.assertEqual(figures["undetermined"], 1)
                for name in ["found carried out", "found not carried out", "still unknown"]:
                    self.assertEqual(figures[name], int(name == counted), name)

    def test_a_value_given_again_is_carried_out_by_the_later_command(self):
        plant = type("Plant", (), {"owner": Node(""), "server_node": Node("")})()
        drill = LinkDrill(plant, None)
        drill.owner_points = Series({"SETPOINT": [(GIVEN - 10, 50.0, 0), (LATE + 1, 77.0, 0)], "OUTFLOW": []})
        drill.point_numbers = {"SETPOINT": SETPOINT_NO, "OUTFLOW": 42}
        command = {"path": "iec", "point": "SETPOINT", "value": 77.0}
        drill.commands = [dict(command, given=GIVEN, answered=ANSWERED, outcome="failed", text="negative confirmation"),
                          dict(command, given=LATE, answered=LATE + 1.5, outcome="done", text="positive confirmation")]
        drill.judge_commands()
        self.assertEqual([text for kind, text in drill.findings if kind == "FAIL"], [])
        self.assertEqual(drill.command_figures["iec"], {"given": 2, "carried out": 1, "reported failed": 1,
                                                        "undetermined": 0, "found carried out": 0,
                                                        "found not carried out": 0, "still unknown": 0})

    def test_a_command_that_its_owner_took_twice(self):
        def taken(point, value):
            return journal_line(GIVEN + 1, f"10.78.0.2/1: control command SET VALUE, point {point}, value {value}, "
                                           "type LEVEL")
        # what the plant's control manager took, and whether the drill fails it
        cases = [
            ("", False),
            (taken(SETPOINT_NO, 77), False),
            (taken(SETPOINT_NO, 77) + "\r\n" + taken(SETPOINT_NO, 77) + "\r\n", True),  # as the journal stores its lines
            (taken(SETPOINT_NO, 77) + "\n" + taken(SETPOINT_NO, 77.25), True),  # a value that nobody gave
            # refused while the plant's cycle stood, then taken once when the link gave it again
            (taken(SETPOINT_NO, 77) + ": Ignored, the work cycle does not run\n" + taken(SETPOINT_NO, 77), False),
        ]
        for owner_journal, fails in cases:
            with self.subTest(owner_journal=owner_journal):
                failures, _ = judged("iec", "done", "positive confirmation", GIVEN + 1, owner_journal=owner_journal)
                self.assertEqual(bool(failures), fails, failures)
                for text in failures:
                    self.assertIn("Plant took", text)


if __name__ == "__main__":
    unittest.main(verbosity=2)
