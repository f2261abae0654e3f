#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into corpus/<target>/.

The seeds are the project's format fixtures (tests/fixtures) and a few valid
streams, chunks and files of each kind, so every fuzzer starts from inputs
that reach deep into its reader. The corpora are checked in; run this again
only when a format changes.
"""

import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "fixtures")
sys.path.insert(0, FIXTURES)
sys.dont_write_bytecode = True  # no cache files beside the fixtures

from make_fixtures import record, program_dump, edit_buffer_dump, settings_text  # noqa: E402

CORPUS = os.path.join(HERE, "corpus")


def fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


def write(target, name, content):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(content)


# MIDI input flags (midi_input_fuzz.cpp).
VST2, THRU, BANK_RECEIVE, TRANSFER, RECEIVE_ALL, SCAN = 1, 2, 4, 8, 16, 32


def midi(flags, chunk, stream):
    return bytes([flags, chunk]) + stream


def nrpn(number, value, channel=0):
    cc = 0xB0 | channel
    return bytes([cc, 99, number >> 7, cc, 98, number & 0x7F, cc, 6, value >> 7, cc, 38, value & 0x7F])


def globals_dump():
    values = [(i * 5) & 0xFF for i in range(100)]
    body = b"".join(bytes([v & 0x0F, v >> 4]) for v in values)
    return bytes([0xF0, 0x01, 0x27, 0x0F]) + body + bytes([0xF7])


def midi_input():
    t = "midi_input"
    write(t, "two_dumps", midi(0, 0, fixture("two_dumps.syx")))
    write(t, "junk_around_dump", midi(THRU, 16, fixture("program_with_junk.syx")))
    write(t, "edit_buffer_vst2", midi(VST2 | THRU, 0, fixture("edit_buffer_only.syx")))

    # The last programs of bank A while all banks are received: the next
    # request goes to bank B.
    tail = program_dump(0, 126, "Slot 126") + program_dump(0, 127, "Slot 127")
    write(t, "bank_receive_all", midi(BANK_RECEIVE | TRANSFER | RECEIVE_ALL, 0, tail))
    write(t, "bank_receive_one", midi(BANK_RECEIVE | TRANSFER, 64, program_dump(2, 127, "Last")))

    write(t, "globals", midi(SCAN, 0, globals_dump()))
    write(t, "nrpn_edits", midi(0, 3, nrpn(5, 60) + nrpn(384, 3) + nrpn(400, 1) + bytes([0xB0, 38, 9])))
    write(t, "running_status", midi(THRU, 1, bytes([0x90, 60, 100, 62, 90, 64, 0, 0xB0, 1, 64, 7, 100])))
    write(t, "bank_select_vst3", midi(THRU, 0, bytes([0xB0, 32, 1, 0xC0, 5, 0xB0, 32, 2, 0xC0, 127])))
    write(t, "bank_select_vst2", midi(VST2 | THRU, 0, bytes([0xB0, 0, 0, 0xB0, 32, 2, 0xC0, 9, 0xB0, 32, 0])))
    write(t, "player", midi(THRU, 2, bytes([0x91, 60, 100, 0xE1, 0, 64, 0xD1, 32, 0xA1, 60, 16, 0x81, 60, 0])))

    # Realtime bytes inside a dump, a dump cut short by a new one, an identity reply.
    dump = edit_buffer_dump("Clocked")
    write(t, "realtime_inside", midi(0, 7, dump[:100] + bytes([0xF8, 0xFE]) + dump[100:]))
    write(t, "cut_short", midi(0, 0, dump[:150] + dump))
    write(t, "identity", midi(0, 0, bytes([0xF0, 0x7E, 0x00, 0x06, 0x02, 0x01, 0x27, 0x01, 0, 0, 0, 1, 0, 0, 0xF7])))


def host_midi():
    t = "host_midi"

    def short(delta, *data):
        return bytes([delta & 0x3F]) + bytes(data).ljust(4, b"\x00")

    def sysex(delta, data):
        return bytes([0x80 | (delta & 0x3F), len(data)]) + data

    write(t, "notes_and_wheels", bytes([2]) + short(0, 0x90, 60, 100) + short(10, 0xE0, 0, 64)
          + short(5, 0xB0, 1, 30) + short(20, 0x80, 60, 0))
    write(t, "bank_and_program", bytes([2]) + short(0, 0xB0, 32, 2) + short(1, 0xC0, 17)
          + short(1, 0xB0, 0, 0) + short(1, 0xC0, 3))
    write(t, "vst2_thru", bytes([VST2 | 2 | 4]) + short(0, 0x90, 40, 1) + short(3, 0xB0, 99, 3)
          + short(0, 0xB0, 98, 0) + short(0, 0xB0, 6, 0) + short(0, 0xB0, 38, 1))
    write(t, "sysex", bytes([2]) + sysex(4, bytes([0xF0, 0x01, 0x27, 0x06, 0xF7])) + short(1, 0xF8))


def chunks():
    t = "state_chunks"
    records = [record("Chunk %03d" % i, 0x80 | i) for i in range(128)]
    bank = b"MophoPluginBankVersion100" + b"".join(records) + record("Edit Buffer", 0x99) + bytes([5])
    assert len(bank) == 33050
    program = b"MophoPluginSettingsVersion100" + record("Program Chunk", 0xC0)
    assert len(program) == 285

    write(t, "bank_chunk", bytes([0]) + bank)
    write(t, "bank_chunk_vst2", bytes([1 | (7 << 1)]) + bank)
    write(t, "program_chunk", bytes([3 << 1]) + program)
    write(t, "short_bank_chunk", bytes([0]) + bank[:25 + 3 * 256 + 100])


def files():
    for name in ["program_with_junk.syx", "two_dumps.syx", "edit_buffer_only.syx"]:
        write("program_file", name, fixture(name))

    # A bare 256-byte record between F0 and F7.
    raw = bytearray(record("Raw Record", 0x81))
    raw[0], raw[-1] = 0xF0, 0xF7
    write("program_file", "raw_record.syx", bytes(raw))

    write("bank_file", "bank_128.syx", fixture("bank_128.syx"))
    write("bank_file", "two_dumps.syx", fixture("two_dumps.syx"))
    write("bank_file", "three_with_junk.syx",
          b"junk" + program_dump(0, 0, "One") + b"\x00" + program_dump(0, 1, "Two") + program_dump(0, 2, "Three"))

    write("library_file", "library_3.m_l", fixture("library_3.m_l"))

    write("settings_file", "settings.dat", fixture("settings.dat"))
    items = ["3.0.0", "-1", "-1", "-1", "100", "0", "", "", "1"] + ["0"] * 41
    items[42] = "16"
    write("settings_file", "defaults.dat", settings_text(items))

    # A delay table of the MIDI page: item 10 marks it, 11..16 and 18 are the delays.
    items[10:19] = ["333", "5", "10", "0", "250", "1", "2", "3", "40"]
    write("settings_file", "delays.dat", settings_text(items))

    write("port_file", "ports.dat", fixture("ports.dat"))
    write("port_file", "latin1.dat", b"Mopho \xe9\x0fMopho Out\x10NONE\x110\x12")
    # A saved input under JUCE's number for a repeated name, which opens the
    # connected "Mopho In" (found by the fuzzer, also in tests/fixtures/fuzz).
    write("port_file", "renumbered_input.dat", fixture("fuzz/port_file-renumbered_input.dat"))

    # The three mirrored banks between the file's head and trail texts.
    sections = b"".join(record("Data %d %03d" % (s, i), 0x80 | i) for s in range(3) for i in range(128))
    write("data_file", "data.mph", b"*Mopho  Data >" + sections + b"< Mopho  Data")
    write("data_file", "too_short.mph", b"*Mopho  Data >" + sections[:2000])


# Time line (the timeline target in FuzzTargets.h): header flags, then the
# operations and their bytes.
CLOCK, OFFLINE = 2, 4
R44, R48, R96, R192, R8K = 0, 1, 3, 4, 5
R48HZ, RTINY = 9, 10
SIZE_ZERO, SIZE_ANNOUNCED, SIZE_HALF, SIZE_DOUBLE, SIZE_LARGEST = 0, 1, 2, 3, 7
ON_TIME, BURST, STALL, LATE = 0, 4, 5, 7
BLOCK, TRANSPORT, RATE, TOGGLE_OFFLINE, AUTOMATE, DELAY, TOGGLE_HALT, ADVANCE = 0, 5, 6, 7, 8, 9, 10, 11
PLAY, STOP, LOOP, UNLOOP, JUMP, TEMPO = range(6)
D10, D402, D811, D1000 = 2, 5, 6, 7


def size_of(samples):
    """The size byte that announces or sends 32 << k samples."""
    return 5 | ((samples // 32).bit_length() - 1) << 3


def block(size=SIZE_ANNOUNCED, timing=ON_TIME, events=()):
    body = bytes([BLOCK, size, timing, len(events)])
    for kind, where in events:
        body += bytes([kind, where])
    return body


def note(key):
    """A note toggle on `key` (kind % 5 < 3 and kind % 128 == key)."""
    kind = key
    while kind % 5 > 2 or kind % 128 != key:
        kind += 128
        if kind > 255:
            raise ValueError(key)
    return kind


PEDAL, PROGRAM, BEND = 3, 4, 9


def timeline():
    t = "timeline"
    head = lambda flags, rate, samples, delay: bytes([flags, rate, size_of(samples), delay])

    notes = b"".join(block(events=[(note(60), 10), (note(60), 100)]) for _ in range(100))
    write(t, "steady_notes", head(CLOCK, R48, 512, D10) + notes)

    # Far ahead of real time with a long delay, then on time.
    burst = b"".join(block(timing=BURST, events=[(note(48 + i % 24), 5), (PEDAL, 64)]) for i in range(200))
    write(t, "burst_ahead", head(CLOCK, R48, 256, D1000) + burst + notes)

    halted = bytes([TOGGLE_HALT]) + notes + notes + bytes([TOGGLE_HALT]) + notes
    write(t, "halted_device", head(CLOCK, R44, 64, D10) + halted)

    # A device that takes nothing while the clock, at its fastest, fills the
    # queue between a note's start and its end.
    full = (bytes([TRANSPORT, TEMPO, 245]) + block(events=[(note(60), 10), (PEDAL, 20)]) + bytes([TOGGLE_HALT])
            + b"".join(block(size=SIZE_LARGEST, timing=BURST) for _ in range(24))
            + block(events=[(note(60), 100), (PEDAL, 100)]) + bytes([TOGGLE_HALT]) + notes)
    write(t, "full_queue", head(CLOCK, R8K, 16384, D10) + full)

    # A program change in real time, then one off-line, with a delay.
    offline = (block(events=[(PROGRAM, 6)]) + bytes([TOGGLE_OFFLINE]) + block(events=[(PROGRAM, 10)])
               + bytes([TOGGLE_OFFLINE]) + notes)
    write(t, "offline_program_change", head(CLOCK, R48, 512, 4) + offline)

    rates = (notes + bytes([RATE, 0x80 | R48HZ, size_of(512)]) + block() + bytes([RATE, 0x80 | R48, size_of(512)])
             + notes + bytes([RATE, RTINY]) + block() + bytes([RATE, R96]) + notes)
    write(t, "rates", head(CLOCK, R48, 512, D10) + rates)

    zero = (block(size=SIZE_ZERO, events=[(note(62), 0), (BEND, 3)]) + bytes([AUTOMATE, 0, 99])
            + block(size=SIZE_ZERO) + block(events=[(note(62), 40)]) + notes)
    write(t, "empty_blocks", head(0, R48, 256, D10) + zero)

    transport = (bytes([TRANSPORT, LOOP, 9, TRANSPORT, TEMPO, 245]) + notes
                 + bytes([TRANSPORT, JUMP, 40, TRANSPORT, STOP, 0]) + block(size=SIZE_LARGEST)
                 + bytes([TRANSPORT, PLAY, 0]) + block(size=SIZE_DOUBLE) + block(size=SIZE_HALF, timing=STALL | 40))
    write(t, "transport", head(CLOCK, R8K, 16384, D10) + transport)

    lowered = (bytes([DELAY, D811, AUTOMATE, 2, 40]) + notes + bytes([DELAY, D402, AUTOMATE, 3, 80, AUTOMATE, 7, 20])
               + block(timing=LATE | 16) + bytes([ADVANCE, 0x85]) + notes)
    write(t, "lowered_delay", head(CLOCK, R192, 1024, D10) + lowered)


def main():
    shutil.rmtree(CORPUS, ignore_errors=True)
    midi_input()
    host_midi()
    chunks()
    files()
    timeline()


if __name__ == "__main__":
    main()
