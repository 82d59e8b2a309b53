# Downloads the on-device chat model (or, given the names of its files, another
# model) from the model hub. Arguments: the hub's address, the repository
# ("owner/name"), the destination folder, and optionally the files to take,
# separated by commas (else the chat model's weights, configuration and
# tokenizer). One JSON
# object per line on standard output: {"phase": text} while it works,
# {"done": true} when every file landed and was checked, or {"error": text,
# "reason": "disk_full" | "not_found" | "refused" | "failed"} when it gives up.
#
# A file is fetched with curl, resuming from the bytes already on disk, so a
# second run continues where the first stopped. Every file must be listed with
# its size and sha256 (a file kept in git itself: its blob id): a file without
# them is refused, no download writes more than the listed size, and the
# digest is checked before the file counts; what a failed download wrote is
# removed. A path that would leave the destination
# is refused. Attempts and the whole run's time are bounded.
import hashlib
import json
import os
import shutil
import subprocess
import sys
import time
import urllib.parse
import urllib.request

KEPT_SUFFIXES = (".safetensors",)
KEPT_FILES = ("config.json", "model_config.json", "tokenizer.model", "model.safetensors.index.json")
MAX_ATTEMPTS = int(os.environ.get("VX_DOWNLOAD_ATTEMPTS", "20"))
ATTEMPT_SECONDS = os.environ.get("VX_DOWNLOAD_ATTEMPT_SECONDS", "180")
TOTAL_SECONDS = float(os.environ.get("VX_DOWNLOAD_TOTAL_SECONDS", "7200"))
WATCH_SECONDS = 0.05
PAUSE_SECONDS = float(os.environ.get("VX_DOWNLOAD_PAUSE_SECONDS", "1"))
MIB = 1048576


class Refused(Exception):
    def __init__(self, reason, text):
        super().__init__(text)
        self.reason = reason


