#!/usr/bin/env python3
"""A stand-in for the stats service, for tests: listens on loopback at a free
port, writes the port to PORT_FILE once it listens, answers every POST with
the status given for its path (200 by default) and appends what it received
to LOG_FILE, one JSON object a line: method, path, the AUTHORIZATION and
Content-Type headers and the body as sent.

usage: stats_server.py PORT_FILE LOG_FILE [--tls CERT KEY] [--status PATH=CODE ...]
"""
import http.server
import json
import ssl
import sys


def main():
    port_file, log_file = sys.argv[1], sys.argv[2]
    rest = sys.argv[3:]
    statuses = {}
    tls = None
    while rest:
        if rest[0] == "--tls":
            tls = (rest[1], rest[2])
            rest = rest[3:]
        elif rest[0] == "--status":
            path, code = rest[1].split("=")
            statuses[path] = int(code)
            rest = rest[2:]
        else:
            sys.exit("unknown argument " + rest[0])

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length).decode("latin-1")
            with open(log_file, "a", encoding="utf-8") as log:
                log.write(json.dumps({"method": self.command, "path": self.path,
                                      "authorization": self.headers.get("AUTHORIZATION"),
                                      "contentType": self.headers.get("Content-Type"),
                                      "body": body}) + "\n")
            status = statuses.get(self.path, 200)
            reply = b"ok"
            self.send_response(status)
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        def do_GET(self):
            self.send_error(405)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(tls[0], tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(port_file + ".tmp", "w") as out:
        out.write(str(server.server_address[1]))
    import os
    os.replace(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
