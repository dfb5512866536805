#!/usr/bin/env python3
"""Writes pbkdf2_vectors.txt: keys derived from passwords the way the program does, computed here
independently with Python's hashlib. Run once; the output is committed and read by the unit tests.

Rule: each UTF-16 unit of the password gives its low byte; the salt is those bytes repeated to the key
length; the key is PBKDF2-HMAC-SHA3-512(password bytes, salt, iterations, key length).
"""
import hashlib
import pathlib

CASES = [
    ("abc", 16, 50000),
    ("correct horse", 32, 1000),
    ("pässwörd€", 24, 50000),
    ("k\U0001F600y", 16, 50000),
    ("0123456789abcdefXYZ", 16, 10),
    ("abc", 16, 1),
    ("secret", 32, 1000),
]


def password_bytes(text):
    units = text.encode("utf-16-le")
    return bytes(units[i] for i in range(0, len(units), 2))


def main():
    lines = ["# password (UTF-8) <tab> key length <tab> iterations <tab> key (hex); made by make_pbkdf2_vectors.py"]
    for text, length, iterations in CASES:
        secret = password_bytes(text)
        salt = bytes(secret[i % len(secret)] for i in range(length))
        key = hashlib.pbkdf2_hmac("sha3_512", secret, salt, iterations, length)
        lines.append(f"{text}\t{length}\t{iterations}\t{key.hex()}")
    out = pathlib.Path(__file__).with_name("pbkdf2_vectors.txt")
    out.write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
