#!/usr/bin/python3
"""The encrypted-text format, written independently with hashlib and
cryptography, to check the client against.

  crypto_interop.py check                 exit 0 when the modules are there
  crypto_interop.py encrypt PASSPHRASE    stdin bytes -> encrypted text
  crypto_interop.py decrypt PASSPHRASE    encrypted text on stdin -> bytes
"""
import base64
import hashlib
import os
import sys

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


def derive_key(passphrase, salt):
    return hashlib.pbkdf2_hmac("sha256", passphrase.encode("utf-8"), salt, 10000, 32)


def encrypt(plaintext, passphrase):
    salt = os.urandom(16)
    iv = os.urandom(16)
    padder = padding.PKCS7(128).padder()
    padded = padder.update(plaintext) + padder.finalize()
    encryptor = Cipher(algorithms.AES(derive_key(passphrase, salt)), modes.CBC(iv)).encryptor()
    ciphertext = encryptor.update(padded) + encryptor.finalize()
    return base64.b64encode(salt + iv + ciphertext).decode("ascii")


def decrypt(text, passphrase):
    raw = base64.b64decode(text, validate=True)
    salt, iv, ciphertext = raw[:16], raw[16:32], raw[32:]
    decryptor = Cipher(algorithms.AES(derive_key(passphrase, salt)), modes.CBC(iv)).decryptor()
    padded = decryptor.update(ciphertext) + decryptor.finalize()
    unpadder = padding.PKCS7(128).unpadder()
    return unpadder.update(padded) + unpadder.finalize()


def main():
    command = sys.argv[1]
    if command == "check":
        return
    passphrase = sys.argv[2]
    data = sys.stdin.buffer.read()
    if command == "encrypt":
        sys.stdout.write(encrypt(data, passphrase))
    elif command == "decrypt":
        sys.stdout.buffer.write(decrypt(data.decode("ascii"), passphrase))
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
