#!/usr/bin/env python3
"""Debian's chromium as the reader's speech browser in whole-program tests.

Headless chromium lists no voices, so every reading there would end with the
page script's "no voice" message. This program is given to Vantorix with
--speech-browser: it starts the real chromium with the arguments it was given
(plus --no-sandbox as root and --disable-gpu) on a debugging pipe of its own
and passes every message through both ways, NUL-framed, unchanged. Before the
reader's page script is injected into a page it injects, into the same page,
a speech synthesis that lists two of the vendor's voices and "speaks" each
utterance in order: start, one word boundary every FAKE_VOICES_WORD_MS
(250 ms) and end. What it spoke goes to window.heard. Its own call's answer
is not passed on.

It ends with chromium (a SIGTERM is passed on to it); when Vantorix closes its
end of the pipe, chromium's pipe is closed too, which ends chromium.
"""
import json
import os
import selectors
import signal
import subprocess
import sys

CHROMIUM = "/usr/bin/chromium"
WORD_MS = int(os.environ.get("FAKE_VOICES_WORD_MS", "250"))

FAKE_SPEECH = r"""(() => {
  const voices = [
    { name: 'Microsoft Ava Online (Natural) - English (United States)', lang: 'en-US' },
    { name: 'Microsoft Andrew Online (Natural) - English (United States)', lang: 'en-US' },
  ];
  window.heard = [];
  let generation = 0;
  let chain = Promise.resolve();
  const later = (f, ms) => new Promise((r) => setTimeout(() => { f(); r(); }, ms));
  window.SpeechSynthesisUtterance = class { constructor(text) { this.text = text; } };
  const fake = {
    getVoices: () => voices,
    addEventListener: () => {},
    pause: () => {},
    resume: () => {},
    cancel: () => { generation += 1; },
    speak: (u) => {
      const g = generation;
      window.heard.push({ text: u.text, rate: u.rate, voice: u.voice.name, lang: u.lang });
      chain = chain.then(async () => {
        if (g !== generation) return;
        await later(() => u.onstart && u.onstart({}), 5);
        for (const m of u.text.matchAll(/\S+/g))
          await later(() => g === generation && u.onboundary
            && u.onboundary({ name: 'word', charIndex: m.index, charLength: m[0].length }), WORD_MS);
        await later(() => g === generation && u.onend && u.onend({}), 5);
      });
    },
  };
  Object.defineProperty(window, 'speechSynthesis', { value: fake, configurable: true });
  return true;
})()""".replace("WORD_MS", str(WORD_MS))

OWN_IDS_FROM = 1 << 30


def main():
    to_chromium_r, to_chromium_w = os.pipe()
    from_chromium_r, from_chromium_w = os.pipe()

    def descriptors():
        os.dup2(to_chromium_r, 3)
        os.dup2(from_chromium_w, 4)

    extra = ["--disable-gpu"] + (["--no-sandbox"] if os.geteuid() == 0 else [])
    chromium = subprocess.Popen([CHROMIUM] + extra + sys.argv[1:], preexec_fn=descriptors, pass_fds=(3, 4),
                                stdin=subprocess.DEVNULL)
    os.close(to_chromium_r)
    os.close(from_chromium_w)
    signal.signal(signal.SIGTERM, lambda *_: chromium.send_signal(signal.SIGTERM))
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)

    own_ids = set()
    next_own = OWN_IDS_FROM
    injected = set()
    pending = {3: b"", from_chromium_r: b""}
    selector = selectors.DefaultSelector()
    selector.register(3, selectors.EVENT_READ)
    selector.register(from_chromium_r, selectors.EVENT_READ)

    def write(fd, message):
        data = message + b"\0"
        while data:
            data = data[os.write(fd, data):]

    def from_vantorix(raw):
        nonlocal next_own
        try:
            message = json.loads(raw)
        except ValueError:
            message = {}
        session = message.get("sessionId")
        expression = message.get("params", {}).get("expression", "") if message.get("method") == "Runtime.evaluate" else ""
        if session and "window.lec" in expression and session not in injected:
            injected.add(session)
            own = next_own
            next_own += 1
            own_ids.add(own)
            write(to_chromium_w, json.dumps({"id": own, "method": "Runtime.evaluate",
                                             "params": {"expression": FAKE_SPEECH}, "sessionId": session}).encode())
        write(to_chromium_w, raw)

    def from_chromium(raw):
        try:
            message = json.loads(raw)
        except ValueError:
            message = {}
        if message.get("id") in own_ids:
            own_ids.discard(message["id"])
            return
        try:
            write(4, raw)
        except OSError:
            pass

    open_ends = {3, from_chromium_r}
    while from_chromium_r in open_ends:
        for key, _ in selector.select():
            fd = key.fd
            chunk = os.read(fd, 65536)
            if not chunk:
                selector.unregister(fd)
                open_ends.discard(fd)
                if fd == 3:
                    os.close(to_chromium_w)
                continue
            pending[fd] += chunk
            while b"\0" in pending[fd]:
                raw, pending[fd] = pending[fd].split(b"\0", 1)
                (from_vantorix if fd == 3 else from_chromium)(raw)
    sys.exit(chromium.wait())


if __name__ == "__main__":
    main()
