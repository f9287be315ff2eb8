#!/usr/bin/env python3
"""Makes the archive of a tiny natural voice for the tests of
`tembrix-cli voices --add`, as a publisher's archive holds one: a folder with
a model, tokens.txt, lexicon.txt and the name file; or one spoilt as KIND says.

    make-voice-archive.py OUT KIND

OUT ends in .tar.gz, .tar.bz2 (as the published voices are) or .zip. KIND: good, crash or hang (its lexicon makes the
tests' stand-in checker crash or hang), dotdot, absolute, symlink, hardlink, fifo, device,
oversized (an entry whose header says 3 GiB, cut short), notop (a file beside
the folder), notvoice (no tokens.txt).
"""
import io
import sys
import tarfile
import zipfile

out, kind = sys.argv[1], sys.argv[2]
name = "tiny-voice"
files = {
    "model.onnx": b"not a real model",
    "tokens.txt": b"a 1\nb 2\n",
    "lexicon.txt": (kind.encode() + b" a\n" if kind in ("crash", "hang") else b"x a\n"),
    "tembrix-voice.txt": "name=小声音\nspeaker.0=甲\n".encode(),
}
if kind == "notvoice":
    del files["tokens.txt"]
entries = [(name + "/", None)] + [(name + "/" + f, data) for f, data in files.items()]
extra = {
    "dotdot": (name + "/../escaped.txt", b"x"),
    "absolute": ("/tmp/tembrix-absolute-entry.txt", b"x"),
    "notop": ("loose.txt", b"x"),
}
if kind in extra:
    entries.append(extra[kind])

if out.endswith(".zip"):
    with zipfile.ZipFile(out, "w") as archive:
        for path, data in entries:
            if data is None:
                archive.writestr(zipfile.ZipInfo(path), b"")
            else:
                archive.writestr(zipfile.ZipInfo(path), data)
    sys.exit(0)

mode = "w:bz2" if out.endswith(".bz2") else "w:gz"
with tarfile.open(out, mode, format=tarfile.GNU_FORMAT) as archive:
    for path, data in entries:
        info = tarfile.TarInfo(path)
        if data is None:
            info.type = tarfile.DIRTYPE
            info.mode = 0o755
            archive.addfile(info)
        else:
            info.size = len(data)
            archive.addfile(info, io.BytesIO(data))
    special = tarfile.TarInfo(name + "/special")
    if kind == "symlink":
        special.type, special.linkname = tarfile.SYMTYPE, "/etc/passwd"
    elif kind == "hardlink":
        special.type, special.linkname = tarfile.LNKTYPE, name + "/model.onnx"
    elif kind == "fifo":
        special.type = tarfile.FIFOTYPE
    elif kind == "device":
        special.type, special.devmajor, special.devminor = tarfile.CHRTYPE, 1, 3
    if special.type != tarfile.REGTYPE:
        archive.addfile(special)
    if kind == "oversized":
        # The header says 3 GiB; the data stops after a little: the entry must
        # be refused by its header, before anything of it is written.
        big = tarfile.TarInfo(name + "/big.onnx")
        big.size = 3 << 30
        archive.fileobj.write(big.tobuf(archive.format, archive.encoding, archive.errors))
        archive.fileobj.write(b"\0" * 4096)
