#!/usr/bin/env python3
"""The sibling clipboard application's side of the shared clipboard store,
written from the store's format alone (client id "fennick"), run as a
separate process by the tests.

    fennick_peer.py FOLDER register
    fennick_peer.py FOLDER add TEXT            prints the row's id
    fennick_peer.py FOLDER addmany N PREFIX    N adds, one transaction each
    fennick_peer.py FOLDER delete ID
    fennick_peer.py FOLDER hold SECONDS        holds the write lock, prints "held"
    fennick_peer.py FOLDER find TEXT           prints how many rows hold the text
    fennick_peer.py FOLDER list                one line a row, newest first: the
                                               text or the file's name, a tab, the
                                               application it was copied in
    fennick_peer.py FOLDER revision
"""
import datetime
import hashlib
import json
import os
import sqlite3
import sys
import time
import uuid

TRIM = ("DELETE FROM clips WHERE id NOT IN "
        "(SELECT id FROM clips ORDER BY modified DESC, id LIMIT 1000)")
RAISE = "UPDATE metadata SET value=value+1 WHERE key='revision'"


def open_store(folder):
    os.makedirs(os.path.join(folder, "images"), mode=0o700, exist_ok=True)
    db = sqlite3.connect(os.path.join(folder, "shared-history.sqlite"),
                         timeout=5.0, isolation_level=None)
    if db.execute("PRAGMA user_version").fetchone()[0] > 1:
        sys.exit(3)
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("PRAGMA synchronous=FULL")
    db.execute("PRAGMA secure_delete=ON")
    db.execute("BEGIN IMMEDIATE")
    version = db.execute("PRAGMA user_version").fetchone()[0]
    db.execute("CREATE TABLE IF NOT EXISTS clips (fingerprint TEXT PRIMARY KEY, "
               "id TEXT NOT NULL UNIQUE, modified REAL NOT NULL, payload BLOB NOT NULL)")
    db.execute("CREATE TABLE IF NOT EXISTS metadata (key TEXT PRIMARY KEY, value INTEGER NOT NULL)")
    db.execute("CREATE TABLE IF NOT EXISTS clients (id TEXT PRIMARY KEY)")
    db.execute("INSERT OR IGNORE INTO metadata VALUES ('revision', 0)")
    if version == 0:
        db.execute("PRAGMA user_version=1")
    db.execute("COMMIT")
    return db


def add(db, text):
    now = time.time()
    fingerprint = hashlib.sha256(b"text" + text.encode("utf-8")).hexdigest()
    db.execute("BEGIN IMMEDIATE")
    row = db.execute("SELECT id FROM clips WHERE fingerprint=?", (fingerprint,)).fetchone()
    item_id = row[0] if row else str(uuid.uuid4()).upper()
    stamp = datetime.datetime.fromtimestamp(int(now), datetime.timezone.utc)
    payload = json.dumps({"id": item_id, "contentType": "text",
                          "timestamp": stamp.strftime("%Y-%m-%dT%H:%M:%SZ"),
                          "textContent": text, "sourceApplication": "Fennick"}).encode("utf-8")
    db.execute("INSERT INTO clips VALUES (?, ?, ?, ?) ON CONFLICT(fingerprint) DO UPDATE SET "
               "id=excluded.id, modified=excluded.modified, payload=excluded.payload",
               (fingerprint, item_id, now, payload))
    db.execute(TRIM)
    db.execute(RAISE)
    db.execute("COMMIT")
    return item_id


def main():
    folder, command, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    db = open_store(folder)
    if command == "register":
        db.execute("BEGIN IMMEDIATE")
        db.execute("INSERT OR IGNORE INTO clients VALUES (?)", ("fennick",))
        db.execute("COMMIT")
    elif command == "add":
        print(add(db, args[0]), flush=True)
    elif command == "addmany":
        for i in range(int(args[0])):
            add(db, "%s %d" % (args[1], i))
    elif command == "delete":
        db.execute("BEGIN IMMEDIATE")
        db.execute("DELETE FROM clips WHERE id=?", (args[0].upper(),))
        db.execute(RAISE)
        db.execute("COMMIT")
    elif command == "hold":
        db.execute("BEGIN IMMEDIATE")
        print("held", flush=True)
        time.sleep(float(args[0]))
        db.execute("ROLLBACK")
    elif command == "find":
        count = 0
        for (payload,) in db.execute("SELECT payload FROM clips"):
            if json.loads(payload).get("textContent") == args[0]:
                count += 1
        print(count, flush=True)
    elif command == "list":
        for (payload,) in db.execute("SELECT payload FROM clips ORDER BY modified DESC, id"):
            item = json.loads(payload)
            shown = item.get("textContent")
            if shown is None and item.get("fileURLString"):
                shown = os.path.basename(item["fileURLString"])
            print("%s\t%s" % (shown, item.get("sourceApplication", "")), flush=True)
    elif command == "revision":
        print(db.execute("SELECT value FROM metadata WHERE key='revision'").fetchone()[0], flush=True)
    else:
        sys.exit(2)


if __name__ == "__main__":
    main()
