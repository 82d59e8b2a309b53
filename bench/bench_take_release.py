#!/usr/bin/env python3
"""Release-to-text of a whole-program take against a plain post of its file.

The stand-in service (its real speech recogniser) runs as its own process on
free ports. The program signs in with the stand-in's e-mail code, then runs
`vantorix --take FILE` for a spoken file of about ten seconds: the file plays
as the microphone in real time, the key is released at its end, and the text
comes back through the program's own transports (the socket, and the hedged
HTTP attempt it fires when the answer is slow). Timed from the program's
"Take: released" line to its "Take: inserted text" line, as its output
arrives. Alternating with each take, curl posts the same file to the upload
route ("/vantorix/transcribe") with a token of the same account; its whole
time is the floor. Goal: the take's median within 1.2x curl's median.

Settings, keyring and data live in a scratch folder under a private session
bus, so nothing of the user's is touched.

  bench_take_release.py [build=build] [takes=5] [seconds=10]
"""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SENTENCES = [
    "please buy milk and bread on the way home",
    "the meeting moved to thursday afternoon at three",
    "send the draft to the client before the end of the week",
    "remember to call the dentist about the appointment",
]


def reexec_privately(argv):
    """Runs this script again under a private session bus and keyring."""
    scratch = tempfile.mkdtemp(prefix="bench-take-release-")
    env = dict(os.environ)
    for key, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_STATE_HOME", "state"),
                     ("XDG_CACHE_HOME", "cache"), ("XDG_CONFIG_HOME", "config")):
        os.makedirs(os.path.join(scratch, sub))
        env[key] = os.path.join(scratch, sub)
    env["BENCH_TAKE_RELEASE_INNER"] = scratch
    env.pop("DISPLAY", None)
    inner = ("echo -n bench | gnome-keyring-daemon --unlock --components=secrets >/dev/null "
             "&& exec \"$0\" \"$@\"")
    try:
        return subprocess.call(["dbus-run-session", "--", "sh", "-c", inner, sys.executable] + argv, env=env)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def http_json(url, body=None):
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request(url, data=data, headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=30) as answer:
        return json.loads(answer.read())


def email_code(origin, email):
    return http_json(origin + "/__control/email-code?email=" + urllib.parse.quote(email))["code"]


def make_take(folder, seconds):
    """A spoken file of about `seconds` at 16 kHz mono (flite, then sox)."""
    parts = []
    total = 0.0
    index = 0
    while total < seconds - 1.0:
        part = os.path.join(folder, "part%d.wav" % index)
        subprocess.check_call(["flite", "-voice", "kal16", "-t", SENTENCES[index % len(SENTENCES)], "-o", part])
        total += float(subprocess.check_output(["soxi", "-D", part]).decode()) + 0.4
        parts.append(part)
        index += 1
    take = os.path.join(folder, "take16.wav")
    subprocess.check_call(["sox"] + parts + ["-r", "16000", "-c", "1", "-b", "16", take, "pad", "0.3", "0.5"])
    return take, float(subprocess.check_output(["soxi", "-D", take]).decode())


def run_take(app, origin, web, take):
    """Seconds from the program's release line to its text line; None without text."""
    process = subprocess.Popen([app, "--local-server", origin, "--local-web", web, "--take", take],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
    released = None
    text_at = None
    text = ""
    for line in process.stdout:
        now = time.monotonic()
        if line.startswith("Take: released"):
            released = now
        elif line.startswith("Take: inserted text:") and text_at is None:
            text_at = now
            text = line.split(":", 2)[2].strip()
    process.wait()
    if released is None or text_at is None:
        return None, text
    return text_at - released, text


def run_curl(origin, token, take):
    out = subprocess.check_output(
        ["curl", "-sS", "-o", "/dev/null", "-w", "%{http_code} %{time_total}", "-H", "Authorization: Bearer " + token,
         "-F", "audio_file=@%s;type=audio/wav" % take, "-F", "device_id=bench-curl", origin + "/vantorix/transcribe"])
    status, seconds = out.decode().split()
    if status != "200":
        raise RuntimeError("curl's post answered " + status)
    return float(seconds)


def main(argv):
    build = argv[0] if len(argv) > 0 else "build"
    takes = int(argv[1]) if len(argv) > 1 else 5
    seconds = float(argv[2]) if len(argv) > 2 else 10.0
    build = build if os.path.isabs(build) else os.path.join(ROOT, build)
    app = os.path.join(build, "Vantorix/app/vantorix")
    service_program = os.path.join(build, "devservice/vantorix-devservice")
    scratch = os.environ["BENCH_TAKE_RELEASE_INNER"]

    service = subprocess.Popen([service_program, "--api-port", "0", "--web-port", "0", "--test-control"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        ports = json.loads(service.stdout.readline())
        origin = "http://127.0.0.1:%d" % ports["api_port"]
        web = "http://127.0.0.1:%d" % ports["web_port"]
        email = "bench@vantorix.test"

        # The program signs in as a user does, with the code from the stand-in.
        signin = subprocess.Popen([app, "--local-server", origin, "--local-web", web, "--sign-in", email],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  text=True, bufsize=1)
        for line in signin.stdout:
            if "Code:" in line:
                signin.stdin.write(email_code(origin, email) + "\n")
                signin.stdin.flush()
        if signin.wait() != 0:
            print("the program did not sign in")
            return 1
        # curl's token: the same account, its own device.
        http_json(origin + "/vantorix/auth/email/start", {"email": email})
        token = http_json(origin + "/vantorix/auth/email/verify",
                          {"email": email, "code": email_code(origin, email), "device_id": "bench-curl"})["access_token"]

        take, length = make_take(scratch, seconds)
        print("take: %.1f s of speech; %d takes, each after a curl post of the same file" % (length, takes))
        # Not counted: the recogniser's first decoders load (one for each
        # recognition that runs at once: the take's socket answer and its
        # hedged upload).
        run_curl(origin, token, take)
        run_take(app, origin, web, take)
        ours, floor = [], []
        for i in range(takes):
            floor.append(run_curl(origin, token, take))
            elapsed, text = run_take(app, origin, web, take)
            if elapsed is None:
                print("take %d: no text (%r)" % (i + 1, text))
                continue
            ours.append(elapsed)
            print("take %d: release to text %.3f s; curl post %.3f s; \"%s\"" % (i + 1, elapsed, floor[-1], text))
        if not ours:
            return 1
        print("median: release to text %.3f s; curl %.3f s; ratio %.2f (goal <= 1.2)"
              % (statistics.median(ours), statistics.median(floor), statistics.median(ours) / statistics.median(floor)))
        return 0
    finally:
        service.terminate()
        service.wait()


if __name__ == "__main__":
    if "BENCH_TAKE_RELEASE_INNER" not in os.environ:
        sys.exit(reexec_privately([os.path.abspath(__file__)] + sys.argv[1:]))
    sys.exit(main(sys.argv[1:]))
