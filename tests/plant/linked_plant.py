"""The linked plant of examples/linked-plant on hosts of its own: each node in a network namespace on the address that
the project gives it, joined by a bridge, with the project server beside the archiving node. The link between the
nodes can be cut (nftables, both ways or one), pulled out (the node's link down) and slowed (vde2's wirefilter)."""
import glob
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

from plant_test import ROOT, Plant, wait_until

FOLDER = os.path.join(ROOT, "examples", "linked-plant")
PROJECT = "Linked plant"
LAN = "10.78.0"
OWN_ADDRESS = LAN + ".254"  # the drill's own, on the bridge: its clients reach the nodes' ports from there
PROGRAMS = ["nft", "ip", "nsenter", "unshare"]
DELAY_PROGRAMS = ["vde_switch", "wirefilter"]
CONFIG_PORT = 8716


def node_addresses():
    """{node name: TCP_A1} of the example's project file, in its order."""
    found, name = {}, None
    with open(os.path.join(FOLDER, "project.ini"), encoding="utf-8") as text:
        for line in text:
            section = re.match(r"\[node (.+)\]", line.strip())
            if section:
                name = section.group(1)
            elif name and line.split("=")[0].strip() == "TCP_A1":
                found[name] = line.split("=", 1)[1].strip()
                name = None
    return found


def run(words, check=True, **kwargs):
    return subprocess.run(words, check=check, capture_output=True, text=True, timeout=60, **kwargs)


class Host:
    """A network namespace held by a sleeping process, with one link to the bridge."""

    def __init__(self, index, address):
        self.index = index
        self.address = address
        self.keeper = subprocess.Popen(["unshare", "-n", "sleep", "infinity"])
        wait_until(lambda: os.readlink(f"/proc/{self.keeper.pid}/ns/net") != os.readlink("/proc/self/ns/net"),
                   "the host's namespace")
        self.port = f"host{index}"  # its end on the bridge
        run(["ip", "link", "add", self.port, "type", "veth", "peer", "name", "eth0", "netns", str(self.keeper.pid)])
        run(["ip", "link", "set", self.port, "master", "lan", "up"])
        self.inside(["ip", "link", "set", "lo", "up"])
        self.inside(["ip", "link", "set", "eth0", "up"])
        self.inside(["ip", "addr", "add", address + "/24", "dev", "eth0"])
        self.delay = None

    def prefix(self):
        return ["nsenter", "-t", str(self.keeper.pid), "-n", "--"]

    def inside(self, words, check=True):
        return run(self.prefix() + words, check=check)

    # The faults. nftables drops in the host's own namespace, so the drill still reaches it; a link down cuts both.
    def drop(self, peer, inbound=True, outbound=True, percent=100):
        verdict = "drop" if percent >= 100 else f"numgen random mod 100 < {percent} drop"
        rules = []
        if inbound:
            rules.append(f"add rule inet cut input ip saddr {peer} {verdict}")
        if outbound:
            rules.append(f"add rule inet cut output ip daddr {peer} {verdict}")
        script = ("add table inet cut\n"
                  "add chain inet cut input { type filter hook input priority 0; }\n"
                  "add chain inet cut output { type filter hook output priority 0; }\n" + "\n".join(rules) + "\n")
        run(self.prefix() + ["nft", "-f", "-"], input=script)

    def drop_matching(self, outbound, match):
        """Drops the packets that an nftables match picks, leaving or coming to the host; undrop ends it."""
        chain, hook = ("output", "output") if outbound else ("input", "input")
        script = (f"add table inet cut\nadd chain inet cut {chain} {{ type filter hook {hook} priority 0; }}\n"
                  f"add rule inet cut {chain} {match} drop\n")
        run(self.prefix() + ["nft", "-f", "-"], input=script)

    def undrop(self):
        self.inside(["nft", "delete", "table", "inet", "cut"], check=False)

    def set_link(self, up):
        run(["ip", "link", "set", self.port, "up" if up else "down"])

    def slow(self, milliseconds, jitter, folder, loss=0):
        """Every packet to and from the host waits in a wirefilter, which loses `loss` % of them each way: the host's
        bridge port moves to a bridge of its own with a tap of a vde hub, and the wirefilter joins that hub to a tap on
        the network's bridge."""
        near, far, bridge = f"tapn{self.index}", f"tapf{self.index}", f"slow{self.index}"
        sock = os.path.join(folder, f"hub{self.index}")
        log = os.path.join(folder, f"vde{self.index}.log")
        for tap in [near, far]:
            run(["ip", "tuntap", "add", tap, "mode", "tap"])
            run(["ip", "link", "set", tap, "up"])
        run(["ip", "link", "add", bridge, "type", "bridge"])
        run(["ip", "link", "set", bridge, "up"])
        run(["ip", "link", "set", self.port, "master", bridge])
        run(["ip", "link", "set", near, "master", bridge])
        run(["ip", "link", "set", far, "master", "lan"])
        with open(os.devnull) as nothing, open(log, "ab") as out:
            subprocess.run(["vde_switch", "--daemon", "--hub", "--tap", near, "--sock", sock, "--pidfile",
                            sock + ".pid"], stdin=nothing, stdout=out, stderr=out, check=True, timeout=60)
            # The filter reads commands on its standard input and ends at its end: it is given one that never ends.
            filter_ = subprocess.Popen(["wirefilter", "-v", f"{sock}:tap://{far}", "-d", f"{milliseconds}+{jitter}",
                                        "-l", str(loss)], stdin=subprocess.PIPE, stdout=out, stderr=out,
                                       start_new_session=True)
        self.delay = (near, far, bridge, sock, filter_)

    def set_delay(self, milliseconds):
        """The delay of the wirefilter that slows the host, from now on, each way."""
        filter_ = self.delay[4]
        filter_.stdin.write(f"delay {milliseconds}\n".encode())
        filter_.stdin.flush()

    def unslow(self):
        if not self.delay:
            return
        near, far, bridge, sock, filter_ = self.delay
        self.delay = None
        filter_.kill()
        filter_.wait(timeout=30)
        try:
            with open(sock + ".pid") as file:
                os.kill(int(file.read()), signal.SIGTERM)
        except (OSError, ValueError):
            pass
        run(["ip", "link", "set", self.port, "master", "lan"])
        for device in [near, far, bridge]:
            run(["ip", "link", "del", device], check=False)

    def close(self):
        self.unslow()
        self.keeper.kill()
        self.keeper.wait(timeout=30)


