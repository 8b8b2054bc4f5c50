"""A loopback FTP server for the tests (pyftpdlib) serving ROOT to the user
NAME with PASSWORD (NAME "anonymous": to anyone, password or not). Prints "PORT <n>" once it listens. With --drop-after N
the data connection of an upload is cut after N bytes.

    ftp_peer.py ROOT NAME PASSWORD [--drop-after N] [--tls CERT KEY]

--tls offers TLS (AUTH TLS) and requires it for the login and the data.
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

root, name, password = sys.argv[1:4]
rest = sys.argv[4:]
drop_after = None
tls = None
while rest:
    opt = rest.pop(0)
    if opt == "--drop-after":
        drop_after = int(rest.pop(0))
    elif opt == "--tls":
        tls = (rest.pop(0), rest.pop(0))

authorizer = DummyAuthorizer()
if name == "anonymous":
    authorizer.add_anonymous(root, perm="elradfmwMT")
else:
    authorizer.add_user(name, password, root, perm="elradfmwMT")


class DroppingDTP(DTPHandler):
    received = 0

    def handle_read(self):
        DTPHandler.handle_read(self)
        DroppingDTP.received = self.tot_bytes_received
        if drop_after is not None and self.tot_bytes_received >= drop_after:
            # Cut both connections, as a crashed server would.
            self.cmd_channel.close()
            self.close()

    handle_read_event = handle_read


if tls is not None:
    from pyftpdlib.handlers import TLS_FTPHandler
    handler = TLS_FTPHandler
    handler.certfile = tls[0]
    handler.keyfile = tls[1]
    handler.tls_control_required = True
    handler.tls_data_required = True
else:
    handler = FTPHandler
handler.authorizer = authorizer
if tls is None:
    handler.dtp_handler = DroppingDTP
handler.passive_ports = None
server = FTPServer(("127.0.0.1", 0), handler)
print("PORT %d" % server.address[1], flush=True)
server.serve_forever()
