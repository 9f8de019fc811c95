#!/usr/bin/python3
"""The long fault drill: the sample plant under every fault of the short drill and of the plant test, over and over
at random moments, until the time is up. Each failure is reported and the drill goes on; the exit code says whether
any fault was not recovered from."""
import socket
import subprocess
import sys
import time
import traceback

from drill import start_long_run, unmount_volume
from plant_test import PORTS, TASKS, wait_until


def set_point(noise):
    """A value that IEC 104 carries exactly, as a float of 32 bits."""
    return noise.randrange(80, 320) / 4


def garbage(drill, noise):
    for port in PORTS:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=5) as sock:
                sock.sendall(bytes(noise.randrange(256) for _ in range(noise.randrange(1, 4000))))
        except OSError:
            pass


def kill_task(drill, noise):
    task = noise.choice([task for task in TASKS if task != "configloader"])
    drill.plant.kill(task)
    drill.switch_in()
    wait_until(lambda: drill.plant.processes(task), task + " to start again")


def kill_server(drill, noise):
    drill.plant.kill("projecthub")
    wait_until(lambda: drill.plant.processes("projecthub"), "the service to start the server again")
    wait_until(lambda: drill.plant.start("forceupdate", "-A", drill.plant.admin()) == 0, "a load from the server")


def cut_network(drill, noise):
    subprocess.run(["ip", "link", "set", "lo", "down"], check=True)
    time.sleep(noise.uniform(0.5, 5))
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)


FAULTS = {
    "kill the administrator during an apply": lambda drill, noise: drill.kill_during_apply(noise.uniform(0, 1)),
    "kill the administrator": lambda drill, noise: drill.restart_node(),
    "kill the archive loader during a load": lambda drill, noise: drill.kill_during_archive_load(),
    "fill the disk": lambda drill, noise: drill.fill_disk(noise.uniform(1, 20)),
    "kill a task": kill_task,
    "kill the operator station": lambda drill, noise: drill.kill_station(noise.random() < 0.5),
    "kill the project server": kill_server,
    "cut the network": cut_network,
    "garbage on every port": garbage,
}


def main():
    minutes, seed, noise, drill, folder = start_long_run(
        30, lambda minutes, seed: f"drill: {minutes:g} minutes, seed {seed}")
    failures = {}
    rounds = 0
    end = time.monotonic() + minutes * 60
    try:
        drill.retain(set_point(noise))
        drill.check("the start")
        while time.monotonic() < end:
            name = noise.choice(list(FAULTS))
            rounds += 1
            time.sleep(noise.uniform(0, 3))
            try:
                FAULTS[name](drill, noise)
                drill.retain(set_point(noise))
                drill.check(name)
                print(f"drill: {rounds} {name}: recovered", flush=True)
            except Exception:  # report and go on; a plant that stays down fails every later round too
                failures.setdefault(name, []).append(traceback.format_exc(limit=3))
                print(f"drill: {rounds} {name}: FAILED\n{failures[name][-1]}", flush=True)
        drill.plant.demo("stop")
        drill.check_archive_after_stop()
    except BaseException:  # a stop asked for from outside too ends with the report
        failures.setdefault("the end of the drill", []).append(traceback.format_exc(limit=3))
    finally:
        drill.plant.demo("stop")
        unmount_volume(drill)
    print(f"drill: {rounds} faults, {sum(map(len, failures.values()))} not recovered from (seed {seed})")
    for name, traces in failures.items():
        print(f"  {name}: {len(traces)} times; first:\n{traces[0]}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