class Node(Plant):
    """A node of the project on a host: its home, its programs run there, and its processes."""

    def __init__(self, name, host, home):
        super().__init__(home)
        self.name = name
        self.host = host
        os.makedirs(os.path.join(home, "logs"), exist_ok=True)

    def command(self, *words):
        return self.host.prefix() + list(words)

    def run(self, *words, timeout=60):
        return subprocess.run(self.command(*words), env=self.env, capture_output=True, text=True, timeout=timeout)

    def start(self, *words):
        """For programs that leave processes behind, which would hold a captured output open."""
        with open(os.path.join(self.home, "logs", words[0] + ".log"), "ab") as log:
            return subprocess.run(self.command(*words), env=self.env, stdin=subprocess.DEVNULL, stdout=log,
                                  stderr=log, timeout=120).returncode

    def background(self, *words):
        with open(os.path.join(self.home, "logs", words[0] + ".log"), "ab") as log:
            return subprocess.Popen(self.command(*words), env=self.env, stdin=subprocess.DEVNULL, stdout=log,
                                    stderr=log, start_new_session=True)

    def data_folder(self):
        folders = glob.glob(os.path.join(self.home, "user", "data", "*", "node.*"))
        if not folders:
            raise ValueError("no node folder yet on " + self.name)
        return folders[0]

    def journal(self):
        """The node's journal, oldest first: it rolls over into velmora.1 to velmora.9."""
        folder, text = self.data_folder(), ""
        for path in sorted(glob.glob(os.path.join(folder, "velmora.[1-9]"))) + [os.path.join(folder, "velmora.log")]:
            if not os.path.exists(path):
                continue
            with open(path, "rb") as file:
                text += file.read().decode("cp1251", "replace")
        return text

    def archive_files(self):
        """The data files that wait in the node's archive folder: being written, or not yet loaded."""
        return sorted(glob.glob(os.path.join(self.data_folder(), "archive", "*")))

    def start_runtime(self, server):
        assert self.start("autostartcli", "set", server, PROJECT, self.name) == 0, "autostartcli on " + self.name
        assert self.start("velmora", "-S", "-q") == 0, "velmora -S on " + self.name
        return wait_until(self.admin, "the administrator of " + self.name)

    def stop_runtime(self):
        try:
            admin = self.admin()
        except ValueError:
            return
        self.start("velmora", "-K", "-A", admin, "-q")

    def kill_admin(self):
        return self.kill("runtimeadmin")


