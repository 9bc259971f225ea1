#!/usr/bin/env python3
"""Helper of load_test.sh: makes the job mix, submits it from two parallel submitters, checks
every captured job stream against its own job, and plays the client that hangs up mid-upload.

    load_test.py make   WORK JOBS QUEUES SETTINGS     jobs.json and the documents in WORK
    load_test.py submit WORK SOCKET                   two submitters; job ids into jobs.json
    load_test.py check  WORK SOCKET CAPTURE MEMDIR    streams, states, figures; exit 1 on a fault
    load_test.py hangup SOCKET QUEUE                  a Print-Job that stops halfway
    load_test.py state  SOCKET QUEUE ID|name:NAME     "state<TAB>reasons<TAB>message" of a job
    load_test.py secrets WORK LOGS FOLDER...          no secret of jobs.json exposed
    load_test.py bigpdf PATH KIB                      a one-page PDF of about KIB KiB

Only the standard library, the CUPS client programs and poppler-utils are used.
"""
import base64
import hashlib
import hmac
import json
import os
import random
import re
import socket
import struct
import subprocess
import sys
import threading
import time
import urllib.parse

KEY = "com.tamsolin.qd.jt.printsettings.pdf.jp."
UEL = b"\x1b%-12345X"
TICKET_END = b"</PwgPrintJobTicket>\n"


# ---------------------------------------------------------------- documents

