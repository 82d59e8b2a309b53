#!/usr/bin/env python3
"""A stand-in speech browser on the debugging pipe: reads NUL-ended JSON
messages on descriptor 3 and answers on descriptor 4.

Arguments (after the browser's own): --fake-log=<file> (or the variable
FAKE_SPEECH_BROWSER_LOG) appends "spawn <pid>" and every message received;
FAKE_SPEECH_BROWSER_WORD_MS paces the events; --fake-mode=<mode>:
  normal      answers like a browser with a page; lec.speak(...) reports
              start, one word per space and end for each chunk
  no-page     Target.getTargets lists no page
  exception   the injected script answers with exceptionDetails
  silent      never answers
  stay        ignores Browser.close (a signal, or its input closing, ends it)
  joined      normal, but its first two events go in one write and the
              third is split over two writes
Test methods: "Test.errorReply" answers with an error, "Test.numberResult"
with the result 5, "Test.closeInput" closes descriptor 3 and keeps running
(until a signal), so that writes to it meet a pipe nobody reads.
"""
import json
import os
import sys
import time

args = dict(a[2:].split("=", 1) for a in sys.argv[1:] if a.startswith("--fake-") and "=" in a)
mode = args.get("fake-mode", "normal")
log = args.get("fake-log") or os.environ.get("FAKE_SPEECH_BROWSER_LOG")
# Milliseconds between events (0: all at once), as a voice paces its words.
pace = int(os.environ.get("FAKE_SPEECH_BROWSER_WORD_MS", "0")) / 1000.0


def note(line):
    if log:
        with open(log, "a") as f:
            f.write(line + "\n")


note("spawn %d" % os.getpid())
out = os.fdopen(4, "wb", buffering=0)


def send(obj):
    out.write(json.dumps(obj).encode() + b"\0")


def reply(mid, result):
    send({"id": mid, "result": result})


def event_bytes(fields):
    payload = dict({"type": "event"}, **fields)
    return json.dumps({"method": "Runtime.bindingCalled",
                       "params": {"name": "lecEvent", "payload": json.dumps(payload)}}).encode() + b"\0"


def write_events(frames):
    if mode != "joined" or len(frames) < 3:
        for f in frames:
            out.write(f)
            if pace:
                time.sleep(pace)
        return
    # two events in one write, the third split over two writes
    out.write(frames[0] + frames[1])
    half = len(frames[2]) // 2
    out.write(frames[2][:half])
    time.sleep(0.1)
    out.write(frames[2][half:])
    for f in frames[3:]:
        out.write(f)


def speak(request):
    rid = request.get("id")
    frames = []
    event = lambda fields: frames.append(event_bytes(fields))
    chunks = [str(c) for c in request.get("chunks", []) if str(c)]
    for i, chunk in enumerate(chunks):
        last = i == len(chunks) - 1
        if i == 0:
            event({"id": rid, "event": "start", "chunk": 0, "last": last, "charIndex": 0})
        offset = 0
        for word in chunk.split(" "):
            event({"id": rid, "event": "word", "chunk": i, "last": last, "charIndex": offset, "length": len(word)})
            offset += len(word) + 1
        event({"id": rid, "event": "end", "chunk": i, "last": last, "charIndex": len(chunk)})
    write_events(frames)


def handle(message):
    note(json.dumps(message, sort_keys=True))
    if mode == "silent":
        return True
    mid = message.get("id")
    method = message.get("method")
    params = message.get("params", {})
    if method == "Browser.close":
        if mode == "stay":
            return True
        reply(mid, {})
        return False
    if method == "Target.getTargets":
        infos = [{"type": "browser", "targetId": "B"}]
        if mode != "no-page":
            infos.append({"type": "page", "targetId": "PAGE-1"})
        reply(mid, {"targetInfos": infos})
    elif method == "Target.attachToTarget":
        reply(mid, {"sessionId": "SESSION-1"})
    elif method == "Runtime.addBinding":
        reply(mid, {})
    elif method == "Runtime.evaluate":
        expression = params.get("expression", "")
        if expression.startswith("window.lec ="):
            if mode == "exception":
                reply(mid, {"result": {"type": "object"}, "exceptionDetails": {"text": "Uncaught"}})
            else:
                reply(mid, {"result": {"type": "undefined"}})
        elif expression.startswith("lec.speak("):
            speak(json.loads(expression[len("lec.speak("):-1]))
        # pause, resume and stop need no answer the reader waits for
    elif method == "Test.errorReply":
        send({"id": mid, "error": {"code": -32000, "message": "no"}})
    elif method == "Test.numberResult":
        send({"id": mid, "result": 5})
    elif method == "Test.closeInput":
        global deaf
        deaf = True
        return False
    return True


deaf = False


pending = b""
with os.fdopen(3, "rb", buffering=0) as commands:
    running = True
    while running:
        chunk = commands.read(65536)
        if not chunk:
            break
        pending += chunk
        while b"\0" in pending and running:
            raw, pending = pending.split(b"\0", 1)
            try:
                running = handle(json.loads(raw))
            except Exception as error:  # the test reads what went wrong in the log
                note("error %r" % error)
                raise

if deaf:
    note("input closed")
    while True:
        time.sleep(1)
