#!/usr/bin/env python3
"""Runs inside an xterm for the typing benchmark: puts the terminal in raw
mode and tells, for every read, the monotonic clock's nanoseconds and the
number of bytes that have arrived so far, as a line "changed <ns> <total>"
in the file named by its argument. It writes "ready" there first. With a
second argument "echo" it also shows what arrives on the terminal, as a shell
does (what a terminal whose screen is read back needs to confirm a paste)."""
import os
import sys
import time
import tty

out = open(sys.argv[1], 'w', buffering=1)
echo = len(sys.argv) > 2 and sys.argv[2] == 'echo'
fd = sys.stdin.fileno()
tty.setraw(fd)
total = 0
out.write('ready\n')
while True:
    data = os.read(fd, 65536)
    if not data:
        break
    total += len(data)
    if echo:
        os.write(sys.stdout.fileno(), data)
    out.write('changed %d %d\n' % (time.clock_gettime_ns(time.CLOCK_MONOTONIC), total))
