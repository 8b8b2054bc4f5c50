"""A loopback mail server for the tests (aiosmtpd): every message it takes is
written to OUT/<n>.eml (the bytes as they came, dot-stuffing removed) with
OUT/<n>.json (envelope, TLS and login). Prints "PORT <n>" once it listens.

    smtp_peer.py OUT [--tls CERT KEY] [--user NAME PASSWORD] [--refuse ADDRESS] [--require-login]

--refuse answers 550 to every RCPT TO of ADDRESS (a mailbox refused for good).
--require-login answers 530 to MAIL FROM until a client has logged in (as
NAME with PASSWORD of --user; without --user no login succeeds).
"""
import json
import os
import socket
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

args = sys.argv[1:]
out = args.pop(0)
tls = None
user = None
refused = set()
require_login = False
while args:
    opt = args.pop(0)
    if opt == "--tls":
        import ssl
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(args.pop(0), args.pop(0))
    elif opt == "--user":
        user = (args.pop(0), args.pop(0))
    elif opt == "--refuse":
        refused.add(args.pop(0))
    elif opt == "--require-login":
        require_login = True

count = [0]


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in refused:
            return "550 5.1.1 <%s>: mailbox unavailable" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        count[0] += 1
        base = os.path.join(out, str(count[0]))
        with open(base + ".eml.part", "wb") as f:
            f.write(envelope.original_content)
        info = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": session.ssl is not None,
            "login": session.auth_data.login.decode() if session.auth_data is not None else None,
        }
        with open(base + ".json", "w") as f:
            json.dump(info, f)
        os.rename(base + ".eml.part", base + ".eml")
        return "250 Message accepted"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = user is not None and auth_data.login.decode() == user[0] and auth_data.password.decode() == user[1]
    return AuthResult(success=ok, auth_data=auth_data)


# The port is held from the start: closed and bound again, it could be
# taken meanwhile by another test's server.
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(16)
port = s.getsockname()[1]


class HeldPortController(Controller):
    """Serves on the socket bound above, and waits for its own first
    greeting with room for a busy machine."""

    def _create_server(self):
        return self.loop.create_server(self._factory_invoker, sock=s, ssl=self.ssl_context)

    def _trigger_server(self):
        with socket.create_connection(("127.0.0.1", port), 60) as c:
            c.recv(1024)


kw = dict(hostname="127.0.0.1", port=port, ready_timeout=60)
if tls is not None:
    kw["tls_context"] = tls
if user is not None or require_login:
    kw["authenticator"] = authenticator
    kw["auth_require_tls"] = True
if require_login:
    kw["auth_required"] = True
controller = HeldPortController(Handler(), **kw)
controller.start()
print("PORT %d" % port, flush=True)
while True:
    time.sleep(3600)
