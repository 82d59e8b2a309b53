"""A stand-in browser-automation server for the bridge's tests.

Started by the fake runner in a throwaway project folder. What it does is
read from files in its working folder:
  mode          "ready" (default), "string-ok" (health answers "ok": "true"),
                "exit-early" (prints 500 characters and exits)
  answer.json   the body of a "/run" answer
  answer_status the status of a "/run" answer (200 by default)
It appends one line per start to starts.log (pid, token, port, PATH) and one
line per request to requests.log (method, path, token header, Host, body).
"""
import json
import os
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HERE = os.getcwd()
TOKEN = os.environ.get("ORVEL_VOICE_TOKEN", "")
PORT = int(os.environ.get("ORVEL_VOICE_PORT", "0"))


def read(name, default=""):
    try:
        with open(os.path.join(HERE, name), encoding="utf-8") as f:
            return f.read().strip()
    except OSError:
        return default


def append(name, record):
    with open(os.path.join(HERE, name), "a", encoding="utf-8") as f:
        f.write(json.dumps(record) + "\n")


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body):
        data = body.encode() if isinstance(body, str) else json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def record(self, body):
        append("requests.log", {"method": self.command, "path": self.path,
                                "token": self.headers.get("X-Voice-Token"),
                                "host": self.headers.get("Host"),
                                "content_type": self.headers.get("Content-Type"), "body": body})

    def do_GET(self):
        self.record(None)
        if self.headers.get("X-Voice-Token") != TOKEN:
            return self.answer(401, {"error": "bad token"})
        if self.path == "/health":
            ok = "true" if read("mode") == "string-ok" else True
            return self.answer(200, {"ok": ok})
        self.answer(404, {})

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = json.loads(self.rfile.read(length) or b"{}")
        self.record(body)
        if self.headers.get("X-Voice-Token") != TOKEN:
            return self.answer(401, {"error": "bad token"})
        status = int(read("answer_status", "200"))
        # The answer's text as written, JSON or not.
        self.answer(status, read("answer.json", "{}"))


def main():
    append("starts.log", {"pid": os.getpid(), "pgid": os.getpgrp(), "token": TOKEN, "port": PORT,
                          "path": os.environ.get("PATH", ""), "cwd": HERE})
    if read("mode") == "exit-early":
        sys.stdout.write("x" * 500 + "END\n")
        sys.stdout.flush()
        sys.exit(3)
    print("voice server listening on", PORT, flush=True)
    ThreadingHTTPServer(("127.0.0.1", PORT), Handler).serve_forever()


if __name__ == "__main__":
    main()
