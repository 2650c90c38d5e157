#!/usr/bin/env python3
"""tavix --prometheus --output in front of Debian's real node exporter.

The layout is the installed one: the textfile folder holds a link to the
file that the metrics service writes in a folder of its own, an empty file
until its first run. The node exporter, started here on a free port of
127.0.0.1 with only the textfile collector pointed at a scratch textfile
folder, serves the empty file without error; then tavix writes its metrics
under chipsim, and every reading of the board must be on /metrics with its
value, and node_textfile_scrape_error must be 0.

Usage: node_exporter_test.py CHIPSIM TAVIX SCENARIO_DIR
"""
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

EXPORTER = "/usr/bin/prometheus-node-exporter"
START_TIMEOUT = 60.0  # seconds for the exporter to answer, under any load

# The shipped W83782D board, by hand from its scenario.
EXPECTED = {
    ("tavix_chip_present", ()): 1,
    ("tavix_fan_rpm", (("chip", "w83782d"), ("label", "Chassis"), ("sensor", "fan1"))): 4500,
    ("tavix_fan_rpm", (("chip", "w83782d"), ("label", "CPU"), ("sensor", "fan2"))): 3000,
    ("tavix_fan_rpm", (("chip", "w83782d"), ("label", "Power"), ("sensor", "fan3"))): 2700,
    ("tavix_temp_celsius", (("chip", "w83782d"), ("label", "Mainboard"), ("sensor", "temp1"))): 40,
    ("tavix_temp_celsius", (("chip", "w83782d"), ("label", "CPU1"), ("sensor", "temp2"))): 45,
    ("tavix_temp_celsius", (("chip", "w83782d"), ("label", "CPU2"), ("sensor", "temp3"))): 47,
    ("tavix_in_volts", (("chip", "w83782d"), ("label", "Vcore"), ("sensor", "in0"))): 1.696,
    ("tavix_in_volts", (("chip", "w83782d"), ("label", "+3.3V"), ("sensor", "in2"))): 3.296,
    ("tavix_in_volts", (("chip", "w83782d"), ("label", "+5V"), ("sensor", "in3"))): 5.0085,
    ("tavix_in_volts", (("chip", "w83782d"), ("label", "+12V"), ("sensor", "in4"))): 12.017,
    ("tavix_in_volts", (("chip", "w83782d"), ("label", "-12V"), ("sensor", "in5"))): -12.0132,
    ("tavix_in_volts", (("chip", "w83782d"), ("label", "-5V"), ("sensor", "in6"))): -5.0094,
    ("node_textfile_scrape_error", ()): 0,
}
HELP = {
    "tavix_chip_present": "Whether an LM78 or W83782D answered at port 0x290 (1) or not (0).",
    "tavix_fan_rpm": "Fan speed in revolutions per minute.",
    "tavix_temp_celsius": "Temperature in degrees Celsius.",
    "tavix_in_volts": "Supply voltage in volts.",
    "tavix_scrape_duration_seconds": "Time the reading pass at the chip took, in seconds.",
}

SAMPLE = re.compile(r'^([a-zA-Z_:][a-zA-Z0-9_:]*)(?:\{(.*)\})? (\S+)$')
LABEL = re.compile(r'([a-zA-Z_][a-zA-Z0-9_]*)="((?:[^"\\]|\\.)*)",?')


def parse(text):
    """Samples as {(name, sorted labels): value}, and the HELP texts."""
    samples, helps = {}, {}
    for line in text.splitlines():
        if line.startswith("# HELP "):
            name, _, help_text = line[len("# HELP "):].partition(" ")
            helps[name] = help_text
            continue
        if not line or line.startswith("#"):
            continue
        m = SAMPLE.match(line)
        if not m:
            raise ValueError("not a sample line: %r" % line)
        labels = tuple(sorted(LABEL.findall(m.group(2) or "")))
        samples[(m.group(1), labels)] = float(m.group(3))
    return samples, helps


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def fetch(url):
    with urllib.request.urlopen(url, timeout=5) as answer:
        return answer.read().decode()


