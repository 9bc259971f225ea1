#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/<target>/ from the project's own sample files and
small hand-made inputs. Run from anywhere; existing seeds of the same name are replaced."""
import base64, hashlib, hmac, os, struct, subprocess, zlib

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
corpus = os.path.join(top, "fuzz", "corpus")
P = "com.tamsolin.qd.jt.printsettings.pdf.jp."


def seed(target, name, data):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def read(path):
    with open(os.path.join(top, path), "rb") as f:
        return f.read()


# The test keys of fuzz_support.h.
seed1 = bytes(range(0, 32))
seed2 = bytes(range(32, 64))
seed3 = bytes(range(64, 80))


def stored_form(password):
    key = hmac.new(seed1, seed2, hashlib.sha256).digest()
    sealed = subprocess.run(["openssl", "enc", "-aes-256-cbc", "-K", key.hex(), "-iv", seed3.hex()],
                            input=password, capture_output=True, check=True).stdout
    return base64.b64encode(sealed).decode()


# options: PPD byte, user NUL title NUL option string
seed("options", "plain", b"\x00taro\x00Report\x00")
seed("options", "secure_utf8", b"\x01" + "a".encode() + "\u3042".encode() * 30 + b"\x00\xe5\xa0\xb1\x00"
     + (P + "PrintTypeTicketKey=2 " + P + "PrintTypeUserNameTicketKey=/97/98/99 "
        + P + "PrintTypePasswordTicketKey=1234 " + P + "DocumentNameTypeTicketKey=2 "
        + P + "DocumentNameTicketKey=doc").encode())
seed("options", "accounting", b"\x00taro\x00t\x00"
     + (P + "JBAManageTypeListTicketKey=1 " + P + "JBAUserIDListCtrlTicket=2 "
        + P + "JBAUserIDTextEditTicket=user " + P + "JBAUserPasswordTextEditTicket=" + stored_form(b"pw")
        + " " + P + "JBAStoragePasswordTextEditTicket=!!! " + P + "JBADomainNameTextEditTicket=dom "
        + P + "DelayPrintTicketKey=09:30").encode())
seed("options", "layout", b"\x01u\x00t\x00number-up=4 Collate=True QZStaple=TopLeft "
     b"com.apple.print.PrintSettings.PMLayoutRows..n.=3 "
     b"com.apple.print.PrintSettings.PMLayoutColumns..n.=3 "
     b"com.apple.print.PrintSettings.PMDuplexing..n.=2 QZSignature=LeftSig QZSigVol=5Sheet")

# job_stream: FuzzedDataProvider input, any bytes do
seed("job_stream", "zeros", bytes(64))
seed("job_stream", "text", b"\x02" * 8 + b"job\\user\\title\\2\\opts\\" * 8 + bytes(range(256)))
seed("job_stream", "quotes", (b'a"b\n@PJL EOJ\r\n<x>&\\' * 20) + bytes(range(255, 0, -1)))

# password: selector byte, then the input
seed("password", "base64", b"\x00" + base64.b64encode(b"hello world"))
seed("password", "base64_bad", b"\x00abc=def")
seed("password", "sealed", b"\x01" + base64.b64decode(stored_form(b"secret")))
seed("password", "round_trip", b"\x02s3cret pass")
seed("password", "device", b"\x03" + stored_form(b"1234").encode())
seed("password", "device_bad", b"\x03QUJD")

# ppd: PPD text NUL cache-file text
cache = b"PrintFeaturePDETiger\nQZStaple:None@0@1@2@Duplex:DuplexNoTumble@1@0@1@\n" \
        b"PrintFeaturePDEPanther\nA:B@0@0@0@\n*% Last Edit Date: 1 Jan 2026\n"
seed("ppd", "c30", read("resources/tests/ppd/qz-office-c30.ppd") + b"\x00" + cache)
seed("ppd", "c30u", read("resources/tests/ppd/qz-office-c30u.ppd") + b"\x00" + cache)
seed("ppd", "tiny", b'*PPD-Adobe: "4.3"\n*OpenUI *Duplex/Duplex: PickOne\n*DefaultDuplex: None\n'
     b'*Duplex None/Off: ""\n*Duplex DuplexNoTumble/Long: ""\n*CloseUI: *Duplex\n'
     b'*UIConstraints: *Duplex DuplexNoTumble *Duplex None\n\x00' + cache)

# bundle: selector byte, then the file
pane = "platform/tests/data/TestPane.plugin"
seed("bundle", "strings", b"\x00" + read(pane + "/Resources/en.lproj/Localizable.strings"))
seed("bundle", "strings_escapes", b'\x00/* c */\n"a\\"b" = "\\u3042\\n";\n// x\n"k" = "v";\n')
seed("bundle", "ui", b"\x01" + read(pane + "/Resources/TestPane.ui"))
seed("bundle", "info", b"\x02" + read(pane + "/Info.json"))
seed("bundle", "info_paths", b'\x02{"CFBundleIdentifier": "../../x", "CFBundleExecutable": "/bin/sh",'
     b' "QZProductModes": [["a", "b"], ["c"]]}')


def bmp(width, height, bits, top_down=False):
    row = ((width * bits + 31) // 32) * 4
    pixels = bytes((i * 7) & 0xFF for i in range(row * height))
    palette = b"".join(struct.pack("<BBBB", i, i, i, 0) for i in range(1 << bits)) if bits <= 8 else b""
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits, 0,
                       len(pixels), 2835, 2835, 0, 0)
    return header + info + palette + pixels


def png(width, height):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\x00" + bytes((x * 40) & 0xFF for x in range(width * 3)) for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


seed("image", "bmp24_reverse", b"\x00" + bmp(3, 2, 24, top_down=True))
seed("image", "bmp32_reverse", b"\x00" + bmp(2, 2, 32))
seed("image", "bmp8_to_bmp", b"\x01" + bmp(5, 3, 8))
seed("image", "png_to_png", b"\x02" + png(4, 3))
seed("image", "png_to_bmp", b"\x01" + png(2, 2))

# settings
seed("settings", "valid", "# fuzzing keys\nseed1 = " + seed1.hex() + "\nseed2 = " + seed2.hex()
     + "\nseed3 = " + seed3.hex() + "\nxspkey = AbCd\njobcopy-marker = /tmp/marker\n")
seed("settings", "bad_keys", "seed1 = 0011\nseed2 = zz" + "0" * 62 + "\nseed3=\nxspkey = ABCDE\n")
seed("settings", "bad_line", "  # comment\n\nname value\n")

# dialog: PPD text NUL decisions (language, then answers, actions and marks as fuzz_dialog.h reads
# them). Every sample and test PPD, each with a quiet life and a busy one.
busy = bytes([1, 3, 0xF1, 1, 2, 4, 7, 0, 5, 1, 2, 3, 1, 0, 9, 2, 0, 1, 2, 5, 3, 1, 2, 1, 0])
quiet = bytes(8)
ppds = sorted(f"resources/ppd/{n}" for n in os.listdir(os.path.join(top, "resources/ppd")))
ppds += sorted(f"features/tests/data/{n}" for n in os.listdir(os.path.join(top, "features/tests/data"))
               if n.endswith(".ppd"))
ppds.append("host/tests/data/host_test.ppd")
for path in ppds:
    name = os.path.basename(path)[:-4]
    seed("dialog", name, read(path) + b"\x00" + busy)
    seed("dialog", name + "_quiet", read(path) + b"\x00" + quiet)
# Cache files that are no regular file or not a cache: a device, a process's own table.
c75f = read("resources/ppd/qz-office-c75f.ppd")
for name, target in (("cache_device", "/dev/zero"), ("cache_proc", "/proc/self/maps")):
    seed("dialog", name, c75f.replace(b"*QZXLayoutSettings", b'*QZXCDFSetting: "' + target.encode()
                                      + b'"\n*QZXLayoutSettings', 1) + b"\x00" + busy)
# Both panes' attributes in one PPD, with markup and format directives in its texts.
account = b'*QZXAccountingSettings: "Default00-US"\n*QZXPrintTypeSettings: "Default00-US"\n' \
          b'*QZXMailBoxSettings: "100"\n'
hostile = c75f.replace(b"*QZXLayoutSettings", account + b"*QZXLayoutSettings", 1) \
    .replace(b"/Paper Type:", b"/<b>%s%n</b> <img src=x>:", 1)
seed("dialog", "both_panes_markup", hostile + b"\x00" + busy)

# remembered: written by the target itself, since the keys are what the built panes save (one
# seed per key with its value, and one per path with all of them):
#   QZ_FUZZ_SEED_DIR=/tmp/seeds build-fuzz/fuzz/fuzz_remembered -runs=0 /nonexistent
# then cut down to the seeds that add coverage, which keeps the short CI run short:
#   build-fuzz/fuzz/fuzz_remembered -merge=1 fuzz/corpus/remembered /tmp/seeds
