#!/usr/bin/env python3
"""Runs a program with non-blocking pipes as stdin and stdout, as some language runtimes start
their children: stdin comes a line at a time with pauses, so the program finds it empty, and
stdout is read slowly, so the program finds it full. Copies the program's stdout to ours and
exits with its status.
    nonblocking_pipes.py INPUT_FILE PROGRAM [ARGUMENT...]
"""
import os
import subprocess
import sys
import threading
import time


def feed(fd, lines):
    try:
        for line in lines:
            time.sleep(0.2)
            os.write(fd, line)
    except BrokenPipeError:
        pass  # the program has ended early; its status tells why
    os.close(fd)


def main():
    with open(sys.argv[1], "rb") as source:
        lines = source.read().splitlines(keepends=True)
    stdin_read, stdin_write = os.pipe()
    stdout_read, stdout_write = os.pipe()
    # The program's own ends: each is a file description of its own, shared with no one here.
    os.set_blocking(stdin_read, False)
    os.set_blocking(stdout_write, False)
    child = subprocess.Popen(sys.argv[2:], stdin=stdin_read, stdout=stdout_write)
    os.close(stdin_read)
    os.close(stdout_write)
    feeder = threading.Thread(target=feed, args=(stdin_write, lines))
    feeder.start()
    while True:
        time.sleep(0.005)
        chunk = os.read(stdout_read, 16384)
        if not chunk:
            break
        sys.stdout.buffer.write(chunk)
    feeder.join()
    sys.exit(child.wait())


if __name__ == "__main__":
    main()
