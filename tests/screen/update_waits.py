#!/usr/bin/env python3
"""What a user does on a desktop while the update check waits, against an update server on
127.0.0.1:

- two lines typed while the version file comes (the test's server holds its last piece until
  both are typed, so the checking dialog holds the keyboard however slow the machine), each
  with its Enter, arrive as two lines once the check has ended (its box closed) and both run,
  once each, in their order;
- the question whether to cancel a download (Esc in the download dialog), left open while the
  3 MB installer (200 KB/s) comes to its end, goes with the download: it is not left standing
  over a download that is no more.

Exits 77 (skipped) when no X server can be started here.

Usage: update_waits.py <kerugui> <folder for the screenshots>
"""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import first_session as fs  # noqa: E402
import update_check as uc  # noqa: E402
import xsession  # noqa: E402
import run_session  # noqa: E402  (on the path xsession gives)

TYPED = ['printf "typed %d\\n", 777', 'printf "typed %d\\n", 888']


def typed_during_check(check, log, sending):
    before = check.shown()
    check.type_check()
    dialog = check.new_window(before, "Check for Updates", "the dialog of a check that runs")
    if dialog is None:
        return
    # The lines are typed once the dialog holds the keyboard, as a user types into what is in
    # front: keys sent while the window manager still hands it over are nobody's.
    fs.until(lambda: check.x("xdotool", "getwindowfocus").strip() == str(dialog))
    for line in TYPED:
        check.x("xdotool", "type", "--delay", "30", line)
        check.x("xdotool", "key", "Return")
    sending.release.set()
    if not fs.until(sending.held.is_set):
        check.problems.append("the version file was not sent by the test's holding server")
    check.owned_box(before, "up to date, after two lines typed while it was checked")
    text = log.wait("^typed 888$")
    if re.findall(r"^typed \d+$", text, re.M) != ["typed 777", "typed 888"]:
        check.shot("lines-typed-during-check")
        check.problems.append(f"the two lines typed while the check ran did not each run once, in order: "
                              f"{text[-400:]!r}")


def question_outlived(check, root):
    updates = os.path.join(root, uc.UPDATES)
    before = check.shown()
    check.choose_check()
    if not check.confirm_dialog(before):
        return
    downloading = fs.until(lambda: [w for w in check.shown() - before if "Downloaded" in check.name(w)])
    if not downloading:
        check.problems.append("no download dialog came up")
        return
    check.x("xdotool", "windowactivate", "--sync", str(downloading[0]))
    check.x("xdotool", "key", "Escape")
    question = fs.until(lambda: [w for w in check.shown() - before - {downloading[0]} if check.name(w) == "kerugui"])
    if not question:
        check.shot("no-cancel-question")
        check.problems.append("Esc in the download dialog did not ask whether to cancel")
        return
    asked = question[0]
    fs.until(lambda: uc.INSTALLER in (os.listdir(updates) if os.path.isdir(updates) else []), seconds=60)
    if fs.until(lambda: asked in check.shown(), done=lambda shown: not shown, seconds=5):
        check.shot("cancel-question-after-the-download")
        check.problems.append("the question whether to cancel the download stayed after the download had ended")
        check.enter(asked)
    # The release notes and where the installer went.
    notes = check.owned_box(before | {asked}, "the release notes after the question went")
    check.owned_box(before | {asked, notes}, "where the installer was saved after the question went")


def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="keru-update-server-") as served:
        uc.publish(served, "current")
        rates = {uc.VERSION_FILE: 40}
        watched = {uc.VERSION_FILE: uc.Sending(hold=True)}
        address = run_session.serve(served, rates, uc.WatchedHandler, watched=watched)
        ini = [("Program", "Check_for_updates", "Off"), ("Update", "Address", f"{address}/{uc.FOLDER}/")]
        with xsession.desktop(program, shots, "update_waits", ini, {"KERU_TEST_LOOPBACK_HTTP": "1"}) as (
                display, root, keru):
            log = xsession.Log(root)
            keru.run("stp olog On")
            check = uc.Check(display, keru, shots)
            typed_during_check(check, log, watched[uc.VERSION_FILE])
            del watched[uc.VERSION_FILE]

            uc.publish_large(served)
            rates.clear()
            rates[uc.INSTALLER] = 200 * 1024
            question_outlived(check, root)
            keru.run("quit")
            fs.until(lambda: keru.process.poll() is not None)
    return fs.reported(check.problems, "the update check's waits on a desktop", shots)


if __name__ == "__main__":
    sys.exit(main())