class LinkedPlant:
    """The hosts, the project server beside the archiving node, the project, and both nodes running."""

    def __init__(self, folder):
        missing = [program for program in PROGRAMS if shutil.which(program) is None]
        if missing:
            raise AssertionError(" ".join(missing) + " missing, which the link drill needs: scripts/install-packages "
                                 "tests")
        self.folder = folder
        self.can_delay = all(shutil.which(program) for program in DELAY_PROGRAMS)
        run(["ip", "link", "add", "lan", "type", "bridge"])
        run(["ip", "link", "set", "lan", "up"])
        run(["ip", "addr", "add", OWN_ADDRESS + "/24", "dev", "lan"])
        self.hosts = []
        self.nodes = []
        for index, (name, address) in enumerate(node_addresses().items(), start=1):
            host = Host(index, address)
            self.hosts.append(host)
            self.nodes.append(Node(name, host, os.path.join(folder, f"node{index}")))
        self.owner, self.server_node = self.nodes[0], self.nodes[-1]  # the plant, and the archiving control room
        self.server = None

    def start(self):
        node = self.server_node
        etc = os.path.join(node.home, "machine", "etc")
        os.makedirs(etc, exist_ok=True)
        with open(os.path.join(etc, "projecthub.ini"), "w", newline="") as ini:
            ini.write("[SocketServer]\r\nRemoteAccess=0\r\n")
        self.server = node.background("projecthubsvc")
        wait_until(lambda: node.run("bash", "-c", f"exec 3<>/dev/tcp/127.0.0.1/{CONFIG_PORT}").returncode == 0,
                   "the project server")
        made = node.run("plantsetup", FOLDER, timeout=600)
        assert made.returncode == 0, "plantsetup: " + made.stderr
        server = node.host.address
        for each in self.nodes:
            each.start_runtime(server)
        return made.stdout.strip()

    def stop(self):
        for node in self.nodes:
            node.stop_runtime()
        if self.server and self.server.poll() is None:
            os.killpg(self.server.pid, signal.SIGTERM)
            try:
                self.server.wait(timeout=30)
            except subprocess.TimeoutExpired:
                os.killpg(self.server.pid, signal.SIGKILL)
                self.server.wait(timeout=30)

    def close(self):
        self.stop()
        for host in self.hosts:
            host.close()

    def archive_query(self, sql):
        """The words that isql prints for a query of the archive database; only while no server has it open."""
        database = os.path.join(self.server_node.home, "projects", PROJECT + ".History.fdb")
        locks = os.path.join(self.folder, "firebird-locks")
        os.makedirs(locks, exist_ok=True)
        done = subprocess.run(["isql-fb", "-q", "-user", "SYSDBA", database], input=sql + ";\n", text=True,
                              capture_output=True, timeout=300, env=dict(os.environ, FIREBIRD_LOCK=locks))
        if done.returncode != 0 or done.stderr.strip():
            raise AssertionError(f"isql: {sql}: {done.stderr.strip()}")
        return done.stdout.split()
