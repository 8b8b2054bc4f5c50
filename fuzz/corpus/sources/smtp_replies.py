# Captures an SMTP server's replies (aiosmtpd) as the mail client reads them.
import socket, sys
from aiosmtpd.controller import Controller
class Sink:
    async def handle_DATA(self, server, session, envelope):
        return "250 OK"
s = socket.socket(); s.bind(("127.0.0.1", 0)); port = s.getsockname()[1]; s.close()
c = Controller(Sink(), hostname="127.0.0.1", port=port, server_hostname="mail.test"); c.start()
out = sys.argv[1]
try:
    conn = socket.create_connection(("127.0.0.1", port))
    f = conn.makefile("rb")
    def reply():
        data = b""
        while True:
            line = f.readline()
            data += line
            if len(line) < 4 or line[3:4] != b"-":
                return data
    steps = [("aiosmtpd-greeting", None), ("aiosmtpd-ehlo", b"EHLO client.test\r\n"),
             ("aiosmtpd-rcpt-bad", b"RCPT TO:<a@b>\r\n"), ("aiosmtpd-vrfy", b"VRFY someone\r\n"),
             ("aiosmtpd-unknown", b"WHAT\r\n"), ("aiosmtpd-quit", b"QUIT\r\n")]
    for name, cmd in steps:
        if cmd: conn.sendall(cmd)
        open(f"{out}/{name}", "wb").write(reply())
finally:
    c.stop()
