"""The core program the app runs: the bundle's copy in the app's support
directory, found through /proc, and its local proxy port found by what the
port does rather than by reading the configuration (the app keeps the plain
configuration on disk for a few seconds only, encrypted otherwise)."""
import contextlib
import os
import selectors
import signal
import socket
import time

_LISTEN = "0A"  # TCP_LISTEN in /proc/net/tcp


def core_pids(support_dir):
    """Processes running the core program of this support directory."""
    program = os.path.realpath(os.path.join(support_dir, "core"))
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            exe = os.readlink(f"/proc/{entry}/exe")
        except OSError:
            continue
        if exe.removesuffix(" (deleted)") == program:
            pids.append(int(entry))
    return pids


def _socket_inodes(pid):
    inodes = set()
    fd_dir = f"/proc/{pid}/fd"
    try:
        fds = os.listdir(fd_dir)
    except OSError:  # the process has gone
        return inodes
    for fd in fds:
        try:
            target = os.readlink(os.path.join(fd_dir, fd))
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[len("socket:["):-1])
    return inodes


def listening_ports(pid):
    """TCP ports the process listens on."""
    inodes = _socket_inodes(pid)
    ports = set()
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        with open(table) as f:
            next(f)
            for line in f:
                fields = line.split()
                local, state, inode = fields[1], fields[3], fields[9]
                if state == _LISTEN and inode in inodes:
                    ports.add(int(local.rsplit(":", 1)[1], 16))
    return sorted(ports)


def socks5_ports(ports, seconds):
    """The ports that answer a SOCKS5 greeting (no authentication) as a
    mixed HTTP/SOCKS inbound does, within `seconds`. The control API, plain
    HTTP, keeps waiting for a request line instead, so all ports are asked at
    once and only the answers are waited for."""
    selector = selectors.DefaultSelector()
    for port in ports:
        try:
            probe = socket.create_connection(("127.0.0.1", port), timeout=seconds)
            probe.sendall(b"\x05\x01\x00")
        except OSError:
            continue
        probe.setblocking(False)
        selector.register(probe, selectors.EVENT_READ, port)
    answered = []
    deadline = time.monotonic() + seconds
    while selector.get_map() and (left := deadline - time.monotonic()) > 0:
        for key, _ in selector.select(left):
            try:
                reply = key.fileobj.recv(2)
            except OSError:
                reply = b""
            if reply == b"\x05\x00":
                answered.append(key.data)
            selector.unregister(key.fileobj)
            key.fileobj.close()
    for key in list(selector.get_map().values()):
        key.fileobj.close()
    selector.close()
    return sorted(answered)


def mixed_inbound_port(pid, seconds=2):
    """The core's one mixed inbound port, or None while it has none."""
    ports = socks5_ports(listening_ports(pid), seconds)
    return ports[0] if len(ports) == 1 else None


@contextlib.contextmanager
def paused(pid):
    """Holds the core still (SIGSTOP) so that requests to it wait; they are
    answered once it goes on (SIGCONT)."""
    os.kill(pid, signal.SIGSTOP)
    try:
        yield
    finally:
        os.kill(pid, signal.SIGCONT)
