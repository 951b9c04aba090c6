# SPDX-License-Identifier: GPL-3.0-or-later
"""OpenCV's random access, timed inside this process: for each frame number, seek with
CAP_PROP_POS_FRAMES and read() the frame, as a program built on OpenCV steps to a frame.

usage: opencv_random_access.py MOVIE RESULTS FRAME...
Writes one line per frame to RESULTS: the frame number and the milliseconds set() + read() took,
or "failed" when OpenCV gave no frame.
"""
import sys
import time

import cv2


def main():
    movie, results, frames = sys.argv[1], sys.argv[2], [int(n) for n in sys.argv[3:]]
    capture = cv2.VideoCapture(movie, cv2.CAP_FFMPEG)
    if not capture.isOpened():
        sys.exit("OpenCV cannot open " + movie)
    capture.read()  # frame 0, as every side of the benchmark starts
    with open(results, "w") as out:
        for n in frames:
            start = time.perf_counter()
            capture.set(cv2.CAP_PROP_POS_FRAMES, n)
            ok, _ = capture.read()
            elapsed = (time.perf_counter() - start) * 1000
            out.write(f"{n} {elapsed:.3f}\n" if ok else f"{n} failed\n")


if __name__ == "__main__":
    main()