def emit(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def api_tree(hub, repo):
    url = "%s/api/models/%s/tree/main?recursive=1" % (hub, repo)
    with urllib.request.urlopen(url, timeout=30) as answer:
        entries = json.loads(answer.read().decode("utf-8"))
    if not isinstance(entries, list):
        raise Refused("failed", "listing is not a list")
    return entries


def kept(entry, names=None):
    if not isinstance(entry, dict) or entry.get("type") != "file":
        return False
    path = entry.get("path")
    if not isinstance(path, str):
        return False
    if names is not None:
        return path in names
    return path.endswith(KEPT_SUFFIXES) or path in KEPT_FILES


def safe_target(dest, path):
    # Only plain relative paths inside the destination: no absolute path, no
    # "..", no empty or "." segment.
    parts = path.split("/")
    if path.startswith("/") or "\\" in path or any(p in ("", ".", "..") for p in parts):
        raise Refused("refused", "refused path " + path)
    target = os.path.realpath(os.path.join(dest, *parts))
    root = os.path.realpath(dest)
    if os.path.commonpath([root, target]) != root:
        raise Refused("refused", "refused path " + path)
    return target


def expected_sha256(entry):
    lfs = entry.get("lfs")
    if isinstance(lfs, dict) and isinstance(lfs.get("oid"), str):
        return lfs["oid"].lower()
    value = entry.get("sha256")
    return value.lower() if isinstance(value, str) else None


def expected_digest(entry):
    # A large file's sha256, or a small file's git blob id (sha1 over
    # "blob <size>\0" and the bytes): ("sha256" | "blob", hex), or None.
    sha = expected_sha256(entry)
    if sha is not None:
        return ("sha256", sha) if len(sha) == 64 else None
    oid = entry.get("oid")
    if isinstance(oid, str) and len(oid) == 40:
        return ("blob", oid.lower())
    return None


def listed_size(entry):
    value = entry.get("size")
    if isinstance(value, bool) or not isinstance(value, int) or value < 0:
        return None
    return value


def check_listed(entry):
    # The listing's size bounds the download and its sha256 proves the file:
    # a file without both is not fetched.
    if listed_size(entry) is None or expected_digest(entry) is None:
        raise Refused("refused", "no size or sha256 listed for " + entry["path"])


def digest_of(path, kind):
    if kind == "sha256":
        digest = hashlib.sha256()
    else:
        digest = hashlib.sha1()
        digest.update(b"blob %d\0" % os.path.getsize(path))
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


class Attempt:
    def __init__(self, returncode, stderr, oversized=False):
        self.returncode = returncode
        self.stderr = stderr
        self.oversized = oversized


def curl(url, target, resume, size, deadline):
    # curl refuses an answer whose announced length passes the listed size;
    # one that announces none is watched as it lands and stopped past it.
    seconds = max(1.0, min(float(ATTEMPT_SECONDS), deadline - time.monotonic()))
    command = ["curl", "--fail", "--proto", "=http,https", "-s", "--retry", "3", "--retry-delay", "2",
               "--max-time", "%d" % seconds, "--max-filesize", str(max(size, 1)), "-o", target]
    if resume:
        command[1:1] = ["-C", "-"]
    command.append(url)
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    ends = time.monotonic() + seconds + 30
    oversized = False
    while process.poll() is None:
        if size_of(target) > size:
            oversized = True
            process.kill()
            break
        if time.monotonic() > ends:
            process.kill()
            break
        time.sleep(WATCH_SECONDS)
    _, stderr = process.communicate()
    if size_of(target) > size:
        oversized = True
    return Attempt(process.returncode, stderr or b"", oversized)


def size_of(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def remove(path):
    try:
        os.remove(path)
    except FileNotFoundError:
        pass


def progress(have, size):
    # The mebibytes on disk of a file large enough for them to say something.
    return ", %d of %d MB" % (have // MIB, size // MIB) if size >= MIB else ""


def curl_resume(url, target, size, digest, deadline, place):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    try:
        fetch(url, target, size, digest, deadline, place)
    except BaseException:
        remove(target)  # what a failed download wrote goes with it
        raise


def fetch(url, target, size, digest, deadline, place):
    name = os.path.basename(target)
    for _ in range(MAX_ATTEMPTS):
        have = size_of(target)
        if have > size:
            remove(target)  # longer than listed: not the listed file
            have = 0
        if have == size and os.path.exists(target):
            if digest_of(target, digest[0]) == digest[1]:
                return
            remove(target)  # a wrong file is fetched anew
            have = 0
        if time.monotonic() >= deadline:
            raise Refused("failed", "the download took too long")
        emit({"phase": "Downloading %s (%s)%s" % (name, place, progress(have, size))})
        result = curl(url, target, have > 0, size, deadline)
        if result.oversized or result.returncode == 63:
            raise Refused("refused", "%s is larger than the listed %d bytes" % (name, size))
        if result.returncode == 23 or b"No space left" in result.stderr:
            raise Refused("disk_full", "no space left on the disk")
        if result.returncode == 22:
            raise Refused("not_found", "failed to download " + name)
        if size_of(target) < size:
            time.sleep(PAUSE_SECONDS)
    raise Refused("failed", "failed to download " + name)


def main():
    hub, repo, dest = sys.argv[1].rstrip("/"), sys.argv[2], sys.argv[3]
    names = sys.argv[4].split(",") if len(sys.argv) > 4 else None
    files = [e for e in api_tree(hub, repo) if kept(e, names)]
    if not files:
        raise Refused("failed", "repo has no model files")
    plan = [(e, safe_target(dest, e["path"])) for e in files]
    needed = sum(max((listed_size(e) or 0) - size_of(t), 0) for e, t in plan)
    os.makedirs(dest, exist_ok=True)
    if needed > shutil.disk_usage(dest).free:
        raise Refused("disk_full", "not enough free space")
    for entry, _ in plan:
        check_listed(entry)
    base = "%s/%s/resolve/main/" % (hub, repo)
    deadline = time.monotonic() + TOTAL_SECONDS
    for number, (entry, target) in enumerate(plan, 1):
        url = base + urllib.parse.quote(entry["path"])
        curl_resume(url, target, listed_size(entry), expected_digest(entry), deadline,
                    "%d of %d" % (number, len(plan)))
    with open(os.path.join(dest, ".download_complete"), "w", encoding="utf-8") as f:
        f.write("ok")
    emit({"done": True})


if __name__ == "__main__":
    try:
        main()
    except Refused as e:
        emit({"error": str(e), "reason": e.reason})
    except OSError as e:
        emit({"error": str(e), "reason": "disk_full" if e.errno == 28 else "failed"})
    except Exception as e:
        emit({"error": str(e), "reason": "failed"})
