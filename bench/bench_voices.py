#!/usr/bin/python3
"""The voices this system can speak with, side by side in one run.

    /usr/bin/python3 bench/bench_voices.py [rounds=3]

Each voice speaks the same 20 sentences (the held-out and the bench sentences
of bench_local_speech); for each it reports
  - how well it is understood: pocketsphinx's word error rate on its files
    (the full English model, the files brought to 16 kHz mono with sox), a
    stand-in for a listener that does not depend on taste;
  - how long a sentence takes to become a file, the way a speaking process
    would make it: flite as one process per sentence (it starts in a few
    milliseconds), festival as one long-lived process fed a sentence at a time
    (its start, loading the voice, is reported apart: a daemon pays it once);
  - the real-time factor (synthesis time per second of speech).
Times are medians over the rounds and given as ratios to flite's kal16 voice
of the same round, so the load of the shared machine weighs on both sides.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import wave

SENTENCES = [
    "the printer on the second floor is out of paper",
    "move my dentist appointment to next tuesday",
    "send a thank you note to the whole family",
    "the weather will be cold and windy all week",
    "please order two new chairs for the office",
    "my flight lands at six in the evening",
    "write down the phone number of the plumber",
    "the library closes early on sunday",
    "start a timer for twenty minutes",
    "we need more coffee filters and sugar",
    "please send the report to the team by friday",
    "call me back in ten minutes",
    "the meeting moved to three in the afternoon",
    "buy milk and bread on the way home",
    "remind me to water the plants tomorrow",
    "open the spreadsheet with last month's numbers",
    "book a table for four at seven",
    "the train leaves at half past eight",
    "add eggs and butter to the shopping list",
    "turn off the lights in the kitchen",
]

SPHINX_MODEL = "/usr/share/pocketsphinx/model/en-us"


class Flite:
    def __init__(self, voice):
        self.name = "flite " + voice
        self.voice = voice

    def start(self):
        return 0.0

    def say(self, text, out):
        subprocess.run(["flite", "-voice", self.voice, "-t", text, "-o", out], check=True)

    def stop(self):
        pass


class Festival:
    """One festival process, a sentence at a time on its standard input."""

    def __init__(self, voice):
        self.name = "festival " + voice
        self.voice = voice
        self.proc = None

    def _wait(self, marker):
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("festival ended")
            if line.strip() == marker:
                return

    def start(self):
        t = time.perf_counter()
        self.proc = subprocess.Popen(["festival", "--pipe"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
        self.proc.stdin.write('(voice_%s)\n(format t "ready\\n") (fflush nil)\n' % self.voice)
        self.proc.stdin.flush()
        self._wait("ready")
        return time.perf_counter() - t

    def say(self, text, out):
        quoted = text.replace("\\", "\\\\").replace('"', '\\"')
        self.proc.stdin.write('(utt.save.wave (utt.synth (Utterance Text "%s")) "%s" \'riff)\n'
                              '(format t "done\\n") (fflush nil)\n' % (quoted, out))
        self.proc.stdin.flush()
        self._wait("done")

    def stop(self):
        if self.proc:
            self.proc.stdin.close()
            self.proc.wait()


def words(text):
    return re.findall(r"[a-z0-9']+", text.lower())


def edits(a, b):
    d = list(range(len(b) + 1))
    for i, x in enumerate(a, 1):
        prev, d[0] = d[0], i
        for j, y in enumerate(b, 1):
            prev, d[j] = d[j], min(d[j] + 1, d[j - 1] + 1, prev + (x != y))
    return d[len(b)]


def recogniser():
    import pocketsphinx
    config = pocketsphinx.Decoder.default_config()
    config.set_string("-hmm", os.path.join(SPHINX_MODEL, "en-us"))
    config.set_string("-lm", os.path.join(SPHINX_MODEL, "en-us.lm.bin"))
    config.set_string("-dict", os.path.join(SPHINX_MODEL, "cmudict-en-us.dict"))
    config.set_string("-logfn", os.devnull)
    decoder = pocketsphinx.Decoder(config)

    def hear(wav, folder):
        pcm = os.path.join(folder, "heard.raw")
        subprocess.run(["sox", wav, "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer", "-t", "raw", pcm,
                        "pad", "0.3", "0.5"], check=True)
        with open(pcm, "rb") as f:
            data = f.read()
        decoder.start_utt()
        decoder.process_raw(data, False, True)
        decoder.end_utt()
        hyp = decoder.hyp()
        return hyp.hypstr if hyp else ""

    return hear


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    if not shutil.which("festival"):
        sys.exit("festival is missing: sudo apt install festival festvox-us-slt-hts festvox-kallpc16k")
    voices = [Flite("kal16"), Flite("slt"), Flite("rms"), Festival("cmu_us_slt_arctic_hts"), Festival("kal_diphone")]
    hear = recogniser()
    folder = tempfile.mkdtemp(prefix="bench-voices-")
    per_sentence = {v.name: [] for v in voices}
    starts = {v.name: [] for v in voices}
    rtf = {v.name: [] for v in voices}
    wer = {}
    with open("/proc/loadavg") as f:
        load_before = f.read().split()[0]
    for r in range(rounds):
        for v in voices:
            starts[v.name].append(v.start())
            total = 0.0
            audio = 0.0
            for i, sentence in enumerate(SENTENCES):
                out = os.path.join(folder, "%s-%d.wav" % (v.name.replace(" ", "_"), i))
                t = time.perf_counter()
                v.say(sentence, out)
                total += time.perf_counter() - t
                with wave.open(out, "rb") as w:
                    audio += w.getnframes() / w.getframerate()
            v.stop()
            per_sentence[v.name].append(1000.0 * total / len(SENTENCES))
            rtf[v.name].append(total / audio)
            if r == 0:
                errors = 0
                count = 0
                for i, sentence in enumerate(SENTENCES):
                    out = os.path.join(folder, "%s-%d.wav" % (v.name.replace(" ", "_"), i))
                    truth = words(sentence)
                    errors += edits(truth, words(hear(out, folder)))
                    count += len(truth)
                wer[v.name] = 100.0 * errors / count
    with open("/proc/loadavg") as f:
        load_after = f.read().split()[0]
    base = statistics.median(per_sentence["flite kal16"])
    print("load average %s -> %s; %d rounds of %d sentences" % (load_before, load_after, rounds, len(SENTENCES)))
    print("%-32s %8s %14s %10s %10s %12s" % ("voice", "WER", "per sentence", "vs kal16", "RTF", "start"))
    for v in voices:
        ms = statistics.median(per_sentence[v.name])
        print("%-32s %7.1f%% %11.1f ms %9.2fx %10.3f %9.0f ms" % (
            v.name, wer[v.name], ms, ms / base, statistics.median(rtf[v.name]),
            1000.0 * statistics.median(starts[v.name])))
    shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
