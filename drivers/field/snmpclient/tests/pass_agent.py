#!/usr/bin/env python3
"""A scripted subtree of snmpd ("pass" in its configuration): values kept in a JSON file of {oid: [type, value]}.

snmpd runs it once a request: -g OID reads, -n OID reads the next, -s OID TYPE VALUE writes. With --persist it
reads only, for a test that sees values vanish.
A set is refused when the OID is absent, or when its type differs, so that the tests see both answers.
"""
import json
import sys


def key(oid):
    return tuple(int(part) for part in oid.strip(".").split("."))


def persist(state_path):
    """As "pass_persist": one process answers every request from stdin, and snmpd caches nothing of it."""
    for line in sys.stdin:
        command = line.strip()
        if command == "PING":
            print("PONG", flush=True)
            continue
        oid = sys.stdin.readline().strip()
        with open(state_path) as state_file:
            values = json.load(state_file)
        name = oid.strip(".")
        if command == "get" and name in values:
            kind, value = values[name]
            print(oid, kind, value, sep="\n", flush=True)
        elif command == "set":
            sys.stdin.readline()
            print("not-writable", flush=True)
        else:
            print("NONE", flush=True)


def main():
    if sys.argv[2] == "--persist":
        persist(sys.argv[1])
        return
    state_path, command, oid = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(state_path) as state_file:
        values = json.load(state_file)
    if command == "-g":
        if oid.strip(".") in values:
            kind, value = values[oid.strip(".")]
            print(oid, kind, value, sep="\n")
    elif command == "-n":
        later = sorted((name for name in values if key(name) > key(oid)), key=key)
        if later:
            kind, value = values[later[0]]
            print("." + later[0], kind, value, sep="\n")
    elif command == "-s":
        kind, value = sys.argv[4], sys.argv[5]
        name = oid.strip(".")
        if name not in values:
            print("not-writable")
        elif values[name][0] != kind:
            print("wrong-type")
        else:
            values[name] = [kind, value]
            with open(state_path + ".new", "w") as state_file:
                json.dump(values, state_file)
            import os
            os.replace(state_path + ".new", state_path)


if __name__ == "__main__":
    main()