def start_exporter(textfiles, log):
    """The exporter on a free port: (process, url). A port taken between the
    choice and the bind is tried again with another."""
    for _ in range(5):
        port = free_port()
        process = subprocess.Popen(
            [EXPORTER, "--web.listen-address=127.0.0.1:%d" % port, "--collector.disable-defaults",
             "--collector.textfile", "--collector.textfile.directory=" + textfiles],
            stdout=log, stderr=log, stdin=subprocess.DEVNULL)
        url = "http://127.0.0.1:%d/metrics" % port
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline:
            if process.poll() is not None:
                break  # ended: most likely the port was taken meanwhile
            try:
                fetch(url)
                return process, url
            except OSError:
                time.sleep(0.05)
        stop(process)
    raise RuntimeError("the node exporter did not start")


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main():
    chipsim, tavix, scenarios = sys.argv[1:4]
    if not os.access(EXPORTER, os.X_OK):
        print("FAIL %s is missing (scripts/setup installs prometheus-node-exporter)" % EXPORTER)
        return 1
    failures = []
    work = tempfile.mkdtemp(prefix="tavix-exporter-")
    process = None
    log = None
    try:
        textfiles = os.path.join(work, "textfile")
        own = os.path.join(work, "tavix-metrics")
        os.mkdir(textfiles)
        os.mkdir(own)
        target = os.path.join(own, "tavix.prom")
        open(target, "w").close()
        os.symlink("../tavix-metrics/tavix.prom", os.path.join(textfiles, "tavix.prom"))

        log = open(os.path.join(work, "exporter.log"), "w")
        process, url = start_exporter(textfiles, log)
        before, _ = parse(fetch(url))
        if before.get(("node_textfile_scrape_error", ())) != 0:
            failures.append("before the first run: node_textfile_scrape_error %r"
                            % before.get(("node_textfile_scrape_error", ())))
        if any(k[0].startswith("tavix_") for k in before):
            failures.append("before the first run: %r" % sorted(before))

        run = subprocess.run([chipsim, "--scenario", os.path.join(scenarios, "w83782d.scn"), "--", tavix,
                              "--prometheus", "--output", target],
                             env={"LC_ALL": "C", "TAVIX_LOCK_DIR": work},  # a chip lock of its own
                             capture_output=True, text=True, timeout=120)
        if run.returncode != 0 or run.stdout or run.stderr:
            failures.append("tavix: status %d, stdout %r, stderr %r" % (run.returncode, run.stdout, run.stderr))
        with open(target) as f:
            written, _ = parse(f.read())

        served, helps = parse(fetch(url))

        for key, value in EXPECTED.items():
            if key not in served:
                failures.append("missing from /metrics: %s%s" % key)
            elif served[key] != value:
                failures.append("%s%s: %r, expected %r" % (key + (served[key], value)))
        # Everything the file holds is served as written, and nothing more
        # of ours.
        ours = {k: v for k, v in served.items() if k[0].startswith("tavix_")}
        if ours != written:
            failures.append("served %r, written %r" % (sorted(ours.items()), sorted(written.items())))
        if ("tavix_scrape_duration_seconds", ()) not in served:
            failures.append("missing from /metrics: tavix_scrape_duration_seconds")
        for name, help_text in HELP.items():
            if helps.get(name) != help_text:
                failures.append("HELP of %s: %r" % (name, helps.get(name)))
    except Exception as e:  # a failure of the test's own steps is a failure too
        failures.append("%s: %s" % (type(e).__name__, e))
    finally:
        if process is not None:
            stop(process)
        if log is not None:
            log.close()
        log_path = os.path.join(work, "exporter.log")
        if failures and os.path.exists(log_path):
            with open(log_path) as f:
                print("exporter log:\n" + f.read())
        shutil.rmtree(work, ignore_errors=True)

    for f in failures:
        print("FAIL " + f)
    print("%d checks, %d failed" % (len(EXPECTED) + len(HELP) + 4, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
