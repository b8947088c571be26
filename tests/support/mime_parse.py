#!/usr/bin/env python3
"""Reads one message (RFC 5322 with MIME) from stdin with Python's standard email package and
prints, as JSON, what a mail reader finds in it: the headers decoded, the sender's display name
and address, the text body, each attachment (file name and bytes in base64) and every defect the
parser noted."""
import base64
import email
import email.policy
import json
import sys

NAMES = ("From", "To", "Subject", "Disposition-Notification-To", "Message-ID", "Date", "MIME-Version")

msg = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
out = {"headers": {}, "defects": [], "attachments": []}
for name in NAMES:
    values = msg.get_all(name) or []
    out["headers"][name] = [str(v) for v in values]
    for v in values:
        out["defects"] += ["%s: %r" % (name, d) for d in getattr(v, "defects", [])]
sender = msg["From"].addresses if msg["From"] is not None else ()
out["from_name"] = sender[0].display_name if sender else None
out["from_address"] = sender[0].addr_spec if sender else None

for part in msg.walk():
    out["defects"] += ["part %s: %r" % (part.get_content_type(), d) for d in part.defects]
body = msg.get_body(preferencelist=("plain",))
out["body"] = body.get_content() if body is not None else None
for part in msg.iter_attachments():
    out["attachments"].append({
        "filename": part.get_filename(),
        "content": base64.b64encode(part.get_payload(decode=True)).decode("ascii"),
    })
json.dump(out, sys.stdout, ensure_ascii=False)
