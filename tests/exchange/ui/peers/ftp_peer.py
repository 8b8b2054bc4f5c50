"""A loopback FTP server for the tests (pyftpdlib) serving ROOT to the user
NAME with PASSWORD (NAME "anonymous": to anyone, password or not). Prints "PORT <n>" once it listens. With --drop-after N
the data connection of an upload is cut after N bytes.

    ftp_peer.py ROOT NAME PASSWORD [--drop-after N]
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

root, name, password = sys.argv[1:4]
drop_after = int(sys.argv[5]) if len(sys.argv) > 5 and sys.argv[4] == "--drop-after" else None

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


handler = FTPHandler
handler.authorizer = authorizer
handler.dtp_handler = DroppingDTP
handler.passive_ports = None
server = FTPServer(("127.0.0.1", 0), handler)
print("PORT %d" % server.address[1], flush=True)
server.serve_forever()
