# Records the frames a real tolvan-server sends one person at a table with two
# Easy computers, for online_fuzz_test: the person takes the widow, puts back
# the first cards of the hand and plays the first legal card. The session token
# is blanked in the file.
# Usage: python3 record_transcript.py PORT OUT.jsonl ROUNDS
# (with build/test/server/tolvan-server --listen 127.0.0.1:0 giving PORT)
import base64, json, os, socket, struct, sys

def connect(port):
    s = socket.create_connection(("127.0.0.1", port))
    key = base64.b64encode(os.urandom(16)).decode()
    s.sendall(("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % key).encode())
    head = b""
    while b"\r\n\r\n" not in head:
        head += s.recv(1)
    assert b" 101 " in head.split(b"\r\n")[0], head
    return s

def recv_exact(s, n):
    b = b""
    while len(b) < n:
        c = s.recv(n - len(b))
        if not c: raise EOFError
        b += c
    return b

def recv_text(s):
    data = b""
    while True:
        h = recv_exact(s, 2)
        fin, op, n = h[0] & 0x80, h[0] & 0x0F, h[1] & 0x7F
        if n == 126: n = struct.unpack(">H", recv_exact(s, 2))[0]
        elif n == 127: n = struct.unpack(">Q", recv_exact(s, 8))[0]
        payload = recv_exact(s, n)
        if op == 9: send(s, payload, 10); continue
        if op == 8: raise EOFError
        data += payload
        if fin: return data.decode()

def send(s, payload, op=1):
    if isinstance(payload, str): payload = payload.encode()
    mask = os.urandom(4)
    n = len(payload)
    head = bytes([0x80 | op])
    if n < 126: head += bytes([0x80 | n])
    elif n < 65536: head += bytes([0x80 | 126]) + struct.pack(">H", n)
    else: head += bytes([0x80 | 127]) + struct.pack(">Q", n)
    s.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

def msg(type_, **kw):
    d = {"v": 2, "type": type_}; d.update(kw); return json.dumps(d, separators=(",", ":"))

port, out, rounds_wanted = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
s = connect(port)
rules = {"cardsPerHand":7,"widowSize":3,"drawBand":60,"lowPenaltyMax":30,"midPenaltyMax":59,"lowPenaltyMarks":4,
         "midPenaltyMarks":2,"sweepPoints":120,"tolvanMarks":12,"mustBeat":False,"mustTrumpWhenVoid":True}
send(s, msg("createRoom", name="Me", aiSkill=0, rules=rules))
frames, rounds, widow_rounds, started = [], 0, 0, False
while True:
    text = recv_text(s)
    frames.append(text)
    m = json.loads(text)
    if m["type"] == "roomState" and not started:
        started = True
        send(s, msg("startGame"))
    elif m["type"] == "request":
        r = m["request"]
        if r["kind"] == "takeWidow":
            widow_rounds += 1
            send(s, msg("takeWidowAnswer", id=r["id"], take=True))
        elif r["kind"] == "discard":
            send(s, msg("discardAnswer", id=r["id"], cards=r["hand"][:3]))
        else:
            send(s, msg("playAnswer", id=r["id"], card=r["legalCards"][0]))
    elif m["type"] == "event" and m["event"]["kind"] == "roundScored":
        rounds += 1
        if rounds >= rounds_wanted and widow_rounds > 0: break
        if rounds >= 8: break
print(rounds, widow_rounds, len(frames), file=sys.stderr)
with open(out, "w") as f:
    for t in frames:
        m = json.loads(t)
        if m["type"] == "sessionToken":
            t = t.replace(m["token"], "ab" * 32)
        f.write(t + "\n")
