#!/usr/bin/env python3
"""Answers as Stripe, GitHub (REST and GraphQL), the exchange rates and a
custom JSON endpoint would, on 127.0.0.1; prints its port, then serves until
killed. For the measurement scripts; the answers are small and valid."""
import json
import re
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def stripe_list(n):
    return {"object": "list", "data": [], "has_more": False} if n == 0 else None


def calendar():
    weeks = [{"firstDay": str(w), "contributionDays": [
        {"contributionCount": (w * 7 + d) % 9, "contributionLevel": "FIRST_QUARTILE"}
        for d in range(7)]} for w in range(53)]
    return {"data": {"user": {"y0": {"contributionCalendar": {
        "totalContributions": 1500, "weeks": weeks}}}}}


def answer(path):
    if path == "/v1/account":
        return {"id": "acct_1", "settings": {"dashboard": {"timezone": "UTC"}}}
    if path == "/v1/balance":
        return {"available": [{"amount": 532075, "currency": "usd"}]}
    if path in ("/v1/balance_transactions", "/v1/customers", "/v1/subscriptions"):
        return stripe_list(0)
    if path.startswith("/v6/latest/"):
        return {"result": "success", "rates": {"USD": 1, "EUR": 0.9}}
    m = re.fullmatch(r"/users/([^/]+)", path)
    if m:
        return {"login": m.group(1), "followers": 1284, "public_repos": 42}
    if re.fullmatch(r"/users/[^/]+/repos", path):
        return [{"name": "r%d" % i, "stargazers_count": 10} for i in range(30)]
    if path == "/search/issues":
        return {"total_count": 7, "items": []}
    if path == "/graphql":
        return calendar()
    if path.startswith("/stats"):
        return {"data": {"users": 120, "revenue": 4300.5, "plan": "pro"}}
    return None


class Handler(BaseHTTPRequestHandler):
    def reply(self):
        body = answer(self.path.split("?")[0])
        if self.headers.get("Content-Length"):
            self.rfile.read(int(self.headers["Content-Length"]))
        data = json.dumps(body).encode() if body is not None else b'{"message":"Not Found"}'
        self.send_response(200 if body is not None else 404)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = reply
    do_POST = reply

    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
