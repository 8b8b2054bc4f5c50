"""A loopback web server for the tests (Python's http.server) serving ROOT.
"/status/<code>" answers with that status and a short body. Prints
"PORT <n>" once it listens.

    http_peer.py ROOT
"""
import functools
import sys
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer


class Handler(SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("/status/"):
            code = int(self.path.split("/")[2])
            body = b"status body\n"
            self.send_response(code)
            self.send_header("Content-Length", str(len(body)))
            if code in (301, 302, 303):
                self.send_header("Location", "/elsewhere")
            self.end_headers()
            self.wfile.write(body)
            return
        SimpleHTTPRequestHandler.do_GET(self)

    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=sys.argv[1]))
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
