#!/usr/bin/env python3
"""Every exchange of the program with a server goes through the one owner that gives it the
one deadline (StartGet, kerusvc/Network.cpp): no other source opens a connection, and every
source that asks the server for something is in the table with the session that trickles
its exchange a byte a second and sees it end within that deadline, with its message and
the next line run.

Usage: network_exchanges.py <kerugui>
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

OWNER = "kerusvc/Network.cpp"
# Every source that asks the server for something, the file it asks for, and its session.
EXCHANGES = {
    "kerusvc/UpdateCheck.cpp": ("LatestKERUInstaller.txt", "updatecheck/trickled_version_file.session"),
    "kerusvc/DownloadUpdate.cpp": ("KeruSetupInstaller.run", "updatecheck/trickled_installer.session"),
}
ASKING = re.compile(r"\bStartGet\(")
CONNECTING = re.compile(r"\b(QNetworkAccessManager|QTcpSocket|QSslSocket|QUdpSocket|getaddrinfo|AF_INET6?)\b")
TOPS = ("kerugui", "Shared", "kerusvc", "kerucc", "tools")


def check():
    sources = dict(run_session.source_files(TOPS, (".cpp", ".h")))
    failures = [f"{path} connects to a server past {OWNER}" for path, text in sorted(sources.items())
                if path != OWNER and CONNECTING.search(text)]
    asking = {path for path, text in sources.items() if path not in (OWNER, "kerusvc/Network.h") and
              ASKING.search(text)}
    failures += [f"{path} asks the server for something but is not in the table" for path in
                 sorted(asking - set(EXCHANGES))]
    failures += [f"{path} is in the table but asks the server for nothing" for path in
                 sorted(set(EXCHANGES) - asking)]
    for path, (name, session) in EXCHANGES.items():
        try:
            with open(os.path.join(HERE, session), encoding="utf-8") as f:
                text = f.read()
        except OSError:
            failures.append(f"{path}: its session {session} is missing")
            continue
        if not re.search(rf"^# trickle {re.escape(name)} 1$", text, re.M):
            failures.append(f"{path}: {session} does not trickle {name}")
        if "the next line runs" not in text:
            failures.append(f"{path}: {session} does not run a line after the exchange")
    return failures


if __name__ == "__main__":
    sys.exit(run_session.table_verdict(check()))
