#!/usr/bin/python3
"""GTK's own print dialog on a queue of our PPD, as LibreOffice, Firefox or Evince open it.

    gtk_print_dialog_test.py --filter QZACMMCFilter --source TOP [--screenshot FILE.png]

Starts a private cupsd (scripts/private_cupsd.sh) with a queue "Account" on a model PPD and an
Xvfb display, and runs GTK 3's Gtk.PrintOperation with PRINT_DIALOG in a child process, with a
PIN and an account in its print settings as GTK keeps a user's earlier entries
(cups-QZJobPassword, cups-QZJobAccountId). Once the dialog has the queue's PPD options, Print
is pressed with xdotool (a key press through the X server, as a user makes it). The captured
job stream must be a secure job with that PIN and carry the account; GTK must have sent the
PIN as the custom value of the PPD option.

With --screenshot the child also opens the dialog's tab that holds the PIN row, checks that
the row is there and masked, and saves a picture of the dialog.

Exit 0 on success, 77 (skipped) when not root or a part is missing, 1 on a failure.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
QUEUE = "Account"
MODEL_PPD = "resources/ppd/qz-office-c40.ppd"
PIN = "4321"
ACCOUNT = "sales7"


def skip(reason):
    print(f"gtk_print_dialog_test: skipped: {reason}")
    sys.exit(SKIP)


def fail(reason):
    print(f"gtk_print_dialog_test: FAIL: {reason}", file=sys.stderr)
    sys.exit(1)


# ---- the child: GTK's dialog in this process ------------------------------------------------

def find_dialog(Gtk):
    for window in Gtk.Window.list_toplevels():
        if type(window).__gtype__.name == "GtkPrintUnixDialog" and window.get_visible():
            return window
    return None


def descendants(widget):
    yield widget
    if hasattr(widget, "get_children"):
        for child in widget.get_children():
            yield from descendants(child)


def pin_page(Gtk, dialog):
    """The notebook page holding the PIN row, its index and the masked entry, or Nones."""
    for notebook in (w for w in descendants(dialog) if isinstance(w, Gtk.Notebook)):
        for index in range(notebook.get_n_pages()):
            page = notebook.get_nth_page(index)
            labels = [w.get_text() for w in descendants(page) if isinstance(w, Gtk.Label)]
            if not any(text.startswith("Secure Print Passcode") for text in labels):
                continue
            entries = [w for w in descendants(page) if isinstance(w, Gtk.Entry)]
            masked = [e for e in entries if not e.get_visibility()]
            return notebook, index, masked
    return None, None, []


def child(args):
    import gi
    gi.require_version("Gtk", "3.0")
    from gi.repository import GLib, Gtk, Gdk

    settings = Gtk.PrintSettings()
    settings.set_printer(QUEUE)
    # What GTK stores for the PPD's entry fields once a user has filled them in.
    settings.set("cups-QZJobPassword", PIN)
    settings.set("cups-QZJobAccountId", ACCOUNT)

    op = Gtk.PrintOperation()
    op.set_print_settings(settings)
    op.set_job_name("gtk dialog test")
    op.set_n_pages(1)

    def draw_page(operation, context, page):
        cr = context.get_cairo_context()
        cr.select_font_face("DejaVu Sans")
        cr.set_font_size(18)
        cr.move_to(72, 72)
        cr.show_text("Printed through GTK's print dialog")

    op.connect("draw-page", draw_page)
    started = time.monotonic()
    state = {"announced": False}

    def poll():
        if time.monotonic() - started > 40:
            dialog = find_dialog(Gtk)
            if dialog is None:
                print("TIMEOUT: no dialog", flush=True)
            else:
                # What the dialog shows instead, for the log.
                labels = [w.get_text() for w in descendants(dialog) if isinstance(w, Gtk.Label)]
                print("TIMEOUT: the dialog shows " + " | ".join(l for l in labels if l),
                      flush=True)
            os._exit(3)
        dialog = find_dialog(Gtk)
        if dialog is None:
            return True
        notebook, index, masked = pin_page(Gtk, dialog)
        # The PPD's options arrive after the printer does; the PIN row is the sign.
        if notebook is None:
            return True
        if state["announced"]:
            return True
        if not masked:
            print("PIN row is not masked", flush=True)
            os._exit(4)
        if masked[0].get_text() != PIN:
            print("PIN row does not hold the PIN from the settings", flush=True)
            os._exit(4)
        if args.screenshot:
            notebook.set_current_page(index)
            # Tall enough for the page, scrolled so that the PIN row shows.
            dialog.resize(760, 980)
            scrolled = masked[0].get_ancestor(Gtk.ScrolledWindow)
            while Gtk.events_pending():
                Gtk.main_iteration()
            if scrolled is not None:
                adjustment = scrolled.get_vadjustment()
                adjustment.set_value(adjustment.get_upper() - adjustment.get_page_size())
            # Let the page draw before taking the picture.
            while Gtk.events_pending():
                Gtk.main_iteration()
            time.sleep(0.5)
            while Gtk.events_pending():
                Gtk.main_iteration()
            window = dialog.get_window()
            width, height = window.get_width(), window.get_height()
            pixbuf = Gdk.pixbuf_get_from_window(window, 0, 0, width, height)
            pixbuf.savev(args.screenshot, "png", [], [])
            notebook.set_current_page(0)
        state["announced"] = True
        # The parent presses Print now; Return goes to the dialog's default button.
        dialog.present()
        print("READY", flush=True)
        return True

    GLib.timeout_add(200, poll)
    result = op.run(Gtk.PrintOperationAction.PRINT_DIALOG, None)
    print(f"RESULT {result.value_nick}", flush=True)
    return 0 if result == Gtk.PrintOperationResult.APPLY else 5


# ---- the parent: scheduler, display, keys, checks -------------------------------------------

def run(cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


def start_xvfb():
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    with os.fdopen(read, "rb") as pipe:
        number = pipe.readline().strip()
    if not number:
        xvfb.kill()
        fail("Xvfb did not start")
    return xvfb, ":" + number.decode()


def press_print(env, child_proc):
    """Focuses the dialog and presses Return until the dialog is gone (at most 30 times)."""
    for _ in range(30):
        if child_proc.poll() is not None:
            return
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Print$"],
                               env=env, capture_output=True, text=True)
        windows = found.stdout.split()
        if windows:
            subprocess.run(["xdotool", "windowfocus", "--sync", windows[-1]], env=env,
                           capture_output=True)
            subprocess.run(["xdotool", "key", "Return"], env=env, capture_output=True)
        try:
            child_proc.wait(timeout=2)
            return
        except subprocess.TimeoutExpired:
            pass


def parent(args):
    if os.geteuid() != 0:
        skip("needs root (CUPS runs filters as lp from root-owned folders)")
    for program in ("Xvfb", "xdotool", "cupsd", "lpstat"):
        if shutil.which(program) is None and not os.path.exists("/usr/sbin/" + program):
            skip(f"{program} is not installed")
    try:
        import gi
        gi.require_version("Gtk", "3.0")
        from gi.repository import Gtk  # noqa: F401
    except (ImportError, ValueError) as error:
        skip(f"GTK 3 for Python is not installed ({error})")

    cupsd_sh = os.path.join(args.source, "scripts/private_cupsd.sh")
    ppd = os.path.join(args.source, MODEL_PPD)
    work = tempfile.mkdtemp(prefix="qz-gtk-dialog-")
    xvfb = None
    try:
        run(["bash", cupsd_sh, "start", work, args.filter], stdout=subprocess.DEVNULL)
        run(["bash", cupsd_sh, "queue", work, QUEUE, ppd], stdout=subprocess.DEVNULL)
        out = os.path.join(work, "out", QUEUE + ".prn")
        xvfb, display = start_xvfb()
        home = os.path.join(work, "home")
        os.makedirs(home)
        env = dict(os.environ, DISPLAY=display, CUPS_SERVER=os.path.join(work, "cups.sock"),
                   HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_RUNTIME_DIR=work, LANG="C.UTF-8", LC_ALL="C.UTF-8", LANGUAGE="",
                   GTK_A11Y="none", NO_AT_BRIDGE="1", GDK_BACKEND="x11")
        env.pop("WAYLAND_DISPLAY", None)
        cmd = [sys.executable, os.path.abspath(__file__), "--child"]
        if args.screenshot:
            cmd += ["--screenshot", os.path.abspath(args.screenshot)]
        # A session bus of its own, so GTK's colour and desktop lookups answer at once.
        if shutil.which("dbus-run-session"):
            cmd = ["dbus-run-session", "--"] + cmd
        child_proc = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, text=True)
        ready = False
        deadline = time.monotonic() + 100
        while time.monotonic() < deadline:
            line = child_proc.stdout.readline()
            if not line:
                break
            line = line.strip()
            print(f"   dialog: {line}")
            if line == "READY":
                ready = True
                break
        if not ready:
            child_proc.kill()
            fail("GTK's dialog never showed the queue's PIN row")
        press_print(env, child_proc)
        try:
            rest = child_proc.communicate(timeout=30)[0]
        except subprocess.TimeoutExpired:
            child_proc.kill()
            fail("the dialog did not print after Return")
        for line in rest.splitlines():
            print(f"   dialog: {line}")
        if child_proc.returncode != 0:
            fail(f"the print operation ended with {child_proc.returncode}")
        # GTK may hand the job over after its dialog closed: wait for the job, then for the queue.
        sock = os.path.join(work, "cups.sock")
        for _ in range(120):
            jobs = subprocess.run(["lpstat", "-h", sock, "-W", "all", "-o", QUEUE],
                                  capture_output=True, text=True).stdout
            if jobs.strip():
                break
            time.sleep(0.5)
        else:
            fail("GTK sent no job to the queue")
        run(["bash", cupsd_sh, "wait", work, QUEUE, "120"], stdout=subprocess.DEVNULL)
        if not os.path.exists(out):
            fail("the job left no stream: " + open(os.path.join(work, "log", "error_log"),
                                                   errors="replace").read()[-3000:])

        with open(out, "rb") as stream_file:
            stream = stream_file.read()
        log = open(os.path.join(work, "log", "error_log"), "rb").read()
        checks = [
            (f"<JobPassword>{PIN}</JobPassword>".encode() in stream,
             "the job stream is no secure job with the PIN"),
            (f"@DAID={ACCOUNT}\"".encode() in stream, "the account is not in the job header"),
            (b"%PDF-" in stream, "the job stream holds no PDF"),
            (f"QZJobPassword=Custom.{PIN}".encode() in log,
             "GTK did not send the PIN as the PPD option's custom value"),
        ]
        for ok, message in checks:
            if not ok:
                fail(message)
        print(f"gtk_print_dialog_test: PASS ({len(stream)} bytes: secure job with the PIN, "
              "account in the header)")
        return 0
    finally:
        if xvfb is not None:
            xvfb.terminate()
            try:
                xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                xvfb.kill()
        subprocess.run(["bash", cupsd_sh, "stop", work], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--filter")
    parser.add_argument("--source")
    parser.add_argument("--screenshot")
    parser.add_argument("--child", action="store_true")
    args = parser.parse_args()
    if args.child:
        return child(args)
    if not args.filter or not args.source:
        parser.error("--filter and --source are needed")
    return parent(args)


if __name__ == "__main__":
    sys.exit(main())