def pdf_bytes(pages):
    """A small valid PDF whose page i shows the text pages[i] in Helvetica."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None,
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    for text in pages:
        content = b"BT /F1 18 Tf 72 720 Td (" + text.encode() + b") Tj ET"
        objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
        content_id = len(objects)
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents %d 0 R "
                       b"/Resources << /Font << /F1 3 0 R >> >> >>" % content_id)
        kids.append(b"%d 0 R" % len(objects))
    objects[1] = b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d >>" % len(kids)
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    return bytes(out)


# ---------------------------------------------------------------- passwords

def settings_of(path):
    values = {}
    for line in open(path):
        if "=" in line:
            name, value = line.split("=", 1)
            values[name.strip()] = value.strip()
    return values


def sealed(password, s):
    """The stored form a pane writes: AES-256-CBC under HMAC-SHA-256(seed1, seed2), IV seed3."""
    key = hmac.new(bytes.fromhex(s["seed1"]), bytes.fromhex(s["seed2"]), hashlib.sha256).hexdigest()
    out = subprocess.run(["openssl", "enc", "-e", "-aes-256-cbc", "-K", key, "-iv", s["seed3"],
                          "-a", "-A"], input=password.encode(), capture_output=True, check=True)
    return out.stdout.decode().strip()


def device_form(password, xspkey):
    raw = bytes(b ^ ord(xspkey[i % 4]) for i, b in enumerate(password.encode()))
    return base64.b64encode(raw).decode()


# ---------------------------------------------------------------- the job mix

def make(work, count, queues_json, settings_path):
    queues = json.load(open(queues_json))
    s = settings_of(settings_path)
    rng = random.Random(20261216)
    os.makedirs(os.path.join(work, "docs"), exist_ok=True)
    jobs = []
    for i in range(count):
        q = queues[i % len(queues)]
        token = "job%04dtok%06d" % (i, rng.randrange(10 ** 6))
        job = {"index": i, "queue": q["name"], "user": "user%03d" % i,
               "title": "load-%04d" % i, "token": token, "options": [], "copies": 1,
               "expect": {"header": [], "ticket": [], "absent": [], "pages": 1, "text": True},
               "secrets": []}
        exp = job["expect"]
        text_job = i % 5 == 4
        raster = q["features"] and i % 25 == 7  # small files only: one page
        pages = 1 if raster else 1 + i % 3
        if text_job:
            path = os.path.join(work, "docs", "%04d.txt" % i)
            with open(path, "w") as f:
                f.write("%s\nplain text job %d\n" % (token, i))
            exp["pages"] = None  # texttopdf decides; its font maps no glyph back to text
            exp["text"] = False
        else:
            path = os.path.join(work, "docs", "%04d.pdf" % i)
            with open(path, "wb") as f:
                f.write(pdf_bytes(["%s page %d" % (token, p + 1) for p in range(pages)]))
            exp["pages"] = pages
        os.chmod(path, 0o644)
        job["file"] = path
        opts = job["options"]
        if q["features"]:
            if i % 3 == 0:
                opts.append("QZTurnPage=true")
            if i % 4 == 1:
                opts.append("QZColorMode=Black")
                exp["header"].append("@PJL SET RENDERMODE=GRAYSCALE\n")
            else:
                exp["header"].append("@PJL SET RENDERMODE=COLOR\n")
            if raster:
                opts.append("QZPDFRasterizedMode=true")
                exp["text"] = False
        if q["manual_copies"] and not text_job:
            # The conversion sends every copy; the filter keeps one.
            job["copies"] = 2
            opts += ["Collate=true", "com.apple.print.PrintSettings.PMCopies..n.=2",
                     "com.apple.print.PrintSettings.PMTotalSidesImaged..n.=%d" % pages]
        owner = job["user"]
        if i % 5 == 1:  # secure print with a passcode of its own
            passcode = "%012d" % rng.randrange(10 ** 11, 10 ** 12)
            opts += [KEY + "PrintTypeTicketKey=2", KEY + "PrintTypePasswordTicketKey=" + passcode]
            exp["ticket"].append("<JobPassword>%s</JobPassword>" % passcode)
            job["secrets"].append(passcode)
        if i % 4 == 2:  # accounting: the user's own ID, sealed password and account
            password = "pw-%d-%08x" % (i, rng.randrange(1 << 32))
            owner = "acct-user%03d" % i
            opts += [KEY + "JBAManageTypeListTicketKey=2", KEY + "JBAUserIDListCtrlTicket=2",
                     KEY + "JBAUserIDTextEditTicket=" + owner,
                     KEY + "JBAUserPasswordTextEditTicket=" + sealed(password, s),
                     KEY + "JBAAccountIDTextEditTicket=acct%04d" % i]
            exp["header"] += ['@PJL SET JOBATTR="@JOEP=%s"\n' % device_form(password, s["xspkey"]),
                              '@PJL SET JOBATTR="@DAID=acct%04d"\n' % i]
            job["secrets"].append(password)
        else:
            exp["absent"].append('@JOEP=[^"]')
        exp["header"].append('@PJL SET JOBATTR="@JOAU=%s"\n' % owner)
        if q["utf8"]:
            exp["header"].append('@PJL SET JOBATTR="@ACNA=%s"\n' % job["title"])
        jobs.append(job)
    secrets = [s["seed1"], s["seed2"], s["seed3"]]
    json.dump({"jobs": jobs, "seeds": secrets}, open(os.path.join(work, "jobs.json"), "w"),
              indent=1)


# ---------------------------------------------------------------- submitting

def submit(work, sock):
    data = json.load(open(os.path.join(work, "jobs.json")))
    jobs = data["jobs"]
    errors = []

    def submitter(share):
        for job in share:
            args = ["lp", "-h", sock, "-d", job["queue"], "-U", job["user"], "-t", job["title"],
                    "-n", str(job["copies"])]
            for o in job["options"]:
                args += ["-o", o]
            args.append(job["file"])
            out = subprocess.run(args, capture_output=True, text=True)
            m = re.search(r"request id is \S+-(\d+)", out.stdout)
            if out.returncode != 0 or not m:
                errors.append("job %d not accepted: %s" % (job["index"], out.stderr.strip()))
                continue
            job["id"] = int(m.group(1))

    start = time.time()
    threads = [threading.Thread(target=submitter, args=(jobs[k::2],)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    data["submit_seconds"] = time.time() - start
    data["submit_start"] = start
    json.dump(data, open(os.path.join(work, "jobs.json"), "w"), indent=1)
    for e in errors:
        print("FAIL:", e)
    return 1 if errors else 0


# ---------------------------------------------------------------- scheduler state

def ipp_uri(sock, path="/"):
    return "ipp://" + urllib.parse.quote(sock, safe="") + path


def job_states(sock, queue):
    """{job id: (state, reasons, message, name)} of every job of `queue`."""
    test = ("{\n OPERATION Get-Jobs\n GROUP operation-attributes-tag\n"
            " ATTR charset attributes-charset utf-8\n"
            " ATTR naturalLanguage attributes-natural-language en\n"
            " ATTR uri printer-uri $uri\n ATTR keyword which-jobs all\n"
            " ATTR name requesting-user-name root\n"
            " ATTR keyword requested-attributes job-id,job-state,job-state-reasons,"
            "job-printer-state-message,job-name\n STATUS successful-ok\n"
            " DISPLAY job-id\n DISPLAY job-state\n DISPLAY job-state-reasons\n"
            " DISPLAY job-printer-state-message\n DISPLAY job-name\n}\n")
    path = "/tmp/qz-load-getjobs-%d.test" % os.getpid()
    with open(path, "w") as f:
        f.write(test)
    try:
        out = subprocess.run(["ipptool", "-c", ipp_uri(sock, "/printers/" + queue), path],
                             capture_output=True, text=True)
    finally:
        os.unlink(path)
    states = {}
    import csv
    rows = list(csv.reader(out.stdout.splitlines()))
    for row in rows[1:]:
        if len(row) >= 2 and row[0].isdigit():
            row += [""] * 5
            code = row[1]
            if not code.isdigit():
                code = IPP_STATES.get(code, 0)
            states[int(row[0])] = (int(code), row[2], row[3], row[4])
    return states


STATE_NAMES = {3: "pending", 4: "held", 5: "processing", 6: "stopped", 7: "canceled",
               8: "aborted", 9: "completed"}
# ipptool's names of the states.
IPP_STATES = {"pending": 3, "pending-held": 4, "processing": 5, "processing-stopped": 6,
              "canceled": 7, "aborted": 8, "completed": 9}


def state(sock, queue, job):
    """Prints the state, reasons and message of job `job` (an id, or "name:" and its name)."""
    states = job_states(sock, queue)
    if job.startswith("name:"):
        ids = [i for i, st in states.items() if st[3] == job[5:]]
        st = states[max(ids)] if ids else None
    else:
        st = states.get(int(job))
    if st is None:
        print("none\t\t")
        return 0
    print("%s\t%s\t%s" % (STATE_NAMES.get(st[0], st[0]), st[1], st[2]))
    return 0


# ---------------------------------------------------------------- checking the streams

def split_stream(data):
    """(header, ticket, pdf, trailer) of a complete job stream, else None."""
    if not data.startswith(UEL):
        return None
    xml = data.find(b"<?xml")
    end = data.find(TICKET_END)
    exit_ = data.rfind(UEL)
    if xml < 0 or end < 0 or exit_ < end or not data.endswith(b"@PJL EOJ\n"):
        return None
    return data[:xml], data[xml:end + len(TICKET_END)], data[end + len(TICKET_END):exit_], \
        data[exit_:]


def pdf_pages_and_text(pdf, scratch):
    with open(scratch, "wb") as f:
        f.write(pdf)
    info = subprocess.run(["pdfinfo", scratch], capture_output=True, text=True)
    m = re.search(r"^Pages:\s+(\d+)", info.stdout, re.M)
    text = subprocess.run(["pdftotext", "-q", scratch, "-"], capture_output=True,
                          text=True, errors="replace").stdout
    return (int(m.group(1)) if m else None), text


def check_job(job, capture, scratch):
    problems = []
    path = os.path.join(capture, "%d.prn" % job["id"])
    try:
        data = open(path, "rb").read()
    except OSError:
        return ["no stream captured"]
    parts = split_stream(data)
    if parts is None:
        return ["stream incomplete (%d bytes)" % len(data)]
    header, ticket, pdf, trailer = (p.decode("latin-1") for p in parts)
    exp = job["expect"]
    for line in exp["header"]:
        if line not in header:
            problems.append("header lacks %r" % line.strip())
    for pattern in exp["absent"]:
        if re.search(pattern, header):
            problems.append("header has %r" % pattern)
    for text in exp["ticket"]:
        if text not in ticket:
            problems.append("ticket lacks %r" % text)
    if "<JobPassword>" in ticket and not exp["ticket"]:
        problems.append("ticket has a passcode of no job of its own")
    if not pdf.startswith("%PDF-"):
        problems.append("no PDF between ticket and trailer")
        return problems
    pages, text = pdf_pages_and_text(parts[2], scratch)
    if exp["pages"] is not None and pages != exp["pages"]:
        problems.append("%s pages, expected %d" % (pages, exp["pages"]))
    tokens = set(re.findall(r"job\d{4}tok\d{6}", text))
    if exp["text"]:
        if tokens != {job["token"]}:
            problems.append("document text carries %s, expected %s" % (sorted(tokens),
                                                                         job["token"]))
        for p in range(exp["pages"] or 0):
            if "%s page %d" % (job["token"], p + 1) not in text:
                problems.append("page %d missing" % (p + 1))
    elif tokens:
        problems.append("document text carries %s" % sorted(tokens))
    return problems


def check(work, sock, capture, memdir):
    data = json.load(open(os.path.join(work, "jobs.json")))
    jobs = [j for j in data["jobs"] if "id" in j]
    states = {}
    for queue in {j["queue"] for j in jobs}:
        states.update(job_states(sock, queue))
    failures = 0
    scratch = os.path.join(work, "check.pdf")
    for job in jobs:
        st = states.get(job["id"], (None, "", "", ""))
        problems = []
        if st[0] != 9:
            problems.append("job state %s (%s) %s" % (STATE_NAMES.get(st[0], st[0]), st[1],
                                                      st[2]))
        problems += check_job(job, capture, scratch)
        if problems:
            failures += 1
            print("FAIL: job %d (%s on %s): %s" % (job["id"], job["title"], job["queue"],
                                                   "; ".join(problems)))
    missing = len(data["jobs"]) - len(jobs)
    # Figures: every completed run of the filter wrote its peak memory through time(1).
    rss, elapsed = [], []
    for name in os.listdir(memdir):
        for line in open(os.path.join(memdir, name)):
            fields = line.split()
            if len(fields) >= 2 and fields[0].isdigit():
                rss.append(int(fields[0]))
                elapsed.append(float(fields[1]))
    figures = {"jobs": len(data["jobs"]), "accepted": len(jobs), "failed": failures,
               "filter_runs": len(rss)}
    if rss:
        rss.sort()
        figures.update(peak_rss_kib=rss[-1], median_rss_kib=rss[len(rss) // 2],
                       median_filter_seconds=sorted(elapsed)[len(elapsed) // 2])
    print("figures: " + json.dumps(figures))
    return 1 if failures or missing else 0


# ---------------------------------------------------------------- secrets

def secrets(work, logs, folders):
    """No secret in a log line (CUPS's own dump of the command line at debug level, which the
    README advises against on a server, is counted apart), and none in a file of `folders`
    that anyone but its owner can read."""
    data = json.load(open(os.path.join(work, "jobs.json")))
    needles = set(data["seeds"]) | {s.upper() for s in data["seeds"]}
    for job in data["jobs"]:
        needles.update(job["secrets"])
    needles = [n.encode() for n in needles]
    found = 0
    argv_lines = 0
    for root, _, files in os.walk(logs):
        for name in files:
            for line in open(os.path.join(root, name), "rb"):
                if not any(n in line for n in needles):
                    continue
                if re.search(rb"\] argv\[5\]=", line):
                    argv_lines += 1
                    continue
                found += 1
                print("SECRET in log %s: %s" % (name, line[:60].decode("latin-1").strip()))
    private = 0
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in files:
                path = os.path.join(root, name)
                try:
                    content = open(path, "rb").read()
                except OSError:
                    continue
                if not any(n in content for n in needles):
                    continue
                if os.stat(path).st_mode & 0o077:
                    found += 1
                    print("SECRET in %s, mode %o" % (path, os.stat(path).st_mode & 0o777))
                else:
                    private += 1
    print("secrets: %d exposed; %d owner-only files hold some; %d debug lines of CUPS's own "
          "command-line dump hold some" % (found, private, argv_lines))
    return 1 if found else 0


def big_pdf(path, kib):
    """A one-page PDF of about `kib` KiB: a grey picture of noise that compresses badly."""
    side = int((kib * 1024) ** 0.5)
    noise = random.Random(7).randbytes(side * side)
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
               b"/Resources << /XObject << /Im0 5 0 R >> >> >>",
               None,
               b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
               b"/BitsPerComponent 8 /Length %d >>\nstream\n" % (side, side, len(noise)) + noise +
               b"\nendstream"]
    content = b"q 500 0 0 500 40 200 cm /Im0 Do Q"
    objects[3] = b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream"
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)
    os.chmod(path, 0o644)
    return 0


# ---------------------------------------------------------------- the client that hangs up

def ipp_attr(tag, name, value):
    v = value.encode()
    return struct.pack(">bH", tag, len(name)) + name.encode() + struct.pack(">H", len(v)) + v


def hangup(sock, queue):
    """Sends a Print-Job with a declared length of 4 MB, half of it, then closes the socket."""
    uri = "ipp://localhost/printers/" + queue
    body = struct.pack(">bbhi", 2, 0, 0x0002, 1) + b"\x01" + \
        ipp_attr(0x47, "attributes-charset", "utf-8") + \
        ipp_attr(0x48, "attributes-natural-language", "en") + \
        ipp_attr(0x45, "printer-uri", uri) + \
        ipp_attr(0x42, "requesting-user-name", "hangup") + \
        ipp_attr(0x42, "job-name", "hangup-job") + \
        ipp_attr(0x49, "document-format", "application/pdf") + b"\x03"
    document = pdf_bytes(["hangup"]) + b"%" + b"x" * (4 * 1024 * 1024)
    head = ("POST /printers/%s HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/ipp\r\n"
            "Content-Length: %d\r\n\r\n" % (queue, len(body) + len(document))).encode()
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(sock)
    s.sendall(head + body + document[:len(document) // 2])
    time.sleep(0.5)
    s.close()
    return 0


def main(argv):
    cmd = argv[1]
    if cmd == "make":
        return make(argv[2], int(argv[3]), argv[4], argv[5]) or 0
    if cmd == "submit":
        return submit(argv[2], argv[3])
    if cmd == "check":
        return check(argv[2], argv[3], argv[4], argv[5])
    if cmd == "hangup":
        return hangup(argv[2], argv[3])
    if cmd == "state":
        return state(argv[2], argv[3], argv[4])
    if cmd == "secrets":
        return secrets(argv[2], argv[3], argv[4:])
    if cmd == "bigpdf":
        return big_pdf(argv[2], int(argv[3]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
