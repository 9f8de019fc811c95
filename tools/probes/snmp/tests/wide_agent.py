#!/usr/bin/env python3
"""An agent of the second version that answers every GetRequest with one Counter64, which snmpd does not send to a
manager of the first version. It prints the UDP port that it took, then serves until it is killed.

usage: wide_agent.py VALUE
"""
import socket
import sys


def read(data, at):
    """One element: its tag, its content and the position after it."""
    tag, length = data[at], data[at + 1]
    at += 2
    if length & 0x80:
        size = length & 0x7F
        length = int.from_bytes(data[at:at + size], "big")
        at += size
    return tag, data[at:at + length], at + length


def element(tag, content):
    length = len(content)
    if length < 0x80:
        return bytes([tag, length]) + content
    size = (length.bit_length() + 7) // 8
    return bytes([tag, 0x80 | size]) + length.to_bytes(size, "big") + content


def unsigned(value):
    return value.to_bytes(value.bit_length() // 8 + 1, "big")


def answer(request, value):
    _, message, _ = read(request, 0)
    _, _, at = read(message, 0)                      # version
    _, community, at = read(message, at)
    _, pdu, _ = read(message, at)
    request_id_end = read(pdu, 0)[2]
    at = request_id_end
    for _ in ("error-status", "error-index"):
        at = read(pdu, at)[2]
    _, bindings, _ = read(pdu, at)
    _, binding, _ = read(bindings, 0)
    name_end = read(binding, 0)[2]
    binding = element(0x30, binding[:name_end] + element(0x46, unsigned(value)))
    pdu = element(0xA2, pdu[:request_id_end] + bytes.fromhex("020100 020100") + element(0x30, binding))
    return element(0x30, bytes.fromhex("020101") + element(0x04, community) + pdu)


def main():
    value = int(sys.argv[1])
    agent = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    agent.bind(("127.0.0.1", 0))
    print("port", agent.getsockname()[1], flush=True)
    while True:
        request, manager = agent.recvfrom(2048)
        agent.sendto(answer(request, value), manager)


main()
